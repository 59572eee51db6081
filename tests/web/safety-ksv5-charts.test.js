'use strict';
// Chart definitions of a safety dossier: order, rows, drafts marked, empty charts left out.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness');
const { readyScenario, json } = require('./safety-ksv5-fixture');

const ctx = load(['assets/tln-util.js', 'modules/safety/ks-catalogue.js', 'modules/safety/ks-qualify.js',
  'modules/safety/ks-synthesis.js', 'modules/safety/ks-plan.js', 'modules/safety/ksv5-data.js',
  'modules/safety/ksv5-project.js', 'modules/safety/ksv5-review.js', 'modules/safety/ksv5-charts.js']);
const { KSV5Block: B, KSV5Review: R, KSV5Charts: Ch, KSPlan: P } = ctx;

test('a new dossier charts only its confirmed controls and its checklist', () => {
  const specs = json(Ch.chartSpecs(B.newBlock(), R.assess));
  assert.deepEqual(specs.map((s) => s.title), ['Controlli confermati per scenario', 'Completezza dei controlli documentali']);
  assert.deepEqual(specs[0].rows, [{ label: 'Nuovo scenario', value: 0 }]);
  assert.deepEqual(specs[1].rows.map((r) => r.value), [14, 0, 0, 0]);
});

test('evaluated scenarios give LR, class, LPO, LE, LC, qualification, plan and post charts in order', () => {
  const block = B.newBlock();
  const draft = readyScenario(ctx, { name: 'Verniciatura', no: [26] });
  draft.review.fields.sds = '';
  const storage = readyScenario(ctx, { name: 'Magazzino', no: [9], le: 3, lc: 25 });
  storage.state.plan = json(P.buildPlanFromResult(R.assess(storage).raw, {}, {}));
  storage.state.plan[9].status = 'In corso';
  block.scenarios = [draft, storage, B.newScenario('Vuoto')];
  const specs = json(Ch.chartSpecs(block, R.assess));
  const byTitle = Object.fromEntries(specs.map((s) => [s.title, s]));
  assert.deepEqual(specs.map((s) => s.title), [
    'LR numerico per scenario — incluse bozze', 'Distribuzione delle classi numeriche', 'LPO per scenario', 'LE per scenario',
    'LC per scenario', 'Qualifiche delle domande — con riesami aperti', 'Carenze per famiglia di verifica', 'Stato delle azioni',
    'Priorità del piano', 'Controlli confermati per scenario', 'Completezza dei controlli documentali',
  ]);
  const lr = byTitle['LR numerico per scenario — incluse bozze'];
  assert.deepEqual(lr.rows, [{ label: 'Verniciatura [bozza]', value: 40 }, { label: 'Magazzino', value: 450 }]);
  assert.deepEqual(lr.thresholds, [50, 150, 600]);
  assert.deepEqual(byTitle['Distribuzione delle classi numeriche'].rows.map((r) => r.value), [1, 0, 1, 0]);
  assert.deepEqual(byTitle['LPO per scenario'].rows.map((r) => r.value), [1, 6]);
  assert.deepEqual(byTitle['LC per scenario'].rows.map((r) => r.value), [10, 25]);
  // Question 26 of the draft is unqualified: counted "Da qualificare", not Accettabile.
  assert.deepEqual(byTitle['Qualifiche delle domande — con riesami aperti'].rows.map((r) => [r.label, r.value]),
    [['Accettabile', 42 + 42], ['Migliorabile', 0], ['Carente', 1], ['Molto carente', 0], ['Da qualificare', 1]]);
  assert.deepEqual(byTitle['Carenze per famiglia di verifica'].rows.find((r) => r.value > 0), { label: 'Stoccaggio e contenitori', value: 1 });
  assert.equal(byTitle['Carenze per famiglia di verifica'].rows.length, 6);
  assert.deepEqual(byTitle['Stato delle azioni'].rows.map((r) => r.value), [0, 0, 1, 0, 0]);
  assert.deepEqual(byTitle['Controlli confermati per scenario'].rows.map((r) => r.value), [44, 44, 0]);
});
