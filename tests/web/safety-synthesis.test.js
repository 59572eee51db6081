'use strict';
// LPO synthesis, LR = LPO × LE × LC, risk classes, the evaluation result and the residual answers.
const test = require('node:test');
const assert = require('node:assert');
const { load } = require('./harness');

const g = load(['modules/safety/ks-catalogue.js', 'modules/safety/ks-qualify.js', 'modules/safety/ks-synthesis.js']);

/** Answers of a new evaluation (1–43 "Sì", 44 "No") with `changes` applied. */
function answers(changes = {}) {
  const out = {};
  for (let n = 1; n <= 44; n += 1) out[n] = n === 44 ? 'no' : 'si';
  return Object.assign(out, changes);
}

function evaluate(input) {
  return JSON.parse(JSON.stringify(g.calculateEvaluation(Object.assign({ q44Severity: 'Migliorabile' }, input))));
}

test('gold evaluations: LPO, LR and class', () => {
  const cases = [
    { name: 'all compliant, H225, LE 4, LC 10', answers: answers(), codes: ['H225'], LE: 4, LC: 10,
      lpo: 'Accettabile', rule: 'Tutte le domande applicabili risultano accettabili.', LR: 40, cls: 1 },
    { name: 'question 9 No, LE 3, LC 25', answers: answers({ 9: 'no' }), codes: ['H225'], LE: 3, LC: 25,
      lpo: 'Carente', rule: 'Presente almeno una domanda “Carente” (1).', LR: 450, cls: 3 },
    { name: 'H224+H225, questions 2/4/5/9 No, LE 2, LC 25', answers: answers({ 2: 'no', 4: 'no', 5: 'no', 9: 'no' }),
      codes: ['H224', 'H225'], LE: 2, LC: 25, lpo: 'MoltoCarente', rule: 'Presente almeno una domanda “Molto carente” (3).', LR: 500, cls: 3 },
    { name: 'LE and LC given as text', answers: answers({ 44: 'si' }), codes: ['H226'], LE: '2', LC: '60',
      lpo: 'Migliorabile', rule: 'Presente almeno una domanda “Migliorabile” (1).', LR: 240, cls: 3 },
  ];
  for (const c of cases) {
    const r = evaluate({ answers: c.answers, selectedCodes: c.codes, LE: c.LE, LC: c.LC });
    assert.deepStrictEqual([r.notApplicable, r.overall.qualification, r.overall.rule, r.LR, r.riskClass.number],
      [false, c.lpo, c.rule, c.LR, c.cls], c.name);
  }
});

test('result record: trace rows, counts and selected codes', () => {
  const r = evaluate({ answers: answers({ 5: 'no', 7: 'np', 44: 'si' }), selectedCodes: ['h224 ', 'H224'], LE: 1, LC: 10, q44Severity: 'Carente' });
  assert.strictEqual(r.trace.length, 44);
  assert.deepStrictEqual(r.trace.map((row) => row.qNum), Array.from({ length: 44 }, (_, i) => i + 1));
  assert.deepStrictEqual(r.selectedH, ['H224']);
  const row5 = r.trace[4];
  assert.deepStrictEqual([row5.question.startsWith('5. Sulle tubazioni'), row5.answer, row5.answerDisplay, row5.qualification, row5.value, row5.matchedCodes],
    [true, 'no', 'No', 'MoltoCarente', 10, ['H224']]);
  assert.deepStrictEqual(r.counts, { Accettabile: 40, Migliorabile: 0, Carente: 1, MoltoCarente: 1, NonPertinente: 1 });
  const compliant = evaluate({ answers: answers(), selectedCodes: ['H225'], LE: 4, LC: 10 });
  assert.deepStrictEqual(compliant.counts, { Accettabile: 43, Migliorabile: 0, Carente: 0, MoltoCarente: 0, NonPertinente: 0 });
});

test('question 1 not "Sì": not-applicable result whatever the other inputs', () => {
  for (const q1 of ['no', 'np']) {
    const r = evaluate({ answers: answers({ 1: q1, 2: 'no' }), selectedCodes: [], LE: '', LC: 'x' });
    assert.strictEqual(r.notApplicable, true);
    assert.ok(r.reason);
    assert.deepStrictEqual([r.trace.length, r.trace[0].qNum, r.trace[0].qualification, r.trace[0].rule],
      [1, 1, null, 'Domanda di applicabilità: questionario sospeso.']);
    for (const field of ['overall', 'LR', 'riskClass', 'counts']) assert.ok(!(field in r), field);
  }
});

