/* The engine's dossier archive on the page: the command bar ("Nuovo fascicolo", "Salva
   fascicolo", "Salva con nome", "Archivio fascicoli", "Backup / Importa", "Importa copie
   storiche"), the archive and backup dialogs, the automatic draft and the start-up draft offer.
   Inside the suite, opening anything from the archive replaces the safety part of the suite's
   open dossier: the user confirms it, and the suite is told that its dossier changed.
   Publishes KSV5ArchiveView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const A = root.KSV5Archive;
  const B = root.KSV5Block;
  const esc = U.escapeHtml;
  const doc = root.document;
  const K = () => root.KSV5;

  const DRAFT_DELAY = 1500;
  const SUITE_REPLACE = 'Il contenuto scelto sostituisce la parte Sicurezza del fascicolo aperto nella suite, che risulterà modificato. Proseguire?';
  const MEMORY_ONLY = 'Archivio non disponibile: il salvataggio resta soltanto in memoria. Esportare il JSON della pratica.';

  const view = { store: null, storeReady: null, draftTimer: null, pendingDraft: null };

  const $ = (sel) => doc.querySelector(sel);
  const embedded = () => K().state.embedded === true;

  function notice(message, kind) {
    const box = $('#ksv5-notice');
    if (!box) return;
    box.textContent = message || '';
    box.className = 'ksv5-notice' + (kind ? ' ksv5-notice-' + kind : '');
    box.hidden = !message;
  }

  /** Offers a file for download under `name`. */
  function download(name, blob) {
    const url = root.URL.createObjectURL(blob);
    const a = doc.createElement('a');
    a.href = url;
    a.download = name;
    doc.body.appendChild(a);
    a.click();
    a.remove();
    root.setTimeout(() => root.URL.revokeObjectURL(url), 30000);
  }

  function downloadJson(name, value) {
    download(name, new root.Blob([JSON.stringify(value, null, 2)], { type: 'application/json' }));
  }

  /** File name part: letters, digits, "_" and "-" only, at most 80 characters. */
  function safeName(value) {
    return String(value || '').replace(/[^A-Za-z0-9_-]/g, '_').slice(0, 80) || 'fascicolo';
  }

  function exportCurrent() {
    const block = K().snapshot();
    downloadJson('Fascicolo_sicurezza_' + safeName(block.name) + '.json', block);
  }

  /* ---- storage ---- */

  function store() {
    return view.storeReady;
  }

  async function openStore() {
    const s = await root.TLNEngineStorage.open({
      prefix: 'TLN:S:',
      readOnly: [A.SOURCE_V2, A.SOURCE_V4],
      readThrough: [A.SOURCE_V2, A.SOURCE_V4, A.APP_NS + ':'],
    });
    view.store = s;
    K().state.storage = s.mode;
    s.onModeChange((mode) => { K().state.storage = mode; redraw(); });
    redraw();
    return s;
  }

  function redraw() {
    if (root.KSV5DashboardView) root.KSV5DashboardView.render();
  }

  /* ---- draft ---- */

  function scheduleDraft() {
    if (view.draftTimer) root.clearTimeout(view.draftTimer);
    view.draftTimer = root.setTimeout(() => { view.draftTimer = null; writeDraft(); }, DRAFT_DELAY);
    K().state.draftTimer = view.draftTimer;
  }

  async function writeDraft() {
    const s = await store();
    await A.writeDraft(s, K().snapshot());
  }

  function writeDraftNow() {
    if (view.draftTimer) root.clearTimeout(view.draftTimer);
    view.draftTimer = null;
    if (view.store) A.writeDraft(view.store, K().snapshot());
  }

  /** The start-up offer of a draft (only when the page is used alone). */
  function draftOfferHtml() {
    return '<div class="ks-notice ksv5-draft-offer"><strong>Bozza di fascicolo disponibile.</strong> '
      + '<button type="button" class="ks-btn" data-ksv5-archive="draft-restore">Ripristina come copia</button> '
      + '<button type="button" class="ks-btn ks-btn-light" data-ksv5-archive="draft-delete">Elimina soltanto la bozza</button></div>';
  }

  function showDraftOffer() {
    const box = $('#ksv5-draft-offer');
    if (!box) return;
    box.innerHTML = K().state.pendingDraft ? draftOfferHtml() : '';
  }

  /* ---- loading into the engine ---- */

  /**
   * Loads a block from the archive after the confirmation fitting the context; `question` is
   * asked alone only with unsaved changes. `changed`: the loaded copy counts as a change.
   * Resolves true when loaded.
   */
  function replaceWith(block, question, changed) {
    const k = K();
    if (embedded()) {
      if (!root.confirm(SUITE_REPLACE)) return false;
    } else if (k.state.dirty && question && !root.confirm(question)) {
      return false;
    }
    k.loadProject(block);
    if (changed || embedded()) k.markChanged();
    k.switchTab('dashboard');
    return true;
  }

  /* ---- commands ---- */

  function newDossier() {
    const k = K();
    if (embedded()) {
      if (!root.confirm(SUITE_REPLACE)) return;
    } else if (k.state.dirty && !root.confirm('Nuovo fascicolo: sostituire il lavoro non salvato?')) {
      return;
    }
    k.loadProject(B.newBlock(k.env));
    k.markChanged();
    k.switchTab('company');
  }

  async function save(asNew) {
    const k = K();
    let name;
    if (asNew) {
      name = root.prompt('Nome del fascicolo', k.state.project.name);
      if (name === null) return;
    }
    const s = await store();
    const block = k.snapshot();
    const hadId = !B.blank(block.id);
    const { project, durable } = await A.saveProject(s, block, { asNew, name, env: k.env });
    k.state.project.id = project.id;
    k.state.project.name = project.name;
    k.state.project.updatedAt = project.updatedAt;
    k.state.dirty = false;
    k.state.lastSaved = project.updatedAt;
    // Inside the suite the block now names its saved copy: the suite's dossier changed.
    if ((!hadId || asNew) && root.TLNEngineBridge) root.TLNEngineBridge.notify('changed');
    redraw();
    if (durable) notice('Fascicolo sicurezza salvato nell’archivio del modulo: ' + project.name + '.', 'ok');
    else notice(MEMORY_ONLY, 'warn');
  }

  /* ---- dialogs ---- */

  function dialog() {
    return $('#ksv5-dialog');
  }

  function openDialog(html) {
    const d = dialog();
    d.innerHTML = html + '<div class="ks-actions"><button type="button" class="ks-btn ks-btn-light" data-ksv5-archive="close">Chiudi</button></div>';
    if (!d.open) d.showModal();
  }

  function closeDialog() {
    const d = dialog();
    if (d && d.open) d.close();
  }

  function suiteNote() {
    return embedded()
      ? '<p class="ks-muted">Archivio del modulo Sicurezza, conservato nell’archivio desktop. Aprire un fascicolo, un recupero o la bozza sostituisce la parte Sicurezza del fascicolo aperto nella suite; il fascicolo completo si salva con «Salva» della suite.</p>'
      : '';
  }

  function row(cells, buttons) {
    return '<tr>' + cells.map((c) => '<td>' + esc(c) + '</td>').join('') + '<td class="ksv5-row-actions">' + buttons + '</td></tr>';
  }

  function button(op, label, data, light) {
    const attrs = Object.entries(data || {}).map(([k, v]) => ' data-' + k + '="' + esc(v) + '"').join('');
    return '<button type="button" class="ks-btn' + (light ? ' ks-btn-light' : '') + '" data-ksv5-archive="' + op + '"' + attrs + '>' + esc(label) + '</button>';
  }

  function table(headers, rows, empty) {
    if (!rows.length) return '<p class="ks-muted">' + esc(empty) + '</p>';
    return '<table class="ksv5-table"><thead><tr>' + headers.map((h) => '<th>' + esc(h) + '</th>').join('') + '<th></th></tr></thead><tbody>'
      + rows.join('') + '</tbody></table>';
  }

  async function showArchive() {
    const s = await store();
    const [projects, recoveries, draft] = await Promise.all([A.listProjects(s), A.recoveries(s), A.readDraft(s)]);
    const projectRows = projects.map((p) => (p.error
      ? row([p.name, 'Non leggibile: ' + p.error, '', ''], '')
      : row([p.name, p.company || U.NOT_REGISTERED, String(p.scenarios), U.formatDateTime(p.updatedAt)],
        button('open', 'Apri', { id: p.id }) + button('export', 'Esporta', { id: p.id }, true) + button('delete', 'Elimina', { id: p.id }, true))));
    const recoveryRows = recoveries.map((r) => row([r.name || r.project.name || '', U.formatDateTime(r.savedAt)], button('recovery', 'Apri come copia', { id: r.id }, true)));
    const draftHtml = draft
      ? '<p>' + esc(draft.name) + ' · ' + esc(U.formatDateTime(draft.updatedAt)) + '</p>'
        + button('draft-restore', 'Ripristina come copia') + ' ' + button('draft-delete', 'Elimina soltanto la bozza', null, true)
      : '<p class="ks-muted">Nessuna bozza automatica.</p>';
    openDialog('<h2>Archivio fascicoli</h2>' + suiteNote()
      + '<h3>Fascicoli salvati</h3>' + table(['Fascicolo', 'Ragione sociale', 'Scenari', 'Salvato'], projectRows, 'Nessun fascicolo salvato.')
      + '<h3>Bozza automatica</h3>' + draftHtml
      + '<h3>Recuperi</h3><p class="ks-muted">Versioni precedenti dei fascicoli salvati (ultime ' + A.MAX_RECOVERIES + ').</p>'
      + table(['Fascicolo', 'Sostituito il'], recoveryRows, 'Nessun recupero.')
      + '<h3>Copie storiche</h3>' + button('history', 'Importa copie storiche', null, true));
  }

  function showBackup() {
    openDialog('<h2>Backup / Importa</h2>' + suiteNote()
      + '<p>Il backup completo contiene il fascicolo corrente, i fascicoli salvati, i recuperi e le copie grezze degli archivi storici.</p>'
      + '<div class="ks-actions">' + button('backup', 'Scarica backup completo') + button('export-current', 'Esporta JSON del fascicolo corrente', null, true) + '</div>'
      + '<h3>Importa</h3><p class="ks-muted">Un fascicolo (KSV5Project) o un backup (KSV5Backup): i fascicoli contenuti sono aggiunti all’archivio come nuove copie.</p>'
      + '<label>File JSON <input type="file" accept=".json,application/json" data-ksv5-import="dossiers"></label>');
  }

  async function runBackup() {
    const k = K();
    const value = await A.backup(await store(), k.snapshot(), k.env);
    downloadJson('backup_fascicoli_sicurezza_' + value.exportedAt.slice(0, 10) + '.json', value);
  }

  async function importDossiers(file) {
    const value = root.TLNEngineStorage.parseJson(await file.text());
    const result = await A.importDossiers(await store(), value, K().env);
    const lines = [result.added.length + ' fascicolo/i aggiunto/i all’archivio come copia.']
      .concat(result.refused.map((r) => 'Non importato ' + (r.name || 'senza nome') + ': ' + r.error));
    if (!result.durable) lines.push(MEMORY_ONLY);
    notice(lines.join(' '), result.durable && !result.refused.length ? 'ok' : 'warn');
    await showArchive();
  }

  /* ---- dispatch ---- */

  async function run(op, data) {
    const k = K();
    const s = await store();
    if (op === 'close') closeDialog();
    else if (op === 'new') newDossier();
    else if (op === 'save') await save(false);
    else if (op === 'save-as') await save(true);
    else if (op === 'archive') await showArchive();
    else if (op === 'backup-dialog') showBackup();
    else if (op === 'history') { closeDialog(); if (root.KSV5HistoryView) await root.KSV5HistoryView.show(); }
    else if (op === 'backup') await runBackup();
    else if (op === 'export-current') exportCurrent();
    else if (op === 'open') {
      const project = await A.readProject(s, data.id);
      if (replaceWith(project, 'Aprire il fascicolo e sostituire il lavoro non salvato?', false)) {
        if (!embedded()) k.state.lastSaved = project.updatedAt || null;
        closeDialog();
        redraw();
      }
    } else if (op === 'export') {
      const project = await A.readProject(s, data.id);
      downloadJson('Fascicolo_sicurezza_' + safeName(project.name) + '.json', project);
    } else if (op === 'delete') {
      if (!root.confirm('Eliminare il fascicolo locale? Eseguire prima il backup.')) return;
      await A.deleteProject(s, data.id);
      await showArchive();
    } else if (op === 'recovery') {
      const entry = (await A.recoveries(s)).find((r) => r.id === data.id);
      if (!entry) throw new Error('Recupero non più disponibile.');
      if (replaceWith(A.recoveryCopy(entry), 'Aprire il recupero? Il lavoro corrente non salvato sarà sostituito.', true)) closeDialog();
    } else if (op === 'draft-restore') {
      const draft = (await A.readDraft(s)) || k.state.pendingDraft;
      if (!draft) throw new Error('Bozza non più disponibile.');
      if (replaceWith(A.draftCopy(draft), null, true)) {
        k.state.pendingDraft = null;
        showDraftOffer();
        closeDialog();
      }
    } else if (op === 'draft-delete') {
      if (!root.confirm('Eliminare soltanto la bozza?')) return;
      await A.deleteDraft(s);
      k.state.pendingDraft = null;
      showDraftOffer();
      if (dialog() && dialog().open) await showArchive();
    }
  }

  function attempt(promise) {
    Promise.resolve(promise).catch((err) => { root.alert(err && err.message ? err.message : String(err)); });
  }

  function onClick(event) {
    const el = event.target.closest('[data-ksv5-archive]');
    if (!el) return;
    attempt(run(el.dataset.ksv5Archive, el.dataset));
  }

  function onChange(event) {
    const input = event.target;
    if (!input.matches || !input.matches('input[type="file"][data-ksv5-import="dossiers"]')) return;
    const file = input.files && input.files[0];
    input.value = '';
    if (file) attempt(importDossiers(file));
  }

  function commandsHtml() {
    return button('new', 'Nuovo fascicolo', null, true) + button('save', 'Salva fascicolo') + button('save-as', 'Salva con nome', null, true)
      + button('archive', 'Archivio fascicoli', null, true) + button('backup-dialog', 'Backup / Importa', null, true)
      + button('history', 'Importa copie storiche', null, true);
  }

  /** Draws the command bar, opens the storage and, used alone, offers a draft found there. */
  function start() {
    const bar = $('#ksv5-commands');
    if (bar) bar.innerHTML = commandsHtml();
    [$('#ksv5-shell'), dialog()].filter(Boolean).forEach((el) => {
      el.addEventListener('click', onClick);
      el.addEventListener('change', onChange);
    });
    view.storeReady = openStore();
    view.storeReady.then(async (s) => {
      // Inside the suite the suite loads the dossier and keeps its own drafts: no offer here.
      if (embedded()) return;
      const draft = await A.readDraft(s);
      if (draft) { K().state.pendingDraft = draft; showDraftOffer(); }
    }).catch((err) => notice(err.message, 'warn'));
    root.addEventListener('beforeunload', (event) => {
      if (!K().state.dirty) return;
      writeDraftNow();
      event.preventDefault();
      event.returnValue = '';
    });
  }

  root.KSV5ArchiveView = Object.freeze({ start, scheduleDraft, store, notice, download, downloadJson, safeName, replaceWith, closeDialog, openDialog });
})(globalThis);
