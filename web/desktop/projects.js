/* The projects view "Progetti e revisioni" and everything done with saved dossiers: opening,
   saving and saving under a new name with the portable copy, managing (rename, stage,
   duplicate, export, trash), revision history with comparison and restore, the trash, opening
   JSON files with the import of their content, and earlier-version backups. Drafts, settings and
   quit are TLNDesktop's. Registers the view `projects` and the actions `desktop`, `save`,
   `saveAs`. Publishes TLNProjects. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const P = root.TLNProject;
  const C = root.TLNProjectsCore;
  const V = root.TLNProjectsView;
  const store = root.TLNStore;
  const doc = root.document;
  const VERSION = '3.0.0';
  const EMPTY_NAME = 'Inserisci il nome del fascicolo.';
  const PORTABLE_FAILED = 'Salvataggio del file JSON non riuscito.';
  const NOT_JSON = 'Il file scelto non contiene JSON leggibile.';

  const state = {
    list: [],
    filters: { search: '', type: 'all', sort: 'recent', stage: '', from: '', to: '' },
    renders: 0,
    saving: false,
    locked: false,
    pendingBackup: null,
  };
  let shell = null;
  const desktop = () => root.TLNDesktop;
  const $ = (id) => doc.getElementById(id);

  function cancelledError() {
    return Object.assign(new Error(''), { cancelled: true });
  }

  /* ---------- the view ---------- */

  async function render(container) {
    state.renders += 1;
    const ticket = state.renders;
    const list = await store.list();
    if (ticket !== state.renders || shell.state.view !== 'projects') return;
    state.list = list;
    container.innerHTML = V.projectsHtml({ list, filters: state.filters, draft: store.draft(), openId: openId() });
    for (const el of container.querySelectorAll('[data-filter]')) {
      el.addEventListener(el.tagName === 'SELECT' || el.type === 'date' ? 'change' : 'input', () => {
        state.filters[el.dataset.filter] = el.value;
        const box = container.querySelector('#projectList');
        box.innerHTML = V.listHtml(state.list, state.filters, openId());
      });
    }
  }

  function openId() {
    return shell && shell.state.p ? shell.state.p.id : null;
  }

  /** Redraws the projects view when it is the one shown. */
  async function refreshIfOpen() {
    if (!shell || shell.state.view !== 'projects') return;
    await shell.view('projects', false);
  }

  /* ---------- opening ---------- */

  async function openProject(id) {
    shell.ensureReady();
    if (!shell.confirmReplace()) return;
    const p = await store.getProject(id);
    desktop().clearTimer();
    await shell.load(p, 'dashboard');
    shell.toast('Aperta revisione ' + p.desktopRevision + ' da disco.');
  }

  /* ---------- saving ---------- */

  function setInert(on) {
    for (const el of [doc.querySelector('header.top'), $('nav'), doc.querySelector('main')]) {
      if (!el) continue;
      if (on) el.setAttribute('inert', ''); else el.removeAttribute('inert');
    }
  }

  /** Writes a portable copy of `dossier`; answers { path, name } or throws (cancelled included). */
  async function writePortable(dossier, choose) {
    const name = C.portableName(dossier.name);
    const text = JSON.stringify(dossier, null, 2);
    if (choose && typeof root.showSaveFilePicker === 'function') {
      let handle = null;
      try {
        handle = await root.showSaveFilePicker({ suggestedName: name, types: [{ description: 'Fascicolo TALVEN', accept: { 'application/json': ['.json'] } }] });
      } catch (err) {
        if (err && err.name === 'AbortError') throw cancelledError();
        if (!err || (err.name !== 'SecurityError' && err.name !== 'NotAllowedError')) throw err;
      }
      if (handle) {
        const writable = await handle.createWritable();
        try {
          await writable.write(text);
          await writable.close();
        } catch (err) {
          await writable.abort().catch(() => {});
          throw err;
        }
        return { name: handle.name };
      }
    }
    try {
      return await store.api('export?name=' + encodeURIComponent(name) + (choose ? '&choose=1' : ''), 'POST', text);
    } catch (err) {
      if (err.cancelled || err.status) throw err;
      throw new Error(PORTABLE_FAILED);
    }
  }

  function where(written) {
    return written.path || written.name;
  }

  function portableCopy(dossier) {
    const copy = U.deepCopy(dossier);
    copy.id = null;
    delete copy.desktopRevision;
    return copy;
  }

  /**
   * Saves the open dossier. o: { name, note, asNew, target ("default" | "choose" | none), stage }.
   * Answers the saved result, or null when a save was already running.
   */
  async function performSave(o) {
    if (state.saving) return null;
    state.saving = true;
    desktop().clearTimer();
    setInert(true);
    try {
      const snap = await desktop().snapshot();
      snap.name = o.name;
      snap.desktopStage = o.stage || snap.desktopStage || C.DEFAULT_STAGE;
      snap.desktopRevisionNote = o.note || '';
      if (P.isObject(snap.migration2)) snap.migration2.copyOnSave = false;
      let written = null;
      if (o.target) written = await writePortable(portableCopy(snap), o.target === 'choose');
      let saved;
      try {
        saved = await store.save(snap, { newProject: !!o.asNew || !U.isNum(snap.desktopRevision) });
      } catch (err) {
        if (written) err.message += ' La copia portabile è stata scritta in ' + where(written) + '.';
        throw err;
      }
      const p = shell.state.p;
      for (const key of ['id', 'name', 'desktopRevision', 'desktopRevisionNote', 'desktopStage', 'createdAt', 'updatedAt']) {
        if (saved[key] !== undefined) p[key] = saved[key];
      }
      p.version = VERSION;
      if (P.isObject(p.migration2)) p.migration2.copyOnSave = false;
      shell.state.dirty = false;
      await desktop().dropDraft();
      shell.status();
      await refreshIfOpen();
      shell.toast('Revisione ' + saved.desktopRevision + ' salvata.' + (written ? ' Copia JSON: ' + where(written) : ''));
      return saved;
    } finally {
      state.saving = false;
      setInert(false);
    }
  }

  function formValues(form) {
    const data = new root.FormData(form);
    const value = (key) => (data.get(key) === null ? '' : String(data.get(key)));
    return { name: value('name').trim(), stage: value('stage'), note: value('note').trim(), content: value('content'), target: value('target') };
  }

  /** Opens the save form; `submit(values)` runs on confirmation, errors stay in the form. */
  function saveForm(title, options, submit) {
    shell.dialog(title, V.saveFormHtml(Object.assign({ dataDir: (store.info() || {}).dataDir }, options)));
    const form = $('dialogBody').querySelector('form');
    const errorBox = form.querySelector('.tln-form-error');
    const nameInput = form.querySelector('input[name="name"]');
    nameInput.focus();
    nameInput.select();
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      const submitButton = form.querySelector('button[type="submit"]');
      errorBox.hidden = true;
      const values = formValues(form);
      if (!values.name) {
        errorBox.textContent = EMPTY_NAME;
        errorBox.hidden = false;
        return;
      }
      submitButton.disabled = true;
      try {
        await submit(values);
      } catch (err) {
        if (!err.cancelled) {
          errorBox.textContent = err.message;
          errorBox.hidden = false;
        }
      } finally {
        submitButton.disabled = false;
      }
    });
  }

  /** "Salva" (or, with `asNew`, "Salva con nome"). */
  async function save(asNew) {
    shell.ensureReady();
    if (state.saving) return;
    const p = shell.state.p;
    const saved = U.isNum(p.desktopRevision);
    if (asNew || !saved) {
      const name = asNew && saved ? (p.name || 'Fascicolo') + ' — copia' : (p.name || 'Nuovo fascicolo');
      saveForm(asNew ? 'Salva con nome' : 'Salva fascicolo', { name, stage: p.desktopStage, portable: !!asNew }, async (v) => {
        const done = await performSave({ name: v.name, note: v.note, asNew: true, target: asNew ? v.target || 'default' : null, stage: v.stage });
        if (done) shell.runAction('closeDialog');
      });
      return;
    }
    await performSave({ name: p.name || 'Fascicolo', note: p.desktopRevisionNote || '', asNew: false, target: null, stage: p.desktopStage });
  }

  /* ---------- managing ---------- */

  async function manage(id) {
    const p = await store.getProject(id);
    shell.dialog('Gestisci fascicolo', V.manageHtml(p));
  }

  async function emptyCopy(source, withInventory) {
    const [health, safety] = await Promise.all([shell.rpc('health', 'fresh'), shell.rpc('safety', 'fresh')]);
    const p = P.template({ health, safety });
    p.company = U.deepCopy(P.isObject(source.company) ? source.company : {});
    p.document = { date: U.todayIso(), revision: '00' };
    p.demonstration = source.demonstration === true;
    if (withInventory) {
      p.inventory = (Array.isArray(source.inventory) ? source.inventory : []).map((item) => Object.assign(U.deepCopy(item),
        { id: U.uuid('inv-'), revision: 1, links: [], verified: false }));
    }
    return p;
  }

  /** Rename / change state (`duplicate` false) or duplicate a stored dossier. */
  function renameOrDuplicate(id, duplicate) {
    return store.getProject(id).then((latest) => {
      const options = { name: duplicate ? (latest.name || 'Fascicolo') + ' — copia' : latest.name, stage: latest.desktopStage, duplicate };
      saveForm(duplicate ? 'Duplica fascicolo' : 'Rinomina fascicolo', options, async (v) => {
        const current = await store.getProject(id);
        let next = current;
        if (duplicate && v.content !== 'all') {
          next = await emptyCopy(current, v.content === 'inventory');
          next.name = v.name;
          P.mapCompany(next);
        }
        next.name = v.name;
        next.desktopStage = v.stage || C.DEFAULT_STAGE;
        next.desktopRevisionNote = v.note || (duplicate ? 'Duplicazione del fascicolo' : 'Rinominato');
        next.version = VERSION;
        const saved = await store.save(next, { newProject: duplicate });
        const open = shell.state.p;
        if (!duplicate && open && open.id === id && open.desktopRevision === current.desktopRevision) {
          open.name = saved.name;
          open.desktopRevision = saved.desktopRevision;
          open.desktopStage = saved.desktopStage;
          shell.status();
        }
        shell.runAction('closeDialog');
        await refreshIfOpen();
        shell.toast(duplicate ? 'Copia creata nell’archivio.' : 'Nome e stato aggiornati.');
      });
    });
  }

  async function exportStored(id) {
    const p = await store.getProject(id);
    const written = await writePortable(portableCopy(p), true);
    shell.toast('Copia JSON: ' + where(written));
  }

  async function trash(id) {
    const p = await store.getProject(id);
    if (!root.confirm('Spostare «' + (p.name || 'Fascicolo') + '» nel cestino dell’archivio?')) return;
    await store.del('projects', id, p.desktopRevision);
    const open = shell.state.p;
    if (open && open.id === id) {
      open.id = null;
      delete open.desktopRevision;
      shell.changed('Fascicolo rimosso dall’archivio. La copia aperta è ancora disponibile.');
    }
    shell.runAction('closeDialog');
    await refreshIfOpen();
    shell.toast('Fascicolo rimosso dall’archivio.');
  }

  async function trashList() {
    shell.dialog('Cestino progetti', V.trashHtml(await store.trashList()));
  }

  async function untrash(id) {
    const entry = (await store.trashList()).find((e) => e.id === id);
    await store.untrash(id, entry ? entry.revision : undefined);
    shell.runAction('closeDialog');
    await refreshIfOpen();
    shell.toast('Fascicolo recuperato dal cestino.');
  }

  /* ---------- revisions ---------- */

  async function history(id) {
    const revisions = (await store.revisions(id)).slice().sort((a, b) => b.revision - a.revision);
    const title = 'Revisioni · ' + (revisions.length ? revisions[0].name : '');
    shell.dialog(title, V.historyHtml(id, revisions));
  }

  /** The labels of the company, document, inventory and action forms, for the comparison. */
  function compareNames() {
    const company = root.TLNCompanyView;
    return C.compareNames({
      company: company.COMPANY_FIELDS, document: company.DOCUMENT_FIELDS, inventory: root.TLNInventory.FIELDS, actions: root.TLNActions.FIELDS,
    });
  }

  async function compare(id) {
    const first = Number($('compareFrom').value);
    const second = Number($('compareTo').value);
    const out = $('compareOut');
    if (first === second) {
      out.innerHTML = '<p class="tln-form-error">Seleziona due revisioni diverse.</p>';
      return;
    }
    const [a, b] = await Promise.all([store.getRevision(id, first), store.getRevision(id, second)]);
    out.innerHTML = V.compareHtml(C.compareRevisions(a, b, compareNames()), first, second);
  }

  async function restoreRevision(ref, asCopy) {
    const { id, revision } = C.parseRevisionRef(ref);
    const [old, latest] = await Promise.all([store.getRevision(id, revision), store.getProject(id)]);
    const open = shell.state.p;
    const isOpen = !asCopy && open && open.id === id;
    if (isOpen && !shell.confirmReplace()) return;
    const question = asCopy ? 'Creare un fascicolo indipendente dalla revisione ' + revision + '?'
      : 'Recuperare la revisione ' + revision + ' come nuova revisione del fascicolo?';
    if (!root.confirm(question)) return;
    old.desktopRevision = latest.desktopRevision;
    old.desktopRevisionNote = 'Ripristino della revisione ' + revision;
    old.version = VERSION;
    if (asCopy) old.name = (old.name || 'Fascicolo') + ' — rev. ' + revision + ' (copia)';
    const saved = await store.save(old, { newProject: asCopy });
    shell.runAction('closeDialog');
    if (isOpen) {
      desktop().clearTimer();
      await shell.load(Object.assign(old, saved), 'projects');
      await desktop().dropDraft();
    } else {
      await refreshIfOpen();
    }
    shell.toast('Salvato ' + saved.name + ' · rev. ' + saved.desktopRevision);
  }

  /** Revision references of the open dossier, newest first; none when it was never saved. */
  async function listRevisions() {
    const p = shell && shell.state.p;
    if (!p || !p.id) return [];
    return (await store.revisions(p.id)).map((r) => C.revisionRef(p.id, r.revision)).reverse();
  }

  function readRevision(ref) {
    const { id, revision } = C.parseRevisionRef(ref);
    return store.getRevision(id, revision);
  }

  /* ---------- JSON files ---------- */

  function chooseFile() {
    const input = $('desktopFile');
    input.value = '';
    return new Promise((resolve) => {
      const done = () => {
        input.removeEventListener('change', done);
        const file = input.files && input.files[0] ? input.files[0] : null;
        input.value = '';
        resolve(file);
      };
      input.addEventListener('change', done);
      input.click();
    });
  }

  async function readJson(file) {
    const text = await file.text();
    try {
      return P.parse(text);
    } catch (_) {
      throw new Error(NOT_JSON);
    }
  }

  /** Opens a JSON file: a suite dossier as an unsaved copy, other content through the import dialog. */
  async function openJson(file, purpose) {
    if (!file) return;
    const value = await readJson(file);
    const found = C.classifyFile(value);
    if (found.kind === 'legacyBackup') {
      legacyDialog(found.backup);
      return;
    }
    const list = found.list;
    if (list.length === 1 && list[0].type === 'suite' && purpose === 'open') {
      shell.ensureReady();
      if (!shell.confirmReplace()) return;
      const copy = C.openedCopy(list[0].data);
      desktop().clearTimer();
      await shell.load(copy, 'dashboard');
      shell.changed('Aperta copia dal file ' + file.name);
      shell.toast('File caricato. Salva per inserirlo nell’archivio desktop.');
      return;
    }
    shell.importDialog(list, file.name);
  }

  async function openFile(purpose) {
    const file = await chooseFile();
    if (file) await openJson(file, purpose);
  }

  /* ---------- earlier-version backups ---------- */

  function legacyDialog(backup) {
    state.pendingBackup = backup;
    shell.dialog('Archivio JSON della suite', V.legacyHtml(C.legacyBackupCounts(backup), C.convertLegacyBackup(backup)));
  }

  function migrateDialog() {
    shell.dialog('Importa da versioni precedenti', '<p>Scegli il file JSON di backup esportato dalla versione web precedente:'
      + ' i fascicoli entrano nell’archivio desktop come pratiche migrate, con le loro revisioni. Prima dell’importazione vedrai'
      + ' l’azienda e i contenuti riconosciuti.</p><div class="tln-toolbar">' + V.button('open-file', 'Scegli il file di backup…', { kind: 'btn-primary' }) + '</div>');
  }

  async function storeVersions(versions) {
    let previous = null;
    for (const version of versions) {
      const dossier = U.deepCopy(version);
      if (previous) {
        dossier.id = previous.id;
        dossier.desktopRevision = previous.desktopRevision;
      }
      dossier.desktopRevisionNote = dossier.desktopRevisionNote || 'Importazione da versione precedente';
      previous = await store.save(dossier, { newProject: !previous });
    }
    return previous;
  }

  /** Imports the pending backup whole, or only the dossier at `index`. */
  async function commitMigration(index) {
    if (!state.pendingBackup) throw new Error('Nessun archivio della versione precedente in attesa di importazione.');
    const all = C.convertLegacyBackup(state.pendingBackup);
    const chosen = index === undefined || index === '' ? all : [all[Number(index)]].filter(Boolean);
    for (const dossier of chosen) await storeVersions(dossier.versions);
    state.pendingBackup = null;
    shell.runAction('closeDialog');
    await refreshIfOpen();
    shell.toast('Pratiche migrate nell’archivio: ' + chosen.length + '.');
  }

  function chooseHistorical() {
    if (!state.pendingBackup) throw new Error('Nessun archivio della versione precedente in attesa di importazione.');
    shell.dialog('Seleziona una pratica', V.legacyChoiceHtml(C.convertLegacyBackup(state.pendingBackup)));
  }

  /* ---------- commands ---------- */

  const COMMANDS = {
    'open-file': () => openFile('open'),
    migrate: () => migrateDialog(),
    'trash-list': () => trashList(),
    untrash: (id) => untrash(id),
    open: (id) => openProject(id),
    history: (id) => history(id),
    manage: (id) => manage(id),
    rename: (id) => renameOrDuplicate(id, false),
    duplicate: (id) => renameOrDuplicate(id, true),
    portable: (id) => exportStored(id),
    trash: (id) => trash(id),
    compare: (id) => compare(id),
    'revision-restore': (ref) => restoreRevision(ref, false),
    'revision-copy': (ref) => restoreRevision(ref, true),
    'commit-migration': (index) => commitMigration(index),
    'choose-historical': () => chooseHistorical(),
  };

  /** Runs a desktop command (with a project id where needed); cancellations end silently. */
  async function doCommand(command, id) {
    const run = COMMANDS[command] || (desktop() && desktop().commands[command]);
    if (!run) throw new Error('Comando non disponibile: ' + String(command));
    try {
      await run(id);
    } catch (err) {
      if (err && err.cancelled) return;
      throw err;
    }
  }

  async function onDesktopButton(button) {
    button.disabled = true;
    try {
      await doCommand(button.dataset.command, button.dataset.id);
    } finally {
      button.disabled = false;
    }
  }

  (root.TLNPlugins = root.TLNPlugins || []).push((api) => {
    shell = api;
    api.candidates = C.candidates;
    api.registerView('projects', { label: 'Progetti e revisioni', render });
    api.registerAction('desktop', onDesktopButton);
    api.registerAction('save', () => save(false).catch(silentCancel));
    api.registerAction('saveAs', () => save(true).catch(silentCancel));
  });

  function silentCancel(err) {
    if (!err || !err.cancelled) throw err;
  }

  root.TLNProjects = {
    state,
    render: refreshIfOpen,
    save,
    scheduleDraft: () => desktop() && desktop().scheduleDraft(),
    flushDraft: (force) => desktop().writeDraft(force),
    draftStatus: (record) => desktop().draftStatus(record),
    settingsView: () => desktop().settingsView(),
    openJson,
    refreshIfOpen,
    get pendingBackup() { return state.pendingBackup; },
    doCommand,
    clearTimer: () => desktop() && desktop().clearTimer(),
    listRevisions,
    readRevision,
  };
})(globalThis);