test('LPO synthesis: strict "more than half" and "Non pertinente" outside the denominator', () => {
  const migliorabili = (k) => Array.from({ length: 43 }, (_, i) => ({ qNum: i + 2, qualification: i < k ? 'Migliorabile' : 'Accettabile' }));
  const carenti = (k, total) => Array.from({ length: 43 }, (_, i) => ({ qNum: i + 2, qualification: i >= total ? null : i < k ? 'Carente' : 'Accettabile' }));
  const cases = [
    [migliorabili(22), 'Carente', 'Oltre il 50% delle domande applicabili è “Migliorabile” (22/43).'],
    [migliorabili(21), 'Migliorabile', 'Presente almeno una domanda “Migliorabile” (21).'],
    [carenti(22, 43), 'MoltoCarente', 'Oltre il 50% delle domande applicabili è “Carente” (22/43).'],
    [carenti(21, 42), 'Carente', 'Presente almeno una domanda “Carente” (21).'],
    [carenti(22, 42), 'MoltoCarente', 'Oltre il 50% delle domande applicabili è “Carente” (22/42).'],
    [[{ qNum: 1, qualification: null }].concat(carenti(0, 0)), 'Accettabile', 'Nessuna domanda applicabile con qualifica peggiorativa.'],
    [[{ qNum: 1, qualification: 'MoltoCarente' }, { qNum: 2, qualification: 'Accettabile' }], 'Accettabile', 'Tutte le domande applicabili risultano accettabili.'],
  ];
  for (const [trace, qualification, rule] of cases) {
    const o = g.synthesizeOverall(trace);
    assert.deepStrictEqual([o.qualification, o.rule], [qualification, rule]);
    assert.strictEqual(o.value, { Accettabile: 1, Migliorabile: 2, Carente: 6, MoltoCarente: 10 }[qualification]);
  }
});

test('every question 2–44 "Non pertinente": LPO Accettabile, nothing applicable', () => {
  const all = answers();
  for (let n = 2; n <= 44; n += 1) all[n] = 'np';
  const r = evaluate({ answers: all, selectedCodes: ['H225'], LE: 1, LC: 10 });
  assert.deepStrictEqual([r.overall.qualification, r.overall.rule, r.LR, r.counts.NonPertinente],
    ['Accettabile', 'Nessuna domanda applicabile con qualifica peggiorativa.', 10, 43]);
});

test('risk classes at and around the boundaries, by both formulations', () => {
  const cases = [[10, 1], [40, 1], [50, 2], [120, 2], [150, 3], [500, 3], [600, 4], [1200, 4], [10000, 4]];
  for (const [lr, number] of cases) {
    assert.strictEqual(g.classifyRisk(lr).number, number, `LR ${lr}`);
    assert.strictEqual(g.methodRiskClassNumber(lr), number, `bands ${lr}`);
  }
  assert.deepStrictEqual(JSON.parse(JSON.stringify(g.classifyRisk(50))), {
    number: 2, description: 'Rischio non basso — riduzione programmata',
    action: 'Stabilire misure di riduzione da attuare in un periodo determinato.',
  });
  assert.strictEqual(g.classifyRisk(45).action, 'Valore non standard ma inferiore a 50; verificare i parametri inseriti.');
  assert.strictEqual(g.classifyRisk(130).action, 'Valore intermedio non previsto dalla matrice discreta; verificare i parametri.');
  // Every reachable LR: both formulations agree.
  for (const p of g.REACHABLE_PRODUCTS) {
    for (const lc of [10, 25, 60, 100]) assert.strictEqual(g.classifyRisk(p * lc).number, g.methodRiskClassNumber(p * lc));
  }
  assert.deepStrictEqual(Array.from(g.REACHABLE_PRODUCTS), [1, 2, 3, 4, 6, 8, 10, 12, 18, 20, 24, 30, 40]);
});

