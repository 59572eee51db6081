'use strict';
// Rules of the projects view: filters and sorting of the archive list, its figures, revision
// comparison, portable names, revision references, what an opened file holds and the import of
// an earlier-version backup.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness.js');

const ctx = load(['assets/tln-util.js', 'desktop/projects-core.js']);
const C = ctx.TLNProjectsCore;
const plain = (value) => JSON.parse(JSON.stringify(value));

/** A local time as ISO text, so calendar-day filters hold in any time zone. */
const local = (y, m, d, h = 12) => new Date(y, m - 1, d, h, 0, 0).toISOString();

const ENTRIES = [
  { id: 'a', name: 'Officina Rossi', revision: 3, updatedAt: local(2026, 3, 10),
    summary: { company: 'Rossi S.p.A.', site: 'Torino', documentCode: 'DVR-01', stage: 'Concluso', demonstration: false } },
  { id: 'b', name: 'Esempio completo', revision: 1, updatedAt: local(2026, 3, 12, 0),
    summary: { company: 'Ćeramiche Demo', site: 'Faenza', documentCode: '', demonstration: true } },
  { id: 'c', name: 'àrchivio vecchio', updatedAt: local(2026, 3, 11, 23),
    summary: { company: 'Bianchi', site: '', documentCode: 'LEG-9', stage: 'Da riesaminare', source: '2.0.0' } },
  { id: 'd', name: 'Zeta', revision: 2, updatedAt: 'non una data', summary: { company: 'acme', stage: 'In lavorazione' } },
];

test('filters keep the entries that pass every criterion', () => {
  const cases = [
    [{}, ['a', 'b', 'c', 'd']],
    [{ search: '  ROSSI ' }, ['a']],
    [{ search: 'faenza' }, ['b']],
    [{ search: 'leg-9' }, ['c']],
    [{ search: 'torino dvr' }, ['a']], // the fields are joined by blanks
    [{ search: 'torinodvr' }, []],
    [{ type: 'work' }, ['a', 'c', 'd']],
    [{ type: 'example' }, ['b']],
    [{ type: 'migrated' }, ['c']],
    [{ stage: 'In lavorazione' }, ['b', 'd']], // a missing stage counts as "In lavorazione"
    [{ stage: 'Concluso' }, ['a']],
    [{ from: '2026-03-11' }, ['b', 'c']], // bounds included, an invalid date never passes a range
    [{ to: '2026-03-11' }, ['a', 'c']],
    [{ from: '2026-03-11', to: '2026-03-11' }, ['c']],
    [{ from: '2026-03-12', to: '2026-03-12', type: 'work' }, []],
  ];
  for (const [filters, ids] of cases) {
    assert.deepEqual(plain(C.filterEntries(ENTRIES, filters).map((e) => e.id)), ids, JSON.stringify(filters));
  }
});

test('sorting: newest first as text, names and companies in Italian order, input untouched', () => {
  const ids = (sort) => plain(C.sortEntries(ENTRIES, sort).map((e) => e.id));
  assert.deepEqual(ids('recent'), ['d', 'b', 'c', 'a']); // "non una data" sorts as text above ISO times
  assert.deepEqual(ids('name'), ['c', 'b', 'a', 'd']); // accents and case do not push "àrchivio" to the end
  assert.deepEqual(ids('company'), ['d', 'c', 'b', 'a']);
  assert.deepEqual(ENTRIES.map((e) => e.id), ['a', 'b', 'c', 'd']);
  assert.deepEqual(plain(C.sortEntries([{ id: 'x' }, { id: 'y', summary: { company: 'B' } }], 'company').map((e) => e.id)), ['x', 'y']);
});

test('figures: entries, revisions with 1 for an entry without one, latest save as text', () => {
  assert.deepEqual(plain(C.figures(ENTRIES)), { projects: 4, revisions: 7, last: 'non una data' });
  assert.deepEqual(plain(C.figures([])), { projects: 0, revisions: 0, last: null });
});

