/* CSV exchange of the health record list: the export text (UTF-8 with byte-order mark,
   semicolons, formula-safe text cells), its file name, and the import that rebuilds records
   from a file, passes them through the loading rules and recomputes them (the result columns
   are never read back). Pure. Publishes MVCsv. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const P = root.MVProfessional;

  const SCHEMA = 'movarisch2026_csv';
  const APP_VERSION = '2026.4';
  const BOM = '\uFEFF';
  const FORCED_STATUS = 'Registrazione forzata con documentazione incompleta da integrare';

  /** The only keys the synthesis column may carry onto a record. */
  const SYNTHESIS_KEYS = [
    'combinationKey', 'combinationReason', 'combinationSourceUids', 'combinationSourceNames', 'combinationDeterminingUid',
    'combinationDeterminingName', 'directUid', 'indirectUid', 'directName', 'indirectName', 'directR', 'indirectR',
    'additiveR', 'additiveReason',
  ];

  const activity = (r) => r.model === 'attivita';
  const json = (value, empty) => JSON.stringify(value === undefined || value === null ? empty : value);
  const flag = (value) => (value ? 'true' : 'false');

  function synthesis(r) {
    const out = {};
    for (const key of SYNTHESIS_KEYS) if (r[key] !== undefined) out[key] = r[key];
    return JSON.stringify(out);
  }

  /** Columns in file order: header and the cell of a record. */
  const COLUMNS = [
    ['Schema', () => SCHEMA], ['Versione_app', () => APP_VERSION], ['UID', (r) => r.uid],
    ['Tipo_record', (r) => r.recordType || 'individual'], ['Applicabilita', (r) => r.applicability || 'applicable'],
    ['Motivo_applicabilita', (r) => r.applicabilityReason], ['Modello', (r) => r.model], ['Voce', (r) => r.nome],
    ['CAS', (r) => r.cas], ['SDS_riferimento', (r) => r.sdsReference], ['H', (r) => r.h], ['P', (r) => r.p],
    ['Fonte_P', (r) => r.pSource], ['Score_intrinseco_massimo', (r) => r.intrinsicScoreMax],
    ['Agente_determinante', (r) => r.determiningAgent], ['Fascia_P_processo', (r) => r.processPBand],
    ['CMR', (r) => r.cmrStatus], ['CMR_dettagli', (r) => r.cmrDetails], ['Motivo_esclusione', (r) => r.exclusionReason],
    ['Modalita_valutazione', (r) => r.evalMode], ['Quantita_kg_giorno', (r) => r.qtyValue],
    ['Classe_quantita', (r) => (activity(r) ? r.qtyBis : r.qty)], ['Tempo_min_giorno', (r) => r.timeMinutes],
    ['Classe_tempo', (r) => r.time], ['Distanza_m', (r) => r.distanceMeters], ['d', (r) => r.dist],
    ['Scenario_riferimento', (r) => r.referenceScenario], ['Proprieta', (r) => r.props], ['Uso', (r) => r.uso],
    ['Uso_cutaneo', (r) => r.usoCute], ['Controllo', (r) => (activity(r) ? r.ctrlBis : r.ctrl)],
    ['Contatto', (r) => r.contact], ['Rilevanza_cute', (r) => r.skinRelevance], ['Materiale', (r) => r.material],
    ['Descrizione_processo', (r) => r.processDescription], ['Tipo_processo', (r) => r.processType],
    ['Temperatura_C', (r) => r.operatingTemperature], ['Emissione', (r) => r.emissionLevel],
    ['Fonte_emissione', (r) => r.emissionBasis], ['Motivo_emissione', (r) => r.emissionReason],
    ['Eccezione_emissione_bassa_confermata', (r) => flag(r.emissionOverride)],
    ['Agenti_JSON', (r) => json(r.agentsList, [])], ['Controllo_JSON', (r) => json(r.controlValidation, {})],
    ['Contesto_JSON', (r) => json(r.contextSnapshot, {})], ['Registrazione_forzata', (r) => flag(r.forcedRegistration)],
    ['Carenze_documentali_JSON', (r) => json(r.forcedIssues, [])], ['Data_conferma_forzatura', (r) => r.forcedAcknowledgedAt],
    ['E_inal', (r) => r.Einal], ['E_cute', (r) => r.Ecute], ['R_inal', (r) => r.Rinal], ['R_cute', (r) => r.Rcute],
    ['R_cum', (r) => r.Rcum], ['Classe', (r) => (r.klass && typeof r.klass === 'object' ? r.klass.lab : '')],
    ['Sintesi_JSON', synthesis],
  ];
  const HEADERS = COLUMNS.map((c) => c[0]);

  /* A text that a spreadsheet would read as a formula (or that already carries the guard
     apostrophe before such a start) gets one apostrophe more; import takes exactly one away. */
  const FORMULA_START = /^'*[=+\-@\t\r]/;
  const GUARDED = /^'+[=+\-@\t\r]/;

  function cellText(value) {
    if (value === undefined || value === null) return '';
    if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
    const s = String(value);
    return FORMULA_START.test(s) ? "'" + s : s;
  }

  function quote(s) {
    return /[;"\r\n]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s;
  }

  /** The export text of a record list, with the byte-order mark. */
  function toCsv(records) {
    const lines = [HEADERS.join(';')];
    for (const r of records) lines.push(COLUMNS.map(([, get]) => quote(cellText(get(r)))).join(';'));
    return BOM + lines.join('\r\n') + '\r\n';
  }

  /** "Valutazione per " + worker, site and date present, or the default name. */
  function fileName(ctx) {
    const c = ctx && typeof ctx === 'object' ? ctx : {};
    const parts = [c.mans, c.sito, c.data].map((v) => (v === undefined || v === null ? '' : String(v).trim())).filter(Boolean);
    return (parts.length ? 'Valutazione per ' + parts.join(' + ') : 'movarisch_2026_conforme') + '.csv';
  }

  /** The separator is read from the header line alone: texts in the rows never decide it. */
  function separatorOf(text) {
    const end = text.search(/[\r\n]/);
    const header = end < 0 ? text : text.slice(0, end);
    const count = (ch) => header.split(ch).length - 1;
    return count(';') >= count(',') ? ';' : ',';
  }

  /** Rows of the text, each { line, cells }, with the line where the row starts; empty lines are skipped. */
  function parseRows(text, sep) {
    const rows = [];
    let cells = [];
    let cell = '';
    let quoted = false;
    let wasQuoted = false; // the current cell opened with a quote (so it exists even when empty)
    let line = 1;
    let start = 1;
    const endCell = () => { cells.push(cell); cell = ''; wasQuoted = false; };
    const endRow = () => {
      const blank = !cells.length && cell === '' && !wasQuoted;
      endCell();
      if (!blank) rows.push({ line: start, cells });
      cells = [];
    };
    for (let i = 0; i < text.length; i += 1) {
      const ch = text[i];
      if (quoted) {
        if (ch === '"' && text[i + 1] === '"') { cell += '"'; i += 1; } else if (ch === '"') quoted = false;
        else { if (ch === '\n' || (ch === '\r' && text[i + 1] !== '\n')) line += 1; cell += ch; }
      } else if (ch === '"' && cell === '' && !wasQuoted) {
        quoted = true; wasQuoted = true;
      } else if (ch === sep) {
        endCell();
      } else if (ch === '\r' || ch === '\n') {
        if (ch === '\r' && text[i + 1] === '\n') i += 1;
        endRow();
        line += 1; start = line;
      } else {
        cell += ch;
      }
    }
    if (cells.length || cell !== '' || wasQuoted) endRow();
    return rows;
  }

  function unguard(s) {
    return GUARDED.test(s) ? s.slice(1) : s;
  }

  function number(s) {
    const t = s.trim();
    if (!t) return null;
    const n = Number(t.replace(',', '.'));
    return Number.isFinite(n) ? n : null;
  }

  function parsedJson(s, empty, isShape) {
    try {
      const v = JSON.parse(s);
      return isShape(v) ? v : empty;
    } catch (e) {
      return empty;
    }
  }

  const isList = Array.isArray;
  const isObject = (v) => !!v && typeof v === 'object' && !Array.isArray(v);
  const truthy = (s) => ['1', 'true', 'si', 'sì', 'yes'].includes(s.trim().toLowerCase());

  const TEXT_FIELDS = [
    ['applicabilityReason', 'Motivo_applicabilita'], ['nome', 'Voce'], ['cas', 'CAS'], ['sdsReference', 'SDS_riferimento'],
    ['h', 'H'], ['pSource', 'Fonte_P'], ['determiningAgent', 'Agente_determinante'], ['processPBand', 'Fascia_P_processo'],
    ['cmrStatus', 'CMR'], ['cmrDetails', 'CMR_dettagli'], ['exclusionReason', 'Motivo_esclusione'],
    ['time', 'Classe_tempo'], ['dist', 'd'], ['referenceScenario', 'Scenario_riferimento'], ['props', 'Proprieta'],
    ['uso', 'Uso'], ['contact', 'Contatto'], ['skinRelevance', 'Rilevanza_cute'], ['material', 'Materiale'],
    ['processDescription', 'Descrizione_processo'], ['processType', 'Tipo_processo'], ['emissionLevel', 'Emissione'],
    ['emissionBasis', 'Fonte_emissione'], ['emissionReason', 'Motivo_emissione'],
  ];
  const NUMBER_FIELDS = [
    ['p', 'P'], ['intrinsicScoreMax', 'Score_intrinseco_massimo'], ['qtyValue', 'Quantita_kg_giorno'],
    ['timeMinutes', 'Tempo_min_giorno'], ['distanceMeters', 'Distanza_m'], ['operatingTemperature', 'Temperatura_C'],
  ];

  /** One record from a row; `warn` collects what the row carried but may not set. */
  function recordOf(get, warn) {
    const voce = get('Voce');
    if (!voce.trim()) throw new Error('voce mancante');
    const model = get('Modello') || 'standard';
    const rec = {
      uid: get('UID') || U.uuid('mv-'), recordType: get('Tipo_record') || 'individual',
      applicability: get('Applicabilita') || 'applicable', model,
    };
    for (const [field, header] of TEXT_FIELDS) rec[field] = get(header);
    for (const [field, header] of NUMBER_FIELDS) rec[field] = number(get(header));
    const act = model === 'attivita';
    rec[act ? 'ctrlBis' : 'ctrl'] = get('Controllo');
    rec[act ? 'qtyBis' : 'qty'] = get('Classe_quantita');
    rec.agentsList = parsedJson(get('Agenti_JSON'), [], isList);
    rec.controlValidation = parsedJson(get('Controllo_JSON'), {}, isObject);
    rec.contextSnapshot = parsedJson(get('Contesto_JSON'), {}, isObject);
    rec.forcedIssues = parsedJson(get('Carenze_documentali_JSON'), [], isList);
    rec.emissionOverride = truthy(get('Eccezione_emissione_bassa_confermata'));
    rec.forcedRegistration = truthy(get('Registrazione_forzata'));
    rec.forcedAcknowledgedAt = get('Data_conferma_forzatura');
    if (rec.forcedRegistration) rec.documentationStatus = FORCED_STATUS;
    const skin = rec.skinRelevance;
    rec.evalMode = get('Modalita_valutazione') || (act ? 'einail' : skin && skin !== 'none' ? 'einail_ecute' : 'einail');
    rec.usoCute = get('Uso_cutaneo') || rec.uso;
    const extra = parsedJson(get('Sintesi_JSON'), {}, isObject);
    for (const key of Object.keys(extra)) {
      if (SYNTHESIS_KEYS.includes(key)) rec[key] = extra[key];
      else warn('chiave di sintesi ignorata: ' + key);
    }
    if (rec.recordType === 'additive') rec.additiveR = number(get('R_cum'));
    return rec;
  }

  /** Loading rules, then the engine's computation of every record they leave unmarked (an
      excluded record gets its exclusion class, never a number). */
  function computed(records) {
    return P.hydrateExposures(records).map((rec) => {
      if (rec.legacyReview) return rec;
      try {
        return Object.assign(rec, root.computeRecord(P.clone(rec)));
      } catch (e) {
        const marked = Object.assign(rec, {
          legacyReview: true, applicability: 'legacy_review', exclusionReason: 'Ricalcolo non riuscito: ' + e.message,
        });
        return P.hydrateExposures([marked])[0];
      }
    });
  }

  /**
   * Records of a CSV text: { records, failures, warnings } with messages "riga N: ...".
   * Throws "CSV vuoto." or "Nessuna riga importata. ..." when nothing can be imported.
   */
  function fromCsv(source) {
    const text = String(source === undefined || source === null ? '' : source).replace(/^\uFEFF/, '');
    const rows = parseRows(text, separatorOf(text));
    if (!rows.length) throw new Error('CSV vuoto.');
    const headers = rows[0].cells.map((h) => h.trim());
    const records = [];
    const failures = [];
    const warnings = [];
    for (const row of rows.slice(1)) {
      const get = (name) => {
        const at = headers.indexOf(name);
        return at < 0 || row.cells[at] === undefined ? '' : unguard(row.cells[at]);
      };
      try {
        records.push(recordOf(get, (message) => warnings.push('riga ' + row.line + ': ' + message)));
      } catch (e) {
        failures.push('riga ' + row.line + ': ' + e.message);
      }
    }
    if (!records.length) throw new Error('Nessuna riga importata. ' + failures.join('; '));
    return { records: computed(records), failures, warnings };
  }

  /** The closing message of an import. */
  function importMessage(result) {
    return 'Importate ' + result.records.length + ' righe.'
      + (result.failures.length ? ' Errori: ' + result.failures.join('; ') : '')
      + (result.warnings.length ? ' Avvisi: ' + result.warnings.join('; ') : '');
  }

  root.MVCsv = Object.freeze({ HEADERS, SYNTHESIS_KEYS, toCsv, fileName, fromCsv, importMessage, separatorOf });
})(globalThis);
