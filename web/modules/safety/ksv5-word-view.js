/* Tab "DVR Word" ("Centro DVR Word"): the document mode, the export status, "Genera e scarica
   DOCX", "Esporta anche il JSON della pratica" and the completeness register; and the bridge
   answer `report` by which the suite obtains the report's bytes for the integrated DVR and
   the scenario sheets. Loaded after ksv5-engine.js. Publishes KSV5WordView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const W = root.KSV5WordData;
  const esc = U.escapeHtml;
  const doc = root.document;
  const K = () => root.KSV5;
  const V = () => root.KSV5ArchiveView;

  const REGISTER_LIMIT = 150;
  const choice = { mode: 'full', status: 'BOZZA', busy: false };

  function options(pairs, selected) {
    return pairs.map(([value, text]) => '<option value="' + esc(value) + '"' + (value === selected ? ' selected' : '') + '>' + esc(text) + '</option>').join('');
  }

  function registerHtml(messages) {
    if (!messages.length) return '<p>Nessun rilievo automatico; resta la validazione professionale.</p>';
    return '<details open><summary>Registro di completezza</summary><ul>'
      + messages.slice(0, REGISTER_LIMIT).map((m) => '<li>' + esc(m) + '</li>').join('') + '</ul></details>';
  }

  function render() {
    const k = K();
    const panel = doc.getElementById('ksv5-panel-word');
    if (!panel || !k || !k.state.project || k.state.tab !== 'word') return;
    const messages = root.KSV5Word.completeness(k.snapshot());
    panel.innerHTML = '<h2>Centro DVR Word</h2>'
      + '<div class="ksv5-word-form"><label>Documento <select data-ksv5-word="mode">' + options(W.MODES, choice.mode) + '</select></label>'
      + '<label>Stato esportazione <select data-ksv5-word="status">' + options(W.STATUSES, choice.status) + '</select></label></div>'
      + '<div class="ks-actions"><button type="button" class="ks-btn ks-btn-primary" data-ksv5-word-op="generate"' + (choice.busy ? ' disabled' : '') + '>'
      + (choice.busy ? 'Generazione in corso…' : 'Genera e scarica DOCX') + '</button>'
      + '<button type="button" class="ks-btn ks-btn-light" data-ksv5-word-op="json">Esporta anche il JSON della pratica</button></div>'
      + '<p class="ks-muted">«EMESSO» è consentito soltanto senza verifiche automatiche aperte; non equivale a firma, non dimostra la veridicità '
      + 'delle evidenze e non certifica gli impianti. Il documento Word non è una copia di sicurezza: la copia reimportabile è il JSON della pratica.</p>'
      + '<p>Verifiche aperte: <strong id="ksv5-open-count">' + messages.length + '</strong></p>' + registerHtml(messages);
  }

  async function generate() {
    const k = K();
    choice.busy = true;
    render();
    try {
      const block = k.snapshot();
      const blob = await root.KSV5Word.create(block, choice.mode, choice.status);
      V().download(root.KSV5Word.fileName(block, choice.mode), blob);
      V().notice('Documento Word generato: ' + root.KSV5Word.fileName(block, choice.mode) + '.', 'ok');
    } finally {
      choice.busy = false;
      render();
    }
  }

  function onClick(event) {
    const el = event.target.closest('[data-ksv5-word-op]');
    if (!el) return;
    if (el.dataset.ksv5WordOp === 'json') {
      const block = K().snapshot();
      V().downloadJson('Fascicolo_sicurezza_' + V().safeName(block.name) + '.json', block);
      return;
    }
    generate().catch((err) => root.alert(err.message));
  }

  function onChange(event) {
    const key = event.target.dataset && event.target.dataset.ksv5Word;
    if (key === 'mode' || key === 'status') choice[key] = event.target.value;
  }

  async function blobBase64(blob) {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return root.btoa(text);
  }

  /**
   * Bridge answer `report`: { mode (default "full"), status (default "BOZZA"), scenarios (ids
   * in scope; default all), activeId } → { fileName, mediaType, base64 } of the report of the
   * engine's current dossier. The open dossier itself is not changed.
   */
  async function report(args) {
    const a = args && typeof args === 'object' ? args : {};
    const block = K().snapshot();
    if (Array.isArray(a.scenarios)) {
      const wanted = new Set(a.scenarios.map(String));
      block.scenarios = block.scenarios.filter((s) => wanted.has(s.id));
      if (!block.scenarios.length) throw new Error('Nessuno scenario di sicurezza nel perimetro del documento.');
    }
    if (typeof a.activeId === 'string' && block.scenarios.some((s) => s.id === a.activeId)) block.activeId = a.activeId;
    else if (!block.scenarios.some((s) => s.id === block.activeId)) block.activeId = block.scenarios[0].id;
    const mode = a.mode || 'full';
    const blob = await root.KSV5Word.create(block, mode, a.status || 'BOZZA');
    return { fileName: root.KSV5Word.fileName(block, mode), mediaType: root.KSV5Docx.MEDIA_TYPE, base64: await blobBase64(blob) };
  }

  const panel = doc.getElementById('ksv5-panel-word');
  if (panel) {
    panel.addEventListener('click', onClick);
    panel.addEventListener('change', onChange);
  }
  if (root.TLN_ENGINE) root.TLN_ENGINE.methods.report = report;

  root.KSV5WordView = Object.freeze({ render, report });
})(globalThis);