const base = () => ({
  app: 'Talven', id: 'p1', name: 'Fascicolo', version: '3.0.0', updatedAt: '2026-01-01T00:00:00.000Z',
  company: { name: 'Rossi' },
  inventory: [{ id: 'i1', name: 'Acetone', revision: 1 }],
  health: { exposures: [{ uid: 'h1', nome: 'Verniciatura', Rcum: 12 }] },
  safety: { app: 'KSV5Project', scenarios: [] },
  events: [],
});

test('comparison ignores stamps and identities at every depth', () => {
  const a = base();
  const b = base();
  Object.assign(b, { updatedAt: '2026-02-02T00:00:00.000Z', createdAt: 'x', desktopRevision: 4, desktopRevisionNote: 'n', version: '2.0.0', events: [{ at: 'now' }] });
  b.inventory[0].id = 'another-uuid';
  b.health.exposures[0].updatedAt = 'later';
  b.safety.currentStep = 7;
  const same = C.compareRevisions(a, b);
  assert.equal(same.total, 0);
  assert.equal(same.rows.length, 0);
});

test('comparison names paths and shows values in the table form', () => {
  const a = base();
  const b = base();
  b.name = 'Fascicolo nuovo';
  b.company.site = 'Torino';
  b.inventory.push({ id: 'i2', name: 'Toluene' });
  b.health.exposures[0].Rcum = 14.5;
  b.health.exposures[0].verified = true;
  a.health.exposures[0].verified = false;
  a.groupAssignments = { 'health:h1': 'g1' };
  b.groupAssignments = {};
  a.safety.document = null;
  b.safety.document = { code: 'X' };
  b.reviewLog = ['x'.repeat(300)];
  const out = C.compareRevisions(a, b);
  assert.deepEqual(plain(out.rows).map(({ path, from, to }) => ({ path, from, to })), [
    { path: 'Nome fascicolo', from: 'Fascicolo', to: 'Fascicolo nuovo' },
    { path: 'Azienda / site', from: 'Assente', to: 'Torino' },
    { path: 'Inventario / #2', from: 'Assente', to: 'Presente' },
    { path: 'Salute / exposures / #1 / Rcum', from: '12', to: '14.5' },
    { path: 'Salute / exposures / #1 / verified', from: 'No', to: 'Sì' },
    { path: 'Sicurezza / document', from: '—', to: 'Presente' },
    { path: 'Associazioni / health:h1', from: 'g1', to: 'Assente' },
    { path: 'Registro riesami', from: 'Assente', to: '1 voci' },
  ]);
  assert.ok(out.rows.every((r) => r.label === r.path), 'without the views\' names every label is the path');
  assert.equal(out.total, 8);
  assert.equal(out.truncated, false);
});

test('comparison labels each difference as the views name it, keeping the path', () => {
  const names = C.compareNames({
    company: [['workers', 'Lavoratori (numero, non somma dei gruppi)'], ['site', 'Sito / unità produttiva']],
    document: [['author', 'Redatto da', 'text']],
    inventory: [['sds', 'SDS / fonte, revisione e data', 'text']],
    actions: [['owner', 'Responsabile', 'text']],
  });
  const a = base();
  const b = base();
  b.company.workers = '12';
  a.document = { author: '' };
  b.document = { author: 'Ing. Neri' };
  b.inventory[0].sds = 'SDS rev. 5';
  a.actions = [{ title: 'Formazione', owner: 'RSPP' }];
  b.actions = [{ title: 'Formazione', owner: 'Capo reparto' }, { title: '  ' }];
  b.health.exposures[0].Rcum = 14.5;
  b.safety.scenarios = [{ name: 'Travaso' }];
  b.company.newKey = 'x';
  const rows = plain(C.compareRevisions(a, b, names).rows).map((r) => [r.label, r.path]);
  assert.deepEqual(rows, [
    ['Azienda / Lavoratori (numero, non somma dei gruppi)', 'Azienda / workers'],
    ['Azienda / newKey', 'Azienda / newKey'],
    ['Inventario / Acetone / SDS / fonte, revisione e data', 'Inventario / #1 / sds'],
    ['Salute / Schede / Verniciatura / Rcum', 'Salute / exposures / #1 / Rcum'],
    ['Sicurezza / Scenari / Travaso', 'Sicurezza / scenarios / #1'],
    ['Documento / Redatto da', 'Documento / author'],
    ['Azioni / Formazione / Responsabile', 'Azioni / #1 / owner'],
    ['Azioni / #2', 'Azioni / #2'],
  ]);
});

