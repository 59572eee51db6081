/* The built-in example dossier loaded by "Carica esempio": fictitious teaching data for one
   company, with health records and safety scenarios whose stored results are those the
   engines compute from the same inputs, two homogeneous groups with one documented working day
   each, and the adopted Note 5 combination of the three-agent day exactly as the health engine
   answered it. Publishes TLN_EXAMPLE (plain data, frozen). */
(function (root) {
  'use strict';

  const COMPANY = 'Officine Dimostrative S.r.l. — DATI FITTIZI';
  const SITE = 'Stabilimento di esempio, reparto verniciatura e saldatura';
  const DATE = '2026-03-02';
  const STAMP = '2026-03-02T09:00:00.000Z';
  const CONTEXT = {
    mans: 'Addetto verniciatura e manutenzione (esempio)', sito: 'Reparto dimostrativo',
    data: DATE, generalMeasures: true,
    generalEvidence: 'ESEMPIO FITTIZIO: misure generali dell’art. 224 assunte come applicate per l’esercizio.',
    substitutionStatus: 'not_available',
    substitutionEvidence: 'ESEMPIO FITTIZIO: alternative meno pericolose da verificare nel caso reale.',
    appVersion: '2026.4',
  };
  const LEV = {
    basis: 'Evidenza FITTIZIA: aspirazione alla sorgente con efficacia e manutenzione assunte soltanto per l’esempio.',
    closed: false, levSource: true, levEffective: true, levMaintenance: true, direct: false,
  };
  const IRRELEVANT = { lab: 'RISCHIO IRRILEVANTE', cls: 'green', full: 'Rischio irrilevante per la salute. Consultare comunque il medico competente.' };
  const ABOVE = {
    lab: 'RISCHIO SUPERIORE ALL’IRRILEVANTE', cls: 'red',
    full: 'Rischio superiore al rischio chimico irrilevante per la salute. Applicare gli articoli 225, 226, 229 e 230 del D.Lgs. 81/08.',
  };

  /** One agent of the three-agent day: solid, 0.5 kg/day, controlled use, local exhaust, d 1. */
  function dayAgent(uid, name, p, h, type, minutes) {
    const codes = h.split(', ');
    return {
      uid, id: uid, recordType: 'individual', applicability: 'applicable', model: 'standard',
      nome: name + ' — DATI FITTIZI', methodVersion: '28/02/2026', calculationVersion: '3.2.0',
      contextSnapshot: Object.assign({}, CONTEXT), cas: '',
      referenceScenario: 'Giornata di massimo impiego della linea di verniciatura. Esempio didattico, non utilizzare come valutazione aziendale.',
      sdsReference: 'SDS SIMULATA per esercizio metodologico, non riferita a prodotti reali.',
      cmrStatus: 'no', cmrDetails: 'Screening ipotetico negativo nell’esercizio.',
      h, p, pSource: 'Dato didattico; score del metodo, classificazione ipotetica.',
      pBasis32: { version: '3.2', type, codes, exportCodes: codes, ownScore: p, p, note9: 'not_applicable', ingredients: [] },
      chemicalType: type, evalMode: 'einail', skinRelevance: 'none', skinContactPossible: 'no',
      skinBasis: 'Solo per l’esercizio: contatto diretto escluso nelle condizioni simulate; verificare il caso reale (Nota 6).',
      props: 'solid', qtyValue: 0.5, qty: '0.1–1', uso: 'controllato', usoCute: 'controllato', ctrl: 'aspirazione',
      contact: 'nessuno', timeMinutes: minutes, time: '15–120', distanceMeters: 0.5, dist: '1',
      controlValidation: Object.assign({}, LEV), forcedRegistration: false,
      D: 1, U: 1, C: 1, I: 1, Einal: 1, Ecute: 0, Rinal: p, Rcute: 0, Rcum: p, klass: Object.assign({}, IRRELEVANT),
    };
  }

  const isocyanates = {
    uid: '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0002', id: '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0002',
    recordType: 'individual', applicability: 'applicable', model: 'standard',
    nome: 'Miscela poliuretanica contenente isocianati — esempio', methodVersion: '28/02/2026', calculationVersion: '3.2.0',
    contextSnapshot: Object.assign({}, CONTEXT), cas: '',
    referenceScenario: 'Applicazione a spruzzo in cabina, giornata di massimo impiego. Dati fittizi da sostituire con quelli reali.',
    sdsReference: 'SDS FITTIZIA rev. 3 del 10/01/2026, sezioni 2, 8 e 11 consultate per l’esercizio.',
    cmrStatus: 'no', cmrDetails: 'Screening ipotetico negativo nell’esercizio.',
    h: 'H334 cat.1A, H317 cat.1B, EUH204', p: 9, pSource: 'P determinato dal wizard MoVaRisCh 2026.',
    pBasis32: {
      version: '3.2', type: 'pericolosa_miscela', codes: ['H334 cat.1A', 'H317 cat.1B', 'EUH204'],
      exportCodes: ['H334 cat.1A', 'H317 cat.1B', 'EUH204'], ownScore: 9, p: 9, note9: 'no', ingredients: [],
    },
    chemicalType: 'pericolosa_miscela', evalMode: 'einail_ecute', skinRelevance: 'hcode', skinContactPossible: 'yes',
    skinBasis: 'ESEMPIO FITTIZIO: possibilità di contatto diretto e pericolo cutaneo inclusi per illustrare il modello.',
    props: 'midHigh', qtyValue: 0.5, qty: '0.1–1', uso: 'controllato', usoCute: 'controllato', ctrl: 'aspirazione',
    contact: 'accidentale', timeMinutes: 30, time: '15–120', distanceMeters: 0.5, dist: '1',
    controlValidation: Object.assign({}, LEV), forcedRegistration: false,
    D: 3, U: 3, C: 2, I: 3, Einal: 3, Ecute: 3, Rinal: 27, Rcute: 27, Rcum: 38.18376618407357, klass: Object.assign({}, ABOVE),
  };

  const welding = {
    uid: '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0003', id: '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0003',
    recordType: 'individual', applicability: 'applicable', model: 'attivita',
    nome: 'Saldatura ad arco — esempio metodologico', methodVersion: '28/02/2026', calculationVersion: '3.2.0',
    contextSnapshot: Object.assign({}, CONTEXT), cas: '',
    referenceScenario: 'Turno di saldatura di carpenteria con 180 minuti di arco effettivo. Dati fittizi.',
    sdsReference: 'Scheda FITTIZIA del filo d’apporto e letteratura tecnica sui fumi di saldatura, per l’esercizio.',
    cmrStatus: 'no', cmrDetails: 'Screening ipotetico: nessun agente C/M/R 1A–1B considerato nell’esercizio.',
    h: 'H372', p: 5, pSource: 'P di processo calcolato secondo emissione/score.', pBasis32: null, chemicalType: null,
    evalMode: 'einail', material: 'Acciaio al carbonio e filo d’apporto (esempio fittizio)',
    processDescription: 'Saldatura ad arco in postazione fissa con fumi generati dal processo. Descrizione fittizia per l’esercizio.',
    processType: 'welding_arc', operatingTemperature: null,
    applicabilityReason: 'Agente generato dal processo, non presente come prodotto: modello attività applicabile (esempio).',
    agentsList: [{
      id: '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0a01', name: 'Frazione inalabile dei fumi di saldatura', codes: 'H372',
      score: 8, route: 'systemic', cmr: 'none', source: 'Letteratura tecnica citata a titolo d’esempio, dati fittizi.',
      notes: '', chemicalType: 'pericolosa_sostanza',
    }],
    agents: 'Frazione inalabile dei fumi di saldatura · H372 · 8,00', emissionLevel: 'high', emissionBasis: 'method_example',
    emissionReason: 'Saldatura ad arco indicata dal metodo come processo a emissione generalmente elevata (esempio).',
    emissionOverride: false, qtyValue: 25, qtyBis: '10-100', ctrlBis: 'aspirazione', intrinsicScoreMax: 8,
    determiningAgent: 'Frazione inalabile dei fumi di saldatura', processPBand: 'Score 8,00 · emissione elevata → P 5',
    timeMinutes: 180, time: '120–240', distanceMeters: 0.5, dist: '1',
    controlValidation: Object.assign({}, LEV), forcedRegistration: false,
    D: null, U: null, C: 2, I: 7, Einal: 7, Ecute: 0, Rinal: 35, Rcute: 0, Rcum: 35, klass: Object.assign({}, ABOVE),
  };

  const day = [
    dayAgent('6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0011', 'Diluente nitro per pulizia pistole', 8, 'H371', 'pericolosa_sostanza', 45),
    dayAgent('6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0012', 'Distaccante per stampi', 5, 'H304', 'pericolosa_sostanza', 45),
    dayAgent('6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0013', 'Detergente alcalino', 4, 'H319, EUH208', 'pericolosa_miscela', 60),
  ];

  /* ---- Note 5 combination of the three-agent day (group 1) ----
     All three R are below 15: the agent with the highest P (the nitro thinner, P 8) is
     re-evaluated over the 150 minutes of the day (class 120–240, I from 1 to 3): R 24, not
     8 + 5 + 4. The record, its trace and the scope signature below are what the health engine
     and the analysis compute; the example test recomputes them. */
  const SCOPE_DAY = '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0f01';
  const SCOPE_SHIFT = '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0f02';
  const COMBINATION = 'TLN-C-6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0c11';
  const DAY_REASON = 'Fasi in sequenza nella stessa giornata: pulizia delle pistole, applicazione del distaccante e lavaggio alcalino, senza sovrapposizioni (esempio).';

  /** The health engine's fingerprints of the three sources, in source order. */
  const FINGERPRINTS = [
    '[["uid","6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0011"],["model","standard"],["recordType","individual"],["applicability","applicable"],["nome","Diluente nitro per pulizia pistole — DATI FITTIZI"],["h","H371"],["p",8],["chemicalType","pericolosa_sostanza"],["pBasis32",{"version":"3.2","type":"pericolosa_sostanza","codes":["H371"],"exportCodes":["H371"],"ownScore":8,"p":8,"note9":"not_applicable","ingredients":[]}],["props","solid"],["qty","0.1–1"],["qtyValue",0.5],["qtyBis",null],["uso","controllato"],["ctrl","aspirazione"],["ctrlBis",null],["time","15–120"],["timeMinutes",45],["dist","1"],["distanceMeters",0.5],["evalMode","einail"],["contact","nessuno"],["skinRelevance","none"],["skinContactPossible","no"],["skinBasis","Solo per l’esercizio: contatto diretto escluso nelle condizioni simulate; verificare il caso reale (Nota 6)."],["agentsList",null],["emissionLevel",null],["contextSnapshot",{"mans":"Addetto verniciatura e manutenzione (esempio)","sito":"Reparto dimostrativo","data":"2026-03-02","generalMeasures":true,"generalEvidence":"ESEMPIO FITTIZIO: misure generali dell’art. 224 assunte come applicate per l’esercizio.","substitutionStatus":"not_available","substitutionEvidence":"ESEMPIO FITTIZIO: alternative meno pericolose da verificare nel caso reale.","appVersion":"2026.4"}],["controlValidation",{"basis":"Evidenza FITTIZIA: aspirazione alla sorgente con efficacia e manutenzione assunte soltanto per l’esempio.","closed":false,"levSource":true,"levEffective":true,"levMaintenance":true,"direct":false}],["cmrStatus","no"],["sdsReference","SDS SIMULATA per esercizio metodologico, non riferita a prodotti reali."],["referenceScenario","Giornata di massimo impiego della linea di verniciatura. Esempio didattico, non utilizzare come valutazione aziendale."],["material",null],["processType",null],["processDescription",null],["operatingTemperature",null],["emissionReason",null],["applicabilityReason",null],["Rcum",8]]',
    '[["uid","6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0012"],["model","standard"],["recordType","individual"],["applicability","applicable"],["nome","Distaccante per stampi — DATI FITTIZI"],["h","H304"],["p",5],["chemicalType","pericolosa_sostanza"],["pBasis32",{"version":"3.2","type":"pericolosa_sostanza","codes":["H304"],"exportCodes":["H304"],"ownScore":5,"p":5,"note9":"not_applicable","ingredients":[]}],["props","solid"],["qty","0.1–1"],["qtyValue",0.5],["qtyBis",null],["uso","controllato"],["ctrl","aspirazione"],["ctrlBis",null],["time","15–120"],["timeMinutes",45],["dist","1"],["distanceMeters",0.5],["evalMode","einail"],["contact","nessuno"],["skinRelevance","none"],["skinContactPossible","no"],["skinBasis","Solo per l’esercizio: contatto diretto escluso nelle condizioni simulate; verificare il caso reale (Nota 6)."],["agentsList",null],["emissionLevel",null],["contextSnapshot",{"mans":"Addetto verniciatura e manutenzione (esempio)","sito":"Reparto dimostrativo","data":"2026-03-02","generalMeasures":true,"generalEvidence":"ESEMPIO FITTIZIO: misure generali dell’art. 224 assunte come applicate per l’esercizio.","substitutionStatus":"not_available","substitutionEvidence":"ESEMPIO FITTIZIO: alternative meno pericolose da verificare nel caso reale.","appVersion":"2026.4"}],["controlValidation",{"basis":"Evidenza FITTIZIA: aspirazione alla sorgente con efficacia e manutenzione assunte soltanto per l’esempio.","closed":false,"levSource":true,"levEffective":true,"levMaintenance":true,"direct":false}],["cmrStatus","no"],["sdsReference","SDS SIMULATA per esercizio metodologico, non riferita a prodotti reali."],["referenceScenario","Giornata di massimo impiego della linea di verniciatura. Esempio didattico, non utilizzare come valutazione aziendale."],["material",null],["processType",null],["processDescription",null],["operatingTemperature",null],["emissionReason",null],["applicabilityReason",null],["Rcum",5]]',
    '[["uid","6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0013"],["model","standard"],["recordType","individual"],["applicability","applicable"],["nome","Detergente alcalino — DATI FITTIZI"],["h","H319, EUH208"],["p",4],["chemicalType","pericolosa_miscela"],["pBasis32",{"version":"3.2","type":"pericolosa_miscela","codes":["H319","EUH208"],"exportCodes":["H319","EUH208"],"ownScore":4,"p":4,"note9":"not_applicable","ingredients":[]}],["props","solid"],["qty","0.1–1"],["qtyValue",0.5],["qtyBis",null],["uso","controllato"],["ctrl","aspirazione"],["ctrlBis",null],["time","15–120"],["timeMinutes",60],["dist","1"],["distanceMeters",0.5],["evalMode","einail"],["contact","nessuno"],["skinRelevance","none"],["skinContactPossible","no"],["skinBasis","Solo per l’esercizio: contatto diretto escluso nelle condizioni simulate; verificare il caso reale (Nota 6)."],["agentsList",null],["emissionLevel",null],["contextSnapshot",{"mans":"Addetto verniciatura e manutenzione (esempio)","sito":"Reparto dimostrativo","data":"2026-03-02","generalMeasures":true,"generalEvidence":"ESEMPIO FITTIZIO: misure generali dell’art. 224 assunte come applicate per l’esercizio.","substitutionStatus":"not_available","substitutionEvidence":"ESEMPIO FITTIZIO: alternative meno pericolose da verificare nel caso reale.","appVersion":"2026.4"}],["controlValidation",{"basis":"Evidenza FITTIZIA: aspirazione alla sorgente con efficacia e manutenzione assunte soltanto per l’esempio.","closed":false,"levSource":true,"levEffective":true,"levMaintenance":true,"direct":false}],["cmrStatus","no"],["sdsReference","SDS SIMULATA per esercizio metodologico, non riferita a prodotti reali."],["referenceScenario","Giornata di massimo impiego della linea di verniciatura. Esempio didattico, non utilizzare come valutazione aziendale."],["material",null],["processType",null],["processDescription",null],["operatingTemperature",null],["emissionReason",null],["applicabilityReason",null],["Rcum",4]]',
  ];

  function combinationRecord() {
    const det = day[0];
    const rec = {};
    for (const k of Object.keys(det)) if (!['D', 'U', 'C', 'I', 'Einal', 'Ecute', 'Rinal', 'Rcute', 'Rcum', 'klass', 'id'].includes(k)) rec[k] = det[k];
    return Object.assign(rec, {
      uid: COMBINATION, id: COMBINATION, recordType: 'combination', nome: 'Combinazione Nota 5 — ' + det.nome,
      contextSnapshot: Object.assign({}, CONTEXT), controlValidation: Object.assign({}, LEV),
      pBasis32: Object.assign({}, det.pBasis32, { codes: det.pBasis32.codes.slice(), exportCodes: det.pBasis32.exportCodes.slice(), ingredients: [] }),
      timeMinutes: 150, time: '120–240', referenceScenario: DAY_REASON,
      combinationKey: day.map((r) => r.uid).sort().join('|'), combinationReason: DAY_REASON,
      combinationSourceUids: day.map((r) => r.uid), combinationSourceNames: day.map((r) => r.nome),
      combinationDeterminingUid: det.uid, combinationDeterminingName: det.nome,
      sourceFingerprints32: day.map((r, i) => ({ uid: r.uid, fingerprint: FINGERPRINTS[i] })),
      combinationConfirmed: true, tlnScopeId: SCOPE_DAY, tlnAnalysisVersion: '2.0.0',
      D: 1, U: 1, C: 1, I: 3, Einal: 3, Ecute: 0, Rinal: 24, Rcute: 0, Rcum: 24, klass: Object.assign({}, ABOVE),
    });
  }

  const combinationTrace = {
    pmax: 8, total: 150, timeClass: '120–240', sourceMax: 8,
    candidates: [{
      id: day[0].uid, name: day[0].nome, p: 8, oldR: 8, oldTime: 45, oldI: 1,
      newR: 24, C: 1, I: 3, Einal: 3, Ecute: 0, Rinal: 24, Rcute: 0,
    }],
    tieRule: 'Parità di P: ricalcolo di tutti i candidati con lo stesso tempo complessivo e scelta del risultato maggiore; criterio cautelativo software dichiarato, non un nuovo score.',
    record: combinationRecord(),
  };

  const exposures = day.concat([isocyanates, welding, combinationRecord()]);

  const QUESTIONS = 44;
  const CHECKLIST = [
    'SDS disponibile, coerente con il prodotto e sottoposta a verifica di aggiornamento.',
    'Inventario con quantità, ubicazioni, contenitori e incompatibilità.',
    'Etichettatura di contenitori, recipienti secondari e tubazioni.',
    'Ventilazione e aspirazione: verifiche funzionali documentate.',
    'Integrità, tenuta, perdite, sfiati e dispositivi di sicurezza.',
    'Fonti di accensione e scariche elettrostatiche valutate.',
    'Applicabilità ATEX e disponibilità del DPCE, quando dovuto.',
    'Prevenzione incendi, controlli e documentazione pertinente.',
    'Procedure di travaso, manutenzione, pulizia e rifiuti.',
    'Emergenze, allarme, contenimento, soccorso e prove.',
    'Informazione, formazione e addestramento documentati.',
    'DPI, gestione, manutenzione e sostituzione.',
    'Permessi di lavoro e accessi per attività non routinarie.',
    'Appaltatori, interferenze e coordinamento delle emergenze.',
  ];
  const OPEN_CHECKLIST = [1, 5, 9, 13];

  /** Answers 1–43 "Sì" and 44 "No" (no further deficiency), except the deficiencies given. */
  function answers(deficient) {
    const out = {};
    for (let q = 1; q <= QUESTIONS; q += 1) out[q] = q === QUESTIONS ? 'no' : 'si';
    for (const q of deficient) out[q] = 'no';
    return out;
  }

  /** Every one of the 44 controls confirmed with its evidence. */
  function reviews(deficient) {
    const out = {};
    for (let q = 1; q <= QUESTIONS; q += 1) {
      out[q] = {
        verified: true, manual: '',
        evidence: deficient.includes(q)
          ? 'Carenza rilevata al sopralluogo fittizio del 02/03/2026; azione inserita nel piano.'
          : 'Verificato al sopralluogo fittizio del 02/03/2026 (esempio).',
      };
    }
    return out;
  }

  function scenario(s) {
    return {
      id: s.id, name: s.name,
      state: {
        app: 'RoriduvEzadorePremium', version: 5, id: s.id, name: s.name, createdAt: STAMP, updatedAt: STAMP, currentStep: 6,
        form: {
          fields: {
            companyName: COMPANY, job: s.job, chemical: s.chemical, evaluationDate: DATE, documentCode: 'EX-DVR-CHIM-SIC',
            revision: '00', evaluator: 'Ing. Valutatore di Esempio', scenarioNotes: s.notes,
            le: String(s.le), lc: String(s.lc), leRationale: s.leRationale, lcRationale: s.lcRationale,
            postLe: '1', postLc: '10', postLeRationale: '', postLcRationale: '', extra44Input: '', q44Severity: 'Migliorabile',
          },
          answers: answers(s.deficient), selectedH: s.codes,
        },
        plan: s.plan, calculated: true, postEnabled: false, residualCalculated: false, migration: null,
      },
      review: {
        questions: reviews(s.deficient),
        fields: Object.assign({
          phase: 'Operazione ordinaria di reparto (esempio)', supplier: 'Fornitore fittizio S.p.A.',
          quantity: 'Fusti da 25 L, massimo 4 in reparto (esempio)',
          conditions: 'Temperatura ambiente, pressione atmosferica, ventilazione generale verificata (esempio).',
          persons: 'Due addetti del turno e il preposto (esempio)', frequency: 'Quotidiana, circa un’ora per turno (esempio)',
          reviewer: 'Ing. Valutatore di Esempio', reviewDate: DATE,
          applicability: 'Prodotto infiammabile presente in reparto: questionario applicabile (esempio).',
          specialist: 'Raccordo con la valutazione ATEX e antincendio fittizia dello stabilimento.',
          legacyResolution: 'Nessun codice escluso: scenario nativo (esempio).',
        }, s.fields),
        post: {},
      },
      attachments: [],
    };
  }

  function planItem(q, deficiency, qualification, priority, action, responsible, deadline) {
    return {
      qNum: q, deficiency, qualification, matchedCodes: [], action, priority, responsible, deadline,
      status: 'Pianificata', verified: false, notes: '', verifier: '', verifiedDate: '',
    };
  }

  const scenarios = [
    scenario({
      id: 'm7k2x1a-ex0001a', name: 'Travaso di diluente nitro in reparto', job: 'Addetto verniciatura (esempio)',
      chemical: 'Diluente nitro (prodotto fittizio)', codes: ['H225'], le: 2, lc: 10, deficient: [15],
      notes: 'Travaso da fusto a tanica con pompa manuale; scenario di esempio.',
      leRationale: 'Travaso alcune volte alla settimana, per pochi minuti (esempio).',
      lcRationale: 'Piccole quantità travasate: conseguenze attese limitate a piccole lesioni (esempio).',
      fields: { area: 'Reparto verniciatura', sds: 'SDS fittizia rev. 2 del 15/12/2025, sezioni 2, 7, 9 e 10.', conclusion: 'Rischio basso nel modello; limitare le quantità in reparto (esempio).' },
      plan: {
        15: planItem(15, '15. Sul luogo di lavoro rimane solo la quantità di ACP strettamente necessaria al lavoro immediato?',
          'Migliorabile', 'Media', 'Limitare le quantità presenti sul posto di lavoro al fabbisogno del turno o dell’attività immediata.',
          'Capo reparto (esempio)', '2026-06-30'),
      },
    }),
    scenario({
      id: 'm7k2x1b-ex0002b', name: 'Deposito fusti di solvente infiammabile', job: 'Magazziniere (esempio)',
      chemical: 'Solvente aromatico (prodotto fittizio)', codes: ['H226', 'EUH018'], le: 3, lc: 25, deficient: [9],
      notes: 'Deposito di fusti in locale chiuso adiacente al reparto; scenario di esempio.',
      leRationale: 'Accessi al deposito più volte nella giornata, per tempi brevi (esempio).',
      lcRationale: 'Incendio del deposito con lesioni normalmente reversibili per gli addetti (esempio).',
      fields: { area: 'Deposito infiammabili', sds: 'SDS fittizia rev. 5 del 20/11/2025, sezioni 2, 7 e 10.', conclusion: 'Ventilazione del deposito da adeguare con urgenza a breve termine (esempio).' },
      plan: {
        9: planItem(9, '9. L’area di stoccaggio è correttamente ventilata, a tiraggio naturale o forzato?', 'Carente', 'Alta',
          'Verificare e adeguare la ventilazione naturale o forzata dell’area di stoccaggio, documentandone portate e manutenzione.',
          'Responsabile manutenzione (esempio)', '2026-04-30'),
      },
    }),
  ];

  const company = {
    name: COMPANY, site: SITE, legalAddress: 'Via dell’Esempio 1, 00000 Città Fittizia', activity: 'Carpenteria metallica e verniciatura',
    ateco: '25.11.00', vat: '00000000000', contacts: 'info@esempio.invalid', workers: '24',
    employer: 'Datore di Lavoro di Esempio', rspp: 'RSPP di Esempio', aspp: '', mc: 'Medico Competente di Esempio',
    rls: 'RLS di Esempio', managers: 'Preposto di reparto (esempio)', emergency: 'Squadra emergenze di esempio',
  };
  const documentData = {
    code: 'EX-DVR-CHIM', revision: '00', date: DATE, author: 'Ing. Valutatore di Esempio', reviewer: 'RSPP di Esempio',
    approver: 'Datore di Lavoro di Esempio', scope: 'Rischio chimico per la salute e la sicurezza del reparto dimostrativo (esempio).',
    healthConclusion: 'Due schede superano l’irrilevante: applicare gli articoli 225, 226, 229 e 230 (esempio).',
    safetyConclusion: 'Uno scenario in classe 3: adeguare la ventilazione del deposito (esempio).',
    integratedConclusion: 'ESEMPIO FITTIZIO: conclusione da sostituire con il giudizio del valutatore.',
    limitations: 'Dati dimostrativi: non utilizzare come valutazione aziendale reale.', reviewDate: '2027-03-02',
    reviewTriggers: 'Nuovi prodotti, modifiche di processo, esiti della sorveglianza sanitaria.',
    lawCheck: '02/03/2026, Ing. Valutatore di Esempio: riferimenti verificati (esempio).',
  };

  const health = {
    id: null, name: 'Esempio integrato · Salute', userId: 'default',
    ctx: Object.assign({}, CONTEXT, { azienda: COMPANY, unita: SITE }),
    exposures,
    pro3: {
      company: COMPANY, unit: SITE, revision: 0, scenarios: [], comment: documentData.healthConclusion,
      reviewDate: '2027-03-02', demonstration: true,
      actions: [{
        id: '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0b01', title: 'Sostituire la miscela con isocianati con un prodotto all’acqua (esempio)',
        owner: 'Responsabile produzione (esempio)', due: '2026-09-30', priority: 'Alta', status: 'Pianificata',
        evidence: '', validator: '', verified: '',
      }],
      dvr4: {
        company: {
          name: COMPANY, activity: company.activity, ateco: company.ateco, vat: company.vat, legalAddress: company.legalAddress,
          siteAddress: SITE, contacts: company.contacts, workers: company.workers, dl: company.employer, rspp: company.rspp,
          aspp: '', mc: company.mc, rls: company.rls, managers: company.managers, emergency: company.emergency,
        },
        document: {
          code: 'EX-DVR-CHIM-SAL', revision: '00', issueDate: DATE, author: documentData.author, reviewer: documentData.reviewer,
          approver: documentData.approver, scope: documentData.scope, conclusion: documentData.healthConclusion,
          limitations: documentData.limitations, nextReview: '2027-03-02',
        },
      },
    },
  };

  const safety = {
    app: 'KSV5Project', schema: 1, version: '5.0.0', id: null, name: 'Esempio integrato · Sicurezza',
    company: Object.assign({}, company),
    document: Object.assign({}, documentData, { code: 'EX-DVR-CHIM-SIC', conclusions: documentData.safetyConclusion, status: 'BOZZA' }),
    checklist: CHECKLIST.map((text, i) => (OPEN_CHECKLIST.includes(i + 1)
      ? { text, status: 'Da verificare', evidence: '' }
      : { text, status: 'Sì', evidence: 'Verificato sui documenti aziendali fittizi (esempio).' })),
    scenarios, activeId: scenarios[0].id, createdAt: STAMP, updatedAt: STAMP, history: [], attachments: [],
  };

  /* ---- Homogeneous groups, assignments and their documented working days ---- */
  const LINE = '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0e01';
  const BOOTH = '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0e02';
  const groups = [
    { id: LINE, name: 'GO1 — Linea di verniciatura (esempio)', job: 'Addetto alla preparazione e pulizia della linea', site: 'Reparto verniciatura' },
    { id: BOOTH, name: 'GO2 — Cabina e carpenteria (esempio)', job: 'Verniciatore a spruzzo e saldatore', site: 'Cabina di verniciatura, saldatura e deposito infiammabili' },
  ];
  const groupAssignments = {};
  for (const r of day) groupAssignments['health:' + r.uid] = LINE;
  groupAssignments['health:' + COMBINATION] = LINE;
  groupAssignments['safety:' + scenarios[0].id] = LINE;
  for (const r of [isocyanates, welding]) groupAssignments['health:' + r.uid] = BOOTH;
  groupAssignments['safety:' + scenarios[1].id] = BOOTH;

  /** The documentary part shared by both days: reviewer, date and the eight confirmations. */
  function documented() {
    return {
      author: 'Ing. Valutatore di Esempio', date: DATE,
      dayConfirmed: true, coverageConfirmed: true, homogeneousConfirmed: true, distinctAgentsConfirmed: true,
      skinReview: true, safetyCoverageConfirmed: true, interactionsReviewed: true, linksConfirmed: true,
      note7Status: 'not_applicable',
      note7Reason: 'Nessuna sorgente indiretta simultanea a distanza nella giornata descritta (esempio).',
      additiveIds: [],
    };
  }

  /** The scope signature computed at adoption (sources, group and signed scope fields). */
  const DAY_SIGNATURE = '{"group":{"id":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0e01","job":"Addetto alla preparazione e pulizia della linea","name":"GO1 — Linea di verniciatura (esempio)","site":"Reparto verniciatura"},"scope":{"author":"Ing. Valutatore di Esempio","coverageConfirmed":true,"date":"2026-03-02","day":"Turno con pulizia delle pistole, distaccante e lavaggio alcalino (esempio)","dayConfirmed":true,"distinctAgentsConfirmed":true,"groupId":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0e01","healthIds":["6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0011","6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0012","6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0013"],"homogeneousConfirmed":true,"intervals":[{"end":"08:45","sourceId":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0011","start":"08:00"},{"end":"09:30","sourceId":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0012","start":"08:45"},{"end":"10:30","sourceId":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0013","start":"09:30"}],"reason":"Fasi in sequenza nella stessa giornata: pulizia delle pistole, applicazione del distaccante e lavaggio alcalino, senza sovrapposizioni (esempio).","skinReview":true,"timeMode":"intervals","totalMinutes":null},"sources":[{"C":1,"D":1,"Ecute":0,"Einal":1,"I":1,"Rcum":8,"Rcute":0,"Rinal":8,"U":1,"applicability":"applicable","chemicalType":"pericolosa_sostanza","cmrDetails":"Screening ipotetico negativo nell’esercizio.","cmrStatus":"no","contact":"nessuno","contextSnapshot":{"appVersion":"2026.4","data":"2026-03-02","generalEvidence":"ESEMPIO FITTIZIO: misure generali dell’art. 224 assunte come applicate per l’esercizio.","generalMeasures":true,"mans":"Addetto verniciatura e manutenzione (esempio)","sito":"Reparto dimostrativo","substitutionEvidence":"ESEMPIO FITTIZIO: alternative meno pericolose da verificare nel caso reale.","substitutionStatus":"not_available"},"controlValidation":{"basis":"Evidenza FITTIZIA: aspirazione alla sorgente con efficacia e manutenzione assunte soltanto per l’esempio.","closed":false,"direct":false,"levEffective":true,"levMaintenance":true,"levSource":true},"ctrl":"aspirazione","dist":"1","distanceMeters":0.5,"evalMode":"einail","forcedRegistration":false,"h":"H371","id":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0011","model":"standard","nome":"Diluente nitro per pulizia pistole — DATI FITTIZI","p":8,"pBasis32":{"codes":["H371"],"exportCodes":["H371"],"ingredients":[],"note9":"not_applicable","ownScore":8,"p":8,"type":"pericolosa_sostanza","version":"3.2"},"props":"solid","qty":"0.1–1","qtyValue":0.5,"recordType":"individual","referenceScenario":"Giornata di massimo impiego della linea di verniciatura. Esempio didattico, non utilizzare come valutazione aziendale.","sdsReference":"SDS SIMULATA per esercizio metodologico, non riferita a prodotti reali.","skinBasis":"Solo per l’esercizio: contatto diretto escluso nelle condizioni simulate; verificare il caso reale (Nota 6).","skinContactPossible":"no","skinRelevance":"none","time":"15–120","timeMinutes":45,"uid":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0011","uso":"controllato","usoCute":"controllato"},{"C":1,"D":1,"Ecute":0,"Einal":1,"I":1,"Rcum":5,"Rcute":0,"Rinal":5,"U":1,"applicability":"applicable","chemicalType":"pericolosa_sostanza","cmrDetails":"Screening ipotetico negativo nell’esercizio.","cmrStatus":"no","contact":"nessuno","contextSnapshot":{"appVersion":"2026.4","data":"2026-03-02","generalEvidence":"ESEMPIO FITTIZIO: misure generali dell’art. 224 assunte come applicate per l’esercizio.","generalMeasures":true,"mans":"Addetto verniciatura e manutenzione (esempio)","sito":"Reparto dimostrativo","substitutionEvidence":"ESEMPIO FITTIZIO: alternative meno pericolose da verificare nel caso reale.","substitutionStatus":"not_available"},"controlValidation":{"basis":"Evidenza FITTIZIA: aspirazione alla sorgente con efficacia e manutenzione assunte soltanto per l’esempio.","closed":false,"direct":false,"levEffective":true,"levMaintenance":true,"levSource":true},"ctrl":"aspirazione","dist":"1","distanceMeters":0.5,"evalMode":"einail","forcedRegistration":false,"h":"H304","id":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0012","model":"standard","nome":"Distaccante per stampi — DATI FITTIZI","p":5,"pBasis32":{"codes":["H304"],"exportCodes":["H304"],"ingredients":[],"note9":"not_applicable","ownScore":5,"p":5,"type":"pericolosa_sostanza","version":"3.2"},"props":"solid","qty":"0.1–1","qtyValue":0.5,"recordType":"individual","referenceScenario":"Giornata di massimo impiego della linea di verniciatura. Esempio didattico, non utilizzare come valutazione aziendale.","sdsReference":"SDS SIMULATA per esercizio metodologico, non riferita a prodotti reali.","skinBasis":"Solo per l’esercizio: contatto diretto escluso nelle condizioni simulate; verificare il caso reale (Nota 6).","skinContactPossible":"no","skinRelevance":"none","time":"15–120","timeMinutes":45,"uid":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0012","uso":"controllato","usoCute":"controllato"},{"C":1,"D":1,"Ecute":0,"Einal":1,"I":1,"Rcum":4,"Rcute":0,"Rinal":4,"U":1,"applicability":"applicable","chemicalType":"pericolosa_miscela","cmrDetails":"Screening ipotetico negativo nell’esercizio.","cmrStatus":"no","contact":"nessuno","contextSnapshot":{"appVersion":"2026.4","data":"2026-03-02","generalEvidence":"ESEMPIO FITTIZIO: misure generali dell’art. 224 assunte come applicate per l’esercizio.","generalMeasures":true,"mans":"Addetto verniciatura e manutenzione (esempio)","sito":"Reparto dimostrativo","substitutionEvidence":"ESEMPIO FITTIZIO: alternative meno pericolose da verificare nel caso reale.","substitutionStatus":"not_available"},"controlValidation":{"basis":"Evidenza FITTIZIA: aspirazione alla sorgente con efficacia e manutenzione assunte soltanto per l’esempio.","closed":false,"direct":false,"levEffective":true,"levMaintenance":true,"levSource":true},"ctrl":"aspirazione","dist":"1","distanceMeters":0.5,"evalMode":"einail","forcedRegistration":false,"h":"H319, EUH208","id":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0013","model":"standard","nome":"Detergente alcalino — DATI FITTIZI","p":4,"pBasis32":{"codes":["H319","EUH208"],"exportCodes":["H319","EUH208"],"ingredients":[],"note9":"not_applicable","ownScore":4,"p":4,"type":"pericolosa_miscela","version":"3.2"},"props":"solid","qty":"0.1–1","qtyValue":0.5,"recordType":"individual","referenceScenario":"Giornata di massimo impiego della linea di verniciatura. Esempio didattico, non utilizzare come valutazione aziendale.","sdsReference":"SDS SIMULATA per esercizio metodologico, non riferita a prodotti reali.","skinBasis":"Solo per l’esercizio: contatto diretto escluso nelle condizioni simulate; verificare il caso reale (Nota 6).","skinContactPossible":"no","skinRelevance":"none","time":"15–120","timeMinutes":60,"uid":"6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0013","uso":"controllato","usoCute":"controllato"}]}';

  const dayScope = Object.assign(documented(), {
    id: SCOPE_DAY, groupId: LINE, label: 'Giornata di massimo impiego della linea',
    day: 'Turno con pulizia delle pistole, distaccante e lavaggio alcalino (esempio)',
    healthIds: day.map((r) => r.uid), safetyIds: [scenarios[0].id],
    timeMode: 'intervals', totalMinutes: null,
    intervals: [
      { sourceId: day[0].uid, start: '08:00', end: '08:45' },
      { sourceId: day[1].uid, start: '08:45', end: '09:30' },
      { sourceId: day[2].uid, start: '09:30', end: '10:30' },
    ],
    reason: DAY_REASON,
    combinationUid: COMBINATION, combinationSignature: DAY_SIGNATURE, combinationTrace,
    calculatedAt: '2026-03-02T10:00:00.000Z',
  });

  const shiftScope = Object.assign(documented(), {
    id: SCOPE_SHIFT, groupId: BOOTH, label: 'Turno di cabina e saldatura',
    day: 'Turno con applicazione a spruzzo in cabina e saldatura di carpenteria (esempio)',
    healthIds: [isocyanates.uid, welding.uid], safetyIds: [scenarios[1].id],
    timeMode: 'manual', totalMinutes: 210, intervals: [],
    reason: 'Applicazione a spruzzo (30 minuti) e saldatura (180 minuti) in fasi distinte dello stesso turno (esempio).',
  });

  function link(module, id) {
    return { module, id, revision: 1, verifier: 'Ing. Valutatore di Esempio', date: DATE, note: 'Collegamento confermato (esempio).' };
  }

  const example = {
    app: 'Talven', schema: 2, version: '2.0.0', id: null, name: 'Esempio integrato — Officine Dimostrative',
    company, document: documentData,
    inventory: [
      {
        id: '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0c01', revision: 1, kind: 'miscela', name: 'Miscela poliuretanica con isocianati (fittizia)',
        supplier: 'Fornitore fittizio S.p.A.', cas: '', codes: 'H334, H317, EUH204', sds: 'SDS fittizia rev. 3 del 10/01/2026',
        quantity: '0,5', unit: 'kg/giorno', conditions: 'Applicazione a spruzzo in cabina', verified: true,
        links: [link('health', isocyanates.uid)],
      },
      {
        id: '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0c02', revision: 1, kind: 'processo', name: 'Saldatura ad arco (processo)',
        supplier: '', cas: '', codes: 'H372 (agente generato)', sds: 'Letteratura tecnica (esempio)',
        quantity: '25', unit: 'kg/giorno', conditions: 'Postazione fissa con aspirazione localizzata', verified: true,
        links: [link('health', welding.uid)],
      },
      {
        id: '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0c03', revision: 1, kind: 'prodotto', name: 'Diluente nitro (fittizio)',
        supplier: 'Fornitore fittizio S.p.A.', cas: '', codes: 'H225, H371', sds: 'SDS fittizia rev. 2 del 15/12/2025',
        quantity: '10', unit: 'L/settimana', conditions: 'Travaso con pompa manuale', verified: true,
        links: [link('health', exposures[0].uid), link('safety', scenarios[0].id)],
      },
    ],
    health, safety,
    actions: [{
      id: '6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0d01', title: 'Formazione integrata su etichettatura e travasi (esempio)',
      scope: 'Salute e sicurezza', owner: 'RSPP di Esempio', due: '2026-05-31', priority: 'Alta', status: 'Pianificata',
      evidence: '', verifier: '', verifiedDate: '',
    }],
    groups, groupAssignments, events: [], reviewLog: [], imports: [],
    createdAt: STAMP, updatedAt: STAMP, demonstration: true,
    analysis2: { schema: 2, scopes: [dayScope, shiftScope], groupChecks: {}, history: [] },
  };

  function deepFreeze(value) {
    if (value && typeof value === 'object') {
      Object.values(value).forEach(deepFreeze);
      Object.freeze(value);
    }
    return value;
  }

  root.TLN_EXAMPLE = deepFreeze(example);
})(globalThis);