test('boundary LRs reached through the evaluation', () => {
  const cases = [[{}, 2, 25, 50, 2], [{ 9: 'no' }, 1, 25, 150, 3], [{ 9: 'no' }, 4, 25, 600, 4], [{ 2: 'no' }, 2, 60, 1200, 4]];
  for (const [changes, LE, LC, LR, cls] of cases) {
    const r = evaluate({ answers: answers(changes), selectedCodes: ['H225'], LE, LC });
    assert.deepStrictEqual([r.LR, r.riskClass.number], [LR, cls]);
  }
});

test('missing or off-scale LE/LC and invalid answers block the evaluation, never read as 0 or "No"', () => {
  const base = { answers: answers(), selectedCodes: ['H225'], LE: 2, LC: 25 };
  const cases = [
    [{ LE: '' }, /Valore LE mancante o non valido/],
    [{ LE: undefined }, /Valore LE mancante o non valido/],
    [{ LE: 5 }, /Valore LE mancante o non valido/],
    [{ LE: '2.5' }, /Valore LE mancante o non valido/],
    [{ LC: 0 }, /Valore LC mancante o non valido/],
    [{ LC: '30' }, /Valore LC mancante o non valido/],
    [{ LC: null }, /Valore LC mancante o non valido/],
    [{ answers: answers({ 7: 'forse', 30: '' }) }, /Risposte mancanti o non valide alle domande: 7, 30\./],
    [{ answers: answers({ 1: undefined }) }, /domande: 1\./],
  ];
  for (const [change, message] of cases) {
    assert.throws(() => g.calculateEvaluation(Object.assign({}, base, change)), message, JSON.stringify(change));
  }
  assert.throws(() => g.calculateEvaluation(Object.assign({}, base, { LE: 9 }), { post: true }), /Valore LE post-intervento/);
});

test('residual answers: only completed and verified actions make a question compliant', () => {
  const initial = answers({ 2: 'no', 4: 'no', 5: 'no', 9: 'no', 44: 'si' });
  const plan = {
    2: { qNum: 2, status: 'Completata', verified: true },
    4: { qNum: 4, status: 'Completata', verified: 'true' },
    5: { qNum: 5, status: 'In corso', verified: true },
    44: { qNum: 44, status: 'Completata', verified: true },
  };
  const out = g.residualAnswersFrom(initial, plan);
  assert.deepStrictEqual([out[2], out[4], out[5], out[9], out[44]], ['si', 'no', 'no', 'no', 'no']);
  assert.strictEqual(initial[2], 'no', 'the initial answers are untouched');
});

test('gold residual: H224+H225, four actions effective, post LE 1 LC 25 → LR 25 class 1', () => {
  const initialAnswers = answers({ 2: 'no', 4: 'no', 5: 'no', 9: 'no' });
  const plan = Object.fromEntries([2, 4, 5, 9].map((n) => [n, { qNum: n, status: 'Completata', verified: true }]));
  const initial = evaluate({ answers: initialAnswers, selectedCodes: ['H224', 'H225'], LE: 2, LC: 25 });
  const residual = evaluate({ answers: g.residualAnswersFrom(initialAnswers, plan), selectedCodes: ['H224', 'H225'], LE: 1, LC: 25 });
  assert.deepStrictEqual([initial.LR, residual.overall.qualification, residual.LR, residual.riskClass.number], [500, 'Accettabile', 25, 1]);
});

test('LE and LC proposals', () => {
  const le = [[[1, 1, 0], 1], [[2, 3, 0], 3], [[3, 2, 1], 4], [[4, 4, 1], 4]];
  for (const [args, value] of le) assert.strictEqual(g.proposeLe(...args).value, value, args.join());
  assert.strictEqual(g.proposeLe(2, 3, 1).rationale,
    'Assistente LE: frequenza livello 2; durata livello 3; condizioni anomale prevedibili considerate. Proposta LE = 4.');
  const lc = [[[0, 0, 0, 0], 10], [[0, 1, 1, 1], 25], [[2, 0, 0, 1], 100], [[3, 1, 0, 0], 100], [[1, 0, 0, 0], 25]];
  for (const [args, value] of lc) assert.strictEqual(g.proposeLc(...args).value, value, args.join());
  assert.strictEqual(g.proposeLc(1, 1, 1, 0).rationale,
    'Assistente LC: danno base livello 2; 2 fattore/i di amplificazione rilevato/i. Proposta LC = 60.');
});
