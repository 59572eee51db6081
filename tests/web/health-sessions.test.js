'use strict';
// The health engine's own archive over the browser's storage: profiles, saving with revisions
// and history, restore and duplicate, draft, library, old-store migration, JSON backup and
// import with every refusal (and nothing stored on refusal).
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadDom } = require('./harness');
const F = require('./health-form-fixtures');

const FILES = F.FILES.slice(0, 6).concat(['assets/engine-storage.js', 'modules/health/mv-sessions-data.js', 'modules/health/mv-sessions.js']);
const json = (v) => JSON.parse(JSON.stringify(v));

function setup() {
  const { window } = loadDom(FILES, { url: 'http://127.0.0.1:8123/modules/health/index.html' });
  const store = window.TLNEngineStorage.create('locale', window.TLNEngineStorage.browserBackend(window.localStorage), {});
  let clock = Date.UTC(2026, 2, 2, 9, 0);
  const env = { now: () => (clock += 60000) };
  return { w: window, A: window.MVSessions, D: window.MVSessionData, store, env, local: window.localStorage };
}

const block = (extra) => Object.assign({
  id: null, name: 'Reparto verniciatura', userId: 'default', ctx: { mans: 'Verniciatore' }, exposures: [{ uid: 'r1', nome: 'Acetone' }],
  pro3: { actions: [], scenarios: [], revision: 0 }, tlnEditorDraft: { values: {} },
}, extra);

test('saving gives revisions with the earlier states in the history, and refuses what it must', async () => {
  const { A, store, env } = setup();
  const first = await A.save(store, block(), 'default', {}, env);
  assert.equal(first.pro3.revision, 1);
  assert.deepEqual(json(first.pro3.dvr4.checks), [], 'an empty DVR part is added');
  assert.equal(first.tlnEditorDraft, undefined, 'the form draft is not archived');
  const second = await A.save(store, block({ id: first.id, exposures: [] }), 'default', {}, env);
  assert.deepEqual([second.id, second.pro3.revision, second.history3.length, second.createdAt], [first.id, 2, 1, first.createdAt]);
  assert.equal(second.history3[0].snapshot.exposures.length, 1, 'the history holds the state replaced');
  assert.equal(second.history3[0].snapshot.history3, undefined);

  const refusals = [
    ['unnamed', block({ name: 'Nuovo progetto' }), 'default', 'Assegna un nome riconoscibile al progetto.'],
    ['blank', block({ name: '  ' }), 'default', 'Assegna un nome riconoscibile al progetto.'],
    ['other profile', block({ id: first.id }), 'mario', 'Il progetto aperto appartiene a un altro profilo. Torna al profilo originario oppure usa Salva come copia.'],
    ['same name', block(), 'default', 'Esiste già un progetto con questo nome: scegline uno diverso o apri quello esistente.'],
  ];
  for (const [name, b, user, message] of refusals) await assert.rejects(A.save(store, b, user, {}, env), { message }, name);
  assert.equal((await A.listSessions(store, 'default')).length, 1, 'nothing stored by a refusal');
});

test('history keeps the last 30 states; an older project is never overwritten', async () => {
  const { A, store, env, local } = setup();
  let s = await A.save(store, block(), 'default', {}, env);
  for (let i = 0; i < 32; i += 1) s = await A.save(store, block({ id: s.id, ctx: { mans: 'v' + i } }), 'default', {}, env);
  assert.deepEqual([s.pro3.revision, s.history3.length, s.history3[29].snapshot.ctx.mans], [33, 30, 'v30']);

  const old = { id: 'old-1', name: 'Storico', userId: 'default', exposures: [], pro3: { revision: 4 }, updatedAt: 1 };
  local.setItem('TLN:H:SESSION:old-1', JSON.stringify(old));
  const saved = await A.save(store, block({ id: 'old-1', name: 'Storico' }), 'default', {}, env);
  assert.deepEqual([saved.name, saved.pro3.revision, saved.history3.length], ['Storico · revisione 4.0', 1, 0]);
  assert.notEqual(saved.id, 'old-1');
  assert.deepEqual(JSON.parse(local.getItem('TLN:H:SESSION:old-1')), old, 'the older project is untouched');
});

test('restore, duplicate, delete', async () => {
  const { A, store, env } = setup();
  const first = await A.save(store, block(), 'default', {}, env);
  const second = await A.save(store, block({ id: first.id, exposures: [] }), 'default', {}, env);
  const back = await A.restoreRevision(store, second.id, 0, env);
  assert.match(back.name, /^Reparto verniciatura · ripristino \d\d\/\d\d\/2026, \d\d:\d\d$/);
  assert.deepEqual([back.exposures.length, back.history3.length], [1, 0]);
  assert.notEqual(back.id, second.id);
  await assert.rejects(A.restoreRevision(store, second.id, 5, env), { message: 'Revisione non trovata.' });
  const copy = await A.duplicate(store, second.id, 'Copia B', 'default', env);
  assert.deepEqual([copy.name, copy.history3.length], ['Copia B', 0]);
  await assert.rejects(A.duplicate(store, second.id, 'Copia B', 'default', env), { message: 'Nome già presente.' });
  await A.deleteSessionById(store, copy.id);
  assert.deepEqual(json((await A.listSessions(store, 'default')).map((s) => s.id)), [back.id, second.id], 'newest first');
});

