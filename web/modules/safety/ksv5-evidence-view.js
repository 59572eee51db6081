/* Tab "Evidenze": the 14 documentary checks with outcome and evidence, and the register of
   referenced documents. Publishes KSV5EvidenceView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const D = root.KSV5Data;
  const esc = U.escapeHtml;
  const doc = root.document;

  const K = () => root.KSV5;
  const panel = () => doc.getElementById('ksv5-panel-evidence');

  function checklistHtml(list) {
    return list.map((item, i) => {
      const options = D.CHECKLIST_STATUSES.map((s) => '<option' + (item.status === s ? ' selected' : '') + '>' + esc(s) + '</option>').join('');
      return '<div class="ksv5-check"><p><strong>' + (i + 1) + '.</strong> ' + esc(item.text) + '</p>'
        + '<label>Esito <select data-ksv5-check-status="' + i + '">' + options + '</select></label>'
        + '<label>Evidenza / motivazione <textarea rows="2" data-ksv5-check-evidence="' + i + '">' + esc(item.evidence) + '</textarea></label></div>';
    }).join('');
  }

  function attachmentsHtml(list) {
    return list.map((a, i) => '<div class="ksv5-attachment">'
      + '<label>Documento <input type="text" data-ksv5-att="' + i + '" data-key="title" value="' + esc(a.title) + '"></label>'
      + '<label>Riferimento / collocazione <input type="text" data-ksv5-att="' + i + '" data-key="ref" value="' + esc(a.ref) + '"></label>'
      + '<label>Data / revisione <input type="text" data-ksv5-att="' + i + '" data-key="date" value="' + esc(a.date) + '"></label>'
      + '<button type="button" class="ks-btn ks-btn-light" data-ksv5-att-remove="' + i + '">Rimuovi</button></div>').join('');
  }

  function html() {
    const block = K().state.project;
    return '<h2>Checklist, evidenze e documenti</h2>' + checklistHtml(block.checklist)
      + '<h3>Registro allegati</h3><p class="ks-muted">I riferimenti non incorporano automaticamente i file nel Word. '
      + 'Sono ammessi collegamenti documentali e immagini; nessuna diagnosi personale.</p>'
      + attachmentsHtml(block.attachments)
      + '<button type="button" class="ks-btn" data-ksv5-att-add>Aggiungi riferimento</button>';
  }

  function render() {
    const el = panel();
    if (el && K() && K().state.tab === 'evidence') el.innerHTML = html();
  }

  function onEdit(event) {
    const el = event.target;
    const d = el.dataset;
    const block = K().state.project;
    if (d.ksv5CheckStatus !== undefined) block.checklist[Number(d.ksv5CheckStatus)].status = el.value;
    else if (d.ksv5CheckEvidence !== undefined) block.checklist[Number(d.ksv5CheckEvidence)].evidence = el.value;
    else if (d.ksv5Att !== undefined) block.attachments[Number(d.ksv5Att)][d.key] = el.value;
    else return;
    K().markChanged();
  }

  function onClick(event) {
    const el = event.target.closest('button');
    if (!el) return;
    const block = K().state.project;
    if (el.dataset.ksv5AttAdd !== undefined) block.attachments.push({ title: '', ref: '', date: '' });
    else if (el.dataset.ksv5AttRemove !== undefined) block.attachments.splice(Number(el.dataset.ksv5AttRemove), 1);
    else return;
    K().markChanged();
    render();
  }

  const el = panel();
  if (el) {
    el.addEventListener('input', onEdit);
    el.addEventListener('change', (event) => { if (event.target.tagName === 'SELECT') onEdit(event); });
    el.addEventListener('click', onClick);
  }

  root.KSV5EvidenceView = Object.freeze({ render });
})(globalThis);
