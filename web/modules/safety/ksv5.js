/* The safety dossier layer around the scenario editor: the loaded block, the open scenario
   (stored back from the editor before every switch, snapshot or tab change), the scenario
   operations, the review hooks of the editor, the post-intervention verification and the
   tabs. Publishes KSV5. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const B = root.KSV5Block;
  const R = root.KSV5Review;
  const D = root.KSV5Data;
  const E = root.KSEditor;
  const doc = root.document;

  const env = { now: () => Date.now(), random: () => Math.random() };
  const BANNER_DELAY = 220;

  const state = {
    project: null,
    ready: false,
    loading: false,
    dirty: false,
    tab: 'dashboard',
    storage: 'locale',
    // Inside the suite's frame the suite owns the dossier's name, saved state and storage.
    embedded: !!root.parent && root.parent !== root,
    draftTimer: null,
    memory: new Map(),
    lastSaved: null,
    pendingDraft: null,
  };
  let bannerTimer = null;

  const views = () => ['KSV5DashboardView', 'KSV5CompanyView', 'KSV5EvidenceView', 'KSV5ChartsView', 'KSV5WordView', 'KSV5ReviewView']
    .map((name) => root[name]).filter(Boolean);

  function redrawViews() {
    views().forEach((v) => v.render());
  }

  function reviewView() {
    return root.KSV5ReviewView || null;
  }

  function active() {
    return state.project ? B.findScenario(state.project, state.project.activeId) : null;
  }

  /** Replaces the open scenario's state with the editor's current content. */
  function storeOpen() {
    const scene = active();
    if (!state.ready || !scene) return;
    const current = root.serializeApp();
    current.name = scene.name;
    scene.state = current;
    state.project.updatedAt = U.nowIso(env.now);
  }

  function assess(scene) {
    return R.assess(scene);
  }

  /** Assessment of the open scenario with the editor's latest content. */
  function assessActive() {
    storeOpen();
    return assess(active());
  }

  /** Every user edit: the dossier changes and the suite is told. */
  function markChanged() {
    if (state.loading) return;
    state.dirty = true;
    if (root.TLNEngineBridge) root.TLNEngineBridge.notify('changed');
    if (root.KSV5ArchiveView) root.KSV5ArchiveView.scheduleDraft();
  }

  /** Drops the stored post-intervention result of the open scenario and the editor's residual. */
  function dropPost() {
    const scene = active();
    if (scene && scene.review.post.snapshot) scene.review.post.snapshot = null;
    E.state.residual = null;
  }

  function scheduleBanner() {
    if (bannerTimer) clearTimeout(bannerTimer);
    bannerTimer = setTimeout(() => {
      bannerTimer = null;
      const v = reviewView();
      if (v) v.renderStatus();
    }, BANNER_DELAY);
  }

  /** Opens a scenario in the editor (storing the one open before). */
  function loadScene(id) {
    if (state.ready) storeOpen();
    const scene = B.findScenario(state.project, id);
    if (!scene) throw new Error('Scenario non più disponibile.');
    state.project.activeId = scene.id;
    E.cancelLiveRecalculation();
    const wasLoading = state.loading;
    state.loading = true;
    try {
      E.resetEditor();
      const content = U.deepCopy(scene.state);
      content.calculated = false;
      content.residualCalculated = false;
      content.name = scene.name;
      content.form.fields.companyName = (state.project.company.name || '').trim() ? state.project.company.name : (content.form.fields.companyName || '');
      root.applySerialized(content, { recalculate: false });
      if (scene.state.calculated === true) {
        const a = assess(scene);
        if (a.raw) E.showInitialResult(a.raw);
        if (a.post) E.state.residual = a.post;
      }
    } finally {
      state.loading = wasLoading;
    }
    redrawViews();
    if (root.KSResultView) root.KSResultView.render();
    return scene;
  }

  /** Loads a block (refusals keep the current one), opens its active scenario. */
  function loadProject(value) {
    const block = B.normalizeBlock(value, env);
    state.loading = true;
    try {
      state.project = block;
      state.ready = false;
      loadScene(block.activeId);
      state.ready = true;
      state.dirty = false;
    } finally {
      state.loading = false;
    }
    redrawViews();
    showTab(state.tab);
    return block;
  }

  /** The block with the open scenario stored, as a deep copy. */
  function snapshot() {
    storeOpen();
    return U.deepCopy(state.project);
  }

  function projectIssues(block) {
    return B.projectIssues(block || state.project);
  }

  function chartSpecs(block) {
    if (!block) storeOpen();
    return root.KSV5Charts.chartSpecs(block || state.project, assess);
  }

  /* ---- scenario operations ---- */

  function afterOperation(scene) {
    markChanged();
    loadScene(scene.id);
    showTab(state.tab);
  }

  function addScene(name) {
    storeOpen();
    const scene = B.addScenario(state.project, name, env);
    afterOperation(scene);
    return scene;
  }

  function duplicateScene(id) {
    storeOpen();
    const scene = B.duplicateScenario(state.project, id, env);
    afterOperation(scene);
    return scene;
  }

  function renameScene(id, name) {
    if (!B.renameScenario(state.project, id, name)) return false;
    if (state.project.activeId === id) E.state.name = B.findScenario(state.project, id).name;
    markChanged();
    redrawViews();
    if (root.KSResultView) root.KSResultView.renderStatus();
    return true;
  }

  function deleteScene(id) {
    storeOpen();
    const wasActive = state.project.activeId === id;
    B.removeScenario(state.project, id);
    markChanged();
    if (wasActive) loadScene(state.project.activeId);
    redrawViews();
  }

  function newScene(name) {
    return B.newScenario(name, env);
  }

  /* ---- tabs ---- */

  function showTab(name) {
    if (!doc) return;
    doc.querySelectorAll('[data-ksv5-panel]').forEach((panel) => { panel.hidden = panel.dataset.ksv5Panel !== name; });
    const editor = doc.getElementById('ks-app');
    if (editor) editor.hidden = name !== 'editor';
    doc.querySelectorAll('[data-ksv5-tab]').forEach((b) => {
      b.classList.toggle('ksv5-active', b.dataset.ksv5Tab === name);
      b.setAttribute('aria-selected', String(b.dataset.ksv5Tab === name));
    });
  }

  function switchTab(name) {
    if (!D.TABS.some(([key]) => key === name)) throw new Error('Scheda sconosciuta: ' + String(name));
    storeOpen();
    state.tab = name;
    showTab(name);
    redrawViews();
    if (root.scrollTo) root.scrollTo(0, 0);
    return true;
  }

  /* ---- review inputs ---- */

  /** Stores a review field of a question of the open scenario. */
  function setQuestionReview(n, patch) {
    const scene = active();
    const current = scene.review.questions[n] || { verified: false, evidence: '', manual: '' };
    scene.review.questions[n] = Object.assign({}, current, patch);
    reviewChanged();
  }

  function setContextField(key, value) {
    active().review.fields[key] = String(value);
    dropPost();
    markChanged();
    const v = reviewView();
    if (v) v.renderStatus();
  }

  function setPostField(key, value) {
    active().review.post[key] = key === 'confirmed' ? value === true : String(value);
    dropPost();
    markChanged();
    if (root.KSResultView) root.KSResultView.render();
    const v = reviewView();
    if (v) v.renderStatus();
  }

  /** A review change: the post is gone, the plan follows the qualifications, the banner is redrawn. */
  function reviewChanged() {
    dropPost();
    root.syncPlanWithResult();
    markChanged();
    if (root.KSResultView) root.KSResultView.render();
    const v = reviewView();
    if (v) v.renderStatus();
  }

  /** The post-intervention verification of the review layer (replaces the editor's own). */
  function calculatePost() {
    storeOpen();
    const scene = active();
    let snap;
    try {
      snap = R.computePost(scene, env);
    } catch (err) {
      scene.review.post.snapshot = null;
      E.state.residual = null;
      if (root.KSFormView) root.KSFormView.notify(err.message, 'warn');
      if (root.KSResultView) root.KSResultView.render();
      return null;
    }
    scene.review.post.snapshot = snap;
    E.state.residual = snap.result;
    storeOpen();
    markChanged();
    if (root.KSResultView) root.KSResultView.render();
    redrawViews();
    return snap.result;
  }

  function onEditorEvent(event) {
    if (state.loading || !state.ready || E.state.loading) return;
    if (event.type === 'change') {
      if (event.kind === 'answer' && event.qNum) {
        const r = active().review.questions[event.qNum];
        if (r && r.verified) r.verified = false;
        const v = reviewView();
        if (v) v.render();
      }
      if (event.field === 'companyName') state.project.company.name = E.state.fields.companyName;
      dropPost();
      markChanged();
      scheduleBanner();
    } else if (event.type === 'calculated' || event.type === 'suspended') {
      const v = reviewView();
      if (v) v.render();
    }
  }

  function start() {
    E.hooks.planReviews = () => (active() ? active().review.questions : {});
    E.on(onEditorEvent);
    root.calculateResidual = calculatePost;
    loadProject(B.newBlock(env));
    switchTab('dashboard');
  }

  root.KSV5 = {
    version: B.VERSION,
    state,
    env,
    assess,
    assessActive,
    snapshot,
    loadProject,
    projectIssues,
    switchTab,
    chartSpecs,
    drawChart: (spec, canvas) => root.KSV5Charts.drawChart(spec, canvas),
    checklist: D.CHECKLIST,
    newScene,
    active,
    storeOpen,
    loadScene,
    addScene,
    duplicateScene,
    renameScene,
    deleteScene,
    markChanged,
    setQuestionReview,
    setContextField,
    setPostField,
    calculatePost,
    start,
  };
})(globalThis);
