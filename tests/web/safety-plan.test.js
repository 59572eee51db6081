'use strict';
// Improvement plan built from the initial result, carrying the assessor's entries.
const test = require('node:test');
const assert = require('node:assert');
const { load } = require('./harness');

const g = load(['modules/safety/ks-catalogue.js', 'modules/safety/ks-qualify.js', 'modules/safety/ks-synthesis.js',
  'modules/safety/ks-plan.js']);

function answers(changes = {}) {
  const out = {};
  for (let n = 1; n <= 44; n += 1) out[n] = n === 44 ? 'no' : 'si';
  return Object.assign(out, changes);
}
const evaluate = (changes, codes, extra = {}) => g.calculateEvaluation(Object.assign(
  { answers: answers(changes), selectedCodes: codes || ['H225'], LE: 2, LC: 25, q44Severity: 'Migliorabile' }, extra));
const plain = (v) => JSON.parse(JSON.stringify(v));

test('each deficiency becomes one item with its suggestion and default priority', () => {
  const plan = plain(g.buildPlanFromResult(evaluate({ 9: 'no', 44: 'si', 7: 'np', 1: 'si' }, ['H225'], { q44Severity: 'MoltoCarente' }), {}));
  assert.deepStrictEqual(Object.keys(plan), ['9', '44']);
  assert.deepStrictEqual(plan['9'], {
    qNum: 9, deficiency: '9. L’area di stoccaggio è correttamente ventilata, a tiraggio naturale o forzato?',
    qualification: 'Carente', matchedCodes: [],
    action: 'Verificare e adeguare la ventilazione naturale o forzata dell’area di stoccaggio, documentandone portate e manutenzione.',
    priority: 'Alta', responsible: '', deadline: '', status: 'Da pianificare', verified: false, notes: '', verifier: '', verifiedDate: '',
  });
  assert.deepStrictEqual([plan['44'].qualification, plan['44'].priority], ['MoltoCarente', 'Urgente']);
  const mc = plain(g.buildPlanFromResult(evaluate({ 5: 'no', 6: 'no' }, ['H224']), {}));
  assert.deepStrictEqual([mc['5'].priority, mc['5'].matchedCodes, mc['6'].priority], ['Urgente', ['H224'], 'Media']);
});

test('no plan for a missing or not-applicable result', () => {
  assert.deepStrictEqual(plain(g.buildPlanFromResult(null, { 9: { qNum: 9 } })), {});
  assert.deepStrictEqual(plain(g.buildPlanFromResult(evaluate({ 1: 'no', 9: 'no' }), {})), {});
});

test('a "No" without correspondence is "Da qualificare" until a confirmed manual qualification', () => {
  const result = evaluate({ 26: 'no' });
  const first = plain(g.buildPlanFromResult(result, {}));
  assert.deepStrictEqual([first['26'].qualification, first['26'].priority], ['DaQualificare', 'Da definire']);
  const incomplete = [
    { manual: 'Carente', evidence: '  ', verified: true },
    { manual: 'Carente', evidence: 'Sopralluogo', verified: false },
    { manual: 'Accettabile', evidence: 'Sopralluogo', verified: true },
  ];
  for (const review of incomplete) {
    const plan = plain(g.buildPlanFromResult(result, first, { reviews: { 26: review } }));
    assert.strictEqual(plan['26'].qualification, 'DaQualificare', JSON.stringify(review));
  }
  const confirmed = plain(g.buildPlanFromResult(result, first, { reviews: { 26: { manual: 'Carente', evidence: 'Verbale 12', verified: true } } }));
  assert.deepStrictEqual([confirmed['26'].qualification, confirmed['26'].priority], ['Carente', 'Alta']);
  // A priority chosen by the assessor is kept.
  const chosen = Object.assign({}, first, { 26: Object.assign({}, first['26'], { priority: 'Media' }) });
  const kept = plain(g.buildPlanFromResult(result, chosen, { reviews: { 26: { manual: 'MoltoCarente', evidence: 'x', verified: true } } }));
  assert.deepStrictEqual([kept['26'].qualification, kept['26'].priority], ['MoltoCarente', 'Media']);
});

test('user entries survive a rebuild; an item that leaves the plan loses them (No → Sì → No)', () => {
  const plan = plain(g.buildPlanFromResult(evaluate({ 9: 'no', 10: 'no' }), {}));
  Object.assign(plan['9'], { action: 'Nuovo aspiratore', priority: 'Urgente', responsible: 'RSPP', deadline: '2030-01-31',
    status: 'Completata', verified: 'yes', notes: 'Foto', verifier: 'Ing. Neri', verifiedDate: '2030-02-01' });
  plan['10'].verified = true;
  const again = plain(g.buildPlanFromResult(evaluate({ 9: 'no', 10: 'no' }), plan));
  assert.deepStrictEqual(again['9'], Object.assign({}, plan['9'], { verified: false }), 'verified only when exactly true');
  assert.strictEqual(again['10'].verified, true);

  const gone = plain(g.buildPlanFromResult(evaluate({ 10: 'no' }), again));
  assert.deepStrictEqual(Object.keys(gone), ['10']);
  const back = plain(g.buildPlanFromResult(evaluate({ 9: 'no', 10: 'no' }), gone));
  assert.deepStrictEqual([back['9'].action, back['9'].priority, back['9'].status, back['9'].responsible],
    [g.PLAN_SUGGESTIONS[9], 'Alta', 'Da pianificare', '']);
});

test('default priorities', () => {
  assert.deepStrictEqual(['MoltoCarente', 'Carente', 'Migliorabile', 'Accettabile', 'DaQualificare', undefined].map(g.defaultPriority),
    ['Urgente', 'Alta', 'Media', 'Bassa', 'Bassa', 'Bassa']);
});

test('derived figures: open, overdue, completed and verified, completeness', () => {
  const item = (qNum, fields) => Object.assign({ qNum, action: 'Misura', responsible: 'R', deadline: '2024-05-01', status: 'In corso', verified: false, priority: 'Alta' }, fields);
  const plan = {
    2: item(2, { priority: 'Urgente' }),
    3: item(3, { status: 'Completata', verified: true, deadline: '2020-01-01' }),
    4: item(4, { status: 'Completata', deadline: '' }),
    5: item(5, { deadline: '2024-05-02' }),
    6: item(6, { deadline: '' }),
  };
  assert.deepStrictEqual(plain(g.planFigures(plan)), { total: 5, urgent: 1, completed: 2, completedVerified: 1, open: 3 });
  assert.deepStrictEqual(plain(g.overdueItems(plan, '2024-05-02').map((i) => i.qNum)), [2]);
  assert.strictEqual(g.isPlanComplete(plan), false, 'items without deadline');
  assert.strictEqual(g.isPlanComplete({ 2: plan[2], 5: plan[5] }), true);
  assert.strictEqual(g.isPlanComplete({ 2: item(2, { status: 'Da pianificare' }) }), false);
  assert.strictEqual(g.isPlanComplete({}), true);
  assert.strictEqual(g.isPlanVerified({ 3: plan[3] }), true);
  assert.strictEqual(g.isPlanVerified(plan), false);
});
