/* The card "Valutazione Finale" (quick table, summary, one detail per record), kept in step with
   the record list and the context; the overlay "Dettaglio sostanza/miscela"; their copies to
   the clipboard and their Word files. Publishes MVResultsView and mvOpenDetail. */
(function (root) {
  'use strict';

  const R = root.MVResults;
  const W = root.MVWordDoc;
  const O = root.MVOutput;
  const doc = root.document;
  const byId = (id) => doc.getElementById(id);

  // The detail open in the overlay.
  const overlay = { html: '' };

  function records() {
    const pro = root.MVProfessional;
    return (pro && pro.exposures) || [];
  }

  function context() {
    return typeof root.mvCurrentContext === 'function' ? root.mvCurrentContext() : {};
  }

  function render() {
    const list = records();
    const ctx = context();
    const set = (id, html) => { const el = byId(id); if (el) el.innerHTML = html; };
    if (!list.length) {
      set('finalQuick', '<p>Nessun dato numerico.</p>');
      set('finalSummary', '<p>Nessun record.</p>');
      set('finalDetails', '');
      return;
    }
    set('finalQuick', R.quickTable(list, ctx));
    set('finalSummary', R.summary(list, ctx));
    set('finalDetails', R.details(list, ctx));
  }

  function wholeCard() {
    const list = records();
    const ctx = context();
    return R.quickTable(list, ctx) + R.summary(list, ctx) + R.details(list, ctx);
  }

  function saveDoc(title, body, base) {
    O.save(W.documentText({ title, body }), W.MIME, W.fileName(context(), base, new Date()));
  }

  function copySummary() {
    const list = records();
    if (!list.length) { root.alert('Aggiungi almeno una valutazione.'); return; }
    O.copyAndTell(R.summary(list, context()), R.summaryText(list), 'Tabella di riepilogo copiata. Incolla in Word.');
  }

  function copyAll() {
    if (!records().length) { root.alert('Non ci sono dettagli da copiare.'); return; }
    const box = byId('finalCardContent');
    O.copyAndTell(wholeCard(), box ? box.innerText : '', 'Riepilogo + dettagli copiati. Incolla in Word.');
  }

  function exportSummary() {
    const list = records();
    if (!list.length) { root.alert('Nessuna valutazione da esportare.'); return; }
    saveDoc('Riepilogo MoVaRisCh', R.summary(list, context()), 'movarisch_riepilogo');
  }

  function exportDetails() {
    if (!records().length) { root.alert('Nessun dettaglio da esportare.'); return; }
    saveDoc('Valutazione finale MoVaRisCh', wholeCard(), 'movarisch_dettagli');
  }

  function mvOpenDetail(index) {
    const r = records()[index];
    if (!r) return;
    overlay.html = R.detail(r, index, context());
    byId('detailOverlayContent').innerHTML = overlay.html;
    byId('detailOverlay').showModal();
  }

  function copyDetail() {
    if (!overlay.html) { root.alert('Nessun dettaglio da copiare.'); return; }
    O.copyAndTell(overlay.html, byId('detailOverlayContent').innerText, 'Tabella copiata. Incolla in Word.');
  }

  function exportDetail() {
    if (!overlay.html) { root.alert('Apri prima un dettaglio.'); return; }
    saveDoc('Dettaglio sostanza/miscela', overlay.html, 'movarisch_dettaglio');
  }

  function init() {
    const on = (id, handler) => { const el = byId(id); if (el) el.addEventListener('click', handler); };
    on('btnCopySummary', copySummary);
    on('btnExportSummary', exportSummary);
    on('btnCopyAllDetails', copyAll);
    on('btnExportDetails', exportDetails);
    on('btnDetailCopy', copyDetail);
    on('btnDetailDoc', exportDetail);
    const dialog = byId('detailOverlay');
    if (dialog) {
      on('btnDetailClose', () => dialog.close());
      // A click on the backdrop lands on the dialog element itself.
      dialog.addEventListener('click', (event) => { if (event.target === dialog) dialog.close(); });
    }
    // Redrawn with the record list and on every edit of worker/job, site or date.
    const list = byId('mvRecordList');
    if (list && typeof root.MutationObserver === 'function') new root.MutationObserver(render).observe(list, { childList: true });
    for (const id of ['ctxMansione', 'ctxSito', 'ctxData']) {
      const el = byId(id);
      if (el) { el.addEventListener('input', render); el.addEventListener('change', render); }
    }
    doc.addEventListener('mv:draft-restored', render);
    render();
  }

  Object.assign(root, { mvOpenDetail, exportSummaryWord: exportSummary, exportDetailsWord: exportDetails });
  root.MVResultsView = Object.freeze({ render });
  init();
})(globalThis);
