'use strict';
// The dossier layer on the real safety page (jsdom): loading blocks through the engine's
// request methods, storing the open scenario back from the editor, review inputs and the
// summary the suite reads.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadDom, WEB } = require('./harness');
const { readyScenario, json } = require('./safety-ksv5-fixture');

const PAGE = fs.readFileSync(path.join(WEB, 'modules/safety/index.html'), 'utf8');
const SCRIPTS = [...PAGE.matchAll(/<script src="([^"]+)"><\/script>/g)].map((m) => m[1])
  .filter((src) => !src.includes('page-flow') && !src.includes('vendor/'))
  .map((src) => (src.startsWith('../../') ? src.slice(6) : 'modules/safety/' + src));

function openPage() {
  const { window } = loadDom(SCRIPTS, {
    html: PAGE.replace(/<script[^>]*><\/script>/g, ''),
    url: 'http://127.0.0.1:8000/modules/safety/index.html',
    globals: { scrollTo: () => {}, alert: () => {} },
  });
  return { window, K: window.KSV5, methods: window.TLN_ENGINE.methods, doc: window.document };
}

/** Two fully reviewed scenarios (LR 40 and 450) in a dossier with complete company data. */
function twoScenarioBlock(window) {
  const block = window.KSV5Block.newBlock();
  block.scenarios = [readyScenario(window, { name: 'Verniciatura' }), readyScenario(window, { name: 'Magazzino', no: [9], le: 3, lc: 25 })];
  block.activeId = block.scenarios[1].id;
  Object.assign(block.company, { name: 'Officine Rossi', site: 'Via Po 3' });
  Object.assign(block.document, { author: 'Ing. Verdi', code: 'DVR-7', conclusions: 'Rischio non basso in magazzino', lawCheck: '2025-03, Ing. Verdi' });
  block.checklist.forEach((item, i) => {
    if (![0, 4, 8, 12].includes(i)) Object.assign(item, { status: 'Sì', evidence: 'Registro' });
  });
  return json(block);
}

test('the page starts ready with a new dossier whose scenario cannot be calculated', () => {
  const { K, methods } = openPage();
  assert.equal(K.state.ready, true);
  assert.equal(K.version, '5.0.0');
  assert.equal(K.checklist.length, 14);
  const s = json(methods.summary());
  assert.equal(s.project.app, 'KSV5Project');
  assert.equal(s.assessments.length, 1);
  assert.equal(s.assessments[0].name, 'Nuovo scenario');
  assert.equal(s.assessments[0].status, 'Dati non calcolabili');
  assert.deepEqual([s.assessments[0].hard.length, s.assessments[0].pending.length], [2, 7]);
  assert.equal(s.assessments[0].result, null);
  const fresh = json(methods.fresh());
  assert.equal(fresh.scenarios[0].name, 'Nuovo scenario');
  assert.notEqual(fresh.scenarios[0].id, s.project.scenarios[0].id, 'fresh answers a new block without loading it');
  assert.equal(json(methods.summary()).project.scenarios[0].id, s.project.scenarios[0].id);
});

test('a loaded block keeps its results through the editor and gives the summary the suite expects', () => {
  const { window, K, methods } = openPage();
  const block = twoScenarioBlock(window);
  const answer = json(methods.load(block));
  assert.equal(K.state.tab, 'editor');
  assert.equal(K.active().id, block.scenarios[1].id, 'the active scenario is opened');
  assert.equal(window.KSEditor.state.initial.LR, 450);

  const { project, summary } = json(methods.snapshot());
  for (const s of [answer, summary]) {
    assert.deepEqual(s.assessments.map((a) => [a.id, a.name, a.status, a.ready, a.result.LR, a.result.notApplicable, a.reviewed]), [
      [block.scenarios[0].id, 'Verniciatura', 'Pronto per riesame professionale', true, 40, false, 44],
      [block.scenarios[1].id, 'Magazzino', 'Pronto per riesame professionale', true, 450, false, 44],
    ]);
    assert.deepEqual(s.assessments.map((a) => [a.hard, a.pending]), [[[], []], [[], []]]);
    assert.deepEqual(s.documentary, [1, 5, 9, 13].map((n) => 'Checklist documentale ' + n + ': Da verificare'));
  }
  assert.equal(project.scenarios[1].state.calculated, true);
  assert.equal(project.scenarios[1].state.plan[9].qualification, 'Carente', 'the open scenario’s plan follows its result');
  assert.equal(K.state.dirty, false);
});

