/* Rules of the projects view that need no page: filtering and sorting the archive list, its
   figures, revision comparison, portable file names, revision references, what an opened JSON
   file holds (candidates, earlier-version backups) and the draft interval arithmetic.
   Pure: no document, no storage, no timers. Publishes TLNProjectsCore. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;

  const STAGES = Object.freeze(['In lavorazione', 'Da riesaminare', 'Concluso']);
  const DEFAULT_STAGE = STAGES[0];
  const TYPES = Object.freeze([['all', 'Tutti i fascicoli'], ['work', 'Pratiche di lavoro'],
    ['example', 'Dati di esempio'], ['migrated', 'Pratiche migrate']]);
  const SORTS = Object.freeze([['recent', 'Più recenti'], ['name', 'Nome A–Z'], ['company', 'Azienda A–Z']]);
  const PORTABLE_SUFFIX = '.talvenhs.json';
  const PORTABLE_MAX = 140;
  const COMPARE_ROWS = 200;
  const COMPARE_DEPTH = 25;
  const VALUE_MAX = 160;
  const IGNORED = new Set(['updatedAt', 'createdAt', 'desktopRevision', 'desktopRevisionNote', 'version', 'id', 'events', 'currentStep']);
  const TOP_LABELS = Object.freeze({
    company: 'Azienda', document: 'Documento', health: 'Salute', safety: 'Sicurezza', inventory: 'Inventario',
    groups: 'Gruppi', actions: 'Azioni', analysis2: 'Analisi integrata', groupAssignments: 'Associazioni',
    reviewLog: 'Registro riesami', imports: 'Importazioni', name: 'Nome fascicolo',
  });
  const BAD_REVISION = 'Revisione non valida.';
  const DESKTOP_BACKUP = 'Per gli archivi desktop usa Backup e ripristino.';
  const DRAFT_MIN_MS = 900;
  const DRAFT_BUSY_MS = 1000;
  const DRAFT_DEFAULT_MINUTES = 3;

  const collator = new Intl.Collator('it', { sensitivity: 'base' });

  function isObject(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
  }

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function summaryOf(entry) {
    return isObject(entry && entry.summary) ? entry.summary : {};
  }

  /* ---------- archive list ---------- */

  /** Local calendar day (yyyy-mm-dd) of an ISO time; '' when it is not a time. */
  function localDay(iso) {
    const d = new Date(iso);
    if (!iso || Number.isNaN(d.getTime())) return '';
    const pad = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
  }

  function passesType(entry, type) {
    const s = summaryOf(entry);
    if (type === 'work') return s.demonstration !== true;
    if (type === 'example') return s.demonstration === true;
    if (type === 'migrated') return !!s.source;
    return true;
  }

  /**
   * Entries that pass `filters` { search, type, stage, from, to }: the search (trimmed,
   * lower-cased) in name, company, site and document code; the stage (missing = "In
   * lavorazione"); the local day of `updatedAt` inside [from, to]; the type.
   */
  function filterEntries(entries, filters) {
    const f = filters || {};
    const search = text(f.search).trim().toLocaleLowerCase('it');
    return (Array.isArray(entries) ? entries : []).filter((entry) => {
      const s = summaryOf(entry);
      if (search) {
        const hay = [entry.name, s.company, s.site, s.documentCode].map(text).join(' ').toLocaleLowerCase('it');
        if (!hay.includes(search)) return false;
      }
      if (f.stage && (s.stage || DEFAULT_STAGE) !== f.stage) return false;
      if (f.from || f.to) {
        const day = localDay(entry.updatedAt);
        if (!day || (f.from && day < f.from) || (f.to && day > f.to)) return false;
      }
      return passesType(entry, f.type);
    });
  }

  /** A sorted copy: "recent" by `updatedAt` as text, newest first; "name" or "company" in Italian order. */
  function sortEntries(entries, sort) {
    const list = (Array.isArray(entries) ? entries : []).slice();
    if (sort === 'name') return list.sort((a, b) => collator.compare(text(a.name), text(b.name)));
    if (sort === 'company') return list.sort((a, b) => collator.compare(text(summaryOf(a).company), text(summaryOf(b).company)));
    return list.sort((a, b) => {
      const x = text(a.updatedAt);
      const y = text(b.updatedAt);
      return x < y ? 1 : x > y ? -1 : 0;
    });
  }

  /** The three figures of the view: entries, kept revisions (1 for an entry without one), last save. */
  function figures(entries) {
    const list = Array.isArray(entries) ? entries : [];
    let revisions = 0;
    let last = '';
    for (const entry of list) {
      revisions += U.isNum(entry.revision) && entry.revision > 0 ? entry.revision : 1;
      if (text(entry.updatedAt) > last) last = text(entry.updatedAt);
    }
    return { projects: list.length, revisions, last: last || null };
  }

  /* ---------- comparison ---------- */

  function label(key, depth) {
    if (typeof key === 'number') return '#' + (key + 1);
    return depth === 0 && TOP_LABELS[key] ? TOP_LABELS[key] : key;
  }

  /**
   * What the views call the parts of a dossier, for the comparison: a node has an optional
   * `label`, `fields` (child key → label, from the forms' [key, label] lists) and `keys` (child
   * key → node); a list node names its elements by their `item` field. `forms` gives the form
   * fields of the company, document, inventory and action views.
   */
  function compareNames(forms) {
    const f = forms || {};
    const fields = (list) => Object.fromEntries((Array.isArray(list) ? list : []).map(([key, name]) => [key, name]));
    return {
      keys: {
        company: { fields: fields(f.company) },
        document: { fields: fields(f.document) },
        inventory: { item: 'name', fields: fields(f.inventory) },
        actions: { item: 'title', fields: fields(f.actions) },
        groups: { item: 'name' },
        health: { keys: { exposures: { label: 'Schede', item: 'nome' } } },
        safety: { keys: { scenarios: { label: 'Scenari', item: 'name' } } },
      },
    };
  }

  /** The name a view gives to `key` under `node`, with the node for what lies below it. */
  function named(node, key, depth, a, b) {
    if (typeof key === 'number') {
      const element = [b, a].find((v) => isObject(v) && text(v[node.item]).trim());
      return { name: element ? text(element[node.item]).trim() : label(key, depth), node: { fields: node.fields } };
    }
    const child = (node.keys && node.keys[key]) || {};
    const field = node.fields && Object.prototype.hasOwnProperty.call(node.fields, key) ? node.fields[key] : '';
    return { name: field || child.label || label(key, depth), node: child };
  }

  /** How a compared value is shown. */
  function shown(value) {
    if (value === undefined) return 'Assente';
    if (value === null) return U.MISSING;
    if (Array.isArray(value)) return value.length + ' voci';
    if (isObject(value)) return 'Presente';
    if (typeof value === 'boolean') return value ? 'Sì' : 'No';
    return String(value).slice(0, VALUE_MAX);
  }

  function keysOf(a, b) {
    if (Array.isArray(a)) {
      const out = [];
      for (let i = 0; i < Math.max(a.length, b.length); i += 1) out.push(i);
      return out;
    }
    const out = Object.keys(a);
    for (const key of Object.keys(b)) if (!Object.prototype.hasOwnProperty.call(a, key)) out.push(key);
    return out;
  }

  function sameKind(a, b) {
    return (Array.isArray(a) && Array.isArray(b)) || (isObject(a) && isObject(b));
  }

  /**
   * Differences between two revisions' dossiers, walked together from the top. Keys in IGNORED
   * are skipped at every depth; below 25 levels the rest is compared as JSON text. `names`
   * (compareNames) gives each difference the `label` the views use, beside its `path` of keys.
   * Returns { total, rows: [{ path, label, from, to }] (at most 200), truncated }.
   */
  function compareRevisions(first, second, names) {
    const rows = [];
    let total = 0;
    const add = (path, labels, a, b) => {
      total += 1;
      if (rows.length < COMPARE_ROWS) rows.push({ path: path.join(' / '), label: labels.join(' / '), from: shown(a), to: shown(b) });
    };
    const walk = (a, b, path, labels, node) => {
      if (a === b) return;
      if (path.length > COMPARE_DEPTH) {
        const x = JSON.stringify(a);
        const y = JSON.stringify(b);
        if (x !== y) add(path, labels, x === undefined ? undefined : x, y === undefined ? undefined : y);
        return;
      }
      if (!sameKind(a, b)) {
        add(path, labels, a, b);
        return;
      }
      const array = Array.isArray(a);
      for (const key of keysOf(a, b)) {
        if (!array && IGNORED.has(key)) continue;
        const next = named(node, key, path.length, a[key], b[key]);
        walk(a[key], b[key], path.concat(label(key, path.length)), labels.concat(next.name), next.node);
      }
    };
    walk(first, second, [], [], names || {});
    return { total, rows, truncated: total > rows.length };
  }

  /* ---------- names and references ---------- */

  /** File name of a portable copy: forbidden characters become "_", cut to 140, then ".talvenhs.json". */
  function portableName(name) {
    const base = (text(name) || 'Fascicolo').replace(/[\\/:*?"<>|]/g, '_');
    return Array.from(base).slice(0, PORTABLE_MAX).join('') + PORTABLE_SUFFIX;
  }

  function revisionRef(id, revision) {
    return String(id) + ':' + String(revision);
  }

  /** Splits a revision reference at its last colon into { id, revision }. */
  function parseRevisionRef(ref) {
    const value = text(ref);
    const at = value.lastIndexOf(':');
    const number = Number(value.slice(at + 1));
    if (at <= 0 || !Number.isInteger(number) || number < 1) throw new Error(BAD_REVISION);
    return { id: value.slice(0, at), revision: number };
  }

  /* ---------- opened files ---------- */

  function candidate(type, name, data) {
    return { type, name: text(name), data };
  }

  /** Importable content of a parsed file, first rule that applies; a list, maybe empty. */
  function candidates(value) {
    if (Array.isArray(value)) return value.flatMap(candidates);
    if (!isObject(value)) return [];
    if (value.app === 'Talven') return [candidate('suite', value.name || 'Fascicolo', value)];
    if (value.app === 'TalvenBackup') {
      const list = [];
      if (isObject(value.current)) list.push(value.current);
      if (Array.isArray(value.projects)) list.push(...value.projects.filter(isObject));
      return list.map((p) => candidate('suite', p.name || 'Fascicolo', p));
    }
    if (value.app === 'KSV5Project') return [candidate('safety', value.name || 'Sicurezza', value)];
    if ((value.schema === 'movarisch2026_session' || value.schema === 'movarisch2025_session') && isObject(value.session)) {
      const s = value.session;
      return [candidate('health', s.name || s.nome || 'MoVaRisCh', s)];
    }
    if (Array.isArray(value.exposures)) return [candidate('health', value.name || 'MoVaRisCh', value)];
    if (isObject(value.form)) return [candidate('safetyLegacy', value.name || 'Sicurezza storica', value)];
    const list = [];
    if (value.app === 'KSV5Backup') list.push(...candidates(value.current));
    for (const key of ['sessions', 'projects', 'items', 'records']) {
      if (Array.isArray(value[key])) for (const item of value[key]) list.push(...candidates(item));
    }
    return list;
  }

  /**
   * What an opened JSON file is: { kind: "legacyBackup", backup } for a backup of the earlier
   * web version, else { kind: "candidates", list }. A desktop archive backup is refused.
   */
  function classifyFile(value) {
    if (isObject(value) && value.format === 'TALVEN_DESKTOP_BACKUP') throw new Error(DESKTOP_BACKUP);
    if (isObject(value) && value.app === 'TalvenBackup' && Array.isArray(value.projects)) return { kind: 'legacyBackup', backup: value };
    return { kind: 'candidates', list: candidates(value) };
  }

  /** A copy of a suite dossier opened from a file: no archive identity, migration noted. */
  function openedCopy(dossier) {
    const copy = U.deepCopy(dossier);
    copy.id = null;
    delete copy.desktopRevision;
    if (copy.version !== undefined && copy.version !== null && copy.version !== '3.0.0') {
      copy.desktopMigration = { source: text(copy.version), originalId: dossier.id || null, originalDate: dossier.updatedAt || null };
    }
    return copy;
  }

  /* ---------- earlier-version backups ---------- */

  function revisionDossier(entry) {
    if (!isObject(entry)) return null;
    for (const key of ['project', 'data', 'snapshot']) if (isObject(entry[key]) && entry[key].app === 'Talven') return entry[key];
    return entry.app === 'Talven' ? entry : null;
  }

  function revisionOwner(entry, dossier) {
    return text(entry.projectId || entry.project_id || (isObject(entry.project) ? '' : entry.project) || dossier.id);
  }

  function revisionNumber(entry, dossier) {
    const n = Number(entry.revision !== undefined ? entry.revision : dossier.desktopRevision);
    return Number.isFinite(n) ? n : 0;
  }

  function contentsOf(p) {
    const health = isObject(p.health) && Array.isArray(p.health.exposures) ? p.health.exposures.length : 0;
    const safety = isObject(p.safety) && Array.isArray(p.safety.scenarios) ? p.safety.scenarios.length : 0;
    const inventory = Array.isArray(p.inventory) ? p.inventory.length : 0;
    return 'Salute ' + health + ' · Sicurezza ' + safety + ' · Inventario ' + inventory;
  }

  function migrated(p, backup) {
    const copy = U.deepCopy(p);
    const source = text(copy.version) || text(backup.version) || '2.0.0';
    copy.desktopMigration = { source, originalId: p.id || null, originalDate: p.updatedAt || null };
    copy.id = null;
    delete copy.desktopRevision;
    return copy;
  }

  /**
   * The dossiers of an earlier-version backup, each with its history oldest first: { name,
   * company, contents, versions: [dossier] }. The current copy is added as the latest version
   * of its dossier when it differs from the archived one; versions carry `desktopMigration`.
   */
  function convertLegacyBackup(backup) {
    const b = isObject(backup) ? backup : {};
    const projects = (Array.isArray(b.projects) ? b.projects : []).filter((p) => isObject(p) && p.app === 'Talven');
    const history = new Map();
    for (const entry of Array.isArray(b.revisions) ? b.revisions : []) {
      const dossier = revisionDossier(entry);
      if (!dossier) continue;
      const owner = revisionOwner(entry, dossier);
      if (!history.has(owner)) history.set(owner, []);
      history.get(owner).push({ n: revisionNumber(entry, dossier), dossier });
    }
    const same = (x, y) => U.stableStringify(withoutStamps(x)) === U.stableStringify(withoutStamps(y));
    const out = projects.map((p) => {
      const older = (history.get(text(p.id)) || []).sort((x, y) => x.n - y.n).map((h) => h.dossier)
        .filter((d) => !same(d, p));
      return { id: p.id || null, versions: older.concat([p]) };
    });
    const current = isObject(b.current) && b.current.app === 'Talven' ? b.current : null;
    if (current) {
      const owner = out.find((o) => o.id && o.id === current.id);
      const latest = owner && owner.versions[owner.versions.length - 1];
      if (!owner) out.push({ id: current.id || null, versions: [current] });
      else if (!same(latest, current)) owner.versions.push(current);
    }
    return out.map((o) => {
      const last = o.versions[o.versions.length - 1];
      return {
        name: text(last.name) || 'Fascicolo',
        company: isObject(last.company) ? text(last.company.name) : '',
        contents: contentsOf(last),
        versions: o.versions.map((v) => migrated(v, b)),
      };
    });
  }

  function withoutStamps(p) {
    const copy = Object.assign({}, p);
    for (const key of IGNORED) delete copy[key];
    return copy;
  }

  function legacyBackupCounts(backup) {
    return {
      projects: Array.isArray(backup.projects) ? backup.projects.length : 0,
      revisions: Array.isArray(backup.revisions) ? backup.revisions.length : 0,
    };
  }

  /* ---------- drafts ---------- */

  /** Draft timer interval in ms from the stored minutes (3 when unset or 0). */
  function draftInterval(minutes) {
    const m = Number(minutes);
    return (Number.isFinite(m) && m > 0 ? m : DRAFT_DEFAULT_MINUTES) * 60000;
  }

  /** Delay of the draft timer: the interval less the time since the later of the last attempt and the last draft, at least 900 ms. */
  function draftDelay(now, lastAttempt, lastDraft, minutes) {
    const elapsed = now - Math.max(Number(lastAttempt) || 0, Number(lastDraft) || 0);
    return Math.max(DRAFT_MIN_MS, draftInterval(minutes) - elapsed);
  }

  root.TLNProjectsCore = Object.freeze({
    STAGES, DEFAULT_STAGE, TYPES, SORTS, COMPARE_ROWS, DRAFT_MIN_MS, DRAFT_BUSY_MS, BAD_REVISION, DESKTOP_BACKUP,
    localDay, filterEntries, sortEntries, figures, compareNames, compareRevisions, shown, portableName, revisionRef,
    parseRevisionRef, candidates, classifyFile, openedCopy, convertLegacyBackup, legacyBackupCounts,
    draftInterval, draftDelay,
  });
})(globalThis);
