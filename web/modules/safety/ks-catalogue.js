/* Fixed catalogue of the safety method: the 44 questions and their sections, the operative
   selection of hazard statements, the qualification rules (fixed rules and correlation table),
   the LE and LC scales, the risk classes and the improvement-plan vocabulary.
   Pure data; publishes KSCatalogue and, as page globals, each of its tables by name. */
(function (root) {
  'use strict';

  const ANSWER_LABEL = Object.freeze({ si: 'Sì', no: 'No', np: 'Non pertinente' });
  const ANSWERS = Object.freeze(['si', 'no', 'np']);

  /** Qualification keys from the best to the worst, with their values and labels. */
  const QUAL_KEYS = Object.freeze(['Accettabile', 'Migliorabile', 'Carente', 'MoltoCarente']);
  const QUAL_VALUE = Object.freeze({ Accettabile: 1, Migliorabile: 2, Carente: 6, MoltoCarente: 10 });
  const QUAL_LABEL = Object.freeze({
    Accettabile: 'Accettabile', Migliorabile: 'Migliorabile', Carente: 'Carente', MoltoCarente: 'Molto carente',
    DaQualificare: 'Da qualificare',
  });
  const QUAL_TONE = Object.freeze({
    Accettabile: 'green', Migliorabile: 'amber', Carente: 'orange', MoltoCarente: 'red', DaQualificare: 'neutral',
  });
  /** Levels of the correlation table, in the cautious order in which they are tried. */
  const TABLE_LEVELS = Object.freeze(['MoltoCarente', 'Carente', 'Migliorabile']);

  const q = (number, text) => Object.freeze({ number, text });
  const QUESTIONS = [
    q(1, "1. Si stoccano, utilizzano, producono ecc. agenti chimici pericolosi (ACP) per la sicurezza, ossia materie prime, prodotti intermedi, sottoprodotti, prodotti finiti, rifiuti, prodotti per la pulizia, ecc.?"),
    q(2, "2. Sono identificati e inventariati gli ACP presenti durante il lavoro, sia con carattere ordinario sia con carattere occasionale?"),
    q(3, "3. I contenitori originali degli ACP sono correttamente segnalati dalle etichette?"),
    q(4, "4. La segnalazione viene mantenuta quando l’ACP viene travasato in altri contenitori o recipienti?"),
    q(5, "5. Sulle tubazioni in cui scorrono ACP sono presenti etichette identificative dei prodotti e della direzione di circolazione dei fluidi?"),
    q(6, "6. Le etichette sulle tubazioni sono in numero sufficiente e in punti a particolare rischio (valvole, raccordi ecc.)?"),
    q(7, "7. Si dispone della scheda informativa di sicurezza (SIS) per tutti gli ACP o di informazioni sufficienti per quelli non corredati da SIS?"),
    q(8, "8. Gli ACP vengono stoccati in speciali recinti, raggruppati per comunanza di rischio e isolati da sostanze incompatibili?"),
    q(9, "9. L’area di stoccaggio è correttamente ventilata, a tiraggio naturale o forzato?"),
    q(10, "10. Le aree di stoccaggio, utilizzo e/o produzione garantiscono la raccolta e il trasporto in recipienti a prova di perdita?"),
    q(11, "11. È vietata la presenza o l’uso di fonti di accensione nel magazzino degli ACP infiammabili e si controlla il divieto?"),
    q(12, "12. I contenitori e le confezioni degli ACP offrono una sufficiente resistenza fisica o chimica e non presentano danni (ammaccature, tagli, deformazioni)?"),
    q(13, "13. I contenitori degli ACP sono totalmente sicuri (con chiusura automatica o di sicurezza, doppio mantello, ecc.)?"),
    q(14, "14. Il trasporto dei contenitori, sia manuale che meccanico, avviene mediante attrezzature che garantiscono stabilità e presa corretta?"),
    q(15, "15. Sul luogo di lavoro rimane solo la quantità di ACP strettamente necessaria al lavoro immediato?"),
    q(16, "16. Gli ACP non utilizzati nel turno/giornata sono depositati in recipienti idonei o armadi protetti?"),
    q(17, "17. Si evita di travasare gli ACP versandoli liberamente?"),
    q(18, "18. Si controlla rigorosamente la formazione o accumulo di cariche elettrostatiche durante il travaso di liquidi infiammabili?"),
    q(19, "19. L’impianto elettrico nelle zone a rischio di atmosfera infiammabile è antideflagrante e le fonti di accensione sono controllate?"),
    q(20, "20. L’impianto elettrico di attrezzature, strumenti, sale e magazzini di prodotti corrosivi è adeguato?"),
    q(21, "21. Le caratteristiche di materiali, apparecchiature e attrezzi sono idonee alla natura degli ACP utilizzati?"),
    q(22, "22. Si verifica l’assenza di perdite e il buono stato di impianti e/o attrezzature prima dell’uso?"),
    q(23, "23. In attrezzature o processi critici esistono sistemi di rilevazione di condizioni non sicure associati a un sistema d’allarme?"),
    q(24, "24. I sistemi di rilevazione in situazioni critiche determinano l’arresto del processo produttivo?"),
    q(25, "25. Gli sfiati e le uscite dei dispositivi di sicurezza sono canalizzati verso un luogo sicuro e provvisti di torce, se necessario?"),
    q(26, "26. Esistono dispositivi per il trattamento, assorbimento, distruzione e/o confinamento sicuro degli effluenti dei dispositivi di sicurezza e degli sfiati?"),
    q(27, "27. Le operazioni con possibile rilascio di gas, vapori, polveri, ecc. di ACP sono effettuate in aree ben ventilate o con aspirazione localizzata?"),
    q(28, "28. Sono state instaurate misure di protezione collettiva per isolare gli ACP e/o limitare l’esposizione dei lavoratori?"),
    q(29, "29. È richiesta un’apposita autorizzazione per operazioni rischiose in recipienti, attrezzature o impianti contenenti ACP?"),
    q(30, "30. Viene garantito il controllo degli accessi di personale estraneo o non autorizzato nelle zone di stoccaggio o lavorazione degli ACP?"),
    q(31, "31. I lavoratori sono stati adeguatamente informati dei rischi associati agli ACP e istruiti sulle misure preventive?"),
    q(32, "32. I lavoratori hanno accesso alla scheda informativa di sicurezza (SIS) fornita dal produttore?"),
    q(33, "33. Esistono procedure di lavoro scritte per lo svolgimento di compiti riguardanti gli ACP?"),
    q(34, "34. Esiste un programma di manutenzione preventiva (oltre a quella predittiva) delle attrezzature o impianti critici?"),
    q(35, "35. Viene garantita la pulizia delle postazioni e dei locali di lavoro con un programma apposito e controllato?"),
    q(36, "36. Sono disponibili mezzi specifici per neutralizzare e pulire le fuoriuscite e controllare le perdite, con opportune istruzioni operative?"),
    q(37, "37. Esiste un programma di gestione dei rifiuti e se ne controlla l’applicazione?"),
    q(38, "38. Sono state instaurate norme corrette di igiene personale (es. lavarsi le mani, cambio d’abito, divieto di mangiare/fumare nelle postazioni) e ne viene controllata l’applicazione?"),
    q(39, "39. Si dispone di un piano di emergenza per situazioni critiche (perdite, fuoriuscite, incendi, esplosioni, ecc.)?"),
    q(40, "40. Sono state instaurate misure organizzative per isolare gli ACP e/o limitare l’esposizione dei lavoratori?"),
    q(41, "41. Si dispone e si controlla l’uso efficace dei dispositivi di protezione individuale (DPI) necessari?"),
    q(42, "42. Esistono docce di decontaminazione e unità lavaocchi prossime ai luoghi in cui si può verificare il lancio di ACP?"),
    q(43, "43. Viene effettuata una gestione corretta dei DPI e degli indumenti di lavoro?"),
    q(44, "44. Si riscontrano altre carenze o mancanze in materia di protezione collettiva, misure organizzative ed uso di DPI (citarle e valutarle)?"),
  ];


  const group = (id, title, from, to) => Object.freeze({ id, title, from, to });
  const QUESTION_GROUPS = [
    group('applicabilita', 'Applicabilità e inventario', 1, 7),
    group('stoccaggio', 'Stoccaggio e contenitori', 8, 16),
    group('impianti', 'Travaso, impianti e attrezzature', 17, 26),
    group('protezione', 'Ventilazione e protezione collettiva', 27, 30),
    group('gestione', 'Informazione, procedure e gestione', 31, 38),
    group('emergenza', 'Emergenza e organizzazione', 39, 40),
    group('dpi', 'DPI e ulteriori carenze', 41, 44),
  ];

  const GROUP_H = 'Frasi H ai fini della sicurezza';
  const GROUP_EUH = 'Frasi EUH ai fini della sicurezza';
  const H_GROUPS = Object.freeze([GROUP_H, GROUP_EUH]);
  const h = (code, description, groupTitle) => Object.freeze({ code, description, group: groupTitle });
  const H_PHRASES = [
    h("H200", "Esplosivo instabile.", GROUP_H),
    h("H201", "Esplosivo; pericolo di esplosione di massa.", GROUP_H),
    h("H202", "Esplosivo; grave pericolo di proiezione.", GROUP_H),
    h("H203", "Esplosivo; pericolo di incendio, di spostamento d’aria o di proiezione.", GROUP_H),
    h("H204", "Pericolo di incendio o di proiezione.", GROUP_H),
    h("H205", "Pericolo di esplosione di massa in caso d’incendio.", GROUP_H),
    h("H220", "Gas altamente infiammabile.", GROUP_H),
    h("H221", "Gas infiammabile.", GROUP_H),
    h("H222", "Aerosol estremamente infiammabile.", GROUP_H),
    h("H223", "Aerosol infiammabile.", GROUP_H),
    h("H224", "Liquido e vapori altamente infiammabili.", GROUP_H),
    h("H225", "Liquido e vapori facilmente infiammabili.", GROUP_H),
    h("H226", "Liquido e vapori infiammabili.", GROUP_H),
    h("H228", "Solido infiammabile.", GROUP_H),
    h("H229", "Recipiente sotto pressione: può esplodere se riscaldato.", GROUP_H),
    h("H230", "Può reagire in modo esplosivo anche in assenza di aria.", GROUP_H),
    h("H231", "Può reagire in modo esplosivo anche in assenza di aria a elevata pressione e/o temperatura.", GROUP_H),
    h("H240", "Può esplodere per riscaldamento.", GROUP_H),
    h("H241", "Può infiammarsi o esplodere per riscaldamento.", GROUP_H),
    h("H242", "Può infiammarsi per riscaldamento.", GROUP_H),
    h("H250", "Spontaneamente infiammabile all’aria.", GROUP_H),
    h("H251", "Autoriscaldante; può infiammarsi.", GROUP_H),
    h("H252", "Autoriscaldante in grande quantità; può infiammarsi.", GROUP_H),
    h("H260", "A contatto con l’acqua libera gas infiammabili che possono infiammarsi spontaneamente.", GROUP_H),
    h("H261", "A contatto con l’acqua libera gas infiammabili.", GROUP_H),
    h("H270", "Può provocare o aggravare un incendio; comburente.", GROUP_H),
    h("H271", "Può provocare un incendio o un’esplosione; molto comburente.", GROUP_H),
    h("H272", "Può aggravare un incendio; comburente.", GROUP_H),
    h("H280", "Contiene gas sotto pressione; può esplodere se riscaldato.", GROUP_H),
    h("H281", "Contiene gas refrigerato; può provocare ustioni o lesioni criogeniche.", GROUP_H),
    h("H290", "Può essere corrosivo per i metalli.", GROUP_H),
    h("EUH001", "Esplosivo allo stato secco.", GROUP_EUH),
    h("EUH006", "Esplosivo a contatto o senza contatto con l’aria.", GROUP_EUH),
    h("EUH014", "Reagisce violentemente con l’acqua.", GROUP_EUH),
    h("EUH018", "Durante l’uso può formarsi una miscela vapore-aria esplosiva/infiammabile.", GROUP_EUH),
    h("EUH019", "Può formare perossidi esplosivi.", GROUP_EUH),
    h("EUH044", "Rischio di esplosione per riscaldamento in ambiente confinato.", GROUP_EUH),
  ];


  const METHOD_SAFETY_EUH = Object.freeze(['EUH001', 'EUH006', 'EUH014', 'EUH018', 'EUH019', 'EUH044']);

  /** A "No" to these questions takes the stated qualification whatever codes are selected. */
  const FIXED_RULES = {
    MoltoCarente: [2, 3, 4, 39],
    Carente: [9, 10, 34, 36, 37, 43],
    Migliorabile: [6, 15, 16, 32, 35, 38],
  };

  /** Question 20: a "No" is Molto carente when one of these codes (in this order) is selected. */
  const CORROSIVE_CODES = Object.freeze(['H290', 'H314', 'H318']);

  /* Correlation table of a "No": three code lists per question, kept exactly as the method holds
     them (repetitions across levels and the health codes of the source table included). */
  const rule = (MoltoCarente, Carente, Migliorabile) => Object.freeze({ MoltoCarente, Carente, Migliorabile });
  const TABLE_RULES = {
    5: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H300", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H301", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226", "H312", "H302", "H319", "H315"]),
    7: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H300", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H301", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226", "H312", "H302", "H319", "H315"]),
    8: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019"],
      ["H270", "H271", "H224", "H225", "EUH018", "EUH044"],
      ["H224", "H225", "H226"]),
    11: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019"],
      ["H270", "H271", "H224", "H225", "EUH018", "EUH044"],
      ["H224", "H225", "H226"]),
    12: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "H250", "EUH019", "H310", "H314", "EUH070"],
      ["H271", "H224", "H225", "H311", "H314", "H335", "H318"],
      ["H224", "H225", "H226", "H312", "H319", "H315"]),
    13: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "H250", "EUH019", "H310", "H314", "EUH070"],
      ["H271", "H224", "H225", "H311", "H314", "H335", "H318"],
      ["H224", "H225", "H226", "H312", "H319", "H315"]),
    14: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "H250", "EUH019", "H310", "H314", "EUH070"],
      ["H271", "H224", "H225", "H311", "H314", "H335", "H318"],
      ["H224", "H225", "H226", "H312", "H319", "H315"]),
    17: rule(["H242", "H220", "H221", "H224", "H250", "H310", "H314", "EUH070"],
      ["H224", "H225", "EUH018", "H311", "H314", "H335", "H318"],
      ["H224", "H225", "H226", "H312", "H319"]),
    18: rule(["H242", "H220", "H221", "H224"],
      ["H224", "H225", "EUH018"],
      ["H224", "H225", "H226"]),
    19: rule(["EUH001", "EUH006", "H220", "H221", "H224", "H242", "H261"],
      ["H270", "H224", "H225", "EUH018"],
      ["H224", "H225", "H226"]),
    21: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226", "H312", "H319", "H315"]),
    22: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226", "H312", "H319", "H315"]),
    23: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226", "H312", "H319", "H315"]),
    24: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H312", "H311", "H314", "H319", "H335", "H315", "H318", "EUH044"],
      []),
    25: rule(["EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019"],
      ["H270", "H271", "H224", "H225", "EUH044"],
      ["H224", "H225", "H226"]),
    26: rule(["H310", "H314", "EUH070"],
      ["H311", "H314", "H335", "H318"],
      ["H312", "H319", "H315"]),
    27: rule(["H242", "H220", "H314", "EUH070"],
      ["H224", "H225", "EUH018", "H311", "H314", "H335", "H318"],
      ["H224", "H225", "H226", "H312", "H319"]),
    28: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H300", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H301", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226", "H312", "H302", "H319", "H315"]),
    29: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H300", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H301", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226"]),
    30: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H300", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H301", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226", "H312", "H302", "H319", "H315"]),
    31: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H300", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H301", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226", "H312", "H302", "H319", "H315"]),
    33: rule(["EUH001", "EUH006", "H242", "H220", "H221", "H224", "EUH014", "H261", "H250", "EUH019", "H310", "H300", "H314", "EUH070"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H301", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226"]),
    40: rule(["H270", "H271", "H224", "H225", "EUH018", "H311", "H301", "H314", "H335", "H318", "EUH044"],
      ["H270", "H271", "H224", "H225", "EUH018", "H311", "H301", "H314", "H335", "H318", "EUH044"],
      ["H224", "H225", "H226", "H312", "H302", "H319", "H315"]),
    41: rule(["H310", "H314", "EUH070"],
      ["H311", "H314", "EUH070", "H318"],
      ["H312", "H319"]),
    42: rule(["H310", "H314", "EUH070"],
      ["H311", "H314", "EUH070", "H318"],
      ["H312", "H319"]),
  };

  const PLAN_SUGGESTIONS = {
    2: "Aggiornare e mantenere un inventario completo degli agenti chimici pericolosi presenti, includendo impieghi ordinari e occasionali.",
    3: "Ripristinare o sostituire le etichette dei contenitori originali e verificare periodicamente la loro leggibilità.",
    4: "Adottare etichette conformi per ogni recipiente secondario e vietare i travasi in contenitori non identificati.",
    5: "Identificare le tubazioni con prodotto, pericolo e direzione di flusso secondo una procedura aziendale controllata.",
    6: "Integrare la segnalazione delle tubazioni in prossimità di valvole, raccordi, attraversamenti e punti di maggiore rischio.",
    7: "Acquisire le SDS aggiornate di tutti gli agenti e renderle rapidamente disponibili ai lavoratori interessati.",
    8: "Separare gli agenti incompatibili, raggruppare i prodotti per classe di pericolo e predisporre distanze o compartimentazioni idonee.",
    9: "Verificare e adeguare la ventilazione naturale o forzata dell’area di stoccaggio, documentandone portate e manutenzione.",
    10: "Installare o adeguare bacini di contenimento e sistemi di raccolta a tenuta per perdite e fuoriuscite.",
    11: "Eliminare e controllare le fonti di accensione; formalizzare il divieto e verificare la conformità delle attrezzature.",
    12: "Sostituire i contenitori danneggiati e istituire controlli periodici su integrità, compatibilità e resistenza.",
    13: "Utilizzare chiusure e contenitori di sicurezza coerenti con il pericolo, privilegiando sistemi automatici o a doppio contenimento.",
    14: "Fornire attrezzature di movimentazione che assicurino presa, stabilità e protezione dagli urti; addestrare gli operatori.",
    15: "Limitare le quantità presenti sul posto di lavoro al fabbisogno del turno o dell’attività immediata.",
    16: "Depositare i prodotti non in uso in armadi, recinti o recipienti protetti e compatibili.",
    17: "Eliminare il travaso libero mediante pompe, sistemi chiusi, raccordi e procedure che minimizzino sversamenti e vapori.",
    18: "Predisporre equipotenzialità, messa a terra e controllo delle cariche elettrostatiche durante il travaso di liquidi infiammabili.",
    19: "Eseguire la classificazione delle zone e verificare l’idoneità antideflagrante di impianti e apparecchiature; controllare ogni fonte di innesco.",
    20: "Verificare l’idoneità dell’impianto elettrico e dei materiali rispetto alla natura corrosiva dei prodotti e adeguare le protezioni.",
    21: "Sostituire o adeguare materiali, apparecchiature e utensili non compatibili con gli agenti impiegati.",
    22: "Introdurre una checklist pre-uso per perdite, integrità, dispositivi di sicurezza e condizioni operative.",
    23: "Installare sistemi di rilevazione delle condizioni non sicure collegati a segnali di allarme chiaramente percepibili.",
    24: "Collegare i sistemi di rilevazione critici a interblocchi o arresti automatici del processo, con prove periodiche documentate.",
    25: "Canalizzare sfiati e scarichi di sicurezza verso zone sicure e valutare sistemi di trattamento o combustione controllata.",
    26: "Predisporre sistemi di assorbimento, neutralizzazione, distruzione o confinamento sicuro degli effluenti e degli sfiati.",
    27: "Installare o adeguare aspirazione localizzata e ventilazione nei punti di possibile rilascio, verificandone periodicamente l’efficacia.",
    28: "Potenziare le misure di protezione collettiva privilegiando confinamento, segregazione, aspirazione e automazione.",
    29: "Istituire un sistema di permesso di lavoro per operazioni rischiose su recipienti, impianti o attrezzature che contengono o hanno contenuto ACP.",
    30: "Limitare e registrare gli accessi alle aree di stoccaggio e lavorazione, con segnaletica e autorizzazioni definite.",
    31: "Completare informazione, formazione e addestramento sui pericoli, sulle misure di prevenzione e sulle emergenze.",
    32: "Garantire accesso immediato alle SDS aggiornate in formato cartaceo o digitale durante il lavoro.",
    33: "Redigere, approvare e diffondere procedure operative scritte per le attività che coinvolgono agenti chimici pericolosi.",
    34: "Definire un programma di manutenzione preventiva per gli impianti e le attrezzature critiche, con registrazione degli interventi.",
    35: "Formalizzare un programma di pulizia delle postazioni e verificarne l’applicazione e l’efficacia.",
    36: "Mettere a disposizione kit di contenimento e neutralizzazione adeguati, corredati da istruzioni e addestramento.",
    37: "Implementare e controllare un programma di gestione dei rifiuti chimici, inclusi segregazione, etichettatura e deposito temporaneo.",
    38: "Rafforzare le regole di igiene personale e i divieti di mangiare, bere o fumare; verificare spogliatoi e gestione degli indumenti.",
    39: "Redigere o aggiornare il piano di emergenza per perdite, fuoriuscite, incendi ed esplosioni ed effettuare esercitazioni periodiche.",
    40: "Adottare misure organizzative per ridurre accesso, durata, numero di esposti e interferenze con altre attività.",
    41: "Definire, fornire e controllare l’uso dei DPI idonei sulla base della SDS, della compatibilità e delle condizioni operative.",
    42: "Installare docce di emergenza e lavaocchi in posizione accessibile, segnalarli e verificarne periodicamente il funzionamento.",
    43: "Organizzare consegna, pulizia, sostituzione, deposito e controllo dei DPI e degli indumenti di lavoro.",
    44: "Definire una misura specifica per eliminare o ridurre la carenza aggiuntiva descritta, indicando responsabile, scadenza e verifica di efficacia.",
  };

  const DEFAULT_SUGGESTION = 'Definire e attuare una misura correttiva coerente con la carenza rilevata.';
  const PRIORITIES = Object.freeze(['Urgente', 'Alta', 'Media', 'Bassa', 'Da definire']);
  const PLAN_STATUSES = Object.freeze(['Da pianificare', 'Pianificata', 'In corso', 'Completata', 'Sospesa']);

  const scale = (value, label, description, reading) => Object.freeze({ value, label, description, reading });
  const LE_SCALE = [
    scale(1, '1 — Occasionalmente', 'Occasionalmente', 'Scenario raro, durata molto limitata, accesso circoscritto.'),
    scale(2, '2 — Alcune volte, per brevi periodi', 'Alcune volte, brevi periodi', 'Operazione periodica o ripetuta ma non continua.'),
    scale(3, '3 — Varie volte, per tempi brevi', 'Varie volte, tempi brevi', 'Ripetizione nella giornata o in più fasi.'),
    scale(4, '4 — Continuamente, per periodi prolungati', 'Continuamente, periodi prolungati', 'Presenza stabile o possibilità continuativa di coinvolgimento.'),
  ];
  const LC_SCALE = [
    scale(10, '10 — Piccole lesioni', 'Piccole lesioni', 'Effetti minori e localizzati.'),
    scale(25, '25 — Lesioni normalmente reversibili', 'Lesioni normalmente reversibili', 'Danno significativo ma con recupero prevedibile.'),
    scale(60, '60 — Lesioni gravi, anche irreversibili', 'Lesioni gravi o irreversibili', 'Danno severo, permanente o con propagazione rilevante.'),
    scale(100, '100 — Una o più vittime', 'Una o più vittime', 'Scenario potenzialmente letale.'),
  ];

  const LOW = 'Rischio basso per la sicurezza';
  const PROGRAMMED = 'Rischio non basso — riduzione programmata';
  const SHORT_TERM = 'Rischio non basso — misure urgenti a breve termine';
  const URGENT = 'Rischio non basso — correzione urgente';
  const CHECK_PARAMETERS = 'Valore intermedio non previsto dalla matrice discreta; verificare i parametri.';
  /** Risk classes of LR, tested in this order: the method's bands, then the catch-all rows. */
  const cls = (test, number, description, action) => Object.freeze({ test, number, description, action });
  const RISK_CLASSES = [
    cls((lr) => lr >= 10 && lr <= 40, 1, LOW, 'Mantenere le misure e verificarne periodicamente l’efficacia.'),
    cls((lr) => lr >= 50 && lr <= 120, 2, PROGRAMMED, 'Stabilire misure di riduzione da attuare in un periodo determinato.'),
    cls((lr) => lr >= 150 && lr <= 500, 3, SHORT_TERM, 'Correggere e adottare misure di controllo a breve termine.'),
    cls((lr) => lr >= 600, 4, URGENT, 'Intervenire con urgenza e verificare le condizioni per la prosecuzione dell’attività.'),
    cls((lr) => lr < 50, 1, LOW, 'Valore non standard ma inferiore a 50; verificare i parametri inseriti.'),
    cls((lr) => lr < 150, 2, PROGRAMMED, CHECK_PARAMETERS),
    cls((lr) => lr < 600, 3, SHORT_TERM, CHECK_PARAMETERS),
    cls(() => true, 4, URGENT, 'Intervento urgente.'),
  ];

  const deepFreeze = (value) => {
    if (value && typeof value === 'object' && !Object.isFrozen(value)) {
      Object.values(value).forEach(deepFreeze);
      Object.freeze(value);
    }
    return value;
  };

  const KSCatalogue = deepFreeze({
    ANSWERS, ANSWER_LABEL, QUAL_KEYS, QUAL_VALUE, QUAL_LABEL, QUAL_TONE, TABLE_LEVELS,
    QUESTIONS, QUESTION_GROUPS, H_GROUPS, H_PHRASES, METHOD_SAFETY_EUH, FIXED_RULES, CORROSIVE_CODES,
    TABLE_RULES, PLAN_SUGGESTIONS, DEFAULT_SUGGESTION, PRIORITIES, PLAN_STATUSES, LE_SCALE, LC_SCALE,
    RISK_CLASSES,
  });
  root.KSCatalogue = KSCatalogue;
  Object.assign(root, KSCatalogue);
})(globalThis);
