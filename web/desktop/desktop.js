/* The desktop side of the open dossier: the saving snapshot, drafts (timer, forced writes, the
   write when the page is hidden, review, restore as a copy, deletion), the settings dialog,
   "Esegui backup ora", the archive folder change and "Chiudi applicazione".
   Publishes TLNDesktop. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const P = root.TLNProject;
  const V = root.TLNProjectsView;
  const store = root.TLNStore;
  const doc = root.document;
  const $ = (id) => doc.getElementById(id);
  const AUTOSAVE = [1, 3, 5, 10];
  const BACKUPS = [0, 15, 30, 60];
  const RETENTION_DEFAULT = 10;

  let shell = null;
  let drafts = null;
  const projects = () => root.TLNProjects;

  /** The saving snapshot: engines synchronised into the dossier, a deep copy at version 3.0.0. */
  async function snapshot() {
    shell.ensureReady();
    await shell.sync();
    const copy = U.deepCopy(shell.state.p);
    copy.version = '3.0.0';
    return copy;
  }

  /**
   * The dossier with the engines' current blocks, for a draft. Unlike the saving snapshot it
   * leaves the shell's dossier alone: a draft timer firing while a command of the shell is
   * between its own sync and its load must not put older engine blocks back into the dossier.
   */
  async function draftSnapshot() {
    shell.ensureReady();
    const [health, safety] = await Promise.all([shell.rpc('health', 'snapshot'), shell.rpc('safety', 'snapshot')]);
    if (!health || !P.isObject(health.project) || !safety || !P.isObject(safety.project)) {
      throw new Error('Risposta dei moduli non valida: bozza non scritta.');
    }
    const copy = U.deepCopy(shell.state.p);
    copy.health = health.project;
    copy.safety = safety.project;
    copy.version = '3.0.0';
    return copy;
  }

  function saveState(text) {
    const el = $('saveState');
    if (el) el.textContent = text;
  }

  function blocked() {
    const s = projects().state;
    return s.saving || s.locked;
  }

  function start(api) {
    shell = api;
    drafts = root.TLNDrafts.create({
      clock: () => Date.now(),
      timers: { set: (fn, ms) => root.setTimeout(fn, ms), clear: (id) => root.clearTimeout(id) },
      shell,
      store,
      snapshot: draftSnapshot,
      blocked,
      onWritten: (record, shown) => { if (shown) saveState('Bozza su disco · ' + U.formatDateTime(record.at)); },
      onFailure: (err) => {
        saveState('Bozza da salvare');
        shell.toast(err.message);
      },
      onDropFailure: (message) => shell.toast(message),
    });
    doc.addEventListener('visibilitychange', () => {
      if (doc.visibilityState === 'hidden' && shell.state.dirty) drafts.flush(false).catch((err) => console.error(err));
    });
  }

  /* ---------- drafts ---------- */

  function draftStatus(record) {
    store.noteDraft(record && record.snapshot ? record : null);
  }

  async function reviewDraft() {
    const record = await store.refreshDraft();
    if (!record || !record.snapshot) {
      await projects().refreshIfOpen();
      shell.toast('Nessuna bozza disponibile.');
      return;
    }
    shell.dialog('Recupero bozza', '<p><strong>' + U.escapeHtml(record.snapshot.name || 'Fascicolo') + '</strong></p>'
      + '<p>Ultima registrazione · ' + U.escapeHtml(U.formatDateTime(record.at)) + '</p>'
      + '<p>Apri una copia di lavoro con i dati e i campi in compilazione conservati al momento della bozza.</p>'
      + '<div class="tln-toolbar">' + V.button('take-draft', 'Ripristina bozza come copia', { kind: 'btn-primary' })
      + V.button('clear-draft', 'Elimina bozza', { kind: 'btn-danger' }) + '</div>');
  }

  async function takeDraft() {
    const record = store.draft();
    if (!record || !record.snapshot) throw new Error('Nessuna bozza disponibile.');
    shell.ensureReady();
    if (!shell.confirmReplace()) return;
    const copy = U.deepCopy(record.snapshot);
    copy.id = null;
    delete copy.desktopRevision;
    copy.name = (copy.name || 'Fascicolo') + ' — recuperato';
    drafts.clearTimer();
    shell.runAction('closeDialog');
    await shell.load(copy, 'dashboard');
    shell.changed('Bozza desktop ripristinata come copia.');
    shell.toast('Bozza ripristinata. Salva per confermare la prima revisione.');
  }

  async function clearDraft() {
    try {
      await store.del(root.TLNDrafts.STORE, root.TLNDrafts.KEY);
    } catch (err) {
      if (err.status !== 404) throw err;
    }
    drafts.disown();
    shell.runAction('closeDialog');
    await projects().refreshIfOpen();
  }

  /** After a recovered draft was applied: offers it for review when one exists. */
  async function reviewRestoredDraft(key) {
    if (key !== 'current' && key !== 'draft/current') return false;
    drafts.clearTimer();
    const record = await store.refreshDraft();
    if (!record) return false;
    await projects().refreshIfOpen();
    await reviewDraft();
    return true;
  }

  /* ---------- settings ---------- */

  function minutesLabel(n) {
    return n === 0 ? 'Disattivato' : n + ' min';
  }

  function settingsHtml(s, info) {
    const autosave = AUTOSAVE.includes(s.autosaveMinutes) ? s.autosaveMinutes : AUTOSAVE[0];
    const backup = BACKUPS.includes(s.backupMinutes) ? s.backupMinutes : BACKUPS[0];
    const retention = Number.isInteger(s.retention) ? s.retention : RETENTION_DEFAULT;
    const folder = (label, value) => '<p><strong>' + U.escapeHtml(label) + '</strong> · <code>' + U.escapeHtml(value || '') + '</code></p>';
    return '<form class="tln-form tln-settings"><div class="tln-form-grid">'
      + V.select('autosaveMinutes', 'Intervallo bozza di lavoro', AUTOSAVE.map((n) => [n, minutesLabel(n)]), autosave)
      + V.select('backupMinutes', 'Backup automatico dell’archivio', BACKUPS.map((n) => [n, minutesLabel(n)]), backup)
      + '<label class="tln-field"><span>Numero di backup automatici conservati</span><input type="number" name="retention" min="1" max="365" step="1" required value="'
      + U.escapeHtml(retention) + '"></label></div>'
      + '<p class="tln-note">Il launcher esegue i backup automatici mentre l’applicazione è aperta. Ultimo backup · '
      + U.escapeHtml(U.formatDateTime(s.lastBackup)) + '</p>'
      + '<p class="tln-form-error" role="alert" hidden></p>'
      + '<div class="tln-toolbar"><button type="submit" class="btn-primary">Salva impostazioni</button>'
      + V.button('run-backup', 'Esegui backup ora') + '</div></form>'
      + '<section class="tln-folders"><h3>Cartelle del computer</h3>' + folder('Archivio', info.dataDir) + folder('Esportazioni', info.exportsDir)
      + folder('Backup automatici', s.backupsDir || info.backupsDir || '')
      + '<div class="tln-toolbar">' + V.button('change-folder', 'Cambia cartella archivio…') + V.button('quit', 'Chiudi applicazione', { kind: 'btn-danger' })
      + '</div></section>';
  }

  function settingsView() {
    shell.dialog('Impostazioni desktop', settingsHtml(store.settings() || {}, store.info() || {}));
    const form = $('dialogBody').querySelector('form');
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      const errorBox = form.querySelector('.tln-form-error');
      errorBox.hidden = true;
      try {
        await store.settingsWrite({
          autosaveMinutes: Number(form.elements.autosaveMinutes.value),
          backupMinutes: Number(form.elements.backupMinutes.value),
          retention: Number(form.elements.retention.value),
        });
        if (shell.state.dirty) {
          drafts.clearTimer();
          drafts.schedule();
        }
        shell.runAction('closeDialog');
        shell.toast('Impostazioni salvate.');
      } catch (err) {
        errorBox.textContent = err.message;
        errorBox.hidden = false;
      }
    });
  }

  async function runBackup() {
    const answer = await store.api('backups/run', 'POST', {});
    shell.toast('Backup dell’archivio scritto: ' + (answer.path || answer.name));
  }

  /* ---------- archive folder ---------- */

  function folderDialog() {
    const info = store.info() || {};
    shell.dialog('Cambia cartella dell’archivio', '<p>Scegli la cartella dell’archivio da aprire. I fascicoli dell’archivio precedente resteranno'
      + ' disponibili nella loro cartella. La pratica aperta resta nella finestra come copia, pronta da salvare nel nuovo archivio.</p>'
      + '<label class="tln-field tln-wide"><span>Percorso assoluto sul computer</span><input type="text" id="folderPath" value="'
      + U.escapeHtml(info.dataDir || '') + '"></label><div class="tln-toolbar">' + V.button('choose-folder', 'Seleziona cartella…')
      + V.button('use-folder', 'Usa il percorso indicato', { kind: 'btn-primary' }) + '</div><p id="folderStatus" class="tln-note" role="status"></p>');
  }

  async function switchFolder(body) {
    const status = $('folderStatus');
    const before = (store.info() || {}).dataDir;
    const p = shell.state.p;
    drafts.clearTimer();
    try {
      if (shell.state.dirty) await drafts.flush(false);
      projects().state.locked = true;
      const answer = await store.api('settings/folder', 'POST', body);
      const info = await store.reload();
      await store.refreshDraft();
      if (info.dataDir !== before && answer.changed !== false && p) {
        p.id = null;
        delete p.desktopRevision;
        p.desktopRevisionNote = '';
        shell.state.dirty = true;
        shell.state.lastDraft = 0;
      }
      projects().state.locked = false;
      shell.runAction('closeDialog');
      await shell.view('projects', false);
      shell.status();
      shell.toast('Archivio aperto · ' + info.dataDir);
    } catch (err) {
      if (!err.cancelled && status) status.textContent = err.message;
    } finally {
      projects().state.locked = false;
    }
  }

  /* ---------- quit ---------- */

  function quitDialog() {
    shell.dialog('Chiudi applicazione', '<p>Terminare la sessione locale di TALVEN Desktop su questo computer? Il launcher si chiude:'
      + ' per riprendere il lavoro occorrerà avviarlo di nuovo.</p><p id="quitStatus" class="tln-form-error" role="alert" hidden></p>'
      + '<div class="tln-toolbar"><button type="button" data-action="closeDialog">Annulla</button>'
      + V.button('quit-confirm', 'Chiudi applicazione', { kind: 'btn-danger' }) + '</div>');
  }

  async function quit() {
    const status = $('quitStatus');
    const fail = (message) => {
      status.textContent = message;
      status.hidden = false;
    };
    // Unsaved work goes to a draft first, so closing never drops it silently.
    if (shell.state.dirty) {
      try {
        drafts.clearTimer();
        await drafts.flush(false);
      } catch (err) {
        fail('Bozza non scritta: ' + err.message + ' Salva il fascicolo prima di chiudere.');
        return;
      }
    }
    let ok = false;
    try {
      const response = await root.fetch('/api/quit', { method: 'POST', credentials: 'same-origin', headers: { 'Content-Type': 'application/json' }, body: '{}' });
      ok = response.ok;
    } catch (_) {
      ok = false;
    }
    if (!ok) {
      fail('Il launcher non ha confermato la chiusura: l’applicazione resta aperta.');
      return;
    }
    shell.state.dirty = false;
    shell.runAction('closeDialog');
    doc.body.innerHTML = '<main class="tln-main tln-closed"><section class="card tln-card"><h1>Sessione terminata</h1>'
      + '<p>TALVEN Desktop è stato chiuso su questo computer. Puoi chiudere questa finestra.</p></section></main>';
  }

  const commands = {
    settings: () => settingsView(),
    draft: () => reviewDraft(),
    'take-draft': () => takeDraft(),
    'clear-draft': () => clearDraft(),
    'run-backup': () => runBackup(),
    'change-folder': () => folderDialog(),
    'choose-folder': () => switchFolder({ choose: true }),
    'use-folder': () => switchFolder({ path: ($('folderPath').value || '').trim() }),
    quit: () => quitDialog(),
    'quit-confirm': () => quit(),
  };

  (root.TLNPlugins = root.TLNPlugins || []).push(start);

  root.TLNDesktop = {
    commands,
    snapshot,
    flushDraft: () => drafts.flush(true),
    writeDraft: (force) => drafts.flush(!!force),
    scheduleDraft: () => drafts && drafts.schedule(),
    clearTimer: () => drafts && drafts.clearTimer(),
    dropDraft: () => drafts.drop(),
    draftStatus,
    settingsView,
    reviewRestoredDraft,
    listRevisions: () => projects().listRevisions(),
    readRevision: (ref) => projects().readRevision(ref),
    info: () => store.info(),
    settings: () => store.settings(),
  };
})(globalThis);
