/* The suite shell: holds the open dossier, hosts the two engine frames for the whole session,
   keeps dossier and engines in step (load / sync), switches views and dispatches commands.
   Views and commands of other parts plug in through registerView / registerAction.
   Publishes Talven360. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const P = root.TLNProject;
  const L = root.TLNLists;
  const V = root.TLNViews;
  const doc = root.document;

  const MODULES = ['health', 'safety'];
  const MODULE_LABELS = { health: 'Salute', safety: 'Sicurezza' };
  const FRAME_SOURCES = {
    health: 'modules/health/index.html?v=3.0.0',
    safety: 'modules/safety/index.html?v=3.0.0',
  };
  const POLL_MS = 200;
  const POLLS = 300;
  const TOAST_MS = 6500;
  const ENGINE_VIEWS = new Set(MODULES);
  const UNSAVED = 'Ci sono modifiche alla pratica corrente. Vuoi proseguire e sostituire il contenuto della finestra?';
  const NOT_LOADED = 'Moduli locali non caricati. Riapri la cartella completa con il launcher desktop.';
  const NOT_READY = 'Attendi che siano pronti i moduli Salute e Sicurezza.';
  const BUSY = 'Composizione del documento in corso: attendi il termine.';

  const state = {
    p: null,
    view: 'projects',
    ready: { health: false, safety: false },
    stale: { health: false, safety: false },
    summaries: { health: null, safety: null },
    requests: new Map(),
    dirty: false,
    loading: true,
    busy: false,
    sequence: 0,
    draftTimer: null,
    lastDraft: 0,
    loads: 0,
  };

  const views = new Map();
  const actions = new Map();
  let toastTimer = 0;

  const $ = (id) => doc.getElementById(id);

  function frameWindow(module) {
    const frame = $(module + 'Frame');
    return frame ? frame.contentWindow : null;
  }

  const bridge = root.TLNBridge.create({
    win: root,
    state,
    frameWindow,
    onReady,
    onNotice: (module, type) => {
      // Ctrl+S pressed inside an engine frame saves the dossier, as it does in the suite.
      if (type === 'save') { if (!$('dialog').open) runAction('save').catch((err) => toast(err.message)); return; }
      if (!state.loading && !state.busy) changed();
    },
    onError: (module, message) => toast('Modulo ' + module + ': ' + message),
  });
  const rpc = bridge.rpc;

  /* ---------- engines ---------- */

  // An engine frame that reloads comes back empty. Until it holds the open dossier's block again
  // it is stale: nothing is read from it, so an empty engine is never copied into the dossier.
  // Requests still waiting for the page that went away will never be answered: they fail now.
  function onUnloading(module) {
    state.ready[module] = false;
    state.stale[module] = true;
    bridge.abandon(module, 'Il modulo ' + MODULE_LABELS[module] + ' si sta ricaricando: richiesta interrotta.');
    status();
  }

  function onReady(module) {
    // Normally the page's "pagehide" has already told; if it did not, this "ready" does.
    if (state.ready[module]) onUnloading(module);
    state.ready[module] = true;
    watchUnload(module);
    status();
    if (!state.loading) refreshStale();
  }

  /** The engine pages share the suite's origin: the suite hears directly when one goes away. */
  function watchUnload(module) {
    try {
      frameWindow(module).addEventListener('pagehide', () => onUnloading(module), { once: true });
    } catch (_) { /* pages opened from files: the next "ready" tells */ }
  }

  /** Gives a stale engine the open dossier's block again. */
  async function refresh(module) {
    if (!P.isObject(state.p[module])) throw new Error('Modulo ' + module + ': blocco del fascicolo mancante.');
    const ticket = state.loads;
    const summary = await rpc(module, 'load', state.p[module]);
    if (ticket !== state.loads) return;
    state.summaries[module] = summary;
    state.stale[module] = false;
  }

  function refreshStale() {
    for (const m of MODULES) {
      if (!state.stale[m] || !state.ready[m] || !state.p) continue;
      refresh(m).catch((err) => toast('Modulo ' + m + ': ' + err.message));
    }
  }

  function bothReady() {
    return state.ready.health && state.ready.safety;
  }

  /** Pulls both engines' current blocks and summaries into the dossier; returns the dossier. */
  async function sync() {
    if (!state.p) return state.p;
    // During an export the engines hold only the exported subset of the dossier.
    if (state.busy) throw new Error(BUSY);
    const ticket = state.loads;
    for (const m of MODULES) if (state.stale[m]) await refresh(m);
    // Taken before the snapshot, so every record named here is already in it.
    const prepared = await rpc('health', 'takePrepared');
    const [health, safety] = await Promise.all([rpc('health', 'snapshot'), rpc('safety', 'snapshot')]);
    // A load started meanwhile: these snapshots belong to the previous dossier.
    if (ticket !== state.loads || !state.p) return state.p;
    for (const [module, answer] of [['health', health], ['safety', safety]]) {
      if (!answer || !P.isObject(answer.project)) throw new Error('Modulo ' + module + ': risposta di sincronizzazione non valida.');
      state.p[module] = answer.project;
      state.summaries[module] = answer.summary || null;
    }
    linkPrepared('health', prepared);
    return state.p;
  }

  /**
   * Links records prepared from inventory items (answers of the engines, { id, item, revision })
   * to their items, once each record is in the dossier; returns how many were linked.
   */
  function linkPrepared(module, entries) {
    let linked = 0;
    for (const entry of Array.isArray(entries) ? entries : []) {
      if (!P.isObject(entry) || !L.linkedExists(state.p, { module, id: entry.id })) continue;
      if (root.TLNInventory.linkPrepared(state.p, module, entry)) linked += 1;
    }
    if (linked) changed('Valutazioni collegate all’inventario: ' + linked);
    return linked;
  }

  async function pushBlocks(p) {
    // Both blocks are taken now: a sync landing while the health engine loads must not change
    // what the safety engine receives.
    const blocks = { health: p.health, safety: p.safety };
    const health = await rpc('health', 'load', blocks.health);
    state.stale.health = false;
    const safety = await rpc('safety', 'load', blocks.safety);
    state.stale.safety = false;
    return { health, safety };
  }

  /**
   * Loads `dossier` into the shell and both engines, all or nothing: on any failure the
   * previous dossier, summaries and dirty flag come back, in the engines too.
   */
  async function load(dossier, destination) {
    if (state.busy) throw new Error(BUSY);
    if (state.p && !state.loading && bothReady()) {
      // Remember what the engines hold now, not what the last sync saw.
      try { await sync(); } catch (err) { console.error(err); }
    }
    state.loads += 1;
    const ticket = state.loads;
    const remembered = { p: state.p, view: state.view, dirty: state.dirty, summaries: Object.assign({}, state.summaries) };
    cancelDraft();
    state.lastDraft = 0;
    state.loading = true;
    status();
    try {
      const p = P.normalize(dossier);
      const summaries = await pushBlocks(p);
      state.p = p;
      state.summaries = summaries;
      state.dirty = false;
      status();
      await view(destination || 'dashboard', false);
      return p;
    } catch (err) {
      state.p = remembered.p;
      state.summaries = remembered.summaries;
      state.dirty = remembered.dirty;
      if (remembered.p && P.isObject(remembered.p.health) && P.isObject(remembered.p.safety)) {
        try {
          await pushBlocks(remembered.p);
          await view(remembered.view, false);
        } catch (restoreError) {
          console.error(restoreError);
        }
      }
      status();
      throw err;
    } finally {
      if (ticket === state.loads) {
        state.loading = false;
        refreshStale();
      }
      status();
    }
  }

  function cancelDraft() {
    const projects = root.TLNProjects;
    if (projects && typeof projects.clearTimer === 'function') projects.clearTimer();
    if (state.draftTimer) root.clearTimeout(state.draftTimer);
    state.draftTimer = null;
  }

  async function freshDossier() {
    const [health, safety] = await Promise.all([rpc('health', 'fresh'), rpc('safety', 'fresh')]);
    return P.template({ health, safety });
  }

  /* ---------- state shown ---------- */

  function changed(message) {
    if (!state.p) return;
    state.dirty = true;
    if (message) state.p.events.push({ at: U.nowIso(), event: String(message) });
    status();
    const projects = root.TLNProjects;
    if (projects && typeof projects.scheduleDraft === 'function') projects.scheduleDraft();
  }

  function storeInfo() {
    const store = root.TLNStore;
    if (!store || !store.info) return null;
    try { return typeof store.info === 'function' ? store.info() : store.info; } catch (_) { return null; }
  }

  function saveText() {
    if (state.loading) return 'Apertura del fascicolo in corso…';
    if (state.dirty) return 'Modifiche non salvate';
    if (U.isNum(state.p.desktopRevision)) return 'Salvato nell’archivio · revisione ' + state.p.desktopRevision;
    return 'Non ancora salvato nell’archivio';
  }

  function status() {
    if (!state.p) return;
    const name = $('projectName');
    if (name && doc.activeElement !== name) name.value = state.p.name || P.DEFAULT_NAME;
    const save = $('saveState');
    if (save) save.textContent = saveText();
    const storage = $('storageState');
    if (storage) {
      const info = storeInfo();
      storage.textContent = info && info.dataDir ? 'Archivio desktop aperto' : 'Archivio desktop non collegato';
      storage.title = info && info.dataDir ? String(info.dataDir) : '';
    }
    const modules = $('moduleState');
    if (modules) {
      modules.textContent = MODULES.map((m) => MODULE_LABELS[m] + ' · ' + (state.ready[m] ? 'pronto' : 'in avvio')).join('\u3000');
    }
  }

  function toast(message) {
    const box = $('toast');
    if (!box) return;
    box.textContent = String(message);
    box.hidden = false;
    root.clearTimeout(toastTimer);
    toastTimer = root.setTimeout(() => { box.hidden = true; }, TOAST_MS);
  }

  function dialog(title, html) {
    const box = $('dialog');
    $('dialogTitle').textContent = String(title);
    $('dialogBody').innerHTML = html;
    if (typeof box.showModal === 'function') { if (!box.open) box.showModal(); } else box.setAttribute('open', '');
  }

  function closeDialog() {
    const box = $('dialog');
    if (typeof box.close === 'function') box.close(); else box.removeAttribute('open');
  }

  /* ---------- views ---------- */

  function analysisReport() {
    const analysis = root.TLNAnalysis;
    if (!analysis || typeof analysis.analyse !== 'function' || !state.p || !state.p.analysis2) return null;
    return analysis.analyse(state.p, state.summaries);
  }

  function drawDashboard(container) {
    const model = L.dashboard(state.p, state.summaries, analysisReport());
    container.innerHTML = V.dashboardHtml(model);
    model.specs.forEach((spec, i) => {
      const box = container.querySelector('[data-chart="' + i + '"]');
      if (box) V.mountChart(root, box, spec);
    });
  }

  function available(name) {
    return ENGINE_VIEWS.has(name) || views.has(name);
  }

  /** Shows only the buttons whose view or action exists in this build. */
  function refreshCommands(scope) {
    for (const el of (scope || doc).querySelectorAll('[data-view], [data-action]')) {
      const ok = el.dataset.action ? actions.has(el.dataset.action) : available(el.dataset.view);
      el.hidden = !ok;
    }
  }

  async function view(name, capture) {
    const target = name === 'archive' ? 'projects' : name;
    if (!available(target)) throw new Error('Vista non disponibile: ' + String(target));
    if (capture !== false && !state.loading && state.p) await sync();
    state.view = target;
    const content = $('content');
    content.hidden = ENGINE_VIEWS.has(target);
    for (const m of MODULES) $('editor-' + m).hidden = target !== m;
    for (const el of doc.querySelectorAll('#nav [data-view]')) {
      const active = el.dataset.view === target;
      el.classList.toggle('active', active);
      if (active) el.setAttribute('aria-current', 'page'); else el.removeAttribute('aria-current');
    }
    if (!ENGINE_VIEWS.has(target)) {
      content.innerHTML = '';
      await views.get(target).render(content, api);
      refreshCommands(content);
    }
    status();
    doc.dispatchEvent(new root.CustomEvent('tln:viewchange', { detail: { view: target } }));
    root.scrollTo({ top: 0, behavior: 'instant' });
  }

  /**
   * Plugs a view into the shell: `render(container, Talven360)` draws it into the content area.
   * Its navigation and command buttons appear once it is registered.
   */
  function registerView(name, spec) {
    if (!spec || typeof spec.render !== 'function') throw new Error('Vista senza funzione di disegno: ' + String(name));
    views.set(name, spec);
    if (doc.readyState !== 'loading') refreshCommands();
  }

  /** Plugs a command into the dispatcher: `run(button, Talven360)`, possibly async. */
  function registerAction(name, run) {
    if (typeof run !== 'function') throw new Error('Comando senza funzione: ' + String(name));
    actions.set(name, run);
    if (doc.readyState !== 'loading') refreshCommands();
  }

  async function runAction(name, el) {
    const run = actions.get(name);
    if (!run) throw new Error('Comando non ancora disponibile in questa installazione.');
    return run(el, api);
  }

  /* ---------- built-in commands ---------- */

  function ensureReady() {
    if (state.loading || !state.p) throw new Error(NOT_READY);
    if (state.busy) throw new Error(BUSY);
  }

  function confirmReplace() {
    return !state.dirty || root.confirm(UNSAVED);
  }

  function fileName(name, extension) {
    const base = String(name || P.DEFAULT_NAME).normalize('NFKD').replace(/[\u0300-\u036f]/g, '')
      .replace(/[^A-Za-z0-9._ -]+/g, '_').replace(/\s+/g, '_').replace(/_{2,}/g, '_').replace(/^[._]+/, '').slice(0, 80);
    return (base || 'fascicolo') + extension;
  }

  function download(blob, name) {
    const url = root.URL.createObjectURL(blob);
    const a = doc.createElement('a');
    a.href = url;
    a.download = name;
    a.hidden = true;
    doc.body.appendChild(a);
    a.click();
    a.remove();
    root.setTimeout(() => root.URL.revokeObjectURL(url), 30000);
  }

  async function exportJSON() {
    ensureReady();
    await sync();
    const copy = U.deepCopy(state.p);
    copy.id = null;
    copy.version = P.VERSION;
    delete copy.desktopRevision;
    download(new root.Blob([JSON.stringify(copy, null, 2)], { type: 'application/json' }), fileName(copy.name, '.json'));
  }

  async function applyCompany() {
    ensureReady();
    await sync();
    state.busy = true;
    try {
      P.mapCompany(state.p);
      state.summaries = await pushBlocks(state.p);
    } finally {
      state.busy = false;
    }
    changed('Dati di azienda e documento applicati ai moduli.');
    toast('Dati di azienda e documento applicati ai moduli Salute e Sicurezza.');
  }

  async function newDossier() {
    ensureReady();
    if (!confirmReplace()) return;
    await load(await freshDossier(), 'dashboard');
    toast('Nuovo fascicolo pronto.');
  }

  async function example() {
    ensureReady();
    if (!confirmReplace()) return;
    await load(U.deepCopy(root.TLN_EXAMPLE), 'dashboard');
    toast('Esempio caricato: dati fittizi, da non usare come valutazione aziendale.');
  }

  async function addSafety() {
    ensureReady();
    await view('safety');
    await rpc('safety', 'newScenario');
    changed('Nuovo scenario Sicurezza.');
  }

  function chartCanvas(title, labels, values, color, subtitle) {
    return V.chartCanvas(doc, title, labels, values, color, subtitle);
  }

  /* ---------- page events ---------- */

  async function onClick(event) {
    const el = event.target.closest && event.target.closest('[data-action], [data-view], [data-sub]');
    if (!el || el.disabled || !doc.body.contains(el)) return;
    if (el.tagName === 'A') event.preventDefault();
    try {
      if (el.dataset.action) await runAction(el.dataset.action, el);
      else if (el.dataset.sub) {
        const module = el.dataset.module;
        if (state.view !== module) await view(module);
        await rpc(module, 'view', el.dataset.sub);
      } else if (el.dataset.view !== state.view) await view(el.dataset.view);
    } catch (err) {
      toast(err && err.message ? err.message : String(err));
    }
  }

  function onKey(event) {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== 's') return;
    event.preventDefault();
    if ($('dialog').open) return;
    runAction(event.shiftKey ? 'saveAs' : 'save').catch((err) => toast(err.message));
  }

  function setPath(path, value) {
    const [section, key] = path.split('.');
    if ((section !== 'company' && section !== 'document') || !key || !state.p) return;
    if (P.DOCUMENT_KEYS.concat(P.COMPANY_KEYS).indexOf(key) < 0) return;
    if (!P.isObject(state.p[section])) state.p[section] = {};
    state.p[section][key] = value;
    changed();
  }

  function onInput(event) {
    const el = event.target;
    if (!state.p || state.loading) return;
    if (el.id === 'projectName') {
      state.p.name = el.value.slice(0, 180);
      changed();
    } else if (el.dataset && el.dataset.path) {
      setPath(el.dataset.path, el.type === 'checkbox' ? el.checked : el.value);
    }
  }

  function onLeave(event) {
    if (!state.dirty) return;
    event.preventDefault();
    event.returnValue = '';
  }

  /* ---------- start-up ---------- */

  function waitForEngines() {
    return new Promise((resolve, reject) => {
      let polls = 0;
      const check = () => {
        if (bothReady()) { resolve(); return; }
        polls += 1;
        if (polls >= POLLS) { reject(new Error(NOT_LOADED)); return; }
        root.setTimeout(check, POLL_MS);
      };
      check();
    });
  }

  async function boot() {
    try {
      const store = root.TLNStore;
      if (store && typeof store.init === 'function') await store.init();
      state.p = P.template(null);
      status();
      for (const m of MODULES) $(m + 'Frame').src = FRAME_SOURCES[m];
      await waitForEngines();
      if (store && typeof store.refreshDraft === 'function') await store.refreshDraft();
      await load(await freshDossier(), available('projects') ? 'projects' : 'dashboard');
    } catch (err) {
      console.error(err);
      $('content').hidden = false;
      for (const m of MODULES) $('editor-' + m).hidden = true;
      $('content').innerHTML = V.failureHtml(err && err.message ? err.message : String(err));
    }
  }

  function start() {
    root.addEventListener('message', bridge.receive);
    root.addEventListener('beforeunload', onLeave);
    doc.addEventListener('click', onClick);
    doc.addEventListener('keydown', onKey);
    doc.addEventListener('input', onInput);
    refreshCommands();
    boot();
  }

  registerView('dashboard', { label: 'Panoramica', render: drawDashboard });
  registerView('help', { label: 'Guida', render: (container) => { container.innerHTML = V.helpHtml(); } });
  registerAction('new', newDossier);
  registerAction('example', example);
  registerAction('closeDialog', closeDialog);
  registerAction('applyCompany', applyCompany);
  registerAction('addSafety', addSafety);
  registerAction('exportJson', exportJSON);

  const api = {
    state,
    load,
    sync,
    changed,
    status,
    view,
    rpc,
    linkPrepared,
    rows: () => L.rows(state.p, state.summaries),
    issues: () => L.issues(state.p, state.summaries, analysisReport()),
    combinedActions: () => L.combinedActions(state.p),
    chartSpecs: () => L.chartSpecs(L.rows(state.p, state.summaries)),
    chartCanvas,
    mapCompany: (p) => P.mapCompany(p),
    dialog,
    toast,
    clone: U.deepCopy,
    escape: U.escapeHtml,
    save: (asNew) => runAction(asNew ? 'saveAs' : 'save'),
    backup: () => runAction('backup'),
    exportJSON,
    exportWord: () => runAction('exportWord'),
    example,
    download,
    fileName,
    groupForm: () => runAction('groupForm'),
    summaryView: () => view('summary'),
    registerView,
    registerAction,
    runAction,
    ensureReady,
    confirmReplace,
  };
  root.Talven360 = api;

  // Scripts loaded before the shell queue their registrations as functions in TLNPlugins;
  // later ones may push too and run at once.
  const queued = Array.isArray(root.TLNPlugins) ? root.TLNPlugins : [];
  const plug = (plugin) => { try { plugin(api); } catch (err) { console.error(err); } };
  root.TLNPlugins = { push: (...plugins) => { plugins.forEach(plug); return 0; } };
  root.TLNPlugins.push(...queued);

  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
})(globalThis);