test('comparison: 250 differences give 200 rows and the truncation flag', () => {
  const a = base();
  const b = base();
  a.groups = Array.from({ length: 250 }, (_, i) => ({ name: 'G' + i }));
  b.groups = Array.from({ length: 250 }, (_, i) => ({ name: 'H' + i }));
  const out = C.compareRevisions(a, b);
  assert.equal(out.total, 250);
  assert.equal(out.rows.length, 200);
  assert.equal(out.truncated, true);
  assert.equal(out.rows[199].path, 'Gruppi / #200 / name');
});

test('comparison below 25 levels reports the rest whole, as JSON text', () => {
  const nest = (depth, leaf) => (depth === 0 ? leaf : { k: nest(depth - 1, leaf) });
  const a = { deep: nest(30, { v: 1, id: 'same' }) };
  const b = { deep: nest(30, { v: 1, id: 'other' }) };
  const out = C.compareRevisions(a, b);
  assert.equal(out.total, 1); // past the depth limit even an `id` counts
  const row = out.rows[0];
  assert.equal(row.path.split(' / ').length, 26);
  assert.equal(row.from, JSON.stringify(nest(5, { v: 1, id: 'same' })));
});

test('portable names replace forbidden characters and cut the name to 140 characters', () => {
  const cases = [
    ['a/b:c', 'a_b_c.talvenhs.json'],
    ['\\*?"<>|', '_______.talvenhs.json'],
    ['', 'Fascicolo.talvenhs.json'],
    [null, 'Fascicolo.talvenhs.json'],
    ['Società è', 'Società è.talvenhs.json'],
    ['x'.repeat(200), 'x'.repeat(140) + '.talvenhs.json'],
    ['😀'.repeat(150), '😀'.repeat(140) + '.talvenhs.json'],
  ];
  for (const [name, file] of cases) assert.equal(C.portableName(name), file, String(name));
});

test('revision references split at the last colon', () => {
  assert.deepEqual(plain(C.parseRevisionRef('abc:4')), { id: 'abc', revision: 4 });
  assert.deepEqual(plain(C.parseRevisionRef('a:b:12')), { id: 'a:b', revision: 12 });
  assert.equal(C.revisionRef('a:b', 12), 'a:b:12');
  for (const bad of [':4', '4', '', 'abc:', 'abc:x', 'abc:0', 'abc:1.5', null]) {
    assert.throws(() => C.parseRevisionRef(bad), { message: 'Revisione non valida.' }, String(bad));
  }
});

test('candidate recognition, first rule that applies', () => {
  const safety = (name) => ({ app: 'KSV5Project', name, scenarios: [] });
  const suite = { app: 'Talven', name: 'Pratica', health: {}, safety: {} };
  const cases = [
    ['a list of two safety projects', [safety('A'), safety('B')], [['safety', 'A'], ['safety', 'B']]],
    ['a suite dossier', suite, [['suite', 'Pratica']]],
    ['a suite dossier without name', { app: 'Talven' }, [['suite', 'Fascicolo']]],
    ['a health session', { schema: 'movarisch2026_session', session: { name: 'Reparto A', exposures: [] } }, [['health', 'Reparto A']]],
    ['an older health session', { schema: 'movarisch2025_session', session: { exposures: [] } }, [['health', 'MoVaRisCh']]],
    ['a session schema without a session', { schema: 'movarisch2026_session', items: [safety('S')] }, [['safety', 'S']]],
    ['a health block', { exposures: [], name: 'Blocco' }, [['health', 'Blocco']]],
    ['a health block without name', { exposures: [] }, [['health', 'MoVaRisCh']]],
    ['an earlier safety questionnaire', { form: { q1: 'si' } }, [['safetyLegacy', 'Sicurezza storica']]],
    ['a safety backup', { app: 'KSV5Backup', current: safety('Cur'), projects: [safety('P1')] }, [['safety', 'Cur'], ['safety', 'P1']]],
    ['sessions, items and records lists', { sessions: [{ exposures: [], name: 'S1' }], records: [{ form: {}, name: 'R' }], items: [3, null] },
      [['health', 'S1'], ['safetyLegacy', 'R']]],
    ['a suite backup with its current copy', { app: 'TalvenBackup', current: suite, projects: [{ app: 'Talven', name: 'Vecchia' }] },
      [['suite', 'Pratica'], ['suite', 'Vecchia']]],
    ['nothing importable', { hello: 'world' }, []],
    ['not an object', 'text', []],
  ];
  for (const [name, value, expected] of cases) {
    assert.deepEqual(plain(C.candidates(value).map((c) => [c.type, c.name])), expected, name);
  }
  const [first] = C.candidates([safety('A')]);
  assert.equal(first.data.name, 'A');
});

