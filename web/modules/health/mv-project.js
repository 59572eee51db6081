/* The open project of the health page: project state, the single record list
   (`MVProfessional.exposures`, a live array whose contents are replaced in place), the raw and
   decorated snapshots, applying a block, the dirty flag, the editor draft carried in
   `tlnEditorDraft`, the management views and the summary answered to the suite.
   Completes MVProfessional. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const P = root.MVProfessional;
  const Pg = root.MVPage;
  const { byId, val, setVal } = Pg;
  const doc = root.document;

  const project = {
    id: null, name: 'Nuovo progetto', userId: 'default', pro: P.emptyManagement(), revision: 0,
    dirty: false, savedSignature: '', view: 'assessment', busy: false,
  };
  const exposures = [];

  function replaceAll(list, items) {
    list.splice(0, list.length, ...items);
  }

  /** The health block of the open project, without the editor draft. */
  function rawSnapshot() {
    const ctx = root.mvCurrentContext(project.pro);
    const pro3 = Object.assign(P.clone(project.pro), { company: ctx.azienda, unit: ctx.unita, revision: project.revision });
    return {
      id: project.id, name: val('p3ProjectName').trim() || project.name, userId: project.userId, ctx,
      exposures: P.clone(exposures), pro3,
    };
  }

  function snapshot() {
    return P.decorate(rawSnapshot());
  }

  /* Editor draft: the unregistered state of the form travels with the block. */
  function captureDraft() {
    const values = {};
    for (const id of P.EDITOR_CONTROLS) {
      const el = byId(id);
      if (!el) continue;
      if (el.multiple) values[id] = { value: Array.from(el.selectedOptions).map((o) => o.value).join(', '), checked: null };
      else values[id] = { value: String(el.value), checked: el.tagName === 'INPUT' ? el.checked : null };
    }
    return Object.assign({
      values, agents: P.clone(Pg.state.agents), basis: Pg.state.basis ? P.clone(Pg.state.basis) : null, editing: Pg.state.editing,
    }, root.MVWizard.draftState());
  }

  function restoreDraft(draft) {
    const d = draft && typeof draft === 'object' ? draft : P.emptyEditorDraft();
    const values = d.values && typeof d.values === 'object' ? d.values : {};
    for (const id of P.EDITOR_CONTROLS) {
      const el = byId(id);
      if (!el) continue;
      const entry = values[id] && typeof values[id] === 'object' ? values[id] : {};
      const value = entry.value === null || entry.value === undefined ? '' : String(entry.value);
      if (el.multiple) {
        const chosen = value.split(',').map((s) => s.trim());
        for (const o of el.options) o.selected = chosen.includes(o.value);
      } else if (el.type === 'checkbox' || el.type === 'radio') {
        el.checked = entry.checked === true;
      } else {
        el.value = value;
      }
    }
    replaceAll(Pg.state.agents, Array.isArray(d.agents) ? P.clone(d.agents) : []);
    Pg.state.basis = d.basis && typeof d.basis === 'object' ? P.clone(d.basis) : null;
    Pg.state.editing = Number.isInteger(d.editing) ? d.editing : -1;
    Pg.state.preparedFor = null;
    root.MVWizard.restore(d);
    Pg.applyModelLabels();
    Pg.renderPreview();
    doc.dispatchEvent(new root.CustomEvent('mv:draft-restored'));
  }

  /** The current block as the suite stores it: the raw snapshot plus the editor draft. */
  function currentBlock() {
    return Object.assign(rawSnapshot(), { tlnEditorDraft: captureDraft() });
  }

  function redraw() {
    if (typeof root.renderList === 'function') root.renderList();
    renderViews();
    doc.dispatchEvent(new root.CustomEvent('mv:project'));
  }

  /** Makes a block the open project. Stored results are kept as they are. */
  function applyProject(block) {
    const b = block && typeof block === 'object' ? block : {};
    const ctx = b.ctx && typeof b.ctx === 'object' ? b.ctx : {};
    const source = b.pro3 && typeof b.pro3 === 'object' ? b.pro3 : b.pro && typeof b.pro === 'object' ? b.pro : {};
    project.id = b.id === undefined ? null : b.id;
    project.name = typeof b.name === 'string' && b.name.trim() ? b.name : 'Progetto importato';
    project.userId = typeof b.userId === 'string' && b.userId ? b.userId : 'default';
    project.pro = Object.assign({ company: ctx.azienda || '', unit: ctx.unita || '', actions: [], scenarios: [] }, P.clone(source));
    if (!Array.isArray(project.pro.actions)) project.pro.actions = [];
    if (!Array.isArray(project.pro.scenarios)) project.pro.scenarios = [];
    project.revision = Number.isInteger(source.revision) ? source.revision : 0;
    root.mvApplyContext(ctx);
    replaceAll(exposures, P.hydrateExposures(b.exposures));
    setVal('p3ProjectName', project.name);
    setVal('p3Company', project.pro.company);
    setVal('p3Unit', project.pro.unit);
    restoreDraft(b.tlnEditorDraft);
    project.savedSignature = P.signature(rawSnapshot());
    project.dirty = false;
    redraw();
  }

  /** Marks the project as modified after a user change and tells the suite. */
  function changed() {
    project.dirty = P.signature(rawSnapshot()) !== project.savedSignature;
    renderViews();
    if (root.TLNEngineBridge) root.TLNEngineBridge.notify('changed');
  }

  function qualityOf(decorated) {
    return typeof P.quality === 'function' ? P.quality(decorated) : { items: [] };
  }

  function documentaryOf(decorated) {
    const mv4 = root.MV4;
    return mv4 && typeof mv4.documentary === 'function' ? mv4.documentary(decorated) : [];
  }

  /** Figures of the project: counts, highest numeric R, open actions, issues. */
  function metrics(decorated, quality, documentary) {
    const individual = decorated.exposures.filter((r) => (r.recordType || 'individual') === 'individual');
    const usable = individual.filter(P.numeric);
    const contexts = new Set(individual.map((r) => {
      const c = r.contextSnapshot || decorated.ctx || {};
      return [c.mans || '', c.sito || '', c.data || ''].join('\u0001');
    }));
    const items = quality && Array.isArray(quality.items) ? quality.items : [];
    const dvr4 = decorated.pro && decorated.pro.dvr4;
    const checks = dvr4 && Array.isArray(dvr4.checks) ? dvr4.checks.filter((c) => c && (c.status === 'ok' || c.status === 'na') && c.evidence).length : 0;
    return {
      n: individual.length,
      standard: individual.filter((r) => r.model !== 'attivita').length,
      process: individual.filter((r) => r.model === 'attivita').length,
      groups: contexts.size,
      max: usable.length ? Math.max(...usable.map((r) => r.Rcum)) : null,
      blocked: individual.length - usable.length,
      open: decorated.pro.actions.filter((a) => a && a.status !== 'Verificata').length,
      checks,
      issues: items.filter((i) => i && (i.level === 'error' || i.level === 'warning')).length + documentary.length,
    };
  }

  function summary() {
    const block = currentBlock();
    const decorated = P.decorate(block);
    const quality = qualityOf(decorated);
    const documentary = documentaryOf(decorated);
    return { project: block, quality, documentary, metrics: metrics(decorated, quality, documentary) };
  }

  function exportData() {
    const decorated = snapshot();
    return { project: decorated, quality: qualityOf(decorated) };
  }

  /* Management views: the record list, the checks and the actions of the open project. */
  const VIEWS = ['assessment', 'inventory', 'quality', 'actions', 'help'];

  function showView(name) {
    if (!VIEWS.includes(name)) throw new Error('Vista del modulo salute non riconosciuta: ' + String(name));
    project.view = name;
    for (const section of doc.querySelectorAll('#p3Pane > section[data-view]')) section.hidden = section.dataset.view !== name;
    for (const button of doc.querySelectorAll('[data-view-button]')) button.classList.toggle('active', button.dataset.viewButton === name);
    renderViews();
  }

  function cell(value) {
    return '<td>' + U.escapeHtml(value) + '</td>';
  }

  function renderInventory() {
    const box = byId('mvInventory');
    if (!box) return;
    if (!exposures.length) { box.innerHTML = '<p class="text-muted">Nessuna scheda registrata.</p>'; return; }
    box.innerHTML = '<table class="table table-sm"><thead><tr><th>#</th><th>Nome</th><th>Tipo</th><th>Modello</th><th>P</th><th>R<sub>cum</sub></th><th>Classe</th></tr></thead><tbody>'
      + exposures.map((r, i) => '<tr>' + cell(i + 1) + cell(r.nome || U.NOT_REGISTERED) + cell(P.typeText(r)) + cell(P.modelText(r))
        + cell(U.formatNumber(U.toNumber(r.p), 2)) + cell(root.mv32Format(r.Rcum)) + cell(r.klass ? r.klass.lab : U.MISSING) + '</tr>').join('')
      + '</tbody></table>';
  }

  function renderQuality() {
    const box = byId('mvQualityView');
    if (!box) return;
    const items = qualityOf(snapshot()).items || [];
    box.innerHTML = items.length
      ? '<ul class="list-group">' + items.map((i) => '<li class="list-group-item small"><strong>' + U.escapeHtml(i.level) + '</strong> · '
        + U.escapeHtml(i.message) + '</li>').join('') + '</ul>'
      : '<p class="text-muted">Nessun rilievo dai controlli disponibili.</p>';
  }

  /** The scenario comparison and the action plan, drawn by mv-management-view.js. */
  function renderActions() {
    if (root.MVManagementView) root.MVManagementView.render();
  }

  function renderViews() {
    if (project.view === 'inventory') renderInventory();
    if (project.view === 'quality') renderQuality();
    if (project.view === 'actions') renderActions();
  }

  for (const button of doc.querySelectorAll('[data-view-button]')) {
    button.addEventListener('click', () => showView(button.dataset.viewButton));
  }
  // Context and project fields are part of the block: a user edit changes the project.
  for (const id of ['ctxCard', 'p3Top']) {
    const el = byId(id);
    if (el) el.addEventListener('change', (event) => { if (event.isTrusted) changed(); });
  }
  // Any user edit of the page is reported to the suite as editing (never the page's own updates).
  doc.addEventListener('input', (event) => {
    if (event.isTrusted && root.TLNEngineBridge) root.TLNEngineBridge.notify('editing');
  }, true);

  Object.assign(P, {
    exposures, state: project, rawSnapshot, snapshot, applyProject, changed, exportData, summary, currentBlock,
    captureDraft, restoreDraft, metrics, showView,
    ready: true,
  });
  project.savedSignature = P.signature(rawSnapshot());
})(globalThis);
