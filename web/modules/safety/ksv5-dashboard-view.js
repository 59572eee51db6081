/* Dossier status bar, tab bar and the dashboard ("Quadro aziendale") with its figures and
   one section per scenario with the scenario operations. Publishes KSV5DashboardView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const D = root.KSV5Data;
  const P = root.KSPlan;
  const esc = U.escapeHtml;
  const doc = root.document;

  const $ = (sel) => doc.querySelector(sel);
  const K = () => root.KSV5;
  const EXAMPLE_QUESTION = 'Sostituire gli scenari della pratica corrente con l’esempio multiscenario (dati fittizi)? '
    + 'Le versioni archiviate restano inalterate.';

  function saveState(state) {
    if (state.dirty) return 'Modifiche da salvare';
    return state.lastSaved ? 'Salvato ' + U.formatDateTime(state.lastSaved) : 'Non ancora salvato';
  }

  const STORAGE_LABEL = { locale: 'Archivio locale del browser', memoria: 'SOLO MEMORIA — esportare JSON' };

  /**
   * Dossier name, active scenario, save state and storage. Inside the suite only the scenario
   * choice: the suite shows the dossier's name, its saved state and its archive.
   */
  function statusBarHtml() {
    const k = K();
    const block = k.state.project;
    const options = block.scenarios.map((s) => '<option value="' + esc(s.id) + '"' + (s.id === block.activeId ? ' selected' : '') + '>'
      + esc(s.name) + '</option>').join('');
    const select = '<label>Scenario attivo <select id="ksv5-active" data-ksv5-open-select>' + options + '</select></label>';
    if (k.state.embedded) return select;
    return '<strong class="ksv5-dossier">' + esc(block.name) + '</strong>' + select
      + '<span id="ksv5-save-state">' + esc(saveState(k.state)) + '</span>'
      + '<span class="ksv5-storage">' + esc(STORAGE_LABEL[k.state.storage] || STORAGE_LABEL.locale) + '</span>';
  }

  function tabsHtml() {
    return D.TABS.map(([key, label]) => '<button type="button" role="tab" class="ksv5-tab" data-ksv5-tab="' + key + '">' + esc(label) + '</button>').join('');
  }

  function figure(label, value) {
    return '<div class="ks-figure"><span class="ks-figure-title">' + esc(label) + '</span><strong data-ksv5-figure="' + esc(label) + '">'
      + esc(value) + '</strong></div>';
  }

  function sceneHtml(scene, a) {
    const numeric = a.result && !a.result.notApplicable;
    const lr = numeric ? 'LR ' + a.result.LR + ' · Classe numerica ' + a.result.riskClass.number : 'LR non attribuito';
    const f = scene.state.form.fields || {};
    const line = [f.job, f.chemical, scene.review.fields.area].filter((x) => x && String(x).trim()).join(' · ');
    const id = esc(scene.id);
    return '<section class="ksv5-scene' + (scene.id === K().state.project.activeId ? ' ksv5-current' : '') + '" data-ksv5-scene="' + id + '">'
      + '<h3>' + esc(scene.name) + '</h3>'
      + '<p class="ksv5-status' + (a.ready ? ' ksv5-good' : '') + '">' + esc(a.status) + '</p>'
      + '<p>' + esc(lr) + '</p><p>' + a.reviewed + '/' + a.total + ' controlli confermati</p>'
      + (line ? '<p class="ks-muted">' + esc(line) + '</p>' : '')
      + '<div class="ks-actions"><button type="button" class="ks-btn" data-ksv5-op="open" data-id="' + id + '">Apri scenario</button>'
      + '<button type="button" class="ks-btn ks-btn-light" data-ksv5-op="duplicate" data-id="' + id + '">Duplica</button>'
      + '<button type="button" class="ks-btn ks-btn-light" data-ksv5-op="rename" data-id="' + id + '">Rinomina</button>'
      + '<button type="button" class="ks-btn ks-btn-light" data-ksv5-op="delete" data-id="' + id + '">Elimina copia corrente</button></div></section>';
  }

  function dashboardHtml() {
    const k = K();
    k.storeOpen();
    const block = k.state.project;
    const rows = block.scenarios.map((scene) => ({ scene, a: k.assess(scene) }));
    const numeric = rows.filter(({ a }) => a.result && !a.result.notApplicable);
    const items = block.scenarios.flatMap((s) => P.planItems(s.state.plan));
    const today = U.todayIso(k.env.now);
    const overdue = block.scenarios.reduce((n, s) => n + P.overdueItems(s.state.plan, today).length, 0);
    const maxLr = numeric.length ? Math.max(...numeric.map(({ a }) => a.result.LR)) : U.MISSING;
    return '<div class="ks-figures">'
      + figure('Scenari', rows.length)
      + figure('Con calcolo numerico', numeric.length)
      + figure('Da integrare', rows.filter(({ a }) => !a.ready).length)
      + figure('LR massimo numerico', maxLr)
      + figure('Classi numeriche 3–4', numeric.filter(({ a }) => a.result.riskClass.number >= 3).length)
      + figure('Azioni aperte', items.filter((it) => it.status !== 'Completata').length)
      + figure('Azioni scadute', overdue)
      + figure('Post documentati', rows.filter(({ a }) => a.post).length)
      + '</div><p class="ks-notice">I valori numerici comprendono le bozze calcolabili e non attestano completezza o conformità. '
      + 'Nessuna media degli LR viene usata come rischio aziendale.</p>'
      + '<div class="ks-actions"><button type="button" class="ks-btn ks-btn-primary" data-ksv5-op="new">Nuovo scenario</button>'
      + (root.TLN_EXAMPLE ? '<button type="button" class="ks-btn ks-btn-light" data-ksv5-op="example">Esempio multiscenario</button>' : '')
      + '<button type="button" class="ks-btn ks-btn-light" data-ksv5-goto="word">DVR Word</button></div>'
      + rows.map(({ scene, a }) => sceneHtml(scene, a)).join('');
  }

  function render() {
    const k = K();
    if (!k || !k.state.project) return;
    const bar = $('#ksv5-statusbar');
    if (bar) bar.innerHTML = statusBarHtml();
    const tabs = $('#ksv5-tabs');
    if (tabs && !tabs.firstChild) tabs.innerHTML = tabsHtml();
    tabs && tabs.querySelectorAll('[data-ksv5-tab]').forEach((b) => {
      b.classList.toggle('ksv5-active', b.dataset.ksv5Tab === k.state.tab);
      b.setAttribute('aria-selected', String(b.dataset.ksv5Tab === k.state.tab));
    });
    const panel = $('#ksv5-panel-dashboard');
    if (panel && k.state.tab === 'dashboard') panel.innerHTML = dashboardHtml();
  }

  /** Runs an operation; a refusal is shown as a modal alert. */
  function attempt(fn) {
    try { fn(); } catch (err) { root.alert(err.message); }
  }

  function onClick(event) {
    const el = event.target.closest('button');
    if (!el) return;
    const k = K();
    const d = el.dataset;
    if (d.ksv5Tab) attempt(() => k.switchTab(d.ksv5Tab));
    else if (d.ksv5Goto) attempt(() => k.switchTab(d.ksv5Goto));
    else if (d.ksv5Op === 'new') attempt(() => { k.addScene('Nuovo scenario'); k.switchTab('editor'); });
    else if (d.ksv5Op === 'example') {
      if (root.confirm(EXAMPLE_QUESTION)) attempt(() => { k.loadProject(U.deepCopy(root.TLN_EXAMPLE.safety)); k.markChanged(); render(); });
    } else if (d.ksv5Op === 'open') attempt(() => { k.loadScene(d.id); k.switchTab('editor'); });
    else if (d.ksv5Op === 'duplicate') attempt(() => k.duplicateScene(d.id));
    else if (d.ksv5Op === 'rename') {
      const scene = k.state.project.scenarios.find((s) => s.id === d.id);
      const name = scene ? root.prompt('Nome scenario', scene.name) : null;
      if (name !== null) attempt(() => k.renameScene(d.id, name));
    } else if (d.ksv5Op === 'delete') {
      if (k.state.project.scenarios.length <= 1) { root.alert('Il fascicolo deve contenere almeno uno scenario.'); return; }
      if (root.confirm('Eliminare lo scenario dalla pratica corrente? Le versioni archiviate restano inalterate.')) attempt(() => k.deleteScene(d.id));
    }
  }

  function onChange(event) {
    if (event.target.dataset.ksv5OpenSelect !== undefined) {
      attempt(() => { K().loadScene(event.target.value); K().switchTab('editor'); });
    }
  }

  const shell = $('#ksv5-shell');
  if (shell) {
    shell.addEventListener('click', onClick);
    shell.addEventListener('change', onChange);
  }

  root.KSV5DashboardView = Object.freeze({ render });
})(globalThis);