test('refused loads keep the previous block', () => {
  const { window, methods } = openPage();
  const block = twoScenarioBlock(window);
  methods.load(block);
  // Every snapshot refreshes the times of the stored scenario; the content must not move.
  const content = () => JSON.stringify(json(methods.snapshot()).project, (k, v) => (k === 'updatedAt' ? undefined : v));
  const before = content();
  const refused = [
    [{ app: 'Altro', scenarios: block.scenarios }, /non contiene un fascicolo sicurezza valido/],
    [Object.assign({}, block, { scenarios: [] }), /non contiene un fascicolo sicurezza valido/],
    [Object.assign({}, block, { scenarios: Array(301).fill(block.scenarios[0]) }), /supera 300 scenari/],
  ];
  for (const [value, message] of refused) {
    assert.throws(() => methods.load(value), message);
    assert.equal(content(), before);
  }
});

function setAnswer(doc, n, value) {
  const radio = doc.querySelector('input[data-answer="' + n + '"][value="' + value + '"]');
  radio.checked = true;
  radio.dispatchEvent(new doc.defaultView.Event('change', { bubbles: true }));
}

test('review inputs are stored with the scenario; a changed answer must be confirmed again', () => {
  const { window, K, methods, doc } = openPage();
  methods.load(twoScenarioBlock(window));
  const box = doc.querySelector('input[data-ksv5-verified="12"]');
  assert.equal(box.checked, true);
  const evidence = doc.querySelector('textarea[data-ksv5-evidence="12"]');
  evidence.value = 'Contenitori integri, foto 4';
  evidence.dispatchEvent(new window.Event('input', { bubbles: true }));
  assert.equal(K.active().review.questions[12].evidence, 'Contenitori integri, foto 4');
  assert.equal(K.state.dirty, true);

  setAnswer(doc, 12, 'np');
  assert.equal(K.active().review.questions[12].verified, false);
  assert.equal(doc.querySelector('input[data-ksv5-verified="12"]').checked, false);
  const a = json(methods.summary()).assessments[1];
  assert.equal(a.ready, false);
  assert.ok(a.pending.includes('Controlli non confermati: 12'));

  doc.querySelector('input[data-ksv5-verified="12"]').click();
  assert.equal(K.active().review.questions[12].verified, true);
});

test('a deficiency without correspondence is qualified in the card and changes the integrated result only', () => {
  const { window, K, methods, doc } = openPage();
  const block = twoScenarioBlock(window);
  block.scenarios[0].state.form.answers[26] = 'no';
  block.activeId = block.scenarios[0].id;
  methods.load(block);
  const select = doc.querySelector('select[data-ksv5-manual="26"]');
  assert.ok(select, 'the unmatched question offers the manual qualification');
  assert.equal(doc.querySelector('[data-ksv5-badge="26"]').textContent, 'Da qualificare');
  assert.equal(K.active().state.plan[26].qualification, 'DaQualificare');
  select.value = 'Carente';
  select.dispatchEvent(new window.Event('change', { bubbles: true }));
  assert.equal(doc.querySelector('[data-ksv5-badge="26"]').textContent, 'Carente · tecnica');
  const a = json(methods.summary()).assessments[0];
  assert.deepEqual([a.raw.LR, a.result.LR], [40, 240]);
  assert.equal(K.active().state.plan[26].qualification, 'Carente');
  assert.match(doc.getElementById('ksv5-banner').textContent, /Risultato storico LR 40; con integrazione del valutatore LR 240\./);
});

