'use strict';
// The safety engine's own archive over the engine storage in a real jsdom window (browser
// storage mode): saved dossiers with recoveries, the draft, backups and imported files; the
// storage falling back to memory; the first-generation (V2) migration with its fingerprints,
// warnings, duplicates and all-or-nothing rollback; historical entries as dossier copies.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadDom } = require('./harness');
const { readyScenario, json } = require('./safety-ksv5-fixture');

const FILES = ['assets/tln-util.js', 'modules/safety/ks-catalogue.js', 'modules/safety/ks-qualify.js',
  'modules/safety/ks-synthesis.js', 'modules/safety/ks-plan.js', 'modules/safety/ksv5-data.js',
  'modules/safety/ksv5-project.js', 'modules/safety/ksv5-review.js', 'assets/engine-storage.js',
  'modules/safety/ksv5-archive.js', 'modules/safety/ksv5-legacy.js'];

let tick = 0;
const env = { now: () => Date.UTC(2025, 2, 4, 10, 0, 0) + (tick += 1000), random: Math.random };

/** A fresh page with its own browser storage; `store` opened on it. */
async function page() {
  const { window } = loadDom(FILES, { url: 'http://127.0.0.1:8000/modules/safety/index.html' });
  const store = await window.TLNEngineStorage.open({ prefix: 'TLN:S:', readOnly: ['TLN:S:SOURCEV2', 'TLN:S:SOURCEV4'], win: window });
  return { window, store, A: window.KSV5Archive, L: window.KSV5Legacy, ls: window.localStorage };
}

/** A store over browser storage whose writes numbered (from 1) as `fails` says fail, as a full storage does. */
function failingStore(window, fails) {
  const S = window.TLNEngineStorage;
  const inner = S.browserBackend(window.localStorage);
  let writes = 0;
  const backend = Object.assign({}, inner, {
    async setText(key, text) {
      writes += 1;
      if (fails(writes)) throw new window.DOMException('quota', 'QuotaExceededError');
      return inner.setText(key, text);
    },
  });
  return S.create('locale', backend, { readOnly: ['TLN:S:SOURCEV2'] });
}

// A V2 item as the first generation stored it: flat form, answers as texts, codes as one text.
function v2Item(id, overrides = {}) {
  const form = { companyName: 'Officine Rossi', job: 'Magazziniere', chemical: 'Acetone', le: '2', lc: '25', hphrases: 'H225' };
  for (let q = 1; q <= 44; q += 1) form['q' + q] = q === 44 ? 'No' : 'Sì';
  return Object.assign({ id, name: 'Travaso acetone', when: '2021-05-04T08:00:00.000Z', version: '2.1', meta: { company: 'Officine Rossi' }, hasResult: true, form }, overrides);
}

function putV2(ls, items) {
  ls.setItem('TLN:S:SOURCEV2:INDEX', JSON.stringify(items.map((i) => ({ id: i.id, name: i.name, when: i.when }))));
  for (const item of items) ls.setItem('TLN:S:SOURCEV2:ITEM:' + item.id, JSON.stringify(item));
}

test('engine storage: browser keys, read-only namespaces, safe parsing and the fall-back to memory', async () => {
  const { window, store, ls } = await page();
  assert.equal(store.mode, 'locale');
  assert.equal(ls.getItem('TLN:S:PROBE'), null);
  assert.equal(await store.set('TLN:S:PROJECT:b', { n: 2 }), true);
  await store.set('TLN:S:PROJECT:a', { n: 1 });
  await store.set('TLN:H:DRAFT', 1);
  assert.deepEqual(json(await store.keys('TLN:S:PROJECT:')), ['TLN:S:PROJECT:a', 'TLN:S:PROJECT:b']);
  assert.equal(ls.getItem('TLN:S:PROJECT:a'), '{"n":1}');
  await store.remove('TLN:S:PROJECT:a');
  assert.equal(await store.get('TLN:S:PROJECT:a'), null);
  await assert.rejects(store.set('TLN:S:SOURCEV2:INDEX', []), /sola lettura/);
  await assert.rejects(store.set('../x', 1), /Chiave di archivio non valida/);
  ls.setItem('TLN:S:PROJECT:x', '{"a":{"__proto__":{"polluted":1},"constructor":2,"ok":3}}');
  const parsed = await store.get('TLN:S:PROJECT:x');
  assert.deepEqual(json(parsed), { a: { ok: 3 } });
  assert.equal(window.Object.prototype.polluted, undefined);

  // The storage fails: the value lives on in memory, the mode says so, strict writes refuse.
  const broken = failingStore(window, () => true);
  const modes = [];
  broken.onModeChange((m) => modes.push(m));
  await assert.rejects(broken.set('TLN:S:PROJECT:s', 1, true), /soltanto in memoria/);
  assert.equal(broken.mode, 'locale');
  assert.equal(await broken.set('TLN:S:PROJECT:m', { kept: true }), false);
  assert.equal(broken.mode, 'memoria');
  assert.deepEqual(modes, ['memoria']);
  assert.deepEqual(json(await broken.get('TLN:S:PROJECT:m')), { kept: true });
  assert.ok((await broken.keys('TLN:S:PROJECT:')).includes('TLN:S:PROJECT:m'));
  assert.equal(ls.getItem('TLN:S:PROJECT:m'), null);
  await broken.remove('TLN:S:PROJECT:b');
  assert.ok(!(await broken.keys('TLN:S:PROJECT:')).includes('TLN:S:PROJECT:b'));
  assert.equal(ls.getItem('TLN:S:PROJECT:b'), '{"n":2}');
});

