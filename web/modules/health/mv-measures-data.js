/* Preventive measures of the health engine: the baseline list of every risk band, the skin list,
   the hazard families recognised in the hazard codes and their measures, and the fixed items of
   the activity, forced-registration and exclusion rows. Data only. Publishes MVMeasuresData. */
(function (root) {
  'use strict';

  const freeze = (v) => Object.freeze(v);

  // Baselines by band of R, in band order: < 15; 15–<21; 21–40; >40–80; > 80.
  const BASELINES = freeze([
    freeze([
      "Mantenere i controlli tecnici attivi e verifiche periodiche.",
      "SDS aggiornata ed etichettatura conforme.",
      "Formazione/addestramento sulle procedure; ordine e pulizia area lavoro.",
      "Ventilazione generale adeguata.",
      "DPI secondo SDS (guanti/occhiali adeguati).",
    ]),
    freeze([
      "Raffinare valutazione e misure; confronto tra scenari e possibilità di riduzione.",
      "Migliorare captazione/aspirazione localizzata dove possibile.",
      "Ridurre quantità e tempi; pianificare attività a minore emissione.",
      "Valutare sostituzione con prodotto meno pericoloso/volatile.",
      "Istruzioni operative formalizzate; supervisione iniziale.",
      "DPI con APVR idoneo e guanti compatibili (verificare SDS).",
    ]),
    freeze([
      "Captazione alla fonte o sistemi chiusi ove tecnicamente fattibile.",
      "Ridurre drasticamente quantità/frequenza; segregazione dell’area di lavoro.",
      "Misurazioni ante e post intervento per verifica efficacia.",
      "DPI obbligatori: APVR idoneo ad alta protezione, protezione occhi/viso.",
      "Sorveglianza sanitaria mirata secondo valutazione del rischio.",
      "Procedure di emergenza e accessi controllati.",
    ]),
    freeze([
      "Confinamento/automazione prioritaria del processo.",
      "Aspirazione localizzata dimensionata e verificata periodicamente.",
      "Permesso di lavoro; ridurre compresenza; segnaletica e barriere.",
      "APVR ad elevata protezione (filtri idonei/combinati come da SDS).",
      "Addestramento avanzato e fit test quando pertinente.",
      "Sospendere attività se i controlli non garantiscono il rispetto delle soglie.",
    ]),
    freeze([
      "Sospendere finché non si elimina/sostituisce o confina totalmente la sorgente.",
      "Progettazione con specialisti (RSPP/igienista del lavoro).",
      "Accesso ristretto; procedure dedicate; DPI massimi disponibili.",
      "Monitoraggio ambientale ad alta frequenza/continuo.",
      "Sorveglianza sanitaria rafforzata.",
    ]),
  ]);

  // Appended to a baseline when the skin route applies.
  const SKIN = freeze([
    "DPI cutanei idonei (guanti compatibili con tempi di permeazione, indumenti protettivi).",
    "Procedure per rimozione indumenti contaminati e lavaggio cute.",
    "Creme barriera solo complementari ai DPI (non sostitutive).",
  ]);

  // Hazard families, in the order their measures are appended.
  const FAMILIES = freeze([
    freeze({ tag: 'acute_inhalation', codes: freeze(["H330", "H331", "H332"]), measures: freeze([
      "Processo in sistemi chiusi o captazione alla fonte con adeguate velocità di aspirazione.",
      "Divieto di ricircolo aria da impianti che trattano emissioni tossiche; evacuazione all’esterno con idonea filtrazione.",
      "APVR ad elevata protezione idoneo al contaminante (filtri o combinati come da SDS).",
      "Piano di emergenza per rilasci accidentali e kit di contenimento.",
      "Misurazioni ambientali/di processo per verifica del contenimento.",
    ]) }),
    freeze({ tag: 'resp_sensitizer', codes: freeze(["H334", "EUH204"]), measures: freeze([
      "Prevenire aerosol e nebulizzazioni (cabine di spruzzo/booth, sistemi airless, schermi).",
      "Procedure e formazione specifica per sensibilizzanti respiratori secondo normativa vigente.",
      "Sorveglianza sanitaria mirata con attenzione a sintomatologia respiratoria.",
      "Accessi controllati e segregazione per operazioni ad alto impatto.",
      "Valutare sostituzioni/precursori a minor rischio quando tecnicamente possibile.",
    ]) }),
    freeze({ tag: 'resp_corrosive_irritant', codes: freeze(["EUH071", "H314", "H335"]), measures: freeze([
      "Uso di cappe/aspirazioni localizzate per fumi/nebbie irritanti/corrosive.",
      "Materiali e componenti resistenti alla corrosione; manutenzione programmata.",
      "Doccia di emergenza e lavaocchi nelle vicinanze, accessibili e testati.",
      "Procedure per diluizioni e miscelazioni sicure; evitare reagenti incompatibili.",
    ]) }),
    freeze({ tag: 'narcotic', codes: freeze(["H336"]), measures: freeze([
      "Limitare permanenza in zona e prevedere pause/rotazioni.",
      "Controlli di ventilazione e monitoraggio concentrazioni in area.",
      "Informazione su segnali precoci (sonnolenza/vertigini) e divieto di lavoro in quota da soli.",
    ]) }),
    freeze({ tag: 'skin_corrosion_irritation', codes: freeze(["H314", "H315"]), measures: freeze([
      "DPI cutanei: guanti con materiale e tempo di permeazione idonei (verificare SDS), grembiuli/manicotti.",
      "Procedure per lavaggio immediato e rimozione indumenti contaminati.",
      "Erogatori/strumenti per evitare contatto manuale diretto; utensili dedicati.",
    ]) }),
    freeze({ tag: 'skin_sensitizer', codes: freeze(["H317", "EUH205", "EUH208"]), measures: freeze([
      "Ridurre al minimo il contatto diretto (dosatori chiusi, utensili).",
      "Formazione specifica su gestione allergeni cutanei; evitare lattice se non idoneo.",
      "Piani di sostituzione/alternative quando disponibili.",
    ]) }),
    freeze({ tag: 'eye_damage', codes: freeze(["H318", "H319", "EUH070"]), measures: freeze([
      "Protezione occhi/viso (occhiali a mascherina o visiera in funzione del rischio).",
      "Disponibilità e prova periodica di lavaocchi; percorsi sgombri.",
      "Schermature contro schizzi e posizionamento corretto dei contenitori.",
    ]) }),
    freeze({ tag: 'stot_single', codes: freeze(["H370", "H371"]), measures: freeze([
      "Ridurre picchi espositivi (batch più piccoli, tempi di contatto più brevi).",
      "Procedure di emergenza per malesseri acuti; personale addestrato al primo intervento.",
      "Revisione della necessità del compito e alternative a minore impatto.",
    ]) }),
    freeze({ tag: 'stot_repeated', codes: freeze(["H372", "H373"]), measures: freeze([
      "Programma di monitoraggio ambientale e biologico ove applicabile.",
      "Rotazione delle mansioni e riduzione del tempo di esposizione complessivo.",
      "Sorveglianza sanitaria periodica coerente con i rischi individuati.",
    ]) }),
    freeze({ tag: 'cmr', codes: freeze(["H350", "H351", "H341"]), measures: freeze([
      "Applicare i principi del Titolo IX (sostituzione prioritaria e sistemi chiusi).",
      "Accesso ristretto e segnaletica specifica; registro esposti se previsto dalla normativa.",
      "Monitoraggi periodici dell’efficacia dei controlli e della tenuta degli impianti.",
      "Valutare opzioni di sostituzione e revisione ciclica della valutazione.",
    ]) }),
    freeze({ tag: 'reprotoxic', codes: freeze(["H360", "H361", "H361D", "H361F", "H361FD", "H362"]), measures: freeze([
      "Informazione specifica su rischi per la riproduzione e politiche di tutela lavoratrici/lavoratori.",
      "Valutare misure organizzative (riassegnazione, limitazioni) per gravidanza/allattamento.",
      "Ridurre al minimo carichi e tempi di esposizione; preferire metodi a basso impatto.",
    ]) }),
    freeze({ tag: 'metals_special', codes: freeze(["EUH201", "EUH201A", "EUH203", "EUH207"]), measures: freeze([
      "Captazione dei fumi alla fonte (es. saldatura/brasatura/metallizzazione) e gestione rifiuti dedicata.",
      "Pulizia con sistemi a umido o aspiratori con filtri idonei (no aria compressa).",
      "Sorveglianza sanitaria e controlli periodici in funzione della sostanza (es. piombo/cadmio/cromo VI).",
    ]) }),
    freeze({ tag: 'aspiration', codes: freeze(["H304"]), measures: freeze([
      "Divieto assoluto di travasi manuali con aspirazione a bocca; usare pompe/dispenser.",
      "Procedure contro l’aspirazione accidentale (posture/strumenti); formazione specifica.",
      "Disponibilità di schede di primo soccorso aggiornate.",
    ]) }),
    freeze({ tag: 'toxic_gas_release', codes: freeze(["EUH029", "EUH031", "EUH032", "EUH206"]), measures: freeze([
      "Separazione/incompatibilità chimiche (stoccaggi dedicati, vasche di contenimento).",
      "Procedure per miscelazioni/diluizioni sicure; sistemi di rilevazione gas dove pertinente.",
      "Piano di emergenza con evacuazione e comunicazione rapida.",
    ]) }),
    freeze({ tag: 'aerosol_dust', codes: freeze(["EUH211", "EUH212"]), measures: freeze([
      "Ridurre aerosol/polveri: metodi a umido, velocità di processo ridotte, coperchiamento.",
      "Aspirazione con filtri ad alta efficienza; vietato l’uso di aria compressa per pulizia.",
      "APVR con protezione particellare adeguata (es. P3) secondo SDS.",
    ]) }),
    freeze({ tag: 'endocrine', codes: freeze(["EUH380", "EUH381"]), measures: freeze([
      "Applicare principio di precauzione/ALARA; valutare sostituti meno critici.",
      "Registrare e riesaminare periodicamente l’esposizione; coinvolgere il medico competente.",
      "Misure organizzative per gruppi sensibili e comunicazione trasparente.",
    ]) }),
  ]);

  const ACTIVITY = freeze([
    "Verificare periodicamente la validità dell'identificazione degli agenti sviluppati e dell'attribuzione elevata/bassa dell'emissione.",
    "Registrare fonte, temperatura e condizioni di processo; riesaminare P di processo in caso di modifica dei materiali o dei parametri.",
  ]);

  // Forced registration: the completion sentence (its open issues follow after ": ") and the review item.
  const FORCED_COMPLETE = "Completare e validare la documentazione mancante prima della chiusura del DVR";
  const FORCED_REVIEW = "Riesaminare il calcolo dopo l'integrazione documentale e rimuovere lo stato di registrazione forzata.";

  const EXCLUDED_CMR = freeze([
    "Non utilizzare la soglia di rischio irrilevante.",
    "Applicare il percorso specifico per cancerogeni, mutageni o reprotossici 1A/1B: sostituzione prioritaria, minimizzazione dell'esposizione, sistemi chiusi ove tecnicamente possibile, valutazione dell'esposizione e adempimenti pertinenti.",
    "Coinvolgere RSPP, medico competente e figure specialistiche.",
  ]);
  const EXCLUDED_OTHER = freeze([
    "Non emettere un esito numerico con MoVaRisCh.",
    "Integrare dati di processo, letteratura, classificazione, misurazioni o valutazione specialistica prima di concludere.",
  ]);

  root.MVMeasuresData = freeze({ BASELINES, SKIN, FAMILIES, ACTIVITY, FORCED_COMPLETE, FORCED_REVIEW, EXCLUDED_CMR, EXCLUDED_OTHER });
})(globalThis);
