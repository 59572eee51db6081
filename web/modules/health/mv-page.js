/* Evaluation page of the health engine, shared DOM helpers: option lists filled from the method
   tables, the derived classes of measured quantities, times and distances, the context card, the
   live preview (`mv2026GetPreview`) and its indicator panel. Publishes MVPage and the page-global
   mv2026GetPreview, mvCurrentContext, mvApplyContext. */
(function (root) {
  'use strict';

  const D = root.MVData;
  const U = root.TLNUtil;
  const doc = root.document;
  const EMPTY_OPTION = '— seleziona —';

  /**
   * Editing state of the form shared by the page's scripts. `preparedFor`: the inventory item
   * { item, revision } the empty form was prepared from; `prepared`: new records registered from
   * such a form, { id, item, revision }, until the suite takes them.
   */
  const state = { agents: [], basis: null, editing: -1, preparedFor: null, prepared: [] };

  function byId(id) {
    return doc.getElementById(id);
  }
  function val(id) {
    const el = byId(id);
    return el ? String(el.value) : '';
  }
  function setVal(id, value) {
    const el = byId(id);
    if (el) el.value = value === null || value === undefined ? '' : String(value);
  }
  function setText(id, value) {
    const el = byId(id);
    if (el) el.textContent = value;
  }

  function optionsHtml(options, placeholder) {
    const first = '<option value="">' + U.escapeHtml(placeholder || EMPTY_OPTION) + '</option>';
    return first + options.map((o) => '<option value="' + U.escapeHtml(o.value) + '">' + U.escapeHtml(o.label) + '</option>').join('');
  }
  /** Fills a select that has no options yet; every select starts empty. */
  function fillSelect(id, options, placeholder) {
    const el = byId(id);
    if (el && !el.options.length) el.innerHTML = optionsHtml(options, placeholder);
  }

  const QTY_CLASS_TEXT = { '<0.1': '< 0,1 kg', '0.1–1': '0,1–<1 kg', '1–10': '1–<10 kg', '10–100': '10–100 kg', '>100': '>100 kg' };
  function outLabel(set, value) {
    const o = D.PARAMS[set].find((x) => x.value === value);
    return o ? o.out || o.label : U.MISSING;
  }

  /** Re-derives the classes of the typed numbers into the hidden class fields and their outputs. */
  function refreshClasses() {
    const qty = root.mvQtyClassStandard(val('s_qty_value'));
    setVal('s_qty', qty);
    setText('s_qty_class', QTY_CLASS_TEXT[qty] || U.MISSING);
    if (byId('a_qty_value')) {
      const qtyBis = root.mvQtyClassProcess(val('a_qty_value'));
      setVal('a_qty', qtyBis);
      setText('a_qty_class', qtyBis ? outLabel('qtyBis', qtyBis) : U.MISSING);
    }
    const time = root.mvTimeClass(val('s_time_minutes'));
    setVal('s_time', time);
    setText('s_time_class', time ? outLabel('time', time) : U.MISSING);
    const dist = root.mvDistanceClass(val('s_distance_m'));
    setVal('s_dist', dist);
    setText('s_dist_class', dist ? outLabel('dist', dist) : U.MISSING);
  }

  function formValues() {
    return {
      model: val('model_mode'), p: val('s_p'), props: val('s_props'), qty: val('s_qty'), uso: val('s_uso'),
      ctrl: val('s_ctrl'), contact: val('s_contact'), evalMode: val('s_eval'), qtyBis: val('a_qty'), ctrlBis: val('a_ctrl'),
      time: val('s_time'), dist: val('s_dist'), agents: state.agents, emission: val('a_emission'),
    };
  }

  /** Preview of the record being edited; nothing is stored. */
  function mv2026GetPreview() {
    refreshClasses();
    return root.mvPreviewFromValues(formValues());
  }

  function kpi(title, value, note) {
    return '<div class="mv-kpi"><div class="mv-kpi-title">' + title + '</div><div class="mv-kpi-value">' + value + '</div>'
      + (note ? '<div class="small text-muted">' + U.escapeHtml(note) + '</div>' : '') + '</div>';
  }
  function n(value) {
    return U.escapeHtml(root.mv32Format(value));
  }

  /** Redraws the live indicators from the preview. */
  function renderPreview() {
    const box = byId('mvLivePreview');
    const p = mv2026GetPreview();
    if (!box) return p;
    const activity = p.model === 'attivita';
    const modelText = activity ? 'Attività' : p.model ? 'Standard' : U.MISSING;
    const modelNote = activity ? 'P di processo + matrici 1/bis e 2/bis (solo inalazione)'
      : p.model ? 'Sostanze/Miscele (inalazione + cute quando obbligatoria)' : 'Selezionare il modello';
    const idx = (v) => (v === null || v === undefined ? U.MISSING : String(v));
    const indices = activity ? 'C ' + idx(p.C) + ' · I ' + idx(p.I) : 'D ' + idx(p.D) + ' · U ' + idx(p.U) + ' · C ' + idx(p.C) + ' · I ' + idx(p.I);
    const skinNote = activity ? 'Non applicabile (attività)' : val('s_eval') === 'einail_ecute' ? 'Via cutanea attiva' : 'Via cutanea disattivata';
    const r = (v) => (p.hasP ? n(v) : U.MISSING);
    box.innerHTML = kpi('Modello', U.escapeHtml(modelText), modelNote)
      + kpi('Indici', U.escapeHtml(indices))
      + kpi('E<sub>inal</sub>', p.hasP ? n(p.Einal) : U.MISSING, 'I × d')
      + kpi('E<sub>cute</sub>', activity ? '0' : p.hasP ? n(p.Ecute) : U.MISSING, skinNote)
      + kpi('Rischio (live)', '<span class="badge mv-badge ' + U.escapeHtml(p.klass.cls || 'none') + '">' + U.escapeHtml(p.klass.lab) + '</span> '
        + '<span data-preview="R">R<sub>inal</sub> ' + r(p.Rinal) + ' · R<sub>cute</sub> ' + r(p.Rcute) + ' · R<sub>cum</sub> <span id="mvPreviewRcum">' + r(p.Rcum) + '</span></span>', p.message);
    return p;
  }

  /** The context card as stored; company and unit come from the project fields, else `fallback`. */
  function mvCurrentContext(fallback) {
    const f = fallback || {};
    const checkbox = byId('ctx_general_measures');
    return {
      mans: val('ctxMansione').trim(), sito: val('ctxSito').trim(), data: val('ctxData'),
      generalMeasures: !!(checkbox && checkbox.checked), generalEvidence: val('ctx_general_evidence').trim(),
      substitutionStatus: val('ctx_substitution_status').trim(), substitutionEvidence: val('ctx_substitution_evidence').trim(),
      appVersion: D.VERSIONS.app,
      azienda: byId('p3Company') ? val('p3Company').trim() : text(f.company),
      unita: byId('p3Unit') ? val('p3Unit').trim() : text(f.unit),
    };
  }
  function text(v) {
    return v === null || v === undefined ? '' : String(v).trim();
  }

  function mvApplyContext(ctx) {
    const c = ctx || {};
    setVal('ctxMansione', c.mans);
    setVal('ctxSito', c.sito);
    setVal('ctxData', c.data);
    const checkbox = byId('ctx_general_measures');
    if (checkbox) checkbox.checked = c.generalMeasures === true;
    setVal('ctx_general_evidence', c.generalEvidence);
    setVal('ctx_substitution_status', c.substitutionStatus);
    setVal('ctx_substitution_evidence', c.substitutionEvidence);
  }

  /** Title, labels and Standard-only controls follow the chosen model. */
  function applyModelLabels() {
    const model = val('model_mode');
    setText('moduloTitle', model === 'standard' ? 'Modulo sostanza/miscela — MoVaRisCh 2026'
      : model === 'attivita' ? 'Modulo attività lavorative — MoVaRisCh 2026 (P di processo + matrici 1/bis e 2/bis)'
        : 'Selezionare il modello di valutazione');
    setText('lbl_nome', model === 'attivita' ? 'Attività / processo' : 'Nome sostanza/miscela');
    setText('lbl_p', model === 'attivita' ? 'P di processo (calcolato automaticamente)' : 'P intrinseco (calcolato dal wizard)');
    for (const el of doc.querySelectorAll('.mv-standard')) el.hidden = model !== 'standard';
  }

  function fillOptions() {
    fillSelect('s_eval', D.PARAMS.evalMode);
    fillSelect('s_props', D.PARAMS.props);
    fillSelect('s_uso', D.PARAMS.uso);
    fillSelect('s_ctrl', D.PARAMS.ctrl);
    fillSelect('s_contact', D.PARAMS.contact);
    fillSelect('ctx_substitution_status', D.SUBSTITUTION);
  }

  fillOptions();
  applyModelLabels();
  if (byId('ctxData') && !val('ctxData')) setVal('ctxData', U.todayIso());
  const pane = byId('moduloSostanza');
  if (pane) {
    pane.addEventListener('input', renderPreview);
    pane.addEventListener('change', (event) => {
      if (event.target && event.target.id === 'model_mode') applyModelLabels();
      renderPreview();
    });
  }
  renderPreview();

  root.mv2026GetPreview = mv2026GetPreview;
  root.mvCurrentContext = mvCurrentContext;
  root.mvApplyContext = mvApplyContext;
  root.MVPage = Object.freeze({
    state, byId, val, setVal, setText, optionsHtml, fillSelect, refreshClasses, renderPreview, applyModelLabels,
  });
})(globalThis);