test('dossier archive: save, overwrite with a recovery, save as, list, draft, backup and import', async () => {
  const { window, store, A, ls } = await page();
  const block = window.KSV5Block.newBlock(env);
  block.name = 'Reparto verniciatura';
  block.company.name = 'Officine Rossi';
  const first = await A.saveProject(store, block, { env });
  assert.equal(first.durable, true);
  assert.match(first.project.id, /^ksv5-/);
  assert.equal(block.id, null, 'the block passed in is not changed');

  const edited = json(first.project);
  edited.name = 'Reparto verniciatura — rev. 1';
  await A.saveProject(store, edited, { env });
  const recoveries = await A.recoveries(store);
  assert.equal(recoveries.length, 1);
  assert.equal(recoveries[0].project.name, 'Reparto verniciatura');
  const copy = A.recoveryCopy(recoveries[0]);
  assert.deepEqual([copy.id, copy.name], [null, 'Reparto verniciatura — recupero']);

  const other = await A.saveProject(store, edited, { asNew: true, name: 'Magazzino', env });
  assert.notEqual(other.project.id, first.project.id);
  const list = await A.listProjects(store);
  assert.deepEqual(json(list.map((p) => p.name)), ['Magazzino', 'Reparto verniciatura — rev. 1']);
  assert.equal(list[1].company, 'Officine Rossi');

  // The recovery list keeps the 30 most recent versions over all dossiers.
  for (let i = 0; i < 32; i += 1) await A.saveProject(store, Object.assign(json(edited), { name: 'v' + i }), { env });
  const kept = await A.recoveries(store);
  assert.equal(kept.length, 30);
  assert.equal(kept[0].project.name, 'v30');

  await A.writeDraft(store, edited);
  assert.equal((await A.readDraft(store)).name, 'Reparto verniciatura — rev. 1');
  assert.equal(A.draftCopy(await A.readDraft(store)).name, 'Reparto verniciatura — rev. 1 — recupero bozza');

  ls.setItem('TLN:S:SOURCEV2:INDEX', '[]');
  const backup = json(await A.backup(store, block, env));
  assert.equal(backup.app, 'KSV5Backup');
  assert.equal(backup.current.name, 'Reparto verniciatura');
  assert.equal(backup.projects.length, 2);
  assert.equal(backup.recoveries.length, 30);
  assert.deepEqual(backup.historical, { 'TLN:S:SOURCEV2:INDEX': '[]' });

  // A backup imported elsewhere adds its current and saved dossiers as new copies.
  const elsewhere = await page();
  const result = await elsewhere.A.importDossiers(elsewhere.store, backup, env);
  assert.equal(result.added.length, 3);
  const ids = (await elsewhere.A.listProjects(elsewhere.store)).map((p) => p.id);
  assert.equal(new Set(ids).size, 3);
  assert.ok(!ids.includes(first.project.id));
  assert.throws(() => A.dossiersOf({ app: 'Altro' }), /né un backup/);
});

test('V2 fingerprints: FNV-1a of the raw text in base 36', async () => {
  const { L } = await page();
  for (const [input, hash] of [['', 'ztntfp'], ['abc', '7aigaz']]) assert.equal(L.legacyHash(input), hash);
  assert.equal(L.legacyFingerprint('a1', {}, 'abc'), 'a1:7aigaz');
  assert.equal(L.legacyFingerprint('', null, ''), 'legacy:ztntfp');
});