test('opened files: earlier-version backups, desktop backups refused, candidates otherwise', () => {
  const backup = { app: 'TalvenBackup', projects: [{ app: 'Talven', name: 'X' }], revisions: [] };
  assert.equal(C.classifyFile(backup).kind, 'legacyBackup');
  assert.throws(() => C.classifyFile({ format: 'TALVEN_DESKTOP_BACKUP', version: 1 }), { message: 'Per gli archivi desktop usa Backup e ripristino.' });
  const two = C.classifyFile([{ app: 'KSV5Project' }, { app: 'KSV5Project' }]);
  assert.equal(two.kind, 'candidates');
  assert.equal(two.list.length, 2);
});

test('a dossier opened from a file loses its identity and notes another version', () => {
  const old = { app: 'Talven', id: 'abc', version: '2.0.0', desktopRevision: 4, updatedAt: '2025-01-02T03:04:05.000Z', name: 'P' };
  const copy = C.openedCopy(old);
  assert.equal(copy.id, null);
  assert.equal('desktopRevision' in copy, false);
  assert.deepEqual(plain(copy.desktopMigration), { source: '2.0.0', originalId: 'abc', originalDate: '2025-01-02T03:04:05.000Z' });
  assert.equal(old.id, 'abc');
  assert.equal(C.openedCopy({ app: 'Talven', version: '3.0.0' }).desktopMigration, undefined);
  assert.equal(C.openedCopy({ app: 'Talven' }).desktopMigration, undefined);
});

test('an earlier-version backup becomes migrated dossiers with their revisions, oldest first', () => {
  const dossier = (id, name, extra) => Object.assign({ app: 'Talven', id, name, version: '2.0.0', company: { name: 'Rossi' },
    health: { exposures: [] }, safety: { scenarios: [] }, inventory: [] }, extra);
  const backup = {
    app: 'TalvenBackup', version: '2.1.0',
    current: dossier('p1', 'Alfa', { inventory: [{ name: 'nuovo' }] }),
    projects: [dossier('p1', 'Alfa', { desktopRevision: 3 }), dossier('p2', 'Beta', { company: {} })],
    revisions: [
      { projectId: 'p1', revision: 2, project: dossier('p1', 'Alfa rev 2') },
      { projectId: 'p1', revision: 1, project: dossier('p1', 'Alfa rev 1') },
      { projectId: 'p1', revision: 3, project: dossier('p1', 'Alfa', { desktopRevision: 3, updatedAt: 'x' }) }, // same as the archived copy
      { projectId: 'p9', revision: 1, data: 'broken' },
    ],
  };
  assert.deepEqual(plain(C.legacyBackupCounts(backup)), { projects: 2, revisions: 4 });
  const out = C.convertLegacyBackup(backup);
  assert.deepEqual(plain(out.map((o) => [o.name, o.company, o.contents, o.versions.map((v) => v.name)])), [
    ['Alfa', 'Rossi', 'Salute 0 · Sicurezza 0 · Inventario 1', ['Alfa rev 1', 'Alfa rev 2', 'Alfa', 'Alfa']],
    ['Beta', '', 'Salute 0 · Sicurezza 0 · Inventario 0', ['Beta']],
  ]);
  const first = out[0].versions[0];
  assert.equal(first.id, null);
  assert.equal('desktopRevision' in out[0].versions[2], false);
  assert.deepEqual(plain(first.desktopMigration), { source: '2.0.0', originalId: 'p1', originalDate: null });
});