test('the post verification is stored with its signature and dropped by a later edit', () => {
  const { window, K, methods, doc } = openPage();
  const block = twoScenarioBlock(window);
  const scene = block.scenarios[1];
  scene.state.postEnabled = true;
  Object.assign(scene.state.form.fields, { postLe: '1', postLc: '25', postLeRationale: 'Turni ridotti', postLcRationale: 'Invariato' });
  Object.assign(scene.review.post, { date: '2025-04-02', verifier: 'Ing. Bianchi', confirmed: true });
  methods.load(block);
  const plan = K.active().state.plan;
  assert.ok(window.KSEditor.state.plan[9]);
  Object.assign(window.KSEditor.state.plan[9], { status: 'Completata', verified: true, notes: 'Estrattore', verifier: 'Ing. Bianchi', verifiedDate: '2025-04-01' });
  assert.ok(plan);
  const post = window.calculateResidual();
  assert.equal(post.LR, 25);
  let a = json(methods.summary()).assessments[1];
  assert.equal(a.post.LR, 25);
  assert.match(doc.getElementById('ksv5-residual').textContent, /Post documentato/);

  const area = doc.querySelector('[data-ksv5-context="area"]');
  area.value = 'Reparto B';
  area.dispatchEvent(new window.Event('input', { bubbles: true }));
  a = json(methods.summary()).assessments[1];
  assert.equal(a.post, null);
  assert.match(doc.getElementById('ksv5-residual').textContent, /Post non calcolato o invalidato/);
});

test('scenario requests: a new scenario is added and shown, names are escaped in the views', () => {
  const { window, K, methods, doc } = openPage();
  methods.load(twoScenarioBlock(window));
  const added = json(methods.newScenario({ name: '<img src=x onerror=alert(1)>' }));
  assert.equal(K.state.tab, 'editor');
  assert.equal(K.active().id, added.id);
  assert.equal(added.summary.assessments.length, 3);
  assert.equal(added.summary.assessments[2].status, 'Dati non calcolabili');
  assert.equal(methods.view('dashboard'), true);
  const panel = doc.getElementById('ksv5-panel-dashboard');
  assert.equal(panel.querySelector('img'), null);
  assert.match(panel.textContent, /<img src=x onerror=alert\(1\)>/);
  assert.equal(doc.querySelector('[data-ksv5-figure="Scenari"]').textContent, '3');
  assert.equal(doc.querySelector('[data-ksv5-figure="LR massimo numerico"]').textContent, '450');
  assert.throws(() => methods.view('salute'), /Vista non disponibile/);
});

test('an inventory item is prepared in the untouched starter scenario, then in a new scenario', () => {
  const { K, methods } = openPage();
  const starter = K.active().id;
  const item = { id: 'inv-1', name: 'Acetone tecnico', supplier: 'Chimica Srl', sds: 'SDS rev. 4', quantity: '20', unit: 'l', revision: 2 };
  const first = json(methods.prepareItem(item));
  assert.deepEqual(first, { prepared: true, id: starter });
  const block = json(methods.snapshot()).project;
  assert.equal(block.scenarios.length, 1, 'no empty scenario is left beside the prepared one');
  assert.deepEqual([block.scenarios[0].name, block.scenarios[0].state.form.fields.chemical, block.scenarios[0].review.fields.quantity],
    ['Acetone tecnico', 'Acetone tecnico', '20 l']);
  assert.equal(K.state.tab, 'editor');

  const second = json(methods.prepareItem({ id: 'inv-2', name: 'Toluene', revision: 1 }));
  const after = json(methods.snapshot()).project;
  assert.deepEqual(after.scenarios.map((x) => x.name), ['Acetone tecnico', 'Toluene']);
  assert.equal(second.id, after.scenarios[1].id);
  assert.equal(after.scenarios[0].state.form.fields.chemical, 'Acetone tecnico', 'the first scenario keeps its data');
});
