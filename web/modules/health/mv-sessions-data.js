/* Health engine sessions as values: the saved project built from the open one (revision,
   history of the last 30 states), restored and duplicated copies, library items, the JSON
   backup files and the projects found in an imported file with its refusals. Pure; time and
   identifiers come from `env` ({ now() } in ms, optional). Publishes MVSessionData. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;

  const NEW_NAME = 'Nuovo progetto';
  const MAX_HISTORY = 30;
  const BACKUP_SCHEMA = 'movarisch2026_sessions_backup';
  const SESSION_SCHEMA = 'movarisch2026_session';
  const ACCEPTED = ['movarisch2025_session', SESSION_SCHEMA, 'TLN:H:legacy_workspace_backup', BACKUP_SCHEMA,
    'movarisch_processi_professional_backup'];
  const LIBRARY_PROCESS = ['nome', 'model', 'material', 'processDescription', 'processType', 'operatingTemperature', 'agentsList',
    'applicabilityReason'];
  const LIBRARY_STANDARD = ['nome', 'model', 'cas', 'h', 'p', 'sdsReference', 'cmrStatus', 'cmrDetails', 'pSource', 'chemicalType',
    'pBasis3'];

  const MSG = Object.freeze({
    noName: 'Assegna un nome riconoscibile al progetto.',
    otherProfile: 'Il progetto aperto appartiene a un altro profilo. Torna al profilo originario oppure usa Salva come copia.',
    sameName: 'Esiste già un progetto con questo nome: scegline uno diverso o apri quello esistente.',
    unknownFormat: 'Formato non riconosciuto. Usa backup JSON della versione Processi (2025/2026/3.0).',
    badSchema: 'Schema di backup non supportato: ',
    badSession: 'Il backup contiene una sessione non valida. Nessun progetto importato.',
    noRevision: 'Revisione non trovata.',
    nameUsed: 'Nome già presente.',
  });

  const isObject = (v) => !!v && typeof v === 'object' && !Array.isArray(v);
  const now = (env) => (env && typeof env.now === 'function' ? env.now() : Date.now());
  const clone = (v) => U.deepCopy(v);
  const trimmed = (v) => (typeof v === 'string' ? v.trim() : '');

  function emptyDvr4() {
    return { schema: 1, company: {}, document: {}, checks: [], evidence: [], monitoring: [], groups: [], revisions: [], training: [] };
  }

  function withoutHistory(session) {
    const copy = clone(session);
    delete copy.history3;
    return copy;
  }

  function lastHistory(list) {
    return (Array.isArray(list) ? list.filter(isObject) : []).slice(-MAX_HISTORY);
  }

  /** "dd/mm/yyyy, hh:mm" in the Italian locale. */
  function stamp(ms) {
    return new Date(ms).toLocaleString('it-IT', { day: '2-digit', month: '2-digit', year: 'numeric', hour: '2-digit', minute: '2-digit' });
  }

  /**
   * The project to store for `snapshot` (the raw health block) in profile `userId`.
   * prior: the saved project with the open project's id (null for a new one or a copy);
   * nameTaken(name): whether another project of the profile has that name.
   * Throws the refusals of saving.
   */
  function saved(snapshot, prior, userId, nameTaken, env) {
    let name = trimmed(snapshot.name);
    if (!name || name === NEW_NAME) throw new Error(MSG.noName);
    let previous = isObject(prior) ? prior : null;
    if (previous && previous.userId !== userId) throw new Error(MSG.otherProfile);
    if (previous && !(isObject(previous.pro3) && isObject(previous.pro3.dvr4))) {
      // A project of an older release is kept as it was: the save becomes a new project.
      name += ' · revisione 4.0';
      previous = null;
    }
    if (nameTaken(name, previous ? previous.id : null)) throw new Error(MSG.sameName);
    const at = now(env);
    const pro3 = isObject(snapshot.pro3) ? clone(snapshot.pro3) : {};
    if (!isObject(pro3.dvr4)) pro3.dvr4 = emptyDvr4();
    const priorRevision = previous && isObject(previous.pro3) && Number.isInteger(previous.pro3.revision) ? previous.pro3.revision : 0;
    pro3.revision = priorRevision + 1;
    const history = lastHistory(previous ? previous.history3 : []);
    if (previous) history.push({ at, snapshot: withoutHistory(previous) });
    const base = previous ? clone(previous) : {};
    const body = clone(snapshot);
    delete body.tlnEditorDraft;
    return Object.assign(base, body, {
      id: previous ? previous.id : U.uuid('mv-'), name, userId,
      createdAt: previous && Number.isFinite(previous.createdAt) ? previous.createdAt : at, updatedAt: at,
      pro3, history3: history.slice(-MAX_HISTORY),
    });
  }

  /** A saved revision as a new project of the same profile. */
  function restored(session, index, env) {
    const history = Array.isArray(session && session.history3) ? session.history3 : [];
    const entry = history[index];
    if (!isObject(entry) || !isObject(entry.snapshot)) throw new Error(MSG.noRevision);
    const at = now(env);
    return Object.assign(clone(entry.snapshot), {
      id: U.uuid('mv-'), name: trimmed(entry.snapshot.name) + ' · ripristino ' + stamp(at), userId: session.userId,
      history3: [], createdAt: at, updatedAt: at,
    });
  }

  /** A copy of a project under `name` in profile `userId`. */
  function duplicated(session, name, userId, env) {
    const at = now(env);
    return Object.assign(withoutHistory(session), { id: U.uuid('mv-'), name: trimmed(name), userId, history3: [], createdAt: at, updatedAt: at });
  }

  /** The library item of a record: identification and hazard data only, never quantities or controls. */
  function libraryItem(record, userId, env) {
    const fields = record.model === 'attivita' ? LIBRARY_PROCESS : LIBRARY_STANDARD;
    const data = {};
    for (const f of fields) if (record[f] !== undefined) data[f] = clone(record[f]);
    return { id: U.uuid('mv-lib-'), userId, updatedAt: now(env), name: trimmed(record.nome), model: record.model || 'standard', data };
  }

  function isoDay(ms) {
    return new Date(ms).toISOString().slice(0, 10);
  }

  /** The backup file of `sessions`; `library` null when it could not be read. */
  function backupFile(sessions, library, userId, env) {
    const at = now(env);
    const data = {
      schema: BACKUP_SCHEMA, schemaVersion: 3, professionalVersion: '4.0.0', exportedAt: new Date(at).toISOString(), userId,
      sessions: clone(sessions), library: Array.isArray(library) ? clone(library) : [],
    };
    if (!Array.isArray(library)) data.libraryWarning = 'Libreria non disponibile';
    return { name: 'Backup_MOVARISCH_INTEGRATO_4_0_' + isoDay(at) + '.json', text: JSON.stringify(data, null, 2) };
  }

  /** The backup of the open project alone, for when the archive cannot be read. */
  function currentFile(block) {
    const data = { schema: SESSION_SCHEMA, schemaVersion: 3, session: clone(block) };
    return { name: 'Progetto_corrente_MOVARISCH_INTEGRATO_4_0.json', text: JSON.stringify(data, null, 2) };
  }

  /** Projects and library items of an imported file; throws its refusal, with nothing taken. */
  function importContent(data) {
    if (!isObject(data)) throw new Error(MSG.unknownFormat);
    let list;
    if (Array.isArray(data.sessions)) list = data.sessions;
    else if (data.session !== undefined) list = [data.session];
    else if (Array.isArray(data.exposures)) list = [data];
    else throw new Error(MSG.unknownFormat);
    if (data.schema !== undefined && !ACCEPTED.includes(data.schema)) throw new Error(MSG.badSchema + String(data.schema));
    const valid = (s) => isObject(s) && Array.isArray(s.exposures) && s.exposures.every(isObject);
    if (!list.every(valid)) throw new Error(MSG.badSession);
    return { sessions: list, library: Array.isArray(data.library) ? data.library.filter(isObject) : [] };
  }

  /** An imported project as stored in profile `userId`. */
  function imported(session, userId, env) {
    const at = now(env);
    const name = trimmed(session.name) || 'Importato ' + stamp(at);
    return Object.assign(clone(session), {
      id: U.uuid('mv-'), name, userId, updatedAt: at, createdAt: Number.isFinite(session.createdAt) ? session.createdAt : at,
      history3: lastHistory(session.history3),
    });
  }

  root.MVSessionData = Object.freeze({
    NEW_NAME, MAX_HISTORY, ACCEPTED, MSG, saved, restored, duplicated, libraryItem, backupFile, currentFile, importContent, imported,
    stamp, emptyDvr4,
  });
})(globalThis);
