/* The health engine's own archive over a store of TLNEngineStorage: local profiles
   ("TLN:H:USERS", current one in "TLN:H:current_user"), saved projects ("TLN:H:SESSION:" + id),
   the automatic drafts keyed by profile ("TLN:H:DRAFTS"), the personal
   library ("TLN:H:LIBRARY:" + id), the one-time migration of the old per-name store and the
   JSON backup and import. No DOM. Publishes MVSessions. */
(function (root) {
  'use strict';

  const S = root.MVSessionData;

  const PREFIX = 'TLN:H:';
  const CURRENT_USER = PREFIX + 'current_user';
  const USERS = PREFIX + 'USERS';
  const SESSION = PREFIX + 'SESSION:';
  const DRAFTS = PREFIX + 'DRAFTS';
  const LIBRARY = PREFIX + 'LIBRARY:';
  const LEGACY = PREFIX + 'legacy_workspace';
  const LEGACY_MIGRATED = LEGACY + '_migrated_names_3_2';
  const DEFAULT_USER = 'default';
  const ID = /^[A-Za-z0-9][A-Za-z0-9._-]{0,100}$/;

  const isObject = (v) => !!v && typeof v === 'object' && !Array.isArray(v);
  const now = (env) => (env && typeof env.now === 'function' ? env.now() : Date.now());
  const collator = new Intl.Collator('it', { sensitivity: 'base' });

  /** A map read from the store, without a prototype so no key can reach one. */
  function record(value) {
    return Object.assign(Object.create(null), isObject(value) ? value : {});
  }

  async function readOr(store, key, fallback) {
    try {
      const v = await store.get(key);
      return v === null ? fallback : v;
    } catch (_) {
      return fallback;
    }
  }

  /* Profiles */

  async function getCurrentUserId(store) {
    const id = await readOr(store, CURRENT_USER, null);
    return typeof id === 'string' && id.trim() ? id : DEFAULT_USER;
  }

  function setCurrentUserId(store, id) {
    return store.set(CURRENT_USER, String(id || '').trim() || DEFAULT_USER);
  }

  async function users(store) {
    return record(await readOr(store, USERS, {}));
  }

  /** The profile `id` (empty = "default"), created when missing. "default" always exists and
      is stored only once chosen, so an untouched archive holds no profile record. */
  async function ensureUser(store, id, env, keepDefault) {
    const key = String(id || '').trim() || DEFAULT_USER;
    const map = await users(store);
    if (isObject(map[key])) return map[key];
    const at = now(env);
    const user = { id: key, name: key, createdAt: at, updatedAt: at };
    if (key === DEFAULT_USER && !keepDefault) return user;
    map[key] = user;
    await store.set(USERS, map, true);
    return user;
  }

  /** Ensures the profile and makes it current. */
  async function createUser(store, id, env) {
    const key = String(id || '').trim();
    if (!key) throw new Error('Inserisci un nome profilo.');
    const user = await ensureUser(store, key, env, true);
    await setCurrentUserId(store, user.id);
    return user;
  }

  /** Profiles by name with Italian collation; "default" is always among them. */
  async function listUsers(store, env) {
    const list = Object.values(await users(store)).filter(isObject);
    if (!list.some((u) => u.id === DEFAULT_USER)) list.push(await ensureUser(store, DEFAULT_USER, env));
    return list.sort((a, b) => collator.compare(String(a.name || a.id), String(b.name || b.id)));
  }

  /* Projects */

  function sessionKey(id) {
    return typeof id === 'string' && ID.test(id) ? SESSION + id : null;
  }

  async function getSessionById(store, id) {
    const key = sessionKey(id);
    if (!key) return null;
    const s = await store.get(key);
    return isObject(s) ? s : null;
  }

  async function allSessions(store) {
    const out = [];
    for (const key of await store.keys(SESSION)) {
      const s = await readOr(store, key, null);
      if (isObject(s)) out.push(s);
    }
    return out;
  }

  /** Projects of a profile, newest first. */
  async function listSessions(store, userId) {
    return (await allSessions(store)).filter((s) => s.userId === userId).sort((a, b) => (b.updatedAt || 0) - (a.updatedAt || 0));
  }

  async function getSessionByUserAndName(store, userId, name) {
    return (await listSessions(store, userId)).find((s) => s.name === name) || null;
  }

  async function deleteSessionById(store, id) {
    const key = sessionKey(id);
    if (key) await store.remove(key, true);
  }

  async function put(store, session) {
    await store.set(SESSION + session.id, session, true);
    return session;
  }

  /** Saves the open project (`snapshot`) in `userId`; options.asCopy ignores the prior. */
  async function save(store, snapshot, userId, options, env) {
    const prior = options && options.asCopy ? null : await getSessionById(store, snapshot.id);
    const mine = await listSessions(store, userId);
    const taken = (name, ownId) => mine.some((s) => s.name === name && s.id !== ownId);
    return put(store, S.saved(snapshot, prior, userId, taken, env));
  }

  async function restoreRevision(store, id, index, env) {
    const session = await getSessionById(store, id);
    if (!session) throw new Error('Progetto non trovato.');
    return put(store, S.restored(session, index, env));
  }

  async function duplicate(store, id, name, userId, env) {
    const session = await getSessionById(store, id);
    if (!session) throw new Error('Progetto non trovato.');
    if (!String(name || '').trim() || (await listSessions(store, userId)).some((s) => s.name === String(name).trim())) {
      throw new Error(S.MSG.nameUsed);
    }
    return put(store, S.duplicated(session, name, userId, env));
  }

  /* Library */

  async function listLibrary(store, userId) {
    const out = [];
    for (const key of await store.keys(LIBRARY)) {
      const item = await store.get(key);
      if (isObject(item) && item.userId === userId) out.push(item);
    }
    return out.sort((a, b) => collator.compare(String(a.name), String(b.name)));
  }

  async function addLibrary(store, record, userId, env) {
    const item = S.libraryItem(record, userId, env);
    await store.set(LIBRARY + item.id, item, true);
    return item;
  }

  /* Automatic draft */

  /** Drafts of every profile, keyed by profile id. */
  async function drafts(store) {
    return record(await readOr(store, DRAFTS, {}));
  }

  async function writeDraft(store, userId, block, env) {
    const map = await drafts(store);
    map[userId] = { savedAt: now(env), project: block };
    return store.set(DRAFTS, map);
  }

  async function readDraft(store, userId) {
    const map = await drafts(store);
    const d = map[userId];
    return isObject(d) && isObject(d.project) ? d : null;
  }

  /* Backup and import */

  /** The backup file of the given projects (all of the profile when `ids` is absent). */
  async function backup(store, userId, ids, env) {
    const all = await listSessions(store, userId);
    const sessions = Array.isArray(ids) ? all.filter((s) => ids.includes(s.id)) : all;
    let library = null;
    try { library = await listLibrary(store, userId); } catch (_) { library = null; }
    return S.backupFile(sessions, library, userId, env);
  }

  /** Imports the projects and library of a parsed file into `userId`: { added, skipped }. */
  async function importData(store, data, userId, env) {
    const content = S.importContent(data);
    const names = new Set((await listSessions(store, userId)).map((s) => s.name));
    let added = 0;
    let skipped = 0;
    for (const source of content.sessions) {
      const session = S.imported(source, userId, env);
      if (names.has(session.name)) { skipped += 1; continue; }
      await put(store, session);
      names.add(session.name);
      added += 1;
    }
    for (const item of content.library) {
      const copy = Object.assign(root.TLNUtil.deepCopy(item), { id: root.TLNUtil.uuid('mv-lib-'), userId });
      await store.set(LIBRARY + copy.id, copy, true);
    }
    return { added, skipped };
  }

  /** One-time copy of the old per-name store into "default"; the old store is never touched. */
  async function migrateLegacy(store, env) {
    const old = await readOr(store, LEGACY, null);
    if (!isObject(old) || !Object.keys(old).length) return 0;
    await ensureUser(store, DEFAULT_USER, env);
    const listed = await readOr(store, LEGACY_MIGRATED, []);
    const done = new Set(Array.isArray(listed) ? listed : []);
    const existing = new Set((await listSessions(store, DEFAULT_USER)).map((s) => s.name));
    let added = 0;
    for (const [name, entry] of Object.entries(old)) {
      if (done.has(name)) continue;
      try {
        if (!existing.has(name)) {
          const e = isObject(entry) ? entry : {};
          const at = now(env);
          await put(store, {
            id: root.TLNUtil.uuid('mv-'), name, userId: DEFAULT_USER, ctx: isObject(e.ctx) ? e.ctx : root.MVProfessional.emptyContext(),
            exposures: Array.isArray(e.exposures) ? e.exposures : [], createdAt: at, updatedAt: at, history3: [],
          });
          existing.add(name);
          added += 1;
        }
        done.add(name);
      } catch (_) { /* an entry that cannot be stored is tried again at the next start */ }
    }
    await store.set(LEGACY_MIGRATED, [...done]);
    return added;
  }

  root.MVSessions = Object.freeze({
    PREFIX, LEGACY, LEGACY_MIGRATED, DEFAULT_USER,
    getCurrentUserId, setCurrentUserId, ensureUser, createUser, listUsers,
    getSessionById, getSessionByUserAndName, listSessions, deleteSessionById,
    save, restoreRevision, duplicate, listLibrary, addLibrary, writeDraft, readDraft, backup, importData, migrateLegacy,
  });
})(globalThis);
