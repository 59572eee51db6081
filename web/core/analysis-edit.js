/* The edits of the group workspace on the dossier: groups and their explicit assignments,
   scopes (days / scenarios) with their sources, times and confirmations, scope deletion with
   its history entry, the art. 224 check of a group; and the small calculations the workspace
   draws from (the choices of the scope form, the register filter, bar scales, time line).
   Pure: the dossier (as the suite holds it, normalised on loading) is changed only by the save
   and delete functions, in place; time and new identifiers are passed in. Nothing here
   computes a risk. Publishes TLNAnalysisEdit. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const A = root.TLNAnalysis;
  const { arr, id, kind, cp } = A;

  const CONFIRMATIONS = Object.freeze([
    ['dayConfirmed', 'La giornata scelta è la più gravosa pertinente, senza mescolare giorni differenti.'],
    ['coverageConfirmed', 'L’elenco copre tutti gli agenti e tutte le fasi pertinenti al perimetro.'],
    ['homogeneousConfirmed', 'Mansione e gruppo hanno condizioni rappresentative per tutti i lavoratori inclusi.'],
    ['distinctAgentsConfirmed', 'Ho controllato identità degli agenti, fasi e assenza di duplicazioni.'],
    ['skinReview', 'La via cutanea è stata verificata (Nota 6); resta nei singoli risultati pertinenti.'],
    ['safetyCoverageConfirmed', 'Gli scenari Sicurezza coprono le condizioni pertinenti al perimetro.'],
    ['interactionsReviewed', 'Sono state esaminate incompatibilità, reazioni, propagazione e scenari incidentali combinati.'],
    ['linksConfirmed', 'Le associazioni inventario ↔ Salute/Sicurezza rappresentano lo stesso agente e le fasi dichiarate.'],
  ]);
  const NOTE7_STATUSES = Object.freeze(['review', 'not_applicable', 'verified']);
  const MEASURE_STATUSES = Object.freeze(['review', 'sufficienti', 'insufficienti']);

  const GROUP_INCOMPLETE = 'Indicare sia gruppo sia mansione.';
  const GROUP_BUSY = 'Il gruppo ha valutazioni associate o perimetri documentati: non può essere eliminato.';
  const GROUP_MISSING = 'Gruppo non trovato.';
  const SCOPE_INCOMPLETE = 'Indicare nome del perimetro e giornata.';
  const SCOPE_MISSING = 'Perimetro non trovato.';

  const FLAG_FOREIGN = 'associazione al gruppo non coerente';
  const FLAG_MISSING = 'scheda non più presente';
  const FLAG_SYNTHESIS = 'non è una scheda individuale';
  const FLAG_SCENARIO_MISSING = 'scenario non più presente';

  function text(value) {
    return value === undefined || value === null ? '' : String(value).trim();
  }

  function key(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function groupOf(p, gid) {
    return arr(p.groups).find((g) => g && key(g.id) === key(gid)) || null;
  }

  function scopeOf(p, sid) {
    return arr(p.analysis2.scopes).find((s) => s && key(s.id) === key(sid)) || null;
  }

  function assignedTo(p, module, recordId) {
    const map = p.groupAssignments && typeof p.groupAssignments === 'object' ? p.groupAssignments : {};
    return key(map[module + ':' + key(recordId)]);
  }

  /* ---------- groups and assignments ---------- */

  /** Adds a group from { name, job, site } (trimmed; name and job required). Returns it. */
  function addGroup(p, values, newId) {
    const v = values || {};
    const group = { id: newId, name: text(v.name), job: text(v.job), site: text(v.site) };
    if (!group.name || !group.job) throw new Error(GROUP_INCOMPLETE);
    p.groups.push(group);
    return group;
  }

  /**
   * Saves names, jobs and sites of the listed groups (`rows`: { id, name, job, site }; name and
   * job required) and replaces the assignments entirely with `assignments` (record key → group
   * id, empty for "Non associata"). Nothing is changed when a row is incomplete.
   */
  function saveGroups(p, rows, assignments) {
    const cleaned = arr(rows).map((r) => ({ id: r.id, name: text(r.name), job: text(r.job), site: text(r.site) }));
    if (cleaned.some((r) => !r.name || !r.job)) throw new Error(GROUP_INCOMPLETE);
    for (const row of cleaned) {
      const group = groupOf(p, row.id);
      if (group) Object.assign(group, { name: row.name, job: row.job, site: row.site });
    }
    const known = new Set(p.groups.map((g) => key(g.id)));
    const replaced = {};
    for (const [k, gid] of Object.entries(assignments || {})) replaced[k] = known.has(key(gid)) ? key(gid) : '';
    p.groupAssignments = replaced;
    return p;
  }

  /**
   * Deletes a group to which nothing is assigned and no scope refers (with its art. 224 check).
   * `pending`: group ids still chosen in an unsaved assignment form. Returns the group.
   */
  function deleteGroup(p, gid, pending) {
    const group = groupOf(p, gid);
    if (!group) throw new Error(GROUP_MISSING);
    const used = Object.values(p.groupAssignments || {}).some((v) => key(v) === key(gid))
      || arr(pending).some((v) => key(v) === key(gid))
      || arr(p.analysis2.scopes).some((s) => s && key(s.groupId) === key(gid));
    if (used) throw new Error(GROUP_BUSY);
    p.groups = p.groups.filter((g) => g !== group);
    delete p.analysis2.groupChecks[key(gid)];
    return group;
  }

  /* ---------- scopes ---------- */

  /** A new scope of the group: its assigned individual records and scenarios, nothing confirmed. */
  function newScope(p, gid, today) {
    const records = arr(p.health && p.health.exposures).filter((r) => r && kind(r) === 'individual'
      && assignedTo(p, 'health', id(r)) === key(gid));
    const scenarios = arr(p.safety && p.safety.scenarios).filter((s) => s && assignedTo(p, 'safety', s.id) === key(gid));
    const scope = {
      id: null, groupId: gid, label: '', day: '', author: '', date: today,
      healthIds: records.map(id), safetyIds: scenarios.map((s) => s.id),
      timeMode: 'manual', totalMinutes: null, intervals: [], reason: '',
      note7Status: 'review', note7Reason: '', additiveIds: [],
    };
    for (const [field] of CONFIRMATIONS) scope[field] = false;
    return scope;
  }

  /**
   * What the scope form offers: `health` (the individual records assigned to the scope's group,
   * then the scope's current sources that are not among them, each with a `flag`), `safety`
   * (likewise for scenarios) and `additive` (every additive record of the dossier).
   */
  function scopeChoices(p, scope) {
    const gid = key(scope.groupId);
    const records = arr(p.health && p.health.exposures).filter((r) => r && typeof r === 'object');
    const byId = new Map(records.map((r) => [key(id(r)), r]));
    const health = records.filter((r) => kind(r) === 'individual' && assignedTo(p, 'health', id(r)) === gid)
      .map((r) => ({ id: key(id(r)), record: r, flag: '' }));
    const offered = new Set(health.map((c) => c.id));
    for (const hid of arr(scope.healthIds).map(key)) {
      if (offered.has(hid)) continue;
      offered.add(hid);
      const record = byId.get(hid) || null;
      const flag = !record ? FLAG_MISSING : kind(record) !== 'individual' ? FLAG_SYNTHESIS : FLAG_FOREIGN;
      health.push({ id: hid, record, flag });
    }
    const scenarios = arr(p.safety && p.safety.scenarios).filter((s) => s && typeof s === 'object');
    const scenarioById = new Map(scenarios.map((s) => [key(s.id), s]));
    const safety = scenarios.filter((s) => assignedTo(p, 'safety', s.id) === gid)
      .map((s) => ({ id: key(s.id), scenario: s, flag: '' }));
    const offeredS = new Set(safety.map((c) => c.id));
    for (const sid of arr(scope.safetyIds).map(key)) {
      if (offeredS.has(sid)) continue;
      offeredS.add(sid);
      const scenario = scenarioById.get(sid) || null;
      safety.push({ id: sid, scenario, flag: scenario ? FLAG_FOREIGN : FLAG_SCENARIO_MISSING });
    }
    const additive = records.filter((r) => kind(r) === 'additive').map((r) => ({ id: key(id(r)), record: r }));
    return { health, safety, additive };
  }

  /** Checked ids in the scope's own order first, then the newly checked ones in form order. */
  function ordered(previous, checked) {
    const wanted = new Set(checked.map(key));
    const kept = arr(previous).map(key).filter((x) => wanted.has(x));
    const seen = new Set(kept);
    return kept.concat(checked.map(key).filter((x) => !seen.has(x) && seen.add(x)));
  }

  /**
   * Saves the scope form. `values`: label, day, author, date, reason, note7Reason (texts),
   * timeMode, totalMinutes (text), note7Status, the eight confirmations (booleans), healthIds,
   * safetyIds, additiveIds (checked ids) and intervals ({ sourceId, start, end } rows).
   * `scopeId` null adds a new scope to the group `groupId`; otherwise the scope is edited after
   * a `scope` history entry with its previous state. The stored combination is never touched.
   * options: { at (ISO time), newId }. Returns the saved scope.
   */
  function saveScope(p, scopeId, groupId, values, options) {
    const v = values || {};
    const o = options || {};
    const label = text(v.label);
    const day = text(v.day);
    if (!label || !day) throw new Error(SCOPE_INCOMPLETE);
    const a = p.analysis2;
    const existing = scopeId === null || scopeId === undefined ? null : scopeOf(p, scopeId);
    if (scopeId !== null && scopeId !== undefined && !existing) throw new Error(SCOPE_MISSING);
    const total = text(v.totalMinutes);
    const fields = {
      label, day, author: text(v.author), date: text(v.date),
      healthIds: ordered(existing ? existing.healthIds : [], arr(v.healthIds)),
      safetyIds: ordered(existing ? existing.safetyIds : [], arr(v.safetyIds)),
      additiveIds: ordered(existing ? existing.additiveIds : [], arr(v.additiveIds)),
      timeMode: v.timeMode === 'intervals' ? 'intervals' : 'manual',
      totalMinutes: total === '' ? null : U.toNumber(total),
      intervals: arr(v.intervals).map((i) => ({ sourceId: text(i.sourceId), start: text(i.start), end: text(i.end) }))
        .filter((i) => i.sourceId || i.start || i.end),
      reason: text(v.reason),
      note7Status: NOTE7_STATUSES.includes(v.note7Status) ? v.note7Status : 'review',
      note7Reason: text(v.note7Reason),
    };
    for (const [field] of CONFIRMATIONS) fields[field] = v[field] === true;
    if (existing) {
      A.remember(p, { at: o.at, type: 'scope', snapshot: cp(existing) });
      return Object.assign(existing, fields);
    }
    const scope = Object.assign({ id: o.newId, groupId }, fields);
    a.scopes.push(scope);
    return scope;
  }

  /** Removes a scope after a `deletedScope` history entry; its records stay. Returns the scope. */
  function deleteScope(p, scopeId, at) {
    const scope = scopeOf(p, scopeId);
    if (!scope) throw new Error(SCOPE_MISSING);
    A.remember(p, { at, type: 'deletedScope', snapshot: cp(scope) });
    const a = p.analysis2;
    a.scopes = a.scopes.filter((s) => s !== scope);
    return scope;
  }

  /* ---------- art. 224 check ---------- */

  /**
   * Replaces the group's check with `values`: measures (seven { status, evidence }), author,
   * date, conclusion, confirmed. Returns the stored check.
   */
  function saveCheck(p, gid, values) {
    const v = values || {};
    if (!groupOf(p, gid)) throw new Error(GROUP_MISSING);
    const given = arr(v.measures);
    const check = {
      measures: A.measureLabels.map((label, i) => {
        const m = given[i] || {};
        return { label, status: MEASURE_STATUSES.includes(m.status) ? m.status : 'review', evidence: text(m.evidence) };
      }),
      author: text(v.author), date: text(v.date), conclusion: text(v.conclusion), confirmed: v.confirmed === true,
    };
    p.analysis2.groupChecks[key(gid)] = check;
    return check;
  }

  /* ---------- what the view draws ---------- */

  /**
   * Register rows matching `search` (lower-cased name, type and phase) and `filter`: "all",
   * "issues" (rows with pending points) or "high" (R ≥ 15 or LR ≥ 50).
   */
  function visibleRows(rows, search, filter) {
    const needle = text(search).toLowerCase();
    return arr(rows).filter((row) => {
      if (filter === 'issues' && !arr(row.pending).length) return false;
      if (filter === 'high' && !((row.hmax !== null && row.hmax >= 15) || (row.smax !== null && row.smax >= 50))) return false;
      if (!needle) return true;
      return [row.name, row.type, row.phase].some((x) => key(x).toLowerCase().includes(needle));
    });
  }

  /**
   * Bar widths in per cent: the scale runs from 0 to the largest of the values and `floor`
   * (21 for health R, 150 for safety LR), never below 1; a present value is at least 0.8 %
   * wide, a missing one has no bar (null).
   */
  function bars(values, floor) {
    const present = values.map(A.num).filter((v) => v !== null);
    const max = Math.max(1, floor, ...present);
    const widths = values.map((v) => {
      const n = A.num(v);
      return n === null ? null : Math.max(0.8, Math.min(100, (Math.max(0, n) / max) * 100));
    });
    return { max, widths };
  }

  /**
   * The time line of a scope's intervals: per interval its left offset and width in per cent,
   * between the earliest start and the latest end (a span of at least one minute); intervals
   * whose times are not valid clock times get no bar (null).
   */
  function timeline(intervals) {
    const spans = arr(intervals).map((i) => {
      const start = A.minute(i && i.start);
      const end = A.minute(i && i.end);
      return start !== null && end !== null && end > start ? [start, end] : null;
    });
    const valid = spans.filter(Boolean);
    if (!valid.length) return spans.map(() => null);
    const from = Math.min(...valid.map((s) => s[0]));
    const to = Math.max(...valid.map((s) => s[1]));
    const span = Math.max(1, to - from);
    return spans.map((s) => (s ? { left: ((s[0] - from) / span) * 100, width: ((s[1] - s[0]) / span) * 100 } : null));
  }

  root.TLNAnalysisEdit = Object.freeze({
    CONFIRMATIONS,
    addGroup, saveGroups, deleteGroup, newScope, scopeChoices, saveScope, deleteScope, saveCheck,
    visibleRows, bars, timeline, groupOf, scopeOf,
  });
})(globalThis);
