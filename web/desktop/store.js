/* The browser side of the desktop archive: every request to the launcher's archive service
   under "/api/" goes through here, with same-origin credentials and JSON bodies. Errors carry
   the service's message plus `status`, `conflict` (the stored revision moved on) and
   `cancelled` (the user dismissed a native dialog of the service). Keeps the launcher
   information, the desktop settings and the last draft record read or written.
   Publishes TLNStore. */
(function (root) {
  'use strict';

  const UNREACHABLE = 'Launcher desktop non raggiungibile.';
  const NO_SESSION = 'Sessione desktop non disponibile.';
  const FAILED = 'Richiesta all’archivio desktop non riuscita.';
  const DRAFTS = 'drafts';
  const DRAFT_KEY = 'current';
  const PROJECTS = 'projects';

  let information = null;
  let desktopSettings = null;
  let draftRecord = null;

  function storeError(message, fields) {
    return Object.assign(new Error(message), { status: 0, conflict: false, cancelled: false }, fields);
  }

  const enc = (value) => encodeURIComponent(String(value));

  /**
   * One archive-service request: `path` under "/api/", `method` (GET by default), `body` (an
   * object sent as JSON, or a text sent as it is). Answers the parsed JSON; an answer holding
   * `cancelled` true and every non-2xx answer are thrown as store errors.
   */
  async function api(path, method, body) {
    const verb = (method || 'GET').toUpperCase();
    const init = { method: verb, credentials: 'same-origin', headers: { Accept: 'application/json' } };
    if (verb !== 'GET' && verb !== 'HEAD') {
      init.headers['Content-Type'] = 'application/json';
      init.headers['X-TLN'] = 'desktop';
      init.body = typeof body === 'string' ? body : JSON.stringify(body === undefined ? {} : body);
    }
    let response;
    try {
      response = await root.fetch('/api/' + String(path).replace(/^\/+/, ''), init);
    } catch (err) {
      throw storeError(UNREACHABLE);
    }
    let answer = null;
    try {
      answer = await response.json();
    } catch (_) {
      answer = null;
    }
    if (!response.ok) {
      const message = answer && typeof answer.error === 'string' && answer.error ? answer.error : FAILED;
      throw storeError(message, { status: response.status, conflict: response.status === 409 });
    }
    if (answer && answer.cancelled === true) throw storeError('', { status: response.status, cancelled: true });
    return answer;
  }

  async function readInformation() {
    let answer;
    try {
      const response = await root.fetch('/api/info', { credentials: 'same-origin', headers: { Accept: 'application/json' } });
      if (!response.ok) throw new Error(String(response.status));
      answer = await response.json();
    } catch (_) {
      throw storeError(UNREACHABLE);
    }
    if (!answer || answer.session !== true || answer.mode !== 'desktop') throw storeError(NO_SESSION);
    return answer;
  }

  /** Reads the launcher information and the settings with the archive folders. */
  async function init() {
    const info = await readInformation();
    const settings = await api('settings');
    desktopSettings = settings;
    information = Object.assign({}, info, {
      dataDir: settings.dataDir, exportsDir: settings.exportsDir, backupsDir: settings.backupsDir,
    });
    return information;
  }

  function settingsView(s) {
    return s ? {
      autosaveMinutes: s.autosaveMinutes, backupMinutes: s.backupMinutes, retention: s.retention,
      lastBackup: s.lastBackup || null, backupsDir: s.backupsDir || '',
    } : null;
  }

  async function list() {
    const answer = await api(PROJECTS);
    return Array.isArray(answer.projects) ? answer.projects : [];
  }

  async function trashList() {
    const answer = await api(PROJECTS + '?trash=1');
    return Array.isArray(answer.projects) ? answer.projects : [];
  }

  async function revisions(id) {
    const answer = await api(PROJECTS + '/' + enc(id) + '/revisions');
    return Array.isArray(answer.revisions) ? answer.revisions : [];
  }

  function save(dossier, options) {
    return api(PROJECTS, 'POST', { project: dossier, newProject: !!(options && options.newProject) });
  }

  /** A stored record (a project's latest revision, or a named record's data), or null. */
  async function get(store, key) {
    try {
      if (store === PROJECTS) return await api(PROJECTS + '/' + enc(key));
      const answer = await api('draft/' + enc(key));
      const data = answer ? answer.data : null;
      if (store === DRAFTS && key === DRAFT_KEY) draftRecord = data;
      return data === undefined ? null : data;
    } catch (err) {
      if (err.status !== 404) throw err;
      if (store === DRAFTS && key === DRAFT_KEY) draftRecord = null;
      return null;
    }
  }

  /** Writes `record` under its `id` (a project is saved as its next revision). */
  async function put(store, record) {
    if (store === PROJECTS) return save(record, { newProject: false });
    const answer = await api('draft/' + enc(record.id), 'PUT', { data: record });
    if (store === DRAFTS && record.id === DRAFT_KEY) draftRecord = record;
    return answer;
  }

  /** Deletes a record; a project goes to the trash with its revisions. */
  async function del(store, key, baseRevision) {
    const query = baseRevision === undefined || baseRevision === null ? '' : '?baseRevision=' + enc(baseRevision);
    if (store === PROJECTS) return api(PROJECTS + '/' + enc(key) + query, 'DELETE');
    try {
      return await api('draft/' + enc(key) + query, 'DELETE');
    } finally {
      if (store === DRAFTS && key === DRAFT_KEY) draftRecord = null;
    }
  }

  async function settingsWrite(values) {
    desktopSettings = Object.assign({}, desktopSettings, await api('settings', 'PUT', values));
    return settingsView(desktopSettings);
  }

  async function reload() {
    return init();
  }

  root.TLNStore = Object.freeze({
    init,
    info: () => information,
    settings: () => settingsView(desktopSettings),
    reload,
    list,
    trashList,
    getProject: (id) => api(PROJECTS + '/' + enc(id)),
    revisions,
    getRevision: (id, revision) => api(PROJECTS + '/' + enc(id) + '/revisions/' + enc(revision)),
    save,
    untrash: (id, baseRevision) => api(PROJECTS + '/' + enc(id) + '/restore', 'POST', { baseRevision }),
    get,
    put,
    del,
    settingsWrite,
    refreshDraft: () => get(DRAFTS, DRAFT_KEY),
    draft: () => draftRecord,
    noteDraft: (record) => { draftRecord = record || null; },
    api,
  });
})(globalThis);