test('V2 conversion: codes, question 44, missing and unrecognised answers never become favourable ones', async () => {
  const { window, L } = await page();
  const cases = [
    { name: 'codes as one text', form: { hphrases: 'h225; H290 ,H350' },
      check: (rec, state) => {
        assert.deepEqual(json(state.form.selectedH), ['H225', 'H290']);
        assert.deepEqual(json(rec.unsupportedH), ['H350']);
        assert.ok(rec.warnings.includes('Codici non selezionabili nella versione attuale: H350.'));
      } },
    { name: 'question 44 "Sì" without its text', form: { q44: 'Sì' },
      check: (rec, state) => {
        assert.equal(state.form.answers[44], 'si');
        assert.equal(state.form.fields.q44Severity, 'Migliorabile');
        assert.ok(rec.warnings.some((w) => w.includes('gravità della domanda 44')));
      } },
    { name: 'a missing and an unrecognised answer', form: { q7: '', q12: 'forse' },
      check: (rec, state, result) => {
        assert.equal(state.form.answers[7], undefined);
        assert.equal(state.form.answers[12], undefined);
        assert.ok(rec.warnings.includes('Risposte mancanti, lasciate senza risposta e da completare: 7.'), rec.warnings.join('|'));
        assert.ok(rec.warnings.includes('Risposte non riconosciute, lasciate senza risposta e da completare: 12 («forse»).'));
        assert.equal(result, null);
        assert.equal(state.calculated, false);
        const scene = { state, review: window.KSV5Block.newReview() };
        const a = window.KSV5Review.assess(scene);
        assert.equal(a.ready, false);
        assert.ok(a.hard.some((h) => h.includes('7, 12')));
      } },
    { name: 'LE and LC outside their scales', form: { le: '9', lc: '' },
      check: (rec, state) => {
        assert.deepEqual([state.form.fields.le, state.form.fields.lc], ['1', '10']);
        assert.ok(rec.warnings.includes('LE assente o non valido: viene impostato il valore 1.'));
        assert.ok(rec.warnings.includes('LC assente o non valido: viene impostato il valore 10.'));
      } },
    { name: 'a calculated item is evaluated again by the current rules', form: { q9: 'no' },
      check: (rec, state, result) => {
        assert.equal(result.LR, 6 * 2 * 25);
        assert.equal(state.calculated, true);
        assert.deepEqual(Object.keys(state.plan), ['9']);
        assert.equal(state.migration.source, 'TLN:S:SOURCEV2');
        assert.equal(state.form.fields.evaluationDate, '2021-05-04');
      } },
  ];
  for (const c of cases) {
    const item = v2Item('x1');
    Object.assign(item.form, c.form);
    const rec = L.makeLegacyRecord({ id: 'x1', item, raw: JSON.stringify(item) }, {});
    assert.equal(rec.valid, true, c.name);
    const { state, result } = L.convertLegacyRecord(rec, env);
    c.check(rec, state, result);
  }
  const notV2 = L.makeLegacyRecord({ id: 'y', item: { form: { fields: {} } }, raw: '{}' }, {});
  assert.equal(notV2.error, 'Formato non riconosciuto come salvataggio della versione iniziale.');
});

test('V2 migration: imported once, skipped the second time, again after an edit, names kept unique', async () => {
  const { store, L, ls } = await page();
  putV2(ls, [v2Item('a'), v2Item('b', { when: '2022-01-01T00:00:00.000Z' })]);
  const records = await L.getLegacyArchiveRecords(store);
  assert.deepEqual(json(records.map((r) => r.id)), ['b', 'a']);
  const report = await L.importLegacyRecords(store, records, env);
  assert.deepEqual(json(report.summary), { Importati: 2, Errori: 0, 'Non convertibili': 0, 'Avvisi da verificare': 0 });
  assert.deepEqual(json(report.imported.map((r) => r.name)), ['Travaso acetone — migrata V2', 'Travaso acetone — migrata V2 (2)']);
  const index = JSON.parse(ls.getItem('RORIDUV_EZADORE_PROFESSIONAL_V5:INDEX'));
  assert.equal(index.length, 2);
  assert.ok(index.every((e) => e.legacy === true && e.lr === 50 && e.riskClass === 2));

  const again = await L.getLegacyArchiveRecords(store);
  assert.ok(again.every((r) => r.alreadyMigrated && L.legacyStatus(r) === 'Già importato'));
  const second = await L.importLegacyRecords(store, again, env);
  assert.equal(second.summary.Importati, 0);
  assert.ok(second.skipped.every((s) => s.reason === 'Elemento già migrato con lo stesso contenuto; duplicato evitato.'));

  // Edited in its old archive, the item can be imported again; the log keeps both migrations.
  const edited = v2Item('a', { name: 'Travaso acetone' });
  edited.form.chemical = 'Acetone tecnico';
  ls.setItem('TLN:S:SOURCEV2:ITEM:a', JSON.stringify(edited));
  const changed = (await L.getLegacyArchiveRecords(store)).find((r) => r.id === 'a');
  assert.equal(changed.alreadyMigrated, false);
  assert.ok(changed.warnings[0].startsWith('Il salvataggio V2 risulta modificato'));
  await L.importLegacyRecords(store, [changed], env);
  const log = JSON.parse(ls.getItem('RORIDUV_EZADORE_PROFESSIONAL_V5:LEGACY_V2_MIGRATION_LOG'));
  assert.equal(log.a.history.length, 2);
  assert.equal(log.a.name, 'Travaso acetone — migrata V2 (3)');
  assert.ok(ls.getItem('TLN:S:SOURCEV2:ITEM:a').includes('Acetone tecnico'), 'the old archive is never written');
});

