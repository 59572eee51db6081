/* The card "Misure preventive suggerite": generating the measures table on request, the dialog
   that follows, the notice when the records changed after generation, and the copy, text and
   Word exports of the table. Publishes generateMeasures, copyMeasuresWord, exportMeasuresTXT,
   exportMeasuresWord, mvMeasuresCurrent. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const W = root.MVWordDoc;
  const O = root.MVOutput;
  const doc = root.document;
  const byId = (id) => doc.getElementById(id);
  const esc = (v) => U.escapeHtml(v);

  const TXT_NAME = 'misure_movarisch_integrata_2026.txt';
  const NOT_GENERATED = 'Genera prima le misure.';

  // The last generated table and the records it was generated from.
  const snapshot = { table: null, signature: null };

  function records() {
    const pro = root.MVProfessional;
    return (pro && pro.exposures) || [];
  }

  function signature(list) {
    return U.stableStringify(list);
  }

  function tableHtml(table) {
    const L = W.LOOK;
    const head = '<tr>' + root.MVMeasures.HEAD.map((h, i) => '<th style="' + L.th + (i ? '' : 'width:32%;') + '">' + esc(h) + '</th>').join('') + '</tr>';
    const rows = table.rows.map((row) => '<tr><td style="' + L.td + '">' + esc(row.left) + '</td><td style="' + L.td + '">'
      + row.items.map((item) => '<div>' + esc('• ' + item) + '</div>').join('') + '</td></tr>');
    return '<table class="mv-word-table" style="' + L.table + '"><thead>' + head + '</thead><tbody>' + rows.join('') + '</tbody></table>';
  }

  function tableText(table) {
    const lines = [root.MVMeasures.HEAD.join('\t')];
    for (const row of table.rows) {
      lines.push('', row.left);
      for (const item of row.items) lines.push('• ' + item);
    }
    return lines.join('\n') + '\n';
  }

  /** True when the measures were generated and the records have not changed since. */
  function mvMeasuresCurrent() {
    return !!snapshot.table && snapshot.signature === signature(records());
  }

  function refreshStale() {
    const note = byId('misureStale');
    if (note) note.hidden = !snapshot.table || mvMeasuresCurrent();
  }

  function generateMeasures() {
    const list = records();
    const table = root.MVMeasures.measuresTable(list);
    if (!table) { root.alert('Aggiungi almeno una valutazione.'); return; }
    snapshot.table = table;
    snapshot.signature = signature(list);
    byId('misureContent').innerHTML = tableHtml(table);
    refreshStale();
    const dialog = byId('misureDialog');
    if (dialog && typeof dialog.showModal === 'function') dialog.showModal();
  }

  async function copyMeasuresWord() {
    if (!snapshot.table) { root.alert(NOT_GENERATED); return false; }
    return O.copyAndTell(tableHtml(snapshot.table), tableText(snapshot.table), 'Misure copiate. Incolla in Word.');
  }

  function exportMeasuresTXT() {
    if (!snapshot.table) { root.alert(NOT_GENERATED); return; }
    const shown = byId('misureContent');
    const text = (shown && typeof shown.innerText === 'string' && shown.innerText.trim()) ? shown.innerText : tableText(snapshot.table);
    O.save(text, 'text/plain;charset=utf-8', TXT_NAME);
  }

  function exportMeasuresWord() {
    if (!snapshot.table) { root.alert(NOT_GENERATED); return; }
    const context = typeof root.mvCurrentContext === 'function' ? root.mvCurrentContext() : {};
    const text = W.documentText({ title: 'Misure preventive suggerite', body: tableHtml(snapshot.table) });
    O.save(text, W.MIME, W.fileName(context, 'misure_movarisch', new Date()));
  }

  function init() {
    const on = (id, handler) => { const el = byId(id); if (el) el.addEventListener('click', handler); };
    on('btnGenMisure', generateMeasures);
    on('btnGenMisureMisure', generateMeasures);
    on('btnCopyMisure', copyMeasuresWord);
    on('btnTxtMisure', exportMeasuresTXT);
    on('btnDocMisure', exportMeasuresWord);
    const dialog = byId('misureDialog');
    on('misureDialogClose', () => dialog.close());
    on('misureDialogGo', () => { dialog.close(); U.reveal(byId('misureCard')); });
    // The record list is redrawn after every change of the records: check the snapshot then.
    const list = byId('mvRecordList');
    if (list && typeof root.MutationObserver === 'function') new root.MutationObserver(refreshStale).observe(list, { childList: true, subtree: true });
    doc.addEventListener('mv:draft-restored', refreshStale);
  }

  Object.assign(root, { generateMeasures, copyMeasuresWord, exportMeasuresTXT, exportMeasuresWord, mvMeasuresCurrent });
  init();
})(globalThis);
