/* The save dialog "Gestione salvataggi" of the health page and its commands: profiles, saving
   in the engine's archive, loading and deleting, JSON backup and import, the automatic draft
   and its recovery, and the CSV export and import of the record list. Ctrl+S opens the dialog
   when the page is alone and saves the suite's dossier when the page is framed in the suite.
   Loading anything inside the suite replaces the health part of the open dossier: it is
   confirmed in those words and reported to the suite as a change. Publishes MVSessionView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const P = root.MVProfessional;
  const A = root.MVSessions;
  const D = root.MVSessionData;
  const C = root.MVCsv;
  const doc = root.document;
  const byId = (id) => doc.getElementById(id);

  const DRAFT_DELAY_MS = 1500;
  const SUITE_REPLACE = 'Il contenuto scelto sostituisce la parte Salute del fascicolo aperto nella suite, che risulterà modificato. Proseguire?';
  const UNSAVED = 'Il progetto aperto contiene modifiche non salvate. Continuare senza salvarle?';
  const UNAVAILABLE = 'Salvataggi disabilitati: archivio non disponibile.';
  const REFUSALS = new Set(Object.values(D.MSG).concat(['Progetto non trovato.', 'Inserisci un nome profilo.']));

  const view = { store: null, user: A.DEFAULT_USER, busy: false, draftTimer: null };

  const embedded = () => !!(root.TLNEngineBridge && root.TLNEngineBridge.framed);
  const message = (err) => (err && err.message ? err.message : String(err));

  function alertUser(text) {
    root.alert(text);
  }

  function toast(text) {
    const box = byId('sessToast');
    if (!box) return;
    box.textContent = text;
    box.hidden = false;
    root.clearTimeout(view.toastTimer);
    view.toastTimer = root.setTimeout(() => { box.hidden = true; }, 4000);
  }

  /** Runs one archive command at a time; refusals are alerted alone, failures with `prefix`. */
  async function run(prefix, work) {
    if (view.busy) { alertUser('Operazione in corso.'); return undefined; }
    if (!view.store) { alertUser(UNAVAILABLE); return undefined; }
    view.busy = true;
    try {
      return await work();
    } catch (err) {
      const text = message(err);
      alertUser(REFUSALS.has(text) || text.startsWith(D.MSG.badSchema) ? text : prefix + text);
      return undefined;
    } finally {
      view.busy = false;
    }
  }

  function download(name, text, type) {
    const url = URL.createObjectURL(new Blob([text], { type }));
    const link = doc.createElement('a');
    link.href = url;
    link.download = name;
    doc.body.appendChild(link);
    link.click();
    link.remove();
    root.setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  function pickFile(accept) {
    return new Promise((resolve) => {
      const input = doc.createElement('input');
      input.type = 'file';
      input.accept = accept;
      input.addEventListener('change', () => resolve(input.files && input.files[0] ? input.files[0] : null));
      input.click();
    });
  }

  /* ---- status and lists ---- */

  function renderStatus() {
    const box = byId('sessStatus');
    if (box) {
      box.textContent = view.user + ' · revisione ' + P.state.revision + ' · '
        + (P.state.dirty ? 'modifiche non salvate' : 'nessuna modifica in sospeso');
    }
  }

  async function refreshUsers() {
    const list = await A.listUsers(view.store);
    if (!list.some((u) => u.id === view.user)) {
      view.user = A.DEFAULT_USER;
      await A.setCurrentUserId(view.store, view.user);
    }
    byId('userProfile').innerHTML = list.map((u) => '<option value="' + U.escapeHtml(u.id) + '"' + (u.id === view.user ? ' selected' : '')
      + '>' + U.escapeHtml(u.name || u.id) + '</option>').join('');
  }

  async function refreshList(selectId) {
    const box = byId('sessList');
    try {
      const list = await A.listSessions(view.store, view.user);
      box.innerHTML = list.length
        ? list.map((s) => '<option value="' + U.escapeHtml(s.id) + '"' + (s.id === selectId ? ' selected' : '') + '>'
          + U.escapeHtml(s.name + ' (agg. ' + D.stamp(s.updatedAt) + ')') + '</option>').join('')
        : '<option value="" disabled>— nessun salvataggio nel profilo selezionato —</option>';
    } catch (err) {
      box.innerHTML = '<option value="" disabled>Errore caricamento elenco salvataggi</option>';
      toast('Errore nel caricamento elenco salvataggi: ' + message(err));
    }
    renderStatus();
  }

  async function refresh(selectId) {
    await refreshUsers();
    await refreshList(selectId);
  }

  function selected() {
    const value = byId('sessList').value;
    if (!value) throw new Error('Seleziona una valutazione.');
    return value;
  }

  /* ---- the open project ---- */

  /**
   * Makes `block` the open project after the confirmation that fits: inside the suite the
   * replacement of its health part, alone `question` when the open project has unsaved changes
   * (none: not asked). `unsaved` marks the loaded project as changed.
   */
  function replaceWith(block, unsaved, question) {
    if (embedded()) {
      if (!root.confirm(SUITE_REPLACE)) return false;
    } else if (P.state.dirty && question && !root.confirm(question)) {
      return false;
    }
    P.applyProject(block);
    P.showView('assessment');
    if (unsaved || embedded()) P.changed();
    if (embedded()) root.TLNEngineBridge.notify('changed');
    renderStatus();
    return true;
  }

  function revisionsHtml(session) {
    const rows = (Array.isArray(session.history3) ? session.history3 : []).map((entry, index) => {
      const snap = entry && entry.snapshot ? entry.snapshot : {};
      const revision = snap.pro3 && Number.isInteger(snap.pro3.revision) ? snap.pro3.revision : 'Storica';
      const count = Array.isArray(snap.exposures) ? snap.exposures.length : 0;
      return '<tr><td>' + U.escapeHtml(revision) + '</td><td>' + U.escapeHtml(D.stamp(entry.at)) + '</td><td>' + U.escapeHtml(count)
        + '</td><td><button type="button" class="btn btn-sm btn-outline-primary" data-restore="' + index + '">Ripristina in un nuovo progetto</button></td></tr>';
    });
    return rows.length
      ? '<table class="table table-sm mb-0"><thead><tr><th>Revisione</th><th>Archiviata il</th><th>Schede</th><th>Operazione</th></tr></thead><tbody>'
        + rows.reverse().join('') + '</tbody></table>'
      : '<p class="small text-muted mb-0">Nessuna revisione precedente.</p>';
  }

  /** After a save the open project takes the stored identity, name, management part and revision. */
  function adopt(stored) {
    Object.assign(P.state, { id: stored.id, name: stored.name, userId: stored.userId, pro: P.clone(stored.pro3), revision: stored.pro3.revision });
    byId('p3ProjectName').value = stored.name;
    byId('sessName').value = stored.name;
    P.state.savedSignature = P.signature(P.rawSnapshot());
    P.state.dirty = false;
    P.changed();
  }

  /* ---- commands ---- */

  const commands = {
    async createProfile() {
      const name = byId('userProfileNew').value.trim();
      if (!name) { alertUser('Inserisci un nome profilo.'); return; }
      await run('Errore creazione profilo: ', async () => {
        const user = await A.createUser(view.store, name);
        view.user = user.id;
        byId('userProfileNew').value = '';
        await refresh();
        toast('Profilo attivo: ' + user.id);
      });
    },
    async chooseProfile() {
      view.user = byId('userProfile').value || A.DEFAULT_USER;
      await run('Errore creazione profilo: ', () => A.setCurrentUserId(view.store, view.user));
      await refreshList();
    },
    async save() {
      await run('Errore durante il salvataggio: ', async () => {
        const snapshot = P.rawSnapshot();
        const typed = byId('sessName').value.trim();
        if (typed) snapshot.name = typed;
        const stored = await A.save(view.store, snapshot, view.user, {}, null);
        adopt(stored);
        await refreshList(stored.id);
        toast('Progetto salvato · revisione ' + stored.pro3.revision);
      });
    },
    async load() {
      await run('Errore durante il caricamento: ', async () => {
        const session = await A.getSessionById(view.store, selected());
        if (!session) throw new Error('Progetto non trovato.');
        if (replaceWith(session, false, UNSAVED)) closeDialog();
      });
    },
    async remove() {
      await run("Errore durante l'eliminazione: ", async () => {
        const id = selected();
        const session = await A.getSessionById(view.store, id);
        const name = session ? session.name : id;
        if (!root.confirm('Eliminare "' + name + '" dal browser (IndexedDB) nel profilo "' + view.user + '"?')) return;
        await A.deleteSessionById(view.store, id);
        await refreshList();
        toast('Eliminata.');
      });
    },
    async exportOne() {
      await run("Errore durante l'esportazione JSON: ", async () => {
        const file = await A.backup(view.store, view.user, [selected()]);
        download(file.name, file.text, 'application/json');
      });
    },
    async exportAll() {
      await run("Errore durante l'esportazione JSON: ", async () => {
        const file = await A.backup(view.store, view.user, null);
        download(file.name, file.text, 'application/json');
      });
    },
    async importJson() {
      const file = await pickFile('.json,application/json');
      if (!file) return;
      await run("Errore durante l'importazione JSON: ", async () => {
        const data = root.TLNEngineStorage.parseJson(await file.text());
        const result = await A.importData(view.store, data, view.user);
        await refreshList();
        toast('Importati ' + result.added + ' progetti; duplicati saltati ' + result.skipped);
      });
    },
    async recoverDraft() {
      await run('Errore durante il caricamento: ', async () => {
        const draft = await A.readDraft(view.store, view.user);
        if (!draft) { alertUser('Nessuna bozza automatica disponibile.'); return; }
        if (!root.confirm('Recuperare la bozza del ' + D.stamp(draft.savedAt) + ' al posto del lavoro aperto?')) return;
        const block = Object.assign(P.clone(draft.project), { name: String(draft.project.name || '') + ' · bozza recuperata' });
        if (replaceWith(block, true, null)) closeDialog();
      });
    },
    async revisions() {
      await run('Errore durante il caricamento: ', async () => {
        const session = await A.getSessionById(view.store, selected());
        if (!session) throw new Error('Progetto non trovato.');
        const box = byId('sessRevisions');
        box.dataset.id = session.id;
        box.innerHTML = revisionsHtml(session);
        box.hidden = false;
      });
    },
    async restore(index) {
      await run('Errore durante il caricamento: ', async () => {
        const copy = await A.restoreRevision(view.store, byId('sessRevisions').dataset.id, index);
        await refreshList(copy.id);
        if (replaceWith(copy, false, null)) closeDialog();
      });
    },
    async duplicate() {
      await run('Errore durante il salvataggio: ', async () => {
        const session = await A.getSessionById(view.store, selected());
        if (!session) throw new Error('Progetto non trovato.');
        const name = root.prompt('Nome della copia', session.name + ' · copia');
        if (name === null) return;
        const copy = await A.duplicate(view.store, session.id, name, view.user);
        await refreshList(copy.id);
      });
    },
    newProject() {
      if (replaceWith(P.emptyBlock(view.user), false, 'Aprire un nuovo progetto senza salvare le modifiche correnti?')) closeDialog();
    },
    backupCurrent() {
      const file = D.currentFile(P.rawSnapshot());
      download(file.name, file.text, 'application/json');
    },
    exportCSV() {
      if (!P.exposures.length) { alertUser('Niente da esportare.'); return; }
      download(C.fileName(P.rawSnapshot().ctx), C.toCsv(P.exposures), 'text/csv;charset=utf-8');
    },
    async importCSV() {
      const file = await pickFile('.csv,text/csv');
      if (!file) return;
      let result;
      try {
        result = C.fromCsv(await file.text());
      } catch (err) {
        alertUser(message(err));
        return;
      }
      P.exposures.push(...result.records);
      if (typeof root.renderList === 'function') root.renderList();
      P.changed();
      alertUser(C.importMessage(result));
    },
  };

  /* ---- dialog, keys, draft ---- */

  function openDialog() {
    const dialog = byId('sessDialog');
    byId('sessName').value = P.rawSnapshot().name;
    if (view.store) refresh(P.state.id).catch((err) => toast(message(err)));
    renderStatus();
    if (!dialog.open) dialog.showModal();
  }

  function closeDialog() {
    const dialog = byId('sessDialog');
    if (dialog.open) dialog.close();
  }

  function onKey(event) {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || String(event.key).toLowerCase() !== 's') return;
    event.preventDefault();
    if (embedded()) root.TLNEngineBridge.notify('save');
    else openDialog();
  }

  /** Writes the automatic draft shortly after the last change of the open project. */
  function scheduleDraft() {
    root.clearTimeout(view.draftTimer);
    view.draftTimer = root.setTimeout(() => {
      renderStatus();
      if (!view.store || !P.state.dirty) return;
      A.writeDraft(view.store, view.user, P.currentBlock()).catch(() => { /* the draft is a convenience: the project is unaffected */ });
    }, DRAFT_DELAY_MS);
  }

  const ACTIONS = {
    sessOpen: openDialog, sessClose: closeDialog, userProfileCreate: commands.createProfile, sessSave: commands.save,
    sessLoad: commands.load, sessDelete: commands.remove, sessExportOne: commands.exportOne, sessExportAll: commands.exportAll,
    sessImport: commands.importJson, sessDraft: commands.recoverDraft, sessBackupCurrent: commands.backupCurrent,
    csvExport: commands.exportCSV, csvImport: commands.importCSV, sessRevisionsOpen: commands.revisions,
    sessDuplicate: commands.duplicate, sessNew: commands.newProject,
  };

  async function start() {
    for (const [id, fn] of Object.entries(ACTIONS)) {
      const el = byId(id);
      if (el) el.addEventListener('click', () => { Promise.resolve(fn()).catch((err) => alertUser(message(err))); });
    }
    byId('userProfile').addEventListener('change', () => { commands.chooseProfile(); });
    byId('sessRevisions').addEventListener('click', (event) => {
      const button = event.target.closest('[data-restore]');
      if (button) commands.restore(Number(button.dataset.restore));
    });
    byId('sessList').addEventListener('change', () => { byId('sessRevisions').hidden = true; });
    doc.addEventListener('keydown', onKey);
    for (const type of ['input', 'change', 'click']) doc.addEventListener(type, scheduleDraft, true);
    doc.addEventListener('mv:project', scheduleDraft);
    root.addEventListener('beforeunload', (event) => {
      if (!embedded() && P.state.dirty) { event.preventDefault(); event.returnValue = ''; }
    });
    try {
      view.store = await root.TLNEngineStorage.open({ prefix: A.PREFIX, readThrough: [A.LEGACY] });
      view.user = await A.getCurrentUserId(view.store);
      await A.ensureUser(view.store, view.user);
      P.state.userId = view.user;
      await A.migrateLegacy(view.store);
      await refresh();
    } catch (err) {
      view.store = null;
      for (const el of doc.querySelectorAll('#sessDialog [data-archive]')) el.disabled = true;
      byId('sessList').innerHTML = '<option value="" disabled>Archivio non disponibile</option>';
      toast('Archivio non disponibile: ' + message(err));
    }
    view.ready = true;
  }

  root.MVSessionView = Object.freeze({ open: openDialog, commands, get ready() { return !!view.ready; }, get store() { return view.store; } });
  start();
})(globalThis);