test('profiles, draft and library', async () => {
  const { A, store, env } = setup();
  assert.equal(await A.getCurrentUserId(store), 'default');
  assert.deepEqual(json((await A.listUsers(store, env)).map((u) => u.id)), ['default'], 'default is created');
  await A.createUser(store, 'Élena', env);
  await A.createUser(store, 'bruno', env);
  assert.deepEqual(json((await A.listUsers(store, env)).map((u) => u.id)), ['bruno', 'default', 'Élena']);
  assert.equal(await A.getCurrentUserId(store), 'bruno');
  await assert.rejects(A.createUser(store, ' ', env), { message: 'Inserisci un nome profilo.' });

  assert.equal(await A.readDraft(store, 'Élena'), null);
  await A.writeDraft(store, 'Élena', block(), env);
  assert.equal((await A.readDraft(store, 'Élena')).project.name, 'Reparto verniciatura');
  assert.equal(await A.readDraft(store, 'bruno'), null, 'each profile has its own draft');

  const rec = F.standard(F.engine([]), { nome: 'Acetone' });
  const item = await A.addLibrary(store, rec, 'bruno', env);
  assert.deepEqual(Object.keys(item.data).sort(), ['cas', 'chemicalType', 'cmrDetails', 'cmrStatus', 'h', 'model', 'nome', 'p', 'pSource', 'sdsReference']);
  assert.deepEqual(json((await A.listLibrary(store, 'bruno')).map((i) => i.name)), ['Acetone']);
  assert.deepEqual(json(await A.listLibrary(store, 'default')), []);
});

test('the old per-name store is copied once and never touched', async () => {
  const { A, store, env, local } = setup();
  const old = JSON.stringify({ Primo: { ctx: { mans: 'A' }, exposures: [{ uid: 'x' }] }, Secondo: { exposures: 'rotto' } });
  local.setItem(A.LEGACY, old);
  assert.equal(await A.migrateLegacy(store, env), 2);
  const names = (await A.listSessions(store, 'default')).map((s) => s.name).sort();
  assert.deepEqual(json(names), ['Primo', 'Secondo']);
  await A.deleteSessionById(store, (await A.getSessionByUserAndName(store, 'default', 'Primo')).id);
  assert.equal(await A.migrateLegacy(store, env), 0, 'a deleted project does not come back');
  assert.equal(local.getItem(A.LEGACY), old);
  assert.deepEqual(JSON.parse(local.getItem(A.LEGACY_MIGRATED)), ['Primo', 'Secondo']);
});

test('backup and import: shapes, duplicates skipped, every refusal with nothing imported', async () => {
  const { A, D, store, env } = setup();
  const s = await A.save(store, block(), 'default', {}, env);
  await A.save(store, block({ id: s.id }), 'default', {}, env);
  await A.addLibrary(store, { nome: 'Toluene', model: 'standard', cas: '108-88-3', qtyValue: 9 }, 'default', env);
  const file = await A.backup(store, 'default', null, env);
  assert.equal(file.name, 'Backup_MOVARISCH_INTEGRATO_4_0_2026-03-02.json');
  const data = JSON.parse(file.text);
  assert.ok(file.text.includes('\n  "schema": "movarisch2026_sessions_backup"'));
  assert.deepEqual([data.schemaVersion, data.professionalVersion, data.sessions.length, data.sessions[0].history3.length, data.library.length],
    [3, '4.0.0', 1, 1, 1]);

  const other = setup();
  assert.deepEqual(json(await other.A.importData(other.store, data, 'mario', other.env)), { added: 1, skipped: 0 });
  const [got] = await other.A.listSessions(other.store, 'mario');
  assert.deepEqual([got.name, got.userId, got.history3.length, got.createdAt], ['Reparto verniciatura', 'mario', 1, data.sessions[0].createdAt]);
  assert.notEqual(got.id, data.sessions[0].id);
  assert.equal((await other.A.listLibrary(other.store, 'mario'))[0].data.qtyValue, undefined, 'no quantities in the library');
  assert.deepEqual(json(await other.A.importData(other.store, data, 'mario', other.env)), { added: 0, skipped: 1 });

  const shapes = [
    [{ schema: 'movarisch2026_session', session: { name: 'Uno', exposures: [] } }, 'Uno'],
    [{ name: 'Due', exposures: [{}] }, 'Due'],
    [{ exposures: [] }, /^Importato \d\d\/\d\d\/2026/],
  ];
  for (const [file2, name] of shapes) {
    assert.deepEqual(json(await other.A.importData(other.store, file2, 'mario', other.env)), { added: 1, skipped: 0 });
    assert.ok((await other.A.listSessions(other.store, 'mario')).some((x) => (typeof name === 'string' ? x.name === name : name.test(x.name))));
  }
  const before = (await other.A.listSessions(other.store, 'mario')).length;
  const refusals = [
    [{ schema: 'foo', sessions: [] }, 'Schema di backup non supportato: foo'],
    [{ sessions: [{ name: 'A', exposures: [] }, { name: 'B', exposures: {} }] }, D.MSG.badSession],
    [{ sessions: [{ name: 'A', exposures: [3] }] }, D.MSG.badSession],
    [{ sessions: [null] }, D.MSG.badSession],
    [{ projects: [] }, D.MSG.unknownFormat],
    [[], D.MSG.unknownFormat],
    ['testo', D.MSG.unknownFormat],
  ];
  for (const [bad, message] of refusals) await assert.rejects(other.A.importData(other.store, bad, 'mario', other.env), { message }, message);
  assert.equal((await other.A.listSessions(other.store, 'mario')).length, before, 'nothing imported by a refusal');

  const current = D.currentFile(block());
  assert.deepEqual([current.name, JSON.parse(current.text).schema], ['Progetto_corrente_MOVARISCH_INTEGRATO_4_0.json', 'movarisch2026_session']);
});
