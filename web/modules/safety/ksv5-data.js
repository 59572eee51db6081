/* Fixed data of the safety dossier layer: the documentary checklist, the labels of the
   company, document and scenario-context fields, the tabs and the review choices.
   Pure data; publishes KSV5Data. */
(function (root) {
  'use strict';

  const CHECKLIST = Object.freeze([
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
  ]);

  const CHECKLIST_STATUSES = Object.freeze(['Da verificare', 'Sì', 'No', 'N.P.']);

  const COMPANY_FIELDS = Object.freeze([
    ['name', 'Ragione sociale'],
    ['activity', 'Attività economica'],
    ['ateco', 'Codice ATECO'],
    ['legalAddress', 'Sede legale'],
    ['site', 'Sito / unità produttiva'],
    ['contacts', 'Contatti aziendali'],
    ['workers', 'Numero lavoratori (non sommare gruppi sovrapposti)'],
    ['employer', 'Datore di lavoro'],
    ['rspp', 'RSPP'],
    ['aspp', 'ASPP'],
    ['mc', 'Medico competente, se nominato'],
    ['rls', 'RLS / RLST'],
    ['managers', 'Dirigenti / preposti'],
    ['emergency', 'Addetti emergenze'],
  ]);

  // [key, label, kind]: kind 'date' or 'area' (multi-line text); plain text otherwise.
  const DOCUMENT_FIELDS = Object.freeze([
    ['code', 'Codice documento'],
    ['revision', 'Revisione'],
    ['date', 'Data valutazione / emissione', 'date'],
    ['author', 'Redatto da'],
    ['reviewer', 'Verificato da'],
    ['approver', 'Approvato da (nome, non firma)'],
    ['scope', 'Campo applicativo', 'area'],
    ['conclusions', 'Giudizio conclusivo del valutatore', 'area'],
    ['limitations', 'Condizioni, limitazioni e approfondimenti', 'area'],
    ['reviewDate', 'Data di riesame programmata', 'date'],
    ['reviewTriggers', 'Eventi che richiedono riesame', 'area'],
    ['lawCheck', 'Verifica normativa: data, autore e riferimenti', 'area'],
  ]);

  const DOCUMENT_STATUSES = Object.freeze(['BOZZA', 'EMESSO', 'SUPERATO']);

  const REVIEW_FIELDS = Object.freeze([
    ['area', 'Sito / reparto / area'],
    ['phase', 'Fase operativa'],
    ['supplier', 'Fornitore'],
    ['sds', 'SDS: revisione, data, sezioni consultate'],
    ['quantity', 'Quantità, unità e contenitori'],
    ['conditions', 'Temperatura, pressione, ventilazione e anomalie', 'area'],
    ['persons', 'Persone potenzialmente coinvolte'],
    ['frequency', 'Frequenza e durata effettive'],
    ['reviewer', 'Soggetto che ha verificato lo scenario'],
    ['reviewDate', 'Data sopralluogo / verifica', 'date'],
    ['applicability', 'Motivazione dell’applicabilità / non applicabilità', 'area'],
    ['specialist', 'Raccordo ATEX, incendio, salute, Seveso e altre verifiche', 'area'],
    ['legacyResolution', 'Riesame di codici esclusi durante la migrazione (quando presenti)', 'area'],
    ['conclusion', 'Conclusioni dello scenario', 'area'],
  ]);

  // Manual qualification of a deficiency without correspondence: [value, label].
  const MANUAL_QUALIFICATIONS = Object.freeze([
    ['', 'Da qualificare tecnicamente'],
    ['Migliorabile', 'Migliorabile'],
    ['Carente', 'Carente'],
    ['MoltoCarente', 'Molto carente'],
  ]);

  const TABS = Object.freeze([
    ['dashboard', 'Quadro aziendale'],
    ['company', 'Azienda e DVR'],
    ['editor', 'Scenario e 44 verifiche'],
    ['evidence', 'Evidenze'],
    ['charts', 'Grafici e KPI'],
    ['word', 'DVR Word'],
    ['help', 'Guida'],
  ]);

  root.KSV5Data = Object.freeze({
    CHECKLIST, CHECKLIST_STATUSES, COMPANY_FIELDS, DOCUMENT_FIELDS, DOCUMENT_STATUSES,
    REVIEW_FIELDS, MANUAL_QUALIFICATIONS, TABS,
  });
})(globalThis);