test('V2 migration: a storage failure rolls everything back and no import is reported', async () => {
  // Writes: items a, b, c, then the index, then the log.
  for (const [failing, failAt] of [['the third item', 3], ['the log', 5]]) {
    const { window, L, ls } = await page();
    putV2(ls, [v2Item('a'), v2Item('b'), v2Item('c')]);
    ls.setItem('RORIDUV_EZADORE_PROFESSIONAL_V5:INDEX', '[ {"id":"old","name":"Già presente"} ]');
    const before = Object.fromEntries(Object.keys(ls).map((k) => [k, ls.getItem(k)]));
    const store = failingStore(window, (n) => n === failAt);
    const records = await L.getLegacyArchiveRecords(store);
    await assert.rejects(L.importLegacyRecords(store, records, env), (err) => {
      assert.equal(err.name, 'Migrazione', failing);
      assert.match(err.message, /^Migrazione annullata: l’archivio è stato ripristinato/);
      return true;
    });
    assert.deepEqual(Object.fromEntries(Object.keys(ls).map((k) => [k, ls.getItem(k)])), before, failing);
  }
});

test('historical entries become new dossier copies that keep their source and need a new review', async () => {
  const { store, L, ls } = await page();
  putV2(ls, [v2Item('a')]);
  ls.setItem('TLN:S:SOURCEV2:ITEM:bad', '{oops');
  const ctx = (await page()).window;
  const evaluation = readyScenario(ctx, { name: 'Valutazione singola' }).state;
  evaluation.name = 'Valutazione singola';
  ls.setItem('RORIDUV_EZADORE_PROFESSIONAL_V5:ITEM:e1', JSON.stringify(evaluation));
  ls.setItem('RORIDUV_EZADORE_PROFESSIONAL_V5:INDEX', JSON.stringify([{ id: 'e1', name: 'Valutazione singola' }]));
  const entries = await L.historicalEntries(store);
  assert.deepEqual(json(entries.map((e) => [e.kind, e.status])),
    [['v2', 'Pronto'], ['v2', 'Non leggibile'], ['evaluation', 'Valutazione salvata']]);
  assert.match(entries[1].error, /^JSON non leggibile: /);
  assert.equal(entries[1].name, 'Elemento V2 recuperato fuori indice');

  for (const entry of [entries[0], entries[2]]) {
    const block = await L.entryToDossier(store, entry, env);
    const scene = block.scenarios[0];
    assert.equal(block.id, null);
    assert.equal(scene.sourceArchive, entry.key);
    assert.equal(scene.sourceRaw, ls.getItem(entry.key));
    assert.deepEqual(json(scene.review.questions), {});
  }
  assert.equal(L.legacyNoticeSignature(entries.filter((e) => e.kind === 'v2').map((e) => e.record)).split('|').length, 2);
});

test('single-evaluation files: a V2 file is migrated, evaluations are added as copies, anything else is refused', async () => {
  const { window, store, L, ls } = await page();
  const v2 = await L.importJsonFile(store, JSON.stringify([v2Item('f1')]), env);
  assert.equal(v2.kind, 'v2');
  assert.equal(v2.report.summary.Importati, 1);
  const again = await L.importJsonFile(store, JSON.stringify([v2Item('f1')]), env);
  assert.equal(again.report.summary.Importati, 0, 'the same file twice is skipped the second time');

  const state = readyScenario(window, { name: 'Verniciatura' }).state;
  state.name = 'Verniciatura';
  const exported = JSON.stringify(L.exportEvaluation(state, env));
  for (const expected of ['Verniciatura', 'Verniciatura — importata']) {
    const added = await L.importJsonFile(store, exported, env);
    assert.deepEqual([added.kind, added.message], ['evaluations', '1 valutazione/i importata/e.']);
    assert.equal(JSON.parse(ls.getItem('RORIDUV_EZADORE_PROFESSIONAL_V5:INDEX'))[0].name, expected);
  }
  const archive = await L.exportEvaluationArchive(store, env);
  assert.match(archive.name, /^backup_roriduv_ezadore_\d{4}-\d{2}-\d{2}\.json$/);
  assert.equal(archive.value.items.length, 3);
  await assert.rejects(L.importJsonFile(store, '{"altro":1}', env), /non contiene una valutazione, un backup o un archivio V2/);
  const raw = await L.exportLegacyRawBackup(store, [], env);
  assert.match(raw.name, /^backup_originale_TLN_S_SOURCEV2_\d{4}-\d{2}-\d{2}\.json$/);
});
