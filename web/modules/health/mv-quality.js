/* Project checks of the health engine: what stored records no longer agree with the method or
   with the current engine. Reads a health block, never writes into it and never throws: a failing
   recomputation becomes an item. Two layers: the base checks on data and engine agreement, then
   the 3.2 methodological checks (P provenance, Notes 5, 6, 9, 10, syntheses, scenarios,
   precision). Publishes MVQuality and adds `quality` to MVProfessional, MVRules and
   MVCompliance32 (with `format`, `fingerprint` and `version`). */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const EPS = 1e-10;
  const REF_BASE = 'Controllo software 3.0';
  const REF_32 = 'PDF 28/02/2026 · note applicative';
  const REF_P = 'PDF pp. 11-13, 30, 32-33';
  const REF_CMR = 'PDF p. 6';
  const REF_NOTE6 = 'PDF p. 30 · nota 6';
  const SCOPE = 'Riscontro software sul PDF 28/02/2026; non certificazione del DVR';
  const RESULT_FIELDS = ['p', 'C', 'I', 'Einal', 'Ecute', 'Rinal', 'Rcute', 'Rcum'];
  const COMBINATION_FIELDS = ['model', 'p', 'props', 'qty', 'qtyBis', 'uso', 'ctrl', 'ctrlBis', 'dist', 'contact', 'evalMode', 'emissionLevel'];
  const AGENT_ROUTES = ['inhalation', 'systemic', 'other', 'noninhalation', 'non_inhalation'];
  const CMR_PREFIXES = /^(H340|H350|H360)/i;

  // ---- reading stored values defensively -------------------------------------------------

  function obj(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {};
  }
  function list(value) {
    return Array.isArray(value) ? value : [];
  }
  function text(value) {
    return value === null || value === undefined ? '' : String(value).trim();
  }
  function valid(value) {
    return root.MVProfessional.valid(value);
  }
  function differs(a, b) {
    return Math.abs(Number(a) - Number(b)) > EPS;
  }
  function idOf(record) {
    const r = obj(record);
    return r.uid || r.id || null;
  }
  function kindOf(record) {
    return root.MVProfessional.kind(obj(record));
  }
  function isIndividual(record) {
    const type = obj(record).recordType;
    return !type || type === 'individual';
  }
  function isNumeric(record) {
    return root.MVProfessional.numeric(obj(record));
  }
  function contextOf(record, projectCtx) {
    const snap = obj(record).contextSnapshot;
    return snap && typeof snap === 'object' ? snap : projectCtx;
  }
  function sameContext(a, b) {
    return text(a.mans) === text(b.mans) && text(a.sito) === text(b.sito) && text(a.data) === text(b.data);
  }
  function errorMessage(err) {
    return err && err.message ? String(err.message) : String(err || 'Errore di calcolo.');
  }
  /** A fresh computation on a copy: computeRecord returns new results and writes nothing. */
  function compute(record) {
    return root.computeRecord(Object.assign({}, record));
  }
  function codesOf(h) {
    return root.mvParseCodes(text(h));
  }
  function note10Codes() {
    const rules = root.MVRules || {};
    return list(rules.note10);
  }

  // ---- report building -------------------------------------------------------------------

  function newReport() {
    const items = [];
    const seen = new Set();
    const keyOf = (code, index, message) => JSON.stringify([code, index, message]);
    return {
      items,
      /** Base layer: every finding is kept. */
      base(level, code, index, message) {
        items.push({ level, code, index, message, ref: REF_BASE });
        seen.add(keyOf(code, index, message));
      },
      /** 3.2 layer: a finding already reported with the same code, index and message is not repeated. */
      add(level, code, index, message, ref) {
        const key = keyOf(code, index, message);
        if (seen.has(key)) return;
        seen.add(key);
        items.push({ level, code, index, message, ref: ref || REF_32 });
      },
    };
  }

  function finish(items) {
    const errors = items.filter((item) => item.level === 'error').length;
    const warnings = items.length - errors;
    return {
      items,
      errors,
      warnings,
      status: errors ? 'Da riesaminare' : warnings ? 'Con osservazioni' : 'Controlli superati',
      scope: SCOPE,
    };
  }

  // ---- base layer ------------------------------------------------------------------------

  function synthesisSourceIds(record) {
    return record.recordType === 'additive'
      ? [record.directUid, record.indirectUid]
      : list(record.combinationSourceUids);
  }

  function baseSynthesis(report, r, i, find, ctx) {
    const ids = synthesisSourceIds(r);
    const sources = ids.map((id) => (id ? find(id) : null));
    if (ids.filter(Boolean).length < 2 || sources.some((s) => !s)) {
      report.base('error', 'FONTI_SINTESI', i, 'Mancano schede sorgente della sintesi. Includerle nell’esportazione.');
      return false;
    }
    const first = contextOf(sources[0], ctx);
    if (sources.some((s) => !sameContext(obj(contextOf(s, ctx)), obj(first)))) {
      report.base('error', 'CONTESTI_SINTESI', i, 'Sorgenti appartenenti a contesti differenti.');
    }
    if (r.recordType === 'additive') {
      const [direct, indirect] = sources;
      if (Number(direct.dist) !== 1 || !(Number(indirect.dist) < 1) || Number(indirect.Ecute) > 0) {
        report.base('error', 'ADDITIVITA', i, 'Condizioni diretto/indiretto non coerenti.');
      }
      if (!valid(direct.Rcum) || !valid(indirect.Rcum) || !valid(r.Rcum) || differs(Number(direct.Rcum) + Number(indirect.Rcum), r.Rcum)) {
        report.base('error', 'SINTESI_OBSOLETA', i, 'Risultato additivo non coerente con le sorgenti correnti: rigenerare.');
      }
      return true;
    }
    if (sources.some((s) => !isNumeric(s) || !(Number(s.Rcum) < 15))) {
      report.base('error', 'COMBINAZIONE', i, 'La combinazione richiede singoli risultati applicabili <15.');
    }
    const determining = r.combinationDeterminingUid ? find(r.combinationDeterminingUid) : null;
    const pmax = Math.max(...sources.map((s) => Number(s.p)));
    if (!determining || !(Number(determining.p) === pmax)) {
      report.base('error', 'P_MASSIMO', i, 'Agente determinante della combinazione non più coerente.');
    } else if (COMBINATION_FIELDS.some((f) => JSON.stringify(determining[f]) !== JSON.stringify(r[f]))) {
      report.base('error', 'SINTESI_OBSOLETA', i, 'Parametri della combinazione diversi dall’agente determinante corrente: rigenerare.');
    }
    return true;
  }

  function baseFresh(report, r, i) {
    let fresh;
    try {
      fresh = compute(r);
    } catch (err) {
      report.base('error', 'PARAMETRI', i, errorMessage(err));
      return;
    }
    for (const field of RESULT_FIELDS) {
      const value = obj(fresh)[field];
      if (value === null || value === undefined || !valid(r[field])) continue;
      if (!valid(value) || differs(value, r[field])) {
        report.base('error', 'RISCONTRO_' + field, i, 'Il valore registrato ' + field + ' non coincide con il motore corrente. Ricalcolo non applicato.');
      }
    }
  }

  function baseRecord(report, r, i, find, ctx) {
    const c = obj(contextOf(r, ctx));
    const kind = kindOf(r);
    if (!text(c.mans)) report.base('warning', 'MANSIONE', i, 'Mansione / gruppo omogeneo non registrato.');
    if (!text(c.sito) || !text(c.data)) report.base('warning', 'CONTESTO', i, 'Sito o data mancanti.');
    if (r.forcedRegistration) {
      report.base('warning', 'DOCUMENTAZIONE', i, 'Registrazione forzata: ' + list(r.forcedIssues).map(text).join('; '));
    }
    if (r.legacyReview || r.applicability === 'legacy_review' || !r.applicability) {
      report.base('error', 'RIESAME_STORICO', i, 'Tracciabilità storica da riesaminare. I risultati non sono stati ricalcolati.');
      return;
    }
    if (kind === 'excluded') {
      if (valid(r.Rcum)) {
        report.base('error', 'ESCLUSIONE_CON_R', i, 'Esclusione metodologica con valore storico R: non usare per classificare il rischio.');
      } else {
        report.base('warning', 'FUORI_CAMPO', i, text(r.exclusionReason) || 'Fuori dal campo numerico: gestione dedicata.');
      }
      return;
    }
    if (!valid(r.Rcum)) report.base('error', 'RISULTATO', i, 'Risultato numerico mancante.');
    if ((kind === 'combination' || kind === 'additive') && !baseSynthesis(report, r, i, find, ctx)) return;
    baseFresh(report, r, i);
    if (kind === 'standard') {
      const h = text(r.h);
      if (!text(r.sdsReference)) report.base('warning', 'SDS', i, 'Riferimento SDS/classificazione non registrato.');
      if (!text(r.cmrStatus)) report.base('warning', 'SCREENING', i, 'Screening C/M/R non documentato.');
      if (/EUH21[12]/i.test(h)) report.base('error', 'CODICE_RIMOSSO', i, 'EUH211/EUH212 non attribuiscono P nella tabella 2026.');
      const words = h.toUpperCase().split(/[,;\s]+/);
      if (r.chemicalType === 'pericolosa_sostanza' && note10Codes().some((code) => words.includes(code))) {
        report.base('error', 'NOTA_10', i, 'Score EUH Nota 10 non applicabile a sostanza.');
      }
      if (!r.chemicalType) {
        report.base('warning', 'ORIGINE_P', i, 'Tipologia classificatoria di P non strutturata nel record storico. Verificare la SDS e la Nota 10.');
      }
    }
    if (kind === 'process' || r.model === 'attivita') {
      const agents = list(r.agentsList);
      if (!agents.length) report.base('error', 'AGENTI', i, 'Elenco degli agenti sviluppati assente.');
      for (const raw of agents) {
        const agent = obj(raw);
        const name = text(agent.name) || 'agente';
        if (!text(agent.source)) report.base('warning', 'FONTE_AGENTE', i, 'Fonte non registrata per ' + name);
        if (!AGENT_ROUTES.includes(agent.route)) report.base('warning', 'VIA_AGENTE', i, 'Pertinenza inalatoria da verificare per ' + name);
      }
      if (!text(r.emissionReason) || !text(r.applicabilityReason)) {
        report.base('warning', 'MOTIVAZIONE_PROCESSO', i, 'Motivazione di emissione o applicabilità mancante.');
      }
    }
    if (kind !== 'additive' && !text(obj(r.controlValidation).basis)) {
      report.base('warning', 'CONTROLLO', i, 'Efficacia del controllo non documentata.');
    }
  }

  // ---- 3.2 layer -------------------------------------------------------------------------

  function standard32(report, r, i) {
    const h = text(r.h);
    const codes = codesOf(h);
    if (r.pBasis32 && typeof r.pBasis32 === 'object') {
      for (const message of list(root.mv32BasisIssues(r.pBasis32, r.p, h))) report.add('error', 'PROVENIENZA_P', i, message, REF_P);
    } else {
      const hazard = codes.filter((code) => !/^INGREDIENTE/i.test(code));
      const note10 = hazard.map((code) => code.toUpperCase()).filter((code) => note10Codes().includes(code));
      if (note10.length && r.chemicalType !== 'pericolosa_miscela') {
        report.add('error', 'NOTA10_NON_DOCUMENTATA', i, 'Gli score ' + note10.join(', ') + ' richiedono una miscela classificata pericolosa.');
      }
      if (r.chemicalType === 'pericolosa_miscela') {
        const scored = root.mvScoreFromCodes(hazard.filter((code) => !/^SCENARIO:/i.test(code)).join(', '));
        if (U.isNum(scored.score) && scored.score < 4) {
          report.add('error', 'NOTA9_NON_DOCUMENTATA', i, 'Verifica ingredienti non strutturata: riesaminare nel wizard (nota 9).');
        }
      }
      report.add('warning', 'PROVENIENZA_STORICA', i, 'P storico conservato. Riapplicare il wizard per registrare la provenienza verificabile 3.2.', 'Tracciabilità del record');
    }
    if (r.cmrStatus !== 'no') report.add('error', 'CMR_NON_VERIFICATO', i, 'Screening C/M/R non risolto per una scheda numerica.', REF_CMR);
    if (codes.some((code) => CMR_PREFIXES.test(code))) {
      report.add('error', 'CMR_CLASSIFICAZIONE', i, 'Presente indicazione C/M/R 1A–1B incompatibile con risultato numerico.', REF_CMR);
    }
    const contact = r.skinContactPossible;
    if (contact !== 'yes' && contact !== 'no') {
      report.add('error', 'NOTA6_CONTATTO', i, 'Possibilità di contatto diretto non documentata: riesaminare la via cutanea.', REF_NOTE6);
    }
    if (text(r.skinBasis).length < 15) {
      report.add('error', 'NOTA6_MOTIVAZIONE', i, 'Motivazione di pertinenza/esclusione della via cutanea non registrata.', REF_NOTE6);
    }
    const skinHazard = (r.skinRelevance && r.skinRelevance !== 'none') || root.mvCutaneousCodePresent(h);
    if (contact === 'yes' && skinHazard && r.evalMode !== 'einail_ecute') {
      report.add('error', 'NOTA6_OBBLIGO', i, 'Possibilità di contatto e pericolo cutaneo: è richiesta la valutazione cutanea.');
    }
    if (contact === 'no' && r.evalMode === 'einail_ecute') {
      report.add('error', 'NOTA6_COERENZA', i, 'Via cutanea attiva non coerente con esclusione documentata del contatto.');
    }
  }

  function agentForCheck(raw) {
    const agent = Object.assign({}, obj(raw));
    agent.codes = text(agent.codes);
    agent.name = text(agent.name);
    return agent;
  }

  function process32(report, r, i) {
    for (const raw of list(r.agentsList)) {
      for (const message of list(root.mv32AgentIssues(agentForCheck(raw)))) {
        report.add('error', 'AGENTE_PROCESSO', i, message, 'PDF pp. 26-28, 32');
      }
    }
    if ((valid(r.Ecute) && Number(r.Ecute) !== 0) || (valid(r.Rcute) && Number(r.Rcute) !== 0)) {
      report.add('error', 'PROCESSO_INALATORIO', i, 'Il percorso attività è inalatorio, senza applicazione della matrice cutanea.', 'PDF pp. 26-28');
    }
  }

  function synthesis32(report, r, i, find) {
    const fingerprint = root.MVSynthesis.fingerprint;
    if (Array.isArray(r.sourceFingerprints32)) {
      for (const raw of r.sourceFingerprints32) {
        const entry = obj(raw);
        const source = entry.uid ? find(entry.uid) : null;
        if (!source || fingerprint(source) !== entry.fingerprint) {
          report.add('error', 'SINTESI_DA_RIGENERARE', i, 'Una scheda sorgente è cambiata o manca: rigenerare la sintesi.');
        }
      }
    } else {
      report.add('warning', 'SINTESI_STORICA', i, 'Sintesi storica senza impronta delle sorgenti: verificarne attualità e presupposti.', 'Tracciabilità');
    }
    if (r.recordType !== 'combination') return;
    const sources = list(r.combinationSourceUids).map((id) => (id ? find(id) : null));
    if (!sources.length || sources.some((s) => !s)) return;
    const longest = Math.max(...sources.map((s) => Number(s.timeMinutes)));
    if (Number(r.timeMinutes) < longest) {
      report.add('error', 'TEMPO_COMBINAZIONE', i, 'Tempo totale inferiore a un tempo individuale.', 'PDF nota 5');
    }
    let worst;
    try {
      worst = root.mvNote5Combination(sources, r.timeMinutes).candidates[0].result.Rcum;
    } catch (err) {
      report.add('error', 'COMBINAZIONE_PARAMETRI', i, errorMessage(err));
      return;
    }
    if (valid(r.Rcum) && differs(worst, r.Rcum)) {
      report.add('error', 'COMBINAZIONE_PMAX', i, 'La sintesi deve usare P massimo e, a parità di P, lo scenario più gravoso al tempo complessivo.', 'PDF note 3, 5, 7');
    }
  }

  function precision32(report, r, i) {
    if (valid(r.Rcum) && text(obj(r.klass).lab) !== root.classify(Number(r.Rcum)).lab) {
      report.add('error', 'CLASSE_NON_ARROTONDATA', i, 'Classe registrata diversa dalla classe sul valore R non arrotondato. Riesaminare la scheda.', 'PDF p. 29');
    }
    if (r.recordType === 'additive') return;
    const minutes = Number(r.timeMinutes);
    if (!valid(r.timeMinutes) || !(minutes > 0 && minutes <= 1440)) {
      report.add('error', 'TEMPO_EFFETTIVO', i, 'Tempo giornaliero effettivo assente o non valido.');
    }
    if (valid(r.timeMinutes) && root.mvTimeClass(minutes) !== r.time) {
      report.add('error', 'CLASSE_TEMPO', i, 'Classe temporale diversa dai minuti effettivi registrati.');
    }
    if (!valid(r.distanceMeters) || Number(r.distanceMeters) < 0) {
      report.add('error', 'DISTANZA_EFFETTIVA', i, 'Distanza effettiva non registrata.');
    } else if (Number(root.mvDistanceClass(Number(r.distanceMeters))) !== Number(r.dist)) {
      report.add('error', 'CLASSE_DISTANZA', i, 'Coefficiente d diverso dalla distanza effettiva.', 'PDF p. 18');
    }
    if (valid(r.qtyValue)) {
      const processModel = r.model === 'attivita';
      const derived = processModel ? root.mvQtyClassProcess(Number(r.qtyValue)) : root.mvQtyClassStandard(Number(r.qtyValue));
      if (derived !== (processModel ? r.qtyBis : r.qty)) {
        report.add('error', 'CLASSE_QUANTITA', i, 'Classe quantità diversa dai kg/giorno registrati.');
      }
    }
  }

  function record32(report, r, i, find) {
    if (r.applicability !== 'applicable' || r.legacyReview) return;
    const kind = kindOf(r);
    if (isIndividual(r) && kind === 'standard') standard32(report, r, i);
    if (isIndividual(r) && kind === 'process') process32(report, r, i);
    if (kind === 'combination' || kind === 'additive') synthesis32(report, r, i, find);
    precision32(report, r, i);
  }

  function scenarios32(report, scenarios, find) {
    for (const raw of scenarios) {
      const s = obj(raw);
      const name = text(s.name) || text(s.id);
      const source = s.sourceId ? find(s.sourceId) : null;
      const before = s.before && typeof s.before === 'object' ? s.before : null;
      const after = s.after && typeof s.after === 'object' ? s.after : null;
      if (!source || !before || !after) {
        report.add('error', 'SCENARIO_DATI', null, 'Scenario ' + name + ': sorgente o dati di confronto mancanti.');
        continue;
      }
      if (root.MVSynthesis.fingerprint(source) !== root.MVSynthesis.fingerprint(before)) {
        report.add('error', 'SCENARIO_OBSOLETO', null, 'Scenario ' + name + ': la sorgente è cambiata. Rigenerare il confronto.', 'Tracciabilità degli scenari');
      }
      let fresh;
      try {
        fresh = compute(after);
      } catch (err) {
        report.add('error', 'SCENARIO_PARAMETRI', null, 'Scenario ' + name + ': ' + errorMessage(err));
        continue;
      }
      if (!valid(obj(fresh).Rcum) || !valid(after.Rcum) || differs(fresh.Rcum, after.Rcum)) {
        report.add('error', 'SCENARIO_RISCONTRO', null, 'Scenario ' + name + ': risultato alternativo non coerente con i parametri.');
      }
    }
  }

  function note5(report, records, ctx) {
    const groups = new Map();
    records.forEach((r) => {
      if (!isIndividual(r) || !isNumeric(r)) return;
      const c = obj(contextOf(r, ctx));
      const key = JSON.stringify([text(c.mans), text(c.sito), text(c.data)]);
      if (!groups.has(key)) groups.set(key, []);
      groups.get(key).push(r);
    });
    const combinations = records.filter((r) => r.recordType === 'combination').map((r) => list(r.combinationSourceUids));
    for (const group of groups.values()) {
      if (group.length < 2 || group.some((r) => !(Number(r.Rcum) < 15))) continue;
      const covered = combinations.some((ids) => group.every((r) => ids.includes(idOf(r))));
      if (!covered) {
        report.add('warning', 'NOTA5_DA_COMPLETARE', null,
          'Più agenti individualmente irrilevanti nello stesso contesto: completare/documentare la combinazione. Il solo massimo non conclude la valutazione.',
          'PDF p. 30 · nota 5');
      }
    }
  }

  /** The project checks of a health block (normally the decorated snapshot). */
  function quality(block) {
    const b = obj(block);
    const ctx = obj(b.ctx);
    const records = list(b.exposures).map(obj);
    const management = obj(b.pro && typeof b.pro === 'object' ? b.pro : b.pro3);
    const byId = new Map();
    records.forEach((r) => {
      const id = idOf(r);
      if (id !== null && !byId.has(id)) byId.set(id, r);
    });
    const find = (id) => byId.get(id) || null;
    const report = newReport();
    if (!records.length) report.base('warning', 'VUOTO', null, 'Nessuna scheda registrata.');
    records.forEach((r, i) => baseRecord(report, r, i, find, ctx));
    records.forEach((r, i) => record32(report, r, i, find));
    scenarios32(report, list(management.scenarios), find);
    note5(report, records, ctx);
    return finish(report.items);
  }

  /**
   * Guard of the synthesis commands: the checks of a block made of the current context and the
   * selected sources. Returns the refusal text (first eight errors), or null when there is none.
   */
  function sourceCheck(ctx, sources) {
    const report = quality({ ctx: obj(ctx), exposures: list(sources) });
    const errors = report.items.filter((item) => item.level === 'error').slice(0, 8);
    if (!errors.length) return null;
    return 'Riesaminare prima le schede sorgente:\n' + errors.map((item) => item.message).join('\n');
  }

  root.MVQuality = Object.freeze({ quality, sourceCheck });

  root.MVProfessional.quality = quality;
  root.MVRules.quality = quality;
  Object.assign(root.MVCompliance32, {
    quality,
    format: (value) => root.mv32Format(value),
    fingerprint: (record) => root.MVSynthesis.fingerprint(record),
    version: '3.2.0',
  });
})(globalThis);
