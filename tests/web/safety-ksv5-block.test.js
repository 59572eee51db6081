'use strict';
// The safety dossier block: new blocks, loading normalisation and refusals, scenario
// operations and the dossier checks.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness');

const ctx = load(['assets/tln-util.js', 'modules/safety/ksv5-data.js', 'modules/safety/ksv5-project.js']);
const B = ctx.KSV5Block;
const json = (v) => JSON.parse(JSON.stringify(v));
// A fixed clock and a seeded generator (mulberry32), so that every run draws the same ids.
let seed = 7;
function random() {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const env = { now: () => Date.UTC(2025, 2, 4, 10, 0, 0), random };

test('a new block has one scenario "Nuovo scenario", 14 open checklist items and draft document data', () => {
  const block = json(B.newBlock(env));
  assert.equal(block.app, 'KSV5Project');
  assert.equal(block.schema, 1);
  assert.equal(block.version, '5.0.0');
  assert.equal(block.id, null);
  assert.equal(block.name, 'Nuovo fascicolo');
  assert.deepEqual(block.document, { date: '2025-03-04', revision: '00', status: 'BOZZA' });
  assert.equal(block.checklist.length, 14);
  assert.ok(block.checklist.every((c) => c.status === 'Da verificare' && c.evidence === ''));
  assert.equal(block.checklist[6].text, 'Applicabilità ATEX e disponibilità del DPCE, quando dovuto.');
  assert.equal(block.scenarios.length, 1);
  const scene = block.scenarios[0];
  assert.equal(scene.name, 'Nuovo scenario');
  assert.equal(block.activeId, scene.id);
  assert.match(scene.id, /^[0-9a-z]+-[0-9a-z]{7}$/);
  assert.equal(scene.id.split('-')[0], env.now().toString(36));
  const f = scene.state.form.fields;
  assert.deepEqual([f.le, f.lc, f.postLe, f.postLc, f.revision, f.q44Severity, f.evaluationDate],
    ['1', '10', '1', '10', '00', 'Migliorabile', '2025-03-04']);
  assert.equal(scene.state.form.answers[43], 'si');
  assert.equal(scene.state.form.answers[44], 'no');
  assert.deepEqual(scene.state.form.selectedH, []);
  assert.equal(scene.state.calculated, false);
  assert.deepEqual(scene.review.post, { date: '', verifier: '', confirmed: false, snapshot: null });
  assert.equal(Object.keys(scene.review.fields).length, 14);
});

test('loading refuses what is not a safety dossier of this format, and more than 300 scenarios', () => {
  const good = json(B.newBlock(env));
  const invalid = 'Il file non contiene un fascicolo sicurezza valido in formato KSV5Project.';
  const cases = [
    [null, invalid],
    [[good], invalid],
    [Object.assign({}, good, { app: 'KSV5Backup' }), invalid],
    [Object.assign({}, good, { scenarios: [] }), invalid],
    [Object.assign({}, good, { scenarios: {} }), invalid],
    [Object.assign({}, good, { scenarios: Array.from({ length: 301 }, () => good.scenarios[0]) }),
      'Il fascicolo supera 300 scenari: suddividerlo per sito o campagna.'],
  ];
  for (const [value, message] of cases) assert.throws(() => B.normalizeBlock(value, env), { message });
  assert.equal(B.normalizeBlock(Object.assign({}, good, { scenarios: Array(300).fill(good.scenarios[0]) }), env).scenarios.length, 300);
});

test('loading keeps only a PNG data URL as logo', () => {
  const cases = [
    ['data:image/png;base64,iVBORw0KGgo=', true],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
    ['javascript:alert(1)', false],
    ['data:image/png;base64,"><script>', false],
    ['data:image/jpeg;base64,/9j/4AAQ', false],
    [42, false],
  ];
  for (const [logo, kept] of cases) {
    const block = json(B.newBlock(env));
    block.company = { name: 'ACME', logo };
    const loaded = B.normalizeBlock(block, env);
    assert.equal(loaded.company.logo, kept ? logo : undefined, String(logo));
    assert.equal(loaded.company.name, 'ACME');
  }
});

test('loading normalises scenarios without touching the offered value', () => {
  const block = json(B.newBlock(env));
  const first = block.scenarios[0];
  block.scenarios.push({ id: first.id, state: { name: 'Dal salvataggio', form: { fields: { job: 'Magazziniere' } } } });
  block.scenarios.push({ review: { questions: { 3: { verified: 'yes', evidence: 5, manual: 'Grave' } } } });
  block.activeId = 'sparito';
  block.checklist = [{ status: 'Sì', evidence: 'SDS rev. 4' }, { status: 'Forse' }];
  block.company.logo = 'javascript:alert(1)';
  const before = JSON.stringify(block);
  const loaded = json(B.normalizeBlock(block, env));
  assert.equal(JSON.stringify(block), before);
  const ids = loaded.scenarios.map((s) => s.id);
  assert.equal(new Set(ids).size, 3, 'identifiers are unique');
  assert.equal(ids[0], first.id);
  assert.deepEqual(loaded.scenarios.map((s) => s.name), ['Nuovo scenario', 'Dal salvataggio', 'Scenario importato']);
  assert.equal(loaded.activeId, first.id);
  assert.equal(loaded.scenarios[2].state.app, 'RoriduvEzadorePremium', 'a missing state becomes a new one');
  assert.deepEqual(loaded.scenarios[2].review.questions[3], { verified: false, evidence: '5', manual: '' });
  assert.equal(loaded.checklist.length, 14);
  assert.deepEqual([loaded.checklist[0].status, loaded.checklist[0].evidence, loaded.checklist[1].status], ['Sì', 'SDS rev. 4', 'Da verificare']);
  assert.equal(loaded.checklist[0].text, 'SDS disponibile, coerente con il prodotto e sottoposta a verifica di aggiornamento.');
});

test('scenario operations: duplicate without the post, rename, delete but never the last', () => {
  const block = B.newBlock(env);
  const src = block.scenarios[0];
  src.name = 'Travaso solventi';
  src.state.postEnabled = true;
  src.state.residualCalculated = true;
  src.review.post = { date: '2025-03-01', verifier: 'Ing. Rossi', confirmed: true, snapshot: { signature: 'x', result: { LR: 20 } } };
  src.review.questions[5] = { verified: true, evidence: 'visto', manual: '' };

  const copy = B.duplicateScenario(block, src.id, env);
  assert.notEqual(copy.id, src.id);
  assert.equal(copy.name, 'Travaso solventi — copia');
  assert.equal(copy.state.postEnabled, false);
  assert.deepEqual(json(copy.review.post), { date: '', verifier: '', confirmed: false, snapshot: null });
  assert.equal(copy.review.questions[5].evidence, 'visto', 'the rest of the review is copied');
  assert.equal(src.review.post.verifier, 'Ing. Rossi', 'the source keeps its post');

  assert.equal(B.renameScenario(block, copy.id, '   '), false);
  assert.equal(copy.name, 'Travaso solventi — copia');
  assert.equal(B.renameScenario(block, copy.id, ' Travaso B '), true);
  assert.equal(copy.name, 'Travaso B');

  block.activeId = copy.id;
  B.removeScenario(block, copy.id);
  assert.equal(block.scenarios.length, 1);
  assert.equal(block.activeId, src.id, 'the first remaining scenario becomes active');
  assert.throws(() => B.removeScenario(block, src.id), { message: 'Il fascicolo deve contenere almeno uno scenario.' });
  assert.throws(() => B.duplicateScenario(block, 'nessuno', env), { message: 'Scenario non più disponibile.' });

  const full = B.newBlock(env);
  while (full.scenarios.length < 300) B.addScenario(full, '', env);
  assert.throws(() => B.addScenario(full, 'oltre', env), /già 300 scenari/);
  assert.throws(() => B.duplicateScenario(full, full.scenarios[0].id, env), /già 300 scenari/);
});

test('a scenario counts as untouched only while nobody has worked on it', () => {
  const cases = [
    ['new', () => {}, true],
    ['company data written by the dossier', (s) => Object.assign(s.state.form.fields, { companyName: 'Rossi', documentCode: 'D-SIC', revision: '01' }), true],
    ['an empty review question', (s) => { s.review.questions[3] = { verified: false, evidence: '', manual: '' }; }, true],
    ['renamed', (s) => { s.name = 'Travaso'; }, false],
    ['a code ticked', (s) => { s.state.form.selectedH = ['H225']; }, false],
    ['an answer changed', (s) => { s.state.form.answers[5] = 'no'; }, false],
    ['a field typed', (s) => { s.state.form.fields.job = 'Magazziniere'; }, false],
    ['LE chosen', (s) => { s.state.form.fields.le = '3'; }, false],
    ['calculated', (s) => { s.state.calculated = true; }, false],
    ['a plan entry', (s) => { s.state.plan = { 5: { action: 'Armadio' } }; }, false],
    ['a review field', (s) => { s.review.fields.area = 'Deposito'; }, false],
    ['an answer confirmed', (s) => { s.review.questions[3] = { verified: true, evidence: '', manual: '' }; }, false],
    ['an attachment', (s) => { s.attachments = [{ name: 'foto.png' }]; }, false],
  ];
  for (const [name, change, untouched] of cases) {
    const scene = json(B.newScenario('', env));
    change(scene);
    assert.equal(B.isUntouched(scene), untouched, name);
  }
});

test('dossier checks list the missing data, then the checklist, in order', () => {
  const block = B.newBlock(env);
  const issues = B.projectIssues(block);
  assert.deepEqual(json(issues.slice(0, 7)), [
    'Ragione sociale mancante.',
    'Sito non registrato.',
    'Redattore non registrato.',
    'Codice documento mancante.',
    'Conclusioni aziendali da completare.',
    'Verifica normativa alla data di emissione da registrare.',
    'Checklist documentale 1: Da verificare',
  ]);
  assert.equal(issues.length, 20);

  Object.assign(block.company, { name: 'ACME', site: 'Via Roma 1' });
  Object.assign(block.document, { author: 'A', code: 'DVR-1', conclusions: 'ok', lawCheck: '2025' });
  block.checklist.forEach((c) => { c.status = 'Sì'; c.evidence = 'rif.'; });
  block.checklist[1].status = 'No';
  block.checklist[2].status = 'N.P.';
  block.checklist[2].evidence = '  ';
  block.checklist[3].evidence = '';
  assert.deepEqual(json(B.projectIssues(block)), [
    'Checklist documentale 2: No',
    'Checklist 3: evidenza/motivazione mancante.',
    'Checklist 4: evidenza/motivazione mancante.',
  ]);
});
