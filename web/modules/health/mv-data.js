/* Method tables of the MoVaRisCh 2026 health engine: hazard scores, non-classified
   scenarios, Note 9/10 code lists, process-P bands, the exposure value sets with their
   labels, the Standard and activity matrices, the R bands and the display labels.
   Data only; the rules that read them live in mv-rules.js and mv-risk.js. Publishes MVData. */
(function (root) {
  'use strict';

  function freeze(value) {
    if (value && typeof value === 'object') {
      Object.values(value).forEach(freeze);
      Object.freeze(value);
    }
    return value;
  }
  function row(code, score, desc) { return { code, score, desc }; }
  function scenario(id, score, text) { return { id, score, text }; }
  function option(value, label, out) { return out === undefined ? { value, label } : { value, label, out }; }

  /** Hazard statements with their 2026 score, in display order. */
  const H_SCORES = [
    row("EUH029", 3.00, "A contatto con acqua libera un gas tossico"),
    row("EUH031", 3.00, "A contatto con acidi libera gas tossico"),
    row("EUH032", 3.50, "A contatto con acidi libera gas molto tossico"),
    row("EUH066", 2.50, "L'esposizione ripetuta può provocare secchezza e screpolature della pelle"),
    row("EUH070", 6.00, "Tossico per contatto oculare"),
    row("EUH071", 6.50, "Corrosivo per le vie respiratorie"),
    row("EUH201", 6.00, "Contiene Piombo. Non utilizzare su oggetti che possono essere masticati o succhiati dai bambini"),
    row("EUH201A", 6.00, "Attenzione! Contiene Piombo"),
    row("EUH202", 4.50, "Cianoacrilato. Pericolo. Incolla la pelle e gli occhi in pochi secondi. Tenere fuori dalla portata dei bambini."),
    row("EUH203", 4.50, "Contiene Cromo (VI). Può provocare una reazione allergica."),
    row("EUH204", 7.00, "Contiene Isocianati. Può provocare una reazione allergica"),
    row("EUH205", 4.50, "Contiene Composti Epossidici. Può provocare una reazione allergica."),
    row("EUH206", 3.00, "Attenzione! Non utilizzare in combinazione con altri prodotti. Possono formarsi gas pericolosi (cloro)"),
    row("EUH207", 8.00, "Attenzione! Contiene Cadmio. Durante l'uso si sviluppano fumi pericolosi. Leggere le informazioni fornite dal fabbricante. Rispettare le disposizioni di sicurezza."),
    row("EUH208", 4.00, "Contiene nome sostanza sensibilizzante. Può provocare una reazione allergica."),
    row("H300 cat.1", 3.00, "Letale se ingerito"),
    row("H300 cat.2", 2.50, "Letale se ingerito"),
    row("H301", 2.25, "Tossico se ingerito"),
    row("H302", 2.00, "Nocivo se ingerito"),
    row("H304", 5.00, "Può essere letale in caso di ingestione e di penetrazione nelle vie respiratorie"),
    row("H310 cat.1", 6.50, "Letale a contatto con la pelle"),
    row("H310 cat.2", 5.50, "Letale a contatto con la pelle"),
    row("H311", 4.50, "Tossico a contatto con la pelle"),
    row("H312", 3.00, "Nocivo a contatto con la pelle"),
    row("H314 cat.1A", 6.25, "Provoca gravi ustioni cutanee e gravi lesioni oculari"),
    row("H314 cat.1B", 5.75, "Provoca gravi ustioni cutanee e gravi lesioni oculari"),
    row("H314 cat.1C", 5.50, "Provoca gravi ustioni cutanee e gravi lesioni oculari"),
    row("H315", 2.50, "Provoca irritazione cutanea"),
    row("H317 cat.1A", 6.00, "Può provocare una reazione allergica della pelle"),
    row("H317 cat.1B", 4.50, "Può provocare una reazione allergica della pelle"),
    row("H318", 4.50, "Provoca gravi lesioni oculari"),
    row("H319", 3.00, "Provoca grave irritazione oculare"),
    row("H330 cat.1", 8.50, "Letale se inalato"),
    row("H330 cat.2", 7.50, "Letale se inalato"),
    row("H331", 6.00, "Tossico se inalato"),
    row("H332", 4.50, "Nocivo se inalato"),
    row("H334 cat.1A", 9.00, "Può provocare sintomi allergici o asmatici o difficoltà respiratorie se inalato"),
    row("H334 cat.1B", 8.00, "Può provocare sintomi allergici o asmatici o difficoltà respiratorie se inalato"),
    row("H335", 3.25, "Può irritare le vie respiratorie"),
    row("H336", 3.50, "Può provocare sonnolenza o vertigini"),
    row("H341", 8.00, "Sospettato di provocare alterazioni genetiche"),
    row("H351", 8.00, "Sospettato di provocare il cancro"),
    row("H361", 8.00, "Sospettato di nuocere alla fertilità o al feto"),
    row("H361d", 7.50, "Sospettato di nuocere al feto"),
    row("H361f", 7.50, "Sospettato di nuocere alla fertilità"),
    row("H361fd", 8.00, "Sospettato di nuocere alla fertilità. Sospettato di nuocere al feto"),
    row("H362", 6.00, "Può essere nocivo per i lattanti allattati al seno"),
    row("H370", 9.50, "Provoca danni agli organi"),
    row("H371", 8.00, "Può provocare danni agli organi"),
    row("H372", 8.00, "Provoca danni agli organi in caso di esposizione prolungata o ripetuta"),
    row("H373", 7.00, "Può provocare danni agli organi in caso di esposizione prolungata o ripetuta"),
    row("EUH380", 10.00, "Può interferire con il sistema endocrino negli esseri umani"),
    row("EUH381", 8.00, "Sospettato di interferire con il sistema endocrino negli esseri umani"),
  ];

  /** Accepted only where codes are scored from free text (generated agents). */
  const VLEP_ENTRY = row('VLEP', 3.00, 'Sostanza non classificata con valore limite di esposizione professionale');

  /** Scenarios of substances and mixtures not classified as hazardous. */
  const NC_OPTIONS = [
    scenario("Miscele non classificabili: almeno una sostanza con score ≥ 8", 5.50,
      "Miscele non classificabili come pericolose ma contenenti almeno una sostanza pericolosa appartenente a una qualsiasi classe di pericolo con score ≥ 8"),
    scenario("Miscele non classificabili: sostanza inalatoria con score < 8 (escluse tossicità cat.4, irritazione, narcosi, reazione) oppure sensibilizzante cutaneo 1A", 4.00,
      "Miscele non classificabili come pericolose contenenti almeno una sostanza pericolosa per via inalatoria appartenente a una classe diversa da tossicità cat.4, irritazione inalatoria, narcosi e reazione, con score < 8; oppure sensibilizzante cutaneo cat.1A"),
    scenario("Miscele non classificabili: tossicità inalatoria cat.4, reazione, narcosi, irritazione inalatoria oppure sensibilizzante cutaneo 1B", 2.50,
      "Miscele non classificabili come pericolose contenenti almeno una sostanza pericolosa per via inalatoria appartenente a tossicità cat.4, reazione, narcosi o irritazione inalatoria; oppure sensibilizzante cutaneo cat.1B"),
    scenario("Miscele non classificabili: sostanza cutanea/mucose/ingestiva, soli effetti acuti, score ≥ 3", 2.25,
      "Miscele non classificabili come pericolose contenenti almeno una sostanza pericolosa per via cutanea/mucose e/o ingestione, relativa ai soli effetti acuti, con score ≥ 3"),
    scenario("Miscele non classificabili: almeno una sostanza con valore limite di esposizione professionale", 2.25,
      "Miscele non classificabili come pericolose contenenti almeno una sostanza alla quale è stato assegnato un valore limite di esposizione professionale"),
    scenario("Miscele non classificabili: sola via cutanea/mucose/ingestione, soli effetti acuti, score < 3", 1.75,
      "Miscele non classificabili come pericolose contenenti almeno una sostanza pericolosa solo per via cutanea/mucose e/o ingestione, relativa ai soli effetti acuti, con score < 3"),
    scenario("Sostanza con valore limite di esposizione professionale", 3.00,
      "Sostanza alla quale è stato assegnato un valore limite di esposizione professionale"),
    scenario("Elevata emissione inalatoria — score ≥ 6,50", 5.00,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano elevata emissione di almeno un agente pericoloso per via inalatoria con score ≥ 6,50"),
    scenario("Elevata emissione inalatoria — 4,50 ≤ score < 6,50", 3.00,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano elevata emissione inalatoria con 4,50 ≤ score < 6,50"),
    scenario("Elevata emissione inalatoria — 3,00 ≤ score < 4,50", 2.25,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano elevata emissione inalatoria con 3,00 ≤ score < 4,50"),
    scenario("Elevata emissione cutanea/ingestiva — score ≥ 6,50", 3.00,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano elevata emissione di almeno un agente per via cutanea e/o ingestione con score ≥ 6,50"),
    scenario("Elevata emissione cutanea/ingestiva — 4,50 ≤ score < 6,50", 2.25,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano elevata emissione cutanea/ingestiva con 4,50 ≤ score < 6,50"),
    scenario("Elevata emissione cutanea/ingestiva — 3,00 ≤ score < 4,50", 2.00,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano elevata emissione cutanea/ingestiva con 3,00 ≤ score < 4,50"),
    scenario("Elevata emissione cutanea/ingestiva — 2,00 ≤ score < 3,00", 1.75,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano elevata emissione cutanea/ingestiva con 2,00 ≤ score < 3,00"),
    scenario("Bassa emissione inalatoria — score ≥ 6,50", 2.50,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano bassa emissione di almeno un agente pericoloso per via inalatoria con score ≥ 6,50"),
    scenario("Bassa emissione inalatoria — 4,50 ≤ score < 6,50", 2.00,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano bassa emissione inalatoria con 4,50 ≤ score < 6,50"),
    scenario("Bassa emissione inalatoria — 3,00 ≤ score < 4,50", 1.75,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano bassa emissione inalatoria con 3,00 ≤ score < 4,50"),
    scenario("Bassa emissione cutanea/ingestiva", 1.25,
      "Sostanze/miscele non classificate pericolose il cui impiego e tecnologia comportano bassa emissione di almeno un agente pericoloso per via cutanea e/o ingestione appartenente a qualsiasi categoria di pericolo"),
    scenario("Sostanze/miscele non classificate e prive di sostanze pericolose", 1.00,
      "Sostanze e miscele non classificate pericolose e non contenenti nessuna sostanza pericolosa"),
  ];

  /** Codes whose score applies only to classified hazardous mixtures (Note 10). */
  const NOTE10_MIXTURE_ONLY_CODES = ['EUH029', 'EUH031', 'EUH032', 'EUH066', 'EUH201', 'EUH201A', 'EUH202', 'EUH203',
    'EUH204', 'EUH205', 'EUH206', 'EUH207', 'EUH208'];

  /** Ingredient statements that raise a low-scored mixture to P 5.50 (Note 9, Table 3). */
  const MV32_TABLE3 = ['H330 cat.1', 'H334 cat.1A', 'H334 cat.1B', 'H370', 'H371', 'H372', 'H341', 'H351', 'H361',
    'H361fd', 'EUH380', 'EUH381'];

  const NOTE9_P = 5.50;
  const NOTE9_EXPORT_TEXT = 'INGREDIENTE SCORE≥8 → P 5,50';
  const NOTE9_THRESHOLD = 4;

  const CHEMICAL_TYPES = [
    option('pericolosa_sostanza', 'SOSTANZA PERICOLOSA'),
    option('pericolosa_miscela', 'MISCELA PERICOLOSA'),
    option('non_classificata', 'SOSTANZA/MISCELA NON CLASSIFICATA'),
  ];

  const NOTE9_ANSWERS = [
    option('', '— esito della verifica —'),
    option('no', 'No — nessun ingrediente con score ≥8 nelle condizioni previste'),
    option('yes', 'Sì — presente almeno un ingrediente con score ≥8'),
    option('unknown', 'Non verificato — non è possibile completare il calcolo'),
  ];

  /** Process P by emission level and intrinsic score; lower bounds inclusive, highest first. */
  const PROCESS_BANDS = [
    { emission: 'high', min: 6.50, p: 5.00, band: 'emissione elevata; score ≥ 6,50 → P=5,00' },
    { emission: 'high', min: 4.50, p: 3.00, band: 'emissione elevata; 4,50 ≤ score < 6,50 → P=3,00' },
    { emission: 'high', min: 3.00, p: 2.25, band: 'emissione elevata; 3,00 ≤ score < 4,50 → P=2,25' },
    { emission: 'low', min: 6.50, p: 2.50, band: 'emissione bassa; score ≥ 6,50 → P=2,50' },
    { emission: 'low', min: 4.50, p: 2.00, band: 'emissione bassa; 4,50 ≤ score < 6,50 → P=2,00' },
    { emission: 'low', min: 3.00, p: 1.75, band: 'emissione bassa; 3,00 ≤ score < 4,50 → P=1,75' },
  ];
  const NO_BAND = 'fascia non determinabile';

  /** C/M/R 1A/1B screening values of generated agents. */
  const CMR_VALUES = ['c1a', 'c1b', 'm1a', 'm1b', 'r1a', 'r1b'];
  /** Statements of C/M/R 1A/1B agents: never scored. */
  const CMR_CODE_PREFIXES = ['H340', 'H350', 'H360'];
  /** Keyed prefixes of the skin-hazard statements (Note 6). */
  const CUTANEOUS_PREFIXES = ['H310', 'H311', 'H312', 'H314', 'H315', 'H317', 'EUH066'];

  /* Exposure value sets: the position in each list is the matrix index. */
  const PARAMS = {
    props: [option('solid', 'Solido/nebbia'), option('low', 'Liquido a bassa volatilità'),
      option('midHigh', 'Media/Alta volatilità e polveri fini'), option('gas', 'Stato gassoso')],
    qty: [option('<0.1', '<0,1 kg'), option('0.1–1', '0,1–1 kg'), option('1–10', '1–10 kg'),
      option('10–100', '10–100 kg'), option('>100', '>100 kg')],
    uso: [option('chiuso', 'Sistema chiuso'), option('matrice', 'Inclusione in matrice'),
      option('controllato', 'Uso controllato'), option('dispersivo', 'Uso dispersivo')],
    ctrl: [option('contenimento', 'Contenimento completo'), option('aspirazione', 'Aspirazione localizzata'),
      option('segregazione', 'Segregazione/Separazione'), option('ventilazione', 'Ventilazione generale'),
      option('manipolazione', 'Manipolazione diretta')],
    contact: [option('nessuno', 'Nessun contatto'), option('accidentale', 'Accidentale'),
      option('discontinuo', 'Discontinuo'), option('esteso', 'Esteso')],
    evalMode: [option('einail_ecute', 'Inalazione + Cute (Einal + Ecute)'), option('einail', 'Solo inalazione (Einal)')],
    qtyBis: [option('<10', '< 10 kg'), option('10-100', '10 – 100 kg'), option('>100', '> 100 kg')],
    ctrlBis: [option('contenimento', 'Contenimento completo'), option('aspirazione', 'Aspirazione localizzata'),
      option('segregazione', 'Segregazione/Separazione'), option('ventilazione', 'Ventilazione generale')],
    time: [option('<15', '<15 min', '< 15 min'), option('15–120', '15 min – 2 h', '15–120 min'),
      option('120–240', '2 – 4 h', '2–4 h'), option('240–360', '4 – 6 h', '4–6 h'), option('>360', '> 6 h', '> 6 h')],
    dist: [option('1', '< 1 m (d=1)', '< 1 m (d=1)'), option('0.75', '1 – < 3 m (d=0,75)', '1–<3 m (d=0,75)'),
      option('0.5', '3 – < 5 m (d=0,50)', '3–<5 m (d=0,50)'), option('0.25', '5 – < 10 m (d=0,25)', '5–<10 m (d=0,25)'),
      option('0.1', '≥ 10 m (d=0,10)', '≥ 10 m (d=0,10)')],
  };

  /* Matrices, indexed [row][column] by the positions of the value sets above. */
  const MAT_D = [[1, 1, 1, 2, 2], [1, 2, 3, 3, 4], [1, 3, 3, 4, 4], [2, 3, 4, 4, 4]]; // props × qty
  const MAT_U = [[1, 1, 1, 2], [1, 2, 2, 3], [1, 2, 3, 3], [2, 3, 3, 3]]; // D-1 × uso
  const MAT_C = [[1, 1, 1, 2, 2], [1, 2, 2, 3, 3], [1, 2, 3, 3, 3]]; // U-1 × ctrl
  const MAT_I = [[1, 1, 3, 3, 7], [1, 3, 7, 7, 10], [3, 7, 10, 10, 10]]; // C-1 × time (also Matrix 2/bis)
  const MAT_C_BIS = [[1, 1, 1, 2], [1, 2, 2, 3], [1, 2, 3, 3]]; // qtyBis × ctrlBis
  const MAT_CUTE_Q = [ // usoCute × contact
    ['Basso', 'Basso', 'Medio', 'Alto'],
    ['Basso', 'Medio', 'Medio', 'Alto'],
    ['Basso', 'Medio', 'Alto', 'Molto Alto'],
    ['Basso', 'Alto', 'Alto', 'Molto Alto'],
  ];
  const CUTE_MAP = { 'Basso': 1, 'Medio': 3, 'Alto': 7, 'Molto Alto': 10 };
  const C_LABELS = { 1: 'Basso', 2: 'Medio', 3: 'Alto' };
  const I_LABELS = { 1: 'Bassa', 3: 'Medio/Bassa', 7: 'Medio/Alta', 10: 'Alta' };

  /** Numbers filled in for records that carry only a class. */
  const REPRESENTATIVE = {
    qty: { '<0.1': 0.05, '0.1–1': 0.5, '1–10': 5, '10–100': 50, '>100': 101 },
    qtyBis: { '<10': 5, '10-100': 50, '>100': 101 },
    time: { '<15': 14, '15–120': 119, '120–240': 239, '240–360': 360, '>360': 361 },
    dist: { '1': 0.5, '0.75': 1.5, '0.5': 3.5, '0.25': 7, '0.1': 10 },
  };

  /** The five R bands; `classify` applies them in this order. */
  const R_BANDS = [
    { lab: 'RISCHIO IRRILEVANTE', cls: 'green', full: 'Rischio irrilevante per la salute. Consultare comunque il medico competente.' },
    { lab: 'INTERVALLO DI INCERTEZZA', cls: 'orange', full: 'Intervallo di incertezza: prima della classificazione come irrilevante, riesaminare punteggi e misure e consultare il medico competente.' },
    { lab: 'RISCHIO SUPERIORE ALL’IRRILEVANTE', cls: 'red', full: 'Rischio superiore al rischio chimico irrilevante per la salute. Applicare gli articoli 225, 226, 229 e 230 del D.Lgs. 81/08.' },
    { lab: 'RISCHIO ELEVATO', cls: 'red', full: 'Zona di rischio elevato.' },
    { lab: 'RISCHIO GRAVE', cls: 'red', full: 'Zona di grave rischio: riconsiderare e implementare le misure; intensificare sorveglianza sanitaria, misurazioni e manutenzione.' },
  ];
  const R_NONE = { lab: '—', cls: '', full: 'Risultato non disponibile.' };
  /** Thresholds near which results are shown with more decimals. */
  const R_THRESHOLDS = [15, 21, 40, 80];
  const CMR_EXCLUSION_LABEL = 'FUORI CAMPO MoVaRisCh — C/M/R 1A–1B';
  const NOT_APPLICABLE_LABEL = 'FUORI CAMPO — MODELLO NON APPLICABILE';
  const LEGACY_LABEL = 'DA RIESAMINARE · STORICO';

  /** Display labels of documents and workbooks (`labelValue`). */
  const LABELS = {
    model: { standard: 'Standard · sostanze e miscele', attivita: 'Attività lavorative · processi', sintesi: 'Sintesi additiva' },
    route: { activity: 'Attività lavorative · processi', standard: 'Standard · sostanze e miscele' },
    props: { solid: 'Solido / nebbie', low: 'Liquido a bassa volatilità', midHigh: 'Media/alta volatilità o polvere fine', gas: 'Stato gassoso' },
    uso: { chiuso: 'Sistema chiuso', matrice: 'Inclusione in matrice', controllato: 'Uso controllato', dispersivo: 'Uso dispersivo' },
    ctrl: { contenimento: 'Contenimento completo', aspirazione: 'Aspirazione localizzata', segregazione: 'Segregazione / separazione',
      ventilazione: 'Ventilazione generale', manipolazione: 'Manipolazione diretta' },
    contact: { nessuno: 'Nessun contatto', accidentale: 'Accidentale', discontinuo: 'Discontinuo', esteso: 'Esteso' },
    emission: { high: 'Elevata', low: 'Bassa' },
    recordType: { individual: 'Individuale', combination: 'Combinazione', additive: 'Additività' },
  };

  /** Outcomes of the elimination/substitution check of the context card. */
  const SUBSTITUTION = [
    option('done', 'Sostituzione/eliminazione attuata o soluzione meno pericolosa adottata'),
    option('not_available', 'Nessuna alternativa tecnicamente praticabile, con motivazione documentata'),
    option('not_applicable', 'Non pertinente al caso specifico, con motivazione documentata'),
    option('pending', 'Verifica non conclusa — calcolo non registrabile'),
  ];

  const VERSIONS = { app: '2026.4', method: '28/02/2026', calculation: '3.2.0', basis: '3.2', analysis: '2.0.0' };

  root.MVData = freeze({
    H_SCORES, VLEP_ENTRY, NC_OPTIONS, NOTE10_MIXTURE_ONLY_CODES, MV32_TABLE3, NOTE9_P, NOTE9_EXPORT_TEXT,
    NOTE9_THRESHOLD, CHEMICAL_TYPES, NOTE9_ANSWERS, PROCESS_BANDS, NO_BAND, CMR_VALUES, CMR_CODE_PREFIXES,
    CUTANEOUS_PREFIXES, PARAMS, MAT_D, MAT_U, MAT_C, MAT_I, MAT_C_BIS, MAT_CUTE_Q, CUTE_MAP, C_LABELS, I_LABELS,
    REPRESENTATIVE, R_BANDS, R_NONE, R_THRESHOLDS, CMR_EXCLUSION_LABEL, NOT_APPLICABLE_LABEL, LEGACY_LABEL, LABELS,
    SUBSTITUTION, VERSIONS,
  });
})(globalThis);
