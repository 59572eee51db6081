'use strict';
// The built-in example dossier: a valid dossier whose stored health results are exactly what
// the health engine computes from the same inputs, so loading never has to recompute them, and
// whose two groups give the group analysis' documented outcomes with the adopted Note 5
// combination exactly as the health engine answers it.
const test = require('node:test');
const assert = require('node:assert/strict');
const F = require('./analysis-fixtures.js');

const g = F.context();
const ex = g.TLN_EXAMPLE;
const { json } = F;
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

test('health records carry the engine\'s own results: the three-agent day, 38.18, 35 and the combination 24', () => {
  const records = ex.health.exposures;
  assert.deepEqual(json(records.map((r) => [r.Rcum, r.timeMinutes])), [[8, 45], [5, 45], [4, 60], [38.18376618407357, 30], [35, 180], [24, 150]]);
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

test('the Note 5 combination of the three-agent day is the health engine\'s answer, adopted and current', () => {
  const p = F.example(g);
  const scope = p.analysis2.scopes[0];
  const sources = scope.healthIds.map((id) => p.health.exposures.find((r) => r.uid === id));
  const answer = F.combine(g, {
    action: 'combination', sources, total: 150, reason: scope.reason, scopeId: scope.id, confirmed: true, id: scope.combinationUid,
  });
  assert.deepEqual(json(scope.combinationTrace), answer, 'the stored trace is the engine\'s answer for the same sources');
  assert.deepEqual(json(p.health.exposures.find((r) => r.uid === scope.combinationUid)), answer.record);
  assert.equal(scope.combinationSignature, g.TLNAnalysis.signature(p, scope), 'the signature matches the sources, times and confirmations');
  const request = g.TLNAnalysis.combinationRequest(g.TLNAnalysis.assessScope(p, scope, F.summaries(g, p)), scope.combinationUid);
  assert.deepEqual(json(request.sources), json(sources));
  assert.equal(request.total, 150);
});

test('the example\'s two groups give the documented outcomes of the group analysis', () => {
  const p = F.example(g);
  assert.equal(new Set(p.groups.map((x) => x.name)).size, 2);
  assert.equal(new Set(p.groups.map((x) => x.job)).size, 2);
  assert.equal(new Set(p.groups.map((x) => x.site)).size, 2);
  assert.ok(p.groups.every((x) => x.job !== x.name));
  const report = g.TLNAnalysis.analyse(p, F.summaries(g, p));
  const outcome = report.groups.map((x) => ({
    gate: x.scopes[0].gate, status: x.scopes[0].comboStatus, determinant: x.determinant, rule: x.scopes[0].rule,
    scopeIssues: x.scopes[0].issues.concat(x.scopes[0].comboErrors, x.scopes[0].safetyIssues),
    hLabel: x.hLabel, sLabel: x.sLabel, safetyMax: x.safetyMax, article: x.article,
  }));
  const KNOWN_HIGH = 'Non ricorre la condizione congiunta: salute non irrilevante e/o sicurezza non bassa nei risultati noti.';
  assert.deepEqual(json(outcome), [
    { gate: 'required', status: 'Calcolata e tracciata', determinant: 24, rule: 'Nota 5 · combinazione (conservato anche il massimo individuale)',
      scopeIssues: [], hLabel: 'Non irrilevante', sLabel: 'Basso nel modello', safetyMax: 40, article: KNOWN_HIGH },
    { gate: 'not_required', status: 'Non applicabile', determinant: 38.18376618407357, rule: 'Note 2/4 · massimo individuale',
      scopeIssues: [], hLabel: 'Non irrilevante', sLabel: 'Non basso', safetyMax: 450, article: KNOWN_HIGH },
  ]);
  assert.deepEqual(json([report.unassigned, report.historical, report.groups.map((x) => x.knownIndividual)]), [[], [], [8, 38.18376618407357]]);
  assert.equal(report.scopes[0].times.total, 150);
});
