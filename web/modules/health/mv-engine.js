/* The health engine as the suite sees it: the answers to the request bridge (`load`,
   `snapshot`, `summary`, `view`, `fresh`, `analysis2`) and the readiness test. Loaded after
   every engine script and before assets/engine-bridge.js. Publishes TLN_MODULE and TLN_ENGINE. */
(function (root) {
  'use strict';

  const P = root.MVProfessional;

  function findIndex(id) {
    const key = String(id === undefined || id === null ? '' : id);
    return key ? P.exposures.findIndex((r) => String(P.recordId(r)) === key) : -1;
  }

  const analysis2 = {
    /** Opens a record of the project in the form for editing. */
    open(args) {
      const index = findIndex(args.id);
      if (index < 0) throw new Error('Valutazione non trovata nel modulo salute: ' + String(args.id));
      if (typeof root.editRow !== 'function') throw new Error('Il modulo di valutazione non è disponibile per la modifica.');
      P.showView('assessment');
      root.editRow(index);
      return true;
    },
    /** The record with its computed results; the project is not changed. */
    row(args) {
      if (!args.record || typeof args.record !== 'object') throw new Error('Valutazione da calcolare mancante.');
      const record = P.clone(args.record);
      return Object.assign(record, root.computeRecord(record));
    },
    /** The Note 5 combination with its calculation trace; the project is not changed. */
    combination(args) {
      if (typeof root.mv32Fingerprint !== 'function') throw new Error('Impronta delle sorgenti non disponibile nel modulo salute.');
      return root.mvAnalysisCombination(args, root.mv32Fingerprint);
    },
  };

  root.TLN_MODULE = 'health';
  root.TLN_ENGINE = {
    isReady() {
      return !!root.MVProfessional && !!root.document.getElementById('p3Pane');
    },
    methods: {
      load(block) {
        P.applyProject(block);
        P.showView('assessment');
        return P.summary();
      },
      snapshot() {
        return { project: P.currentBlock(), summary: P.summary() };
      },
      summary() {
        return P.summary();
      },
      view(name) {
        P.showView(name);
        return true;
      },
      fresh() {
        return P.emptyBlock(P.state.userId);
      },
      analysis2(args) {
        const a = args && typeof args === 'object' ? args : {};
        if (!Object.prototype.hasOwnProperty.call(analysis2, a.action)) throw new Error('Richiesta di analisi non riconosciuta: ' + String(a.action));
        return analysis2[a.action](a);
      },
    },
  };
})(globalThis);
