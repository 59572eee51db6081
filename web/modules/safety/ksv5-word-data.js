/* Fixed texts of the safety report (DOCX): cover, regulatory framework N1–N15 with their
   official sources, principles, documents to acquire, families of the operative hazard
   statements, method passages, hierarchy of measures, plan criteria, validity conditions,
   signature paragraph, methodological warnings and the five blank forms.
   Pure data; publishes KSV5WordData. */
(function (root) {
  'use strict';

  const EURLEX = 'https://eur-lex.europa.eu/legal-content/IT/TXT/?uri=CELEX:';
  const NORMATTIVA = 'https://www.normattiva.it/uri-res/N2Ls?urn:nir:';
  const FIRE_SERVICE = 'https://www.vigilfuoco.it/';

  const MODES = Object.freeze([
    ['full', 'DVR aziendale completo'],
    ['single', 'DVR singolo scenario attivo'],
    ['technical', 'Relazione tecnica senza copertina (44 domande)'],
    ['summary', 'Sintesi direzionale'],
  ]);

  const STATUSES = Object.freeze([
    ['BOZZA', 'BOZZA'],
    ['EMESSO', 'EMESSO — controllo completato'],
  ]);

  const COVER = Object.freeze({
    kicker: 'Documento di valutazione dei rischi — allegato specialistico',
    title: 'Valutazione del rischio chimico per la sicurezza',
    subtitle: 'Incendio, esplosione e reattività degli agenti chimici pericolosi — metodo LPO × LE × LC',
    scope: 'Il presente allegato integra il documento di valutazione dei rischi per la parte relativa alla sicurezza '
      + '(titolo IX, capo I, del D.Lgs. 81/2008). Non sostituisce la valutazione del rischio per la salute, la valutazione '
      + 'ATEX, la valutazione del rischio incendio né gli adempimenti connessi ai rischi di incidente rilevante.',
    draft: 'BOZZA — documento di lavoro: i dati incompleti sono evidenziati e le verifiche aperte sono elencate nelle conclusioni.',
    issued: 'EMESSO — controllo completato: nessuna verifica automatica risulta aperta alla data di generazione. L’emissione non '
      + 'attesta la veridicità delle evidenze, non equivale a firma e non certifica gli impianti.',
  });

  const FRAMEWORK_INTRO = 'Il quadro normativo è tratto dal modello aggiornato al 22 luglio 2026. Prima dell’emissione il valutatore '
    + 'ne verifica la vigenza e l’applicabilità all’azienda, registrando data, autore e riferimenti della verifica.';

  // [ref, source, relevance, official link]
  const REFERENCES = Object.freeze([
    ['N1', 'D.Lgs. 9 aprile 2008, n. 81', 'Obbligo di valutazione dei rischi e titolo IX, capo I: agenti chimici pericolosi, misure generali e specifiche, informazione e formazione.', NORMATTIVA + 'stato:decreto.legislativo:2008-04-09;81'],
    ['N2', 'Direttiva 98/24/CE', 'Protezione dei lavoratori contro i rischi derivanti da agenti chimici: principi recepiti dal titolo IX.', EURLEX + '31998L0024'],
    ['N3', 'Regolamento (CE) n. 1907/2006 (REACH)', 'Scheda di dati di sicurezza, scenari di esposizione e obblighi di informazione lungo la catena di approvvigionamento.', EURLEX + '32006R1907'],
    ['N4', 'Regolamento (UE) 2020/878', 'Contenuto e struttura aggiornati delle schede di dati di sicurezza (allegato II del REACH).', EURLEX + '32020R0878'],
    ['N5', 'Regolamento (CE) n. 1272/2008 (CLP)', 'Classificazione, etichettatura e indicazioni di pericolo H ed EUH usate per selezionare i codici rilevanti per la sicurezza.', EURLEX + '32008R1272'],
    ['N6', 'Regolamento delegato (UE) 2023/707', 'Nuove classi di pericolo e criteri di classificazione introdotti nel CLP.', EURLEX + '32023R0707'],
    ['N7', 'Regolamenti (UE) 2024/2865 e 2025/2439', 'Revisione del CLP: etichettatura, formati e tempi di applicazione da verificare alla data di emissione.', EURLEX + '32024R2865'],
    ['N8', 'Direttiva 1999/92/CE e titolo XI del D.Lgs. 81/2008', 'Atmosfere esplosive: classificazione delle zone e documento sulla protezione contro le esplosioni, quando dovuto.', EURLEX + '31999L0092'],
    ['N9', 'Direttiva 2014/34/UE e D.Lgs. 19 maggio 2016, n. 85', 'Apparecchi e sistemi di protezione destinati a essere utilizzati in atmosfera potenzialmente esplosiva.', EURLEX + '32014L0034'],
    ['N10', 'D.Lgs. 26 giugno 2015, n. 105', 'Controllo del pericolo di incidenti rilevanti connessi con sostanze pericolose: verifica dell’assoggettabilità.', NORMATTIVA + 'stato:decreto.legislativo:2015-06-26;105'],
    ['N11', 'D.P.R. 1 agosto 2011, n. 151', 'Attività soggette ai controlli di prevenzione incendi, anche in relazione a depositi e impieghi di liquidi e gas infiammabili.', NORMATTIVA + 'presidente.repubblica:decreto:2011-08-01;151'],
    ['N12', 'D.M. 3 agosto 2015', 'Norme tecniche di prevenzione incendi (codice di prevenzione incendi).', FIRE_SERVICE],
    ['N13', 'D.M. 1 settembre 2021', 'Controllo, manutenzione e verifica periodica degli impianti, delle attrezzature e degli altri sistemi di sicurezza antincendio.', FIRE_SERVICE],
    ['N14', 'D.M. 2 settembre 2021', 'Gestione della sicurezza antincendio in esercizio e in emergenza; formazione degli addetti.', FIRE_SERVICE],
    ['N15', 'D.M. 3 settembre 2021', 'Criteri generali di progettazione, realizzazione ed esercizio della sicurezza antincendio nei luoghi di lavoro.', FIRE_SERVICE],
  ]);

  const PRINCIPLES = Object.freeze([
    'La valutazione considera le proprietà pericolose degli agenti, le informazioni della scheda di dati di sicurezza, le quantità, le condizioni e la frequenza d’uso, gli effetti delle misure adottate.',
    'Le misure seguono la gerarchia della prevenzione: eliminazione o sostituzione, misure tecniche, organizzative e, per ultime, individuali.',
    'La valutazione è documentata, aggiornata in caso di modifiche significative e svolta con il servizio di prevenzione e protezione e, ove nominato, il medico competente.',
    'I lavoratori e i loro rappresentanti sono consultati e ricevono informazione, formazione e addestramento adeguati ai rischi valutati.',
  ]);

  // [source, minimum content to check]
  const SOURCES_TO_ACQUIRE = Object.freeze([
    ['Scheda di dati di sicurezza (SDS)', 'Revisione e data, sezioni 2, 7, 8, 9 e 10; coerenza con il prodotto effettivamente impiegato.'],
    ['Etichetta CLP', 'Indicazioni di pericolo H/EUH, pittogrammi e avvertenza presenti sui contenitori originali e secondari.'],
    ['Inventario degli agenti', 'Prodotti, quantità massime, ubicazioni, contenitori, incompatibilità e rifiuti.'],
    ['Planimetrie e impianti', 'Aree di stoccaggio e di impiego, ventilazione, impianti elettrici, messa a terra, sistemi di rilevazione.'],
    ['Procedure e registri', 'Travasi, manutenzione, pulizia, permessi di lavoro, emergenze, formazione, controlli periodici.'],
    ['Valutazioni specialistiche', 'Valutazione ATEX e documento sulla protezione contro le esplosioni, valutazione del rischio incendio, verifica Seveso.'],
  ]);

  const H_RULE = 'Si selezionano manualmente soltanto le indicazioni riportate nella SDS o in etichetta che sono rilevanti ai fini della sicurezza. '
    + 'Le indicazioni per la salute e per l’ambiente non entrano nel calcolo di questo documento.';

  // [family, codes]
  const H_FAMILIES = Object.freeze([
    ['Esplosivi e sostanze esplosive', ['H200', 'H201', 'H202', 'H203', 'H204', 'H205', 'EUH001', 'EUH006', 'EUH044']],
    ['Gas, aerosol, liquidi e solidi infiammabili', ['H220', 'H221', 'H222', 'H223', 'H224', 'H225', 'H226', 'H228']],
    ['Recipienti sotto pressione e reazioni esplosive', ['H229', 'H230', 'H231']],
    ['Sostanze autoreattive e perossidi organici', ['H240', 'H241', 'H242', 'EUH019']],
    ['Piroforici e autoriscaldanti', ['H250', 'H251', 'H252']],
    ['Reazione con acqua', ['H260', 'H261', 'EUH014']],
    ['Comburenti', ['H270', 'H271', 'H272']],
    ['Gas sotto pressione / refrigerati', ['H280', 'H281']],
    ['Corrosione dei metalli', ['H290']],
    ['Formazione di miscele esplosive durante l’uso', ['EUH018']],
  ]);

  const NON_OPERATIVE = Object.freeze([
    ['Codici per la salute (H3xx ed EUH per la salute)', 'Valutati nel percorso Salute; non modificano LPO, LR o classe di questo documento.'],
    ['Codici per l’ambiente (H4xx)', 'Rilevanti per la gestione ambientale; non entrano nella valutazione della sicurezza.'],
  ]);

  const METHOD_STEPS = Object.freeze([
    'Scenario: mansione o gruppo omogeneo, agente o prodotto, area e condizioni operative.',
    'Indicazioni H/EUH: selezione manuale dei codici rilevanti per la sicurezza dalla SDS o dall’etichetta.',
    'Questionario: 44 verifiche con risposta Sì, No o Non pertinente, ciascuna da confermare con la sua evidenza.',
    'LPO: qualifica di ogni risposta e sintesi nel Livello di Pericolosità Oggettiva.',
    'LE e LC: scelta motivata del Livello di Esposizione e del Livello di Conseguenze.',
    'LR e azioni: LR = LPO × LE × LC, classe di rischio e piano di miglioramento.',
  ]);

  const APPLICABILITY = 'La domanda 1 verifica la presenza di agenti chimici pericolosi per la sicurezza. Con risposta diversa da “Sì” il '
    + 'questionario è sospeso: le altre risposte restano registrate ma non sono valutate e non si attribuiscono LPO, LR o classe.';

  const ANSWER_RULES = Object.freeze([
    ['Sì', 'Condizione conforme: qualifica Accettabile, valore 1.'],
    ['No', 'Qualifica per regola specifica, per qualifica fissa, per correlazione con i codici selezionati o per regola speciale.'],
    ['Non pertinente', 'Domanda esclusa: nessuna qualifica e nessun valore.'],
  ]);

  const LPO_LEVELS = Object.freeze([
    ['Accettabile', '1', 'Condizione conforme o carenza senza correlazione con i pericoli selezionati.'],
    ['Migliorabile', '2', 'Carenza di rilievo contenuto: miglioramento da programmare.'],
    ['Carente', '6', 'Carenza significativa che aumenta la probabilità o la gravità dell’evento.'],
    ['Molto carente', '10', 'Carenza grave, direttamente collegata a un pericolo di incendio, esplosione o reazione.'],
  ]);

  const REVIEW_INTEGRATION = Object.freeze([
    'Le risposte precompilate non costituiscono verifiche: ogni controllo va confermato con la relativa evidenza.',
    'Una carenza senza correlazione con i codici selezionati non è un esito favorevole: resta “Da qualificare” finché il valutatore non la qualifica.',
    'La qualifica manuale del valutatore è un’integrazione tecnica riportata separatamente dal risultato del metodo di origine, che resta sempre disponibile.',
  ]);

  const SYNTHESIS_RULES = Object.freeze([
    'Nessuna domanda applicabile con qualifica peggiorativa: LPO Accettabile.',
    'Almeno una domanda “Molto carente”, oppure oltre il 50% delle domande applicabili “Carente”: LPO Molto carente.',
    'Almeno una domanda “Carente”, oppure oltre il 50% delle domande applicabili “Migliorabile”: LPO Carente.',
    'Almeno una domanda “Migliorabile”: LPO Migliorabile; altrimenti Accettabile.',
  ]);

  const SPECIAL_RULES = Object.freeze([
    ['Domanda 20', 'Con un codice corrosivo selezionato (H290, H314, H318) la risposta “No” è Molto carente; altrimenti Carente, da verificare come pertinente o non pertinente.'],
    ['Domanda 44', 'Logica inversa: “Sì” segnala ulteriori carenze, qualificate dal valutatore come Migliorabile, Carente o Molto carente; “No” è Accettabile.'],
    ['Codici sovrapposti', 'Quando più codici richiamano livelli diversi per la stessa domanda si applica la qualifica più cautelativa.'],
    ['Nessuna corrispondenza', 'Un “No” senza codici correlati resta Accettabile per il metodo di origine ed è segnalato come carenza da qualificare.'],
  ]);

  const CLASS_RANGES = Object.freeze([
    ['1', '10-40; in ogni caso < 50'],
    ['2', '50-120; fallback < 150'],
    ['3', '150-500; fallback < 600'],
    ['4', '≥ 600'],
  ]);

  const METHOD_LIMIT = 'LR è un indice convenzionale per ordinare le priorità: non esprime una probabilità di incidente né una percentuale di '
    + 'sicurezza. Valori intermedi non previsti dalla matrice discreta richiedono la verifica dei parametri.';

  const READING_EXAMPLES = Object.freeze([
    [1, 2, 25], [6, 3, 25], [10, 2, 60],
  ]);

  const HIERARCHY = Object.freeze([
    'Eliminazione dell’agente o della lavorazione pericolosa.',
    'Sostituzione con agenti o processi meno pericolosi.',
    'Riduzione delle quantità presenti e dei tempi di esposizione.',
    'Misure tecniche: sistemi chiusi, ventilazione e aspirazione, controllo delle fonti di accensione, contenimento.',
    'Misure organizzative: procedure, permessi di lavoro, manutenzione, accessi controllati, emergenze.',
    'Informazione, formazione e addestramento dei lavoratori.',
    'Dispositivi di protezione individuale, come misura residua e complementare.',
  ]);

  // [plan field, minimum content]
  const PLAN_CRITERIA = Object.freeze([
    ['Carenza', 'Domanda e condizione rilevata, con il riferimento allo scenario.'],
    ['Qualifica / priorità', 'Qualifica della carenza e priorità di intervento.'],
    ['Misura proposta', 'Intervento concreto, secondo la gerarchia delle misure.'],
    ['Responsabile / scadenza', 'Funzione incaricata e data entro cui attuare la misura.'],
    ['Stato', 'Da pianificare, Pianificata, In corso, Completata o Sospesa.'],
    ['Evidenza', 'Documento, registrazione o sopralluogo che dimostra l’attuazione.'],
    ['Efficacia', 'Verifica dell’efficacia con verificatore e data.'],
  ]);

  const POST_VERIFICATION = 'La verifica post-intervento è facoltativa. Richiede una nuova verifica sul campo con data e verificatore: '
    + 'contano soltanto le azioni completate, verificate e documentate, e LE e LC post-intervento vanno motivati di nuovo. Non si '
    + 'esprimono percentuali di riduzione del rischio.';

  const CHECKLIST_NOTE = 'Il questionario completo di ciascuno scenario è riportato nelle schede scenario.';

  const QUALIFICATION_RULES_NOTE = 'Le righe senza corrispondenze operative richiamano soltanto codici per la salute o per l’ambiente: '
    + 'un “No” a queste domande resta Accettabile per il metodo di origine e va qualificato dal valutatore come carenza senza correlazione.';

  // Groups of questions whose correlation rows coincide, in the order of the report.
  const TABLE_GROUPS = Object.freeze([
    [5, 7, 8, 11, 21, 22, 23, 28, 29, 30, 31, 33], [12, 13, 14], [17], [18], [19], [24], [25], [26, 41, 42], [27], [40],
  ]);

  const CHARTS_NOTICE = 'I grafici riportano indici convenzionali e conteggi: non sono probabilità di incidente, dosi o percentuali di '
    + 'sicurezza. Gli scenari non ancora pronti sono indicati come bozze.';

  const NO_FINDINGS = 'Nessun rilievo automatico di completezza. Rimane necessaria la verifica professionale delle condizioni effettive.';

  const VALIDITY = Object.freeze([
    'La valutazione vale per le condizioni, i prodotti e le quantità registrati alla data del documento.',
    'Va rivista in caso di nuovi agenti, modifiche di processo, impianti o layout, infortuni o quasi incidenti, esiti di controlli.',
    'Le misure del piano sono efficaci soltanto se attuate, verificate e documentate.',
    'Le verifiche aperte elencate non sono eliminate dallo stato di emissione del documento.',
  ]);

  const SIGNATURES_INTRO = 'La valutazione è effettuata dal datore di lavoro in collaborazione con il responsabile del servizio di prevenzione '
    + 'e protezione e, ove nominato, con il medico competente, previa consultazione del rappresentante dei lavoratori per la sicurezza.';

  const SIGNATURES_NOTE = 'I nominativi riportati non costituiscono firma, approvazione automatica o sottoscrizione digitale.';

  const WARNINGS = Object.freeze([
    'Il metodo è semiquantitativo: gli indici ordinano le priorità e non misurano probabilità o conseguenze reali.',
    'Il risultato dipende dalla correttezza delle SDS, dei codici selezionati e delle evidenze registrate.',
    'Le valutazioni ATEX, incendio e Seveso restano documenti distinti e prevalgono per gli aspetti di loro competenza.',
    'Gli scenari non pronti per il riesame professionale non costituiscono una conclusione validata.',
  ]);

  const ATTACHMENTS_NOTE = 'I documenti richiamati non sono automaticamente allegati al DOCX.';

  const FORMS = Object.freeze([
    ['Verbale di sopralluogo', ['Data e ora', 'Area / reparto', 'Partecipanti', 'Condizioni rilevate', 'Carenze riscontrate', 'Azioni immediate']],
    ['Controllo travaso e contenitori', ['Data', 'Prodotto e contenitori', 'Messa a terra ed equipotenzialità', 'Etichettatura', 'Perdite o danni', 'Esito e firma dell’addetto']],
    ['Verifica di efficacia', ['Azione verificata', 'Scenario e domanda', 'Evidenza esaminata', 'Esito', 'Verificatore', 'Data']],
    ['Formazione e addestramento', ['Data', 'Argomenti', 'Docente', 'Partecipanti', 'Durata', 'Verifica di apprendimento']],
    ['Riesame della valutazione', ['Data', 'Motivo del riesame', 'Scenari interessati', 'Modifiche apportate', 'Esito', 'Prossimo riesame']],
  ]);

  root.KSV5WordData = Object.freeze({
    MODES, STATUSES, COVER, FRAMEWORK_INTRO, REFERENCES, PRINCIPLES, SOURCES_TO_ACQUIRE, H_RULE, H_FAMILIES, NON_OPERATIVE,
    METHOD_STEPS, APPLICABILITY, ANSWER_RULES, LPO_LEVELS, REVIEW_INTEGRATION, SYNTHESIS_RULES, SPECIAL_RULES, CLASS_RANGES,
    METHOD_LIMIT, READING_EXAMPLES, HIERARCHY, PLAN_CRITERIA, POST_VERIFICATION, CHECKLIST_NOTE, QUALIFICATION_RULES_NOTE,
    TABLE_GROUPS, CHARTS_NOTICE, NO_FINDINGS, VALIDITY, SIGNATURES_INTRO, SIGNATURES_NOTE, WARNINGS, ATTACHMENTS_NOTE, FORMS,
  });
})(globalThis);
