/* The ten teaching cases of the group analysis, with fictitious data: their titles and
   explanations, the record template, the rows, intervals and additive flag of each case, and the
   pure steps that turn a case into a teaching dossier (the records computed by the health engine
   are passed in; the Note 5 request and its adoption go through TLNAnalysis). Publishes TLNLessons. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;

  const cases = Object.freeze([
    { id: 'one', title: '01 · Un solo agente',
      why: 'Una sola esposizione individuale: non si crea una combinazione multiagente. Verificare comunque le fasi e gli altri agenti eventualmente mancanti.',
      expected: 'R individuale 8; Nota 5 non applicabile come combinazione multiagente.' },
    { id: 'three', title: '02 · Tre agenti: da 8 a 24',
      why: 'Tutti i singoli R sono inferiori a 15. La Nota 5 conserva proprietà, quantità, uso, controllo e distanza dell’agente con P massimo; cambia il tempo complessivo della stessa giornata.',
      expected: '45 + 45 + 60 = 150 minuti; Pmax 8, C 1, I da 1 a 3, d 1; R combinazione = 24. Non 8 + 5 + 4.' },
    { id: 'high', title: '03 · Un agente già non irrilevante',
      why: 'Se almeno un risultato individuale supera la soglia favorevole, non si applica la specifica procedura della Nota 5. Si conserva il risultato più alto e si valutano comunque le esposizioni multiple pertinenti.',
      expected: 'R individuali 8, 24 e 56: massimo 56; Nota 5 non applicabile. Il precedente 44,60 della conversazione era illustrativo e non è usato in alcun calcolo.' },
    { id: 'pmax', title: '04 · P massimo non è R massimo',
      why: 'Il determinante della Nota 5 è P, non il maggiore R individuale. Cambiare agente in base a R massimo altererebbe la procedura del modello.',
      expected: 'Agente A: P 8 e R 8. Agente B: P 4,5 e R 13,5. Determina A; 150 minuti → R combinazione 24.' },
    { id: 'overlap', title: '05 · Esposizioni sovrapposte',
      why: 'Il tempo effettivo della giornata non conta due volte i medesimi minuti. La cronologia proposta è un controllo operativo software, non una formula aggiuntiva della norma.',
      expected: '08:00–08:45, 08:00–08:45, 08:30–09:30: somma 150 min, unione 90 min. C 1 e I 1: R combinazione 8, non 24.' },
    { id: 'process', title: '06 · Prodotto e agente da processo',
      why: 'Si utilizza il percorso dell’agente determinante. Per il processo il P deriva dalla conversione documentata dello score intrinseco e le matrici sono 1/bis e 2/bis.',
      expected: 'Processo: score intrinseco 8, emissione elevata, Pprocesso 5. Prodotto P 3,5. Tempi 45 + 90 = 135; C1, I3: R combinazione 15, intervallo di incertezza.' },
    { id: 'note7', title: '07 · Nota 7: diretto + indiretto',
      why: 'Caso specifico simultaneo, con due sorgenti distinte: non è una somma generica. L’indiretta è inalatoria, a distanza d < 1. Le condizioni devono essere documentate nel modulo specialistico.',
      expected: 'Diretta R 8, d 1; indiretta R 12, d 0,5. Somma specifica 20. R additivo e R combinazione restano indicatori diversi.' },
    { id: 'blocked', title: '08 · Esclusione C/M/R o dati mancanti',
      why: 'Un caso fuori campo non riceve R zero e non sparisce dal riepilogo. Non si può dimostrare l’irrilevanza del gruppo eliminando la scheda incompleta o esclusa.',
      expected: 'Una scheda R 8 e una esclusione C/M/R: massimo noto 8, giudizio aperto; nessuna combinazione adottabile.' },
    { id: 'tie', title: '09 · Due agenti con lo stesso P massimo',
      why: 'La Nota 5 non esplicita una regola di spareggio. La suite prova ciascun candidato con i propri parametri e lo stesso tempo totale e propone il risultato più cautelativo. Questa è una convenzione software dichiarata.',
      expected: 'Entrambi P 8 e R individuale 8. Totale 55 min: primo candidato R 8; secondo C2 → I3 → R 24. Proposta cautelativa 24, con candidati documentati.' },
    { id: 'border', title: '10 · Esattamente R = 15',
      why: 'La fascia 15 ≤ R < 21 è un intervallo di incertezza, non irrilevanza accertata. Per la Nota 5 la condizione è che tutti i singoli R siano strettamente inferiori a 15.',
      expected: 'Un R individuale pari a 15 non soddisfa il presupposto della Nota 5. Richiesto riesame, senza arrotondare a una fascia favorevole.' },
  ].map(Object.freeze));

  const DATE = '2026-11-05';
  const H_BY_P = { 8: 'H371', 5: 'H304', 4: 'H319, EUH208', 4.5: 'H332' };
  const WIDE = { props: 'midHigh', qty: '1–10', qtyValue: 2 };
  const NOT_APPLICABLE_LABEL = 'Fuori campo C/M/R';
  const ADDITIVE_REASON = 'Esclusivamente didattico: due sorgenti distinte e simultanee, diretta d=1 e indiretta inalatoria d=0,5.';
  const SAFETY_NAME = 'Sicurezza non valutata — esempio didattico Salute';

  /** Time class of the health engine for minutes per day. */
  function timeClass(minutes) {
    if (minutes < 15) return '<15';
    if (minutes < 120) return '15–120';
    if (minutes < 240) return '120–240';
    if (minutes <= 360) return '240–360';
    return '>360';
  }

  /** Minutes from midnight as "HH:mm". */
  function clock(minutes) {
    const two = (n) => String(n).padStart(2, '0');
    return two(Math.floor(minutes / 60)) + ':' + two(minutes % 60);
  }

  /** The individual Standard record of the cases: identifier, name, P, minutes, then the overrides. */
  function standard(id, name, p, minutes, overrides) {
    const h = H_BY_P[p] || 'H336';
    const codes = h.split(', ');
    const type = p === 4 ? 'pericolosa_miscela' : 'pericolosa_sostanza';
    return Object.assign({
      uid: id, id, recordType: 'individual', applicability: 'applicable', model: 'standard',
      nome: name + ' — DATI FITTIZI', cas: '',
      sdsReference: 'SDS SIMULATA per esercizio metodologico, non riferita a prodotti reali.',
      h, p, pSource: 'Dato didattico; score del metodo, classificazione ipotetica.',
      cmrStatus: 'no', cmrDetails: 'Screening ipotetico negativo nell’esercizio.',
      skinRelevance: 'none', skinContactPossible: 'no',
      skinBasis: 'Solo per l’esercizio: contatto diretto escluso nelle condizioni simulate; verificare il caso reale (Nota 6).',
      evalMode: 'einail', props: 'solid', qtyValue: 0.5, qty: '0.1–1', uso: 'controllato', ctrl: 'aspirazione',
      usoCute: 'controllato', contact: 'nessuno', timeMinutes: minutes, time: timeClass(minutes),
      distanceMeters: 0.5, dist: '1',
      referenceScenario: 'Giornata simulata di massimo impiego. Esempio didattico, non utilizzare come valutazione aziendale.',
      controlValidation: {
        basis: 'Evidenza FITTIZIA: aspirazione alla sorgente con efficacia e manutenzione assunte soltanto per l’esempio.',
        closed: false, levSource: true, levEffective: true, levMaintenance: true, direct: false,
      },
      contextSnapshot: {
        mans: 'Mansione didattica', sito: 'Reparto dimostrativo', data: DATE, generalMeasures: true,
        generalEvidence: 'Assunzioni esclusivamente didattiche: nessun controllo reale effettuato.',
        substitutionStatus: 'not_available', substitutionEvidence: 'Alternative da verificare nel caso reale.',
      },
      chemicalType: type,
      pBasis32: { version: '3.2', type, codes, exportCodes: codes.slice(), ownScore: p, p, note9: 'not_applicable', ingredients: [] },
      forcedRegistration: false, calculationVersion: '3.2.0',
    }, overrides || {});
  }

  const ACTIVITY = {
    model: 'attivita', material: 'Materiale e consumabile fittizi', processType: 'other',
    processDescription: 'Attività emissiva simulata con agenti identificati, esclusivamente didattica.',
    agentsList: [{
      id: 'DID-agent', name: 'Agente inalatorio simulato', codes: 'H372', score: 8, route: 'systemic', cmr: 'none',
      source: 'Fonte tecnica FITTIZIA per esercizio.', chemicalType: 'pericolosa_sostanza',
    }],
    emissionLevel: 'high', emissionBasis: 'literature',
    emissionReason: 'Elevata emissione assunta e motivata esclusivamente per dimostrazione della matrice.',
    applicabilityReason: 'Agente ipotetico identificato; non trasferire a processi reali.',
    qtyValue: 5, qtyBis: '<10', ctrlBis: 'aspirazione', h: 'H372',
  };

  const EXCLUDED = {
    applicability: 'excluded_cmr', cmrStatus: 'yes', h: 'H350', p: null,
    exclusionReason: 'Caso didattico C/M/R 1A–1B: fuori dal criterio di irrilevanza.', Rcum: null,
  };

  const THREE = [['A', 8, 45], ['B', 5, 45], ['C', 4, 60]];

  /** Rows of each case: [letter, P, minutes, overrides]; explicit intervals where not consecutive. */
  const DEFINITIONS = {
    one: { rows: [['A', 8, 45]] },
    three: { rows: THREE },
    overlap: { rows: THREE, intervals: [['A', '08:00', '08:45'], ['B', '08:00', '08:45'], ['C', '08:30', '09:30']] },
    high: { rows: [['A', 8, 45], ['B', 8, 150], ['C', 8, 400]] },
    pmax: { rows: [['A', 8, 60], ['B', 4.5, 90, WIDE]] },
    process: { rows: [['P', 5, 45, ACTIVITY], ['A', 3.5, 90]] },
    note7: {
      rows: [['D', 8, 60], ['I', 8, 60, Object.assign({ dist: '0.5', distanceMeters: 4 }, WIDE)]],
      intervals: [['D', '08:00', '09:00'], ['I', '08:00', '09:00']], additive: true,
    },
    blocked: { rows: [['A', 8, 45], ['X', 8, 45, EXCLUDED]] },
    tie: { rows: [['A', 8, 45], ['B', 8, 10, WIDE]] },
    border: { rows: [['A', 5, 150], ['B', 3.5, 45]] },
  };

  function recordId(code, letter) {
    return 'DID-' + code + '-' + letter;
  }

  /**
   * The rows (records before computing), intervals and additive flag of a case; null for an
   * unknown code. Consecutive intervals start at 08:00 and follow the records in order.
   */
  function definitions(code) {
    if (!Object.prototype.hasOwnProperty.call(DEFINITIONS, code)) return null;
    const def = DEFINITIONS[code];
    const rows = def.rows.map(([letter, p, minutes, overrides]) => standard(recordId(code, letter), 'Agente ' + letter, p, minutes,
      overrides ? U.deepCopy(overrides) : undefined));
    let start = 8 * 60;
    const intervals = def.intervals
      ? def.intervals.map(([letter, from, to]) => ({ sourceId: recordId(code, letter), start: from, end: to }))
      : rows.map((r) => {
        const interval = { sourceId: r.uid, start: clock(start), end: clock(start + r.timeMinutes) };
        start += r.timeMinutes;
        return interval;
      });
    return { rows, intervals, additive: def.additive === true };
  }

  function lesson(code) {
    const found = cases.find((c) => c.id === code);
    if (!found) throw new Error('Esempio non disponibile.');
    return found;
  }

  /**
   * The teaching dossier of a case before its Note 5 step: the engines' fresh `blocks`, the
   * `records` of the case's rows in order (applicable rows as computed by the health engine,
   * the others as defined), `now` the ISO creation time. Each record is assigned to the case's
   * group with an inventory item; the scope lists them all. Returns { case, project, scope }.
   */
  function project(code, blocks, records, now) {
    const c = lesson(code);
    const def = definitions(code);
    const safety = U.deepCopy(blocks.safety);
    const firstScenario = safety && Array.isArray(safety.scenarios) ? safety.scenarios[0] : null;
    if (firstScenario) firstScenario.name = SAFETY_NAME;
    const groupId = 'G-DID-' + c.id;
    const p = {
      app: 'Talven', schema: 2, version: '2.0.0', id: null, name: 'ESEMPIO DIDATTICO — ' + c.title,
      company: { name: 'Azienda dimostrativa — NON REALE', site: 'Reparto dimostrativo' },
      document: {
        date: DATE, revision: '00', code: 'DID-' + c.id, author: 'Compilatore dimostrativo',
        scope: 'Esempio didattico, nessuna misura o classificazione reale.',
        integratedConclusion: 'Dati fittizi. Nessun giudizio utilizzabile per un’azienda reale.',
      },
      inventory: [], actions: [], events: [], reviewLog: [], imports: [],
      health: U.deepCopy(blocks.health), safety,
      groups: [{ id: groupId, name: 'GO-DID — gruppo dimostrativo', job: 'Mansione didattica', site: 'Reparto dimostrativo' }],
      groupAssignments: {}, demonstration: true, createdAt: now, updatedAt: now,
    };
    root.TLNAnalysis.upgrade(p);
    if (!Array.isArray(p.health.exposures)) p.health.exposures = [];
    for (const given of records) {
      const record = U.deepCopy(given);
      if (record.applicability !== 'applicable') {
        Object.assign(record, { Rinal: null, Rcute: null, Rcum: null, klass: { lab: NOT_APPLICABLE_LABEL } });
      }
      p.health.exposures.push(record);
      p.groupAssignments['health:' + record.uid] = groupId;
      p.inventory.push({
        id: 'INV-' + record.uid, revision: 1, kind: record.model === 'attivita' ? 'processo' : 'prodotto', name: record.nome,
        sds: record.sdsReference || record.applicabilityReason, conditions: record.referenceScenario, verified: true,
        links: [{ module: 'health', id: record.uid, revision: 1, note: 'Raccordo esclusivamente didattico' }],
      });
    }
    const scope = {
      id: 'SCOPE-' + c.id, groupId, label: c.title, day: 'Giornata dimostrativa — ' + c.id,
      author: 'Verificatore didattico', date: DATE,
      healthIds: records.map((r) => r.uid), safetyIds: [],
      dayConfirmed: true, coverageConfirmed: true, homogeneousConfirmed: true, distinctAgentsConfirmed: true, skinReview: true,
      safetyCoverageConfirmed: false, interactionsReviewed: false, linksConfirmed: false,
      timeMode: 'intervals', totalMinutes: null, intervals: def.intervals,
      reason: c.why + ' ' + c.expected,
      note7Status: def.additive ? 'review' : 'not_applicable',
      note7Reason: def.additive ? 'Caso da documentare nel modulo Salute.' : 'Nessuna esposizione simultanea diretta/indiretta nell’ipotesi didattica.',
      additiveIds: [],
    };
    p.analysis2.scopes.push(scope);
    return { case: c, project: p, scope };
  }

  /**
   * The additive record of the additive case (in place): direct and indirect source are the
   * first two individual records; the record is assigned and becomes the scope's only
   * additive record, with Note 7 verified. Returns the record.
   */
  function additive(p, code) {
    const c = lesson(code);
    const scope = p.analysis2.scopes.find((s) => s.id === 'SCOPE-' + c.id);
    const [direct, indirect] = p.health.exposures.filter((r) => (r.recordType || 'individual') === 'individual');
    const sum = direct.Rcum + indirect.Rcum;
    const uid = 'ADD-DID-' + c.id;
    const record = {
      uid, id: uid, recordType: 'additive', applicability: 'applicable', model: 'sintesi',
      nome: 'Caso additivo didattico — sorgente diretta e indiretta',
      directUid: direct.uid, indirectUid: indirect.uid, directName: direct.nome, indirectName: indirect.nome,
      directR: direct.Rcum, indirectR: indirect.Rcum, additiveR: sum, Rcum: sum, Rinal: sum, Rcute: 0, Ecute: 0, p: null,
      contextSnapshot: U.deepCopy(direct.contextSnapshot), simultaneousConfirmed: true, additiveReason: ADDITIVE_REASON,
      referenceScenario: 'Ipotesi didattica simultanea.', calculationVersion: '3.2.0',
      klass: { lab: 'INTERVALLO DI INCERTEZZA' },
    };
    p.health.exposures.push(record);
    p.groupAssignments['health:' + uid] = scope.groupId;
    Object.assign(scope, { note7Status: 'verified', note7Reason: ADDITIVE_REASON, additiveIds: [uid] });
    return record;
  }

  root.TLNLessons = Object.freeze({
    cases, definitions, standard, clock, project, additive,
    source: 'MoVaRisCh_aggiornamento_28-02-2026_indicazioni-uso-modello.pdf',
  });
})(globalThis);
