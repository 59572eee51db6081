/* The engine's own archive of whole safety dossiers, over a store of TLNEngineStorage: saved
   dossiers ("TLN:S:PROJECT:" + id), the recovery list of earlier saved versions
   ("TLN:S:RECOVERY", at most 30 entries over all dossiers), the automatic draft ("TLN:S:DRAFT"),
   the full backup (KSV5Backup) and the dossiers found in an imported file.
   No DOM; time and identifiers come from `env` ({ now(), random() }). Publishes KSV5Archive. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const B = root.KSV5Block;

  const PROJECT = 'TLN:S:PROJECT:';
  const DRAFT = 'TLN:S:DRAFT';
  const RECOVERY = 'TLN:S:RECOVERY';
  const SOURCE_V2 = 'TLN:S:SOURCEV2';
  const SOURCE_V4 = 'TLN:S:SOURCEV4';
  const APP_NS = 'RORIDUV_EZADORE_PROFESSIONAL_V5';
  /** Namespaces of earlier generations whose raw texts go into a full backup. */
  const HISTORICAL = Object.freeze([SOURCE_V2 + ':', SOURCE_V4 + ':', APP_NS + ':']);
  const MAX_RECOVERIES = 30;
  const BACKUP_APP = 'KSV5Backup';

  const MSG_NO_DOSSIER = 'Il file non contiene un fascicolo sicurezza (KSV5Project) né un backup dei fascicoli (KSV5Backup).';
  const MSG_MISSING = 'Fascicolo non più presente nell’archivio.';

  function isObject(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
  }

  function newId(env) {
    return 'ksv5-' + B.sceneId(env);
  }

  function iso(env) {
    return U.nowIso(env && env.now);
  }

  async function recoveries(store) {
    const list = await store.get(RECOVERY);
    return Array.isArray(list) ? list.filter((e) => isObject(e) && isObject(e.project)) : [];
  }

  /**
   * Saves a copy of `block`: under its own id, or under a new one when it has none or when
   * options.asNew. The version it replaces goes to the recovery list first. Resolves to
   * { project (the saved copy), durable (false when kept only in memory) }.
   */
  async function saveProject(store, block, options) {
    const opts = options || {};
    const env = opts.env;
    const project = U.deepCopy(block);
    const replacing = !opts.asNew && !B.blank(project.id);
    if (!replacing) project.id = newId(env);
    if (typeof opts.name === 'string' && opts.name.trim()) project.name = opts.name.trim();
    project.updatedAt = iso(env);
    let durable = true;
    if (replacing) {
      const previous = await store.get(PROJECT + project.id);
      if (isObject(previous)) {
        const list = await recoveries(store);
        list.unshift({ id: newId(env), projectId: project.id, name: String(previous.name || ''), savedAt: iso(env), project: previous });
        durable = (await store.set(RECOVERY, list.slice(0, MAX_RECOVERIES))) && durable;
      }
    }
    durable = (await store.set(PROJECT + project.id, project)) && durable;
    return { project, durable };
  }

  /** Saved dossiers, newest first: { id, name, company, scenarios, updatedAt } or { id, error }. */
  async function listProjects(store) {
    const keys = await store.keys(PROJECT);
    const out = [];
    for (const key of keys) {
      const id = key.slice(PROJECT.length);
      try {
        const p = await store.get(key);
        if (!isObject(p) || p.app !== B.APP) throw new Error('Contenuto non riconosciuto.');
        out.push({
          id, name: String(p.name || 'Nuovo fascicolo'), company: isObject(p.company) ? String(p.company.name || '') : '',
          scenarios: Array.isArray(p.scenarios) ? p.scenarios.length : 0, updatedAt: String(p.updatedAt || ''),
        });
      } catch (err) {
        out.push({ id, name: id, error: err.message, updatedAt: '' });
      }
    }
    return out.sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
  }

  async function readProject(store, id) {
    const p = await store.get(PROJECT + id);
    if (!isObject(p)) throw new Error(MSG_MISSING);
    return p;
  }

  function deleteProject(store, id) {
    return store.remove(PROJECT + id);
  }

  /** A recovery entry as a copy to open: no id, the name followed by " — recupero". */
  function recoveryCopy(entry) {
    const copy = U.deepCopy(entry.project);
    copy.id = null;
    copy.name = String(copy.name || 'Nuovo fascicolo') + ' — recupero';
    return copy;
  }

  function writeDraft(store, block) {
    return store.set(DRAFT, block);
  }

  /** The draft when it holds a safety dossier, else null. */
  async function readDraft(store) {
    let draft;
    try {
      draft = await store.get(DRAFT);
    } catch (_) {
      return null;
    }
    return isObject(draft) && draft.app === B.APP ? draft : null;
  }

  function deleteDraft(store) {
    return store.remove(DRAFT);
  }

  /** The draft as a copy to open: no id, the name followed by " — recupero bozza". */
  function draftCopy(draft) {
    const copy = U.deepCopy(draft);
    copy.id = null;
    copy.name = String(copy.name || 'Nuovo fascicolo') + ' — recupero bozza';
    return copy;
  }

  /**
   * Full backup: the current dossier, every saved dossier, the recovery list and the raw
   * texts of the earlier generations' namespaces.
   */
  async function backup(store, current, env) {
    const projects = [];
    for (const key of await store.keys(PROJECT)) {
      try {
        const p = await store.get(key);
        if (isObject(p)) projects.push(p);
      } catch (_) { /* an unreadable entry stays where it is */ }
    }
    const historical = {};
    for (const prefix of HISTORICAL) {
      for (const key of await store.keys(prefix)) {
        const text = await store.getText(key);
        if (text !== null) historical[key] = text;
      }
    }
    return {
      app: BACKUP_APP, version: 1, exportedAt: iso(env),
      current: U.deepCopy(current), projects, recoveries: await recoveries(store), historical,
    };
  }

  /** The dossiers a file offers: a KSV5Project, or a KSV5Backup's current and saved dossiers. */
  function dossiersOf(value) {
    if (isObject(value) && value.app === B.APP) return [value];
    if (isObject(value) && value.app === BACKUP_APP) {
      const list = [value.current].concat(Array.isArray(value.projects) ? value.projects : []);
      return list.filter((p) => isObject(p) && p.app === B.APP);
    }
    throw new Error(MSG_NO_DOSSIER);
  }

  /**
   * Adds every dossier of an imported file as a new copy (checked by the block rules first).
   * Resolves to { added: [names], refused: [{ name, error }], durable }.
   */
  async function importDossiers(store, value, env) {
    const added = [];
    const refused = [];
    let durable = true;
    for (const candidate of dossiersOf(value)) {
      let block;
      try {
        block = B.normalizeBlock(candidate, env);
      } catch (err) {
        refused.push({ name: String(candidate.name || ''), error: err.message });
        continue;
      }
      block.id = null;
      const saved = await saveProject(store, block, { env });
      durable = durable && saved.durable;
      added.push(saved.project.name);
    }
    return { added, refused, durable };
  }

  root.KSV5Archive = Object.freeze({
    PROJECT, DRAFT, RECOVERY, SOURCE_V2, SOURCE_V4, APP_NS, HISTORICAL, MAX_RECOVERIES, BACKUP_APP,
    saveProject, listProjects, readProject, deleteProject, recoveries, recoveryCopy,
    writeDraft, readDraft, deleteDraft, draftCopy, backup, dossiersOf, importDossiers, newId,
  });
})(globalThis);
