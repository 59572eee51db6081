'use strict';
// The built-in example dossier: a valid dossier whose stored health results are exactly what
// the health engine computes from the same inputs, so loading never has to recompute them.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness.js');

const g = load(['assets/tln-util.js', 'core/project.js', 'data/example.js',
  'modules/health/mv-data.js', 'modules/health/mv-rules.js', 'modules/health/mv-risk.js',
  'modules/health/mv-record.js', 'modules/health/mv-combination.js', 'modules/health/mv-quality.js']);
const ex = g.TLN_EXAMPLE;
const json = (v) => JSON.parse(JSON.stringify(v));
const RESULTS = ['p', 'D', 'U', 'C', 'I', 'Einal', 'Ecute', 'Rinal', 'Rcute', 'Rcum'];

test('the example is a frozen example file that loads with the normalisation alone', () => {
  assert.equal(ex.demonstration, true);
  assert.equal(ex.id, null);
  assert.equal(ex.version, '2.0.0');
  assert.ok(Object.isFrozen(ex.health.exposures[0]));
  const p = g.TLNProject.normalize(ex);
  assert.equal(p.version, '3.0.0');
  const { version: a, ...rest } = json(p);
  const { version: b, ...original } = json(ex);
  assert.deepEqual(rest, original);
});

test('health records carry the engine\'s own results: the three-agent day, 38.18 and 35', () => {
  const records = ex.health.exposures;
  assert.deepEqual(json(records.map((r) => [r.Rcum, r.timeMinutes])), [[8, 45], [5, 45], [4, 60], [38.18376618407357, 30], [35, 180]]);
  for (const r of records) {
    const computed = g.computeRecord(json(r));
    for (const key of RESULTS) assert.equal(r[key], computed[key], r.nome + ' · ' + key);
    assert.equal(r.klass.lab, computed.klass.lab, r.nome);
  }
  const hydrated = g.hydrateExposures(json(records));
  assert.deepEqual(json(hydrated), json(records), 'loading marks nothing as historical');
});

test('the health project checks find no error in the example records', () => {
  const report = g.MVQuality.quality(json(ex.health));
  assert.deepEqual(json(report.items.filter((item) => item.level === 'error').map((item) => item.message)), []);
});

test('the safety block: two fully reviewed scenarios and four open checklist items', () => {
  const s = ex.safety;
  assert.equal(s.app, 'KSV5Project');
  assert.deepEqual(json(s.checklist.map((c, i) => (c.status === 'Da verificare' ? i + 1 : 0)).filter(Boolean)), [1, 5, 9, 13]);
  assert.equal(s.scenarios.length, 2);
  for (const scenario of s.scenarios) {
    const questions = Object.values(scenario.review.questions);
    assert.equal(questions.length, 44);
    assert.ok(questions.every((q) => q.verified && q.evidence.trim()), scenario.name);
    assert.ok(Object.values(scenario.review.fields).every((v) => String(v).trim()), scenario.name);
    assert.equal(scenario.state.calculated, true);
  }
  // LR = LPO × LE × LC: one Migliorabile (LPO 2) × 2 × 10 and one Carente (LPO 6) × 3 × 25.
  assert.deepEqual(json(s.scenarios.map((x) => [Object.keys(x.state.form.answers).filter((q) => q !== '44' && x.state.form.answers[q] === 'no'),
    x.state.form.fields.le, x.state.form.fields.lc])), [[['15'], '2', '10'], [['9'], '3', '25']]);
});
