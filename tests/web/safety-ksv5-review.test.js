'use strict';
// The review layer of a stored scenario: blocking and open checks, the historical and the
// integrated result, the post-intervention verification and its input signature.
const test = require('node:test');
const assert = require('node:assert/strict');
const { pureContext, readyScenario, json } = require('./safety-ksv5-fixture');

const ctx = pureContext();
const { KSV5Block: B, KSV5Review: R, KSPlan: P } = ctx;

test('a new scenario has 2 blocking and 7 open checks and no numeric result', () => {
  const a = json(R.assess(B.newScenario('Nuovo scenario')));
  assert.deepEqual(a.hard, ['Prodotto/agente non identificato.', 'Nessuna indicazione H/EUH operativa selezionata.']);
  assert.deepEqual(a.pending, [
    'Mansione non registrata.',
    'Motivazione di applicabilità/non applicabilità mancante.',
    'Controlli non confermati: ' + Array.from({ length: 44 }, (_, i) => i + 1).join(', '),
    'Motivazione LE mancante.',
    'Motivazione LC mancante.',
    'Riferimento SDS non registrato.',
    'Verificatore o data di verifica non registrati.',
  ]);
  assert.equal(a.raw, null);
  assert.equal(a.result, null);
  assert.equal(a.status, 'Dati non calcolabili');
  assert.deepEqual([a.ready, a.applicable, a.reviewed, a.total, a.post], [false, true, 0, 44, null]);
});

test('fully reviewed scenarios are ready with their LR', () => {
  const cases = [[{}, 40, 1], [{ no: [9], le: 3, lc: 25 }, 450, 3]];
  for (const [opts, lr, cls] of cases) {
    const a = R.assess(readyScenario(ctx, opts));
    assert.deepEqual(json([a.hard, a.pending]), [[], []]);
    assert.equal(a.ready, true);
    assert.equal(a.status, 'Pronto per riesame professionale');
    assert.equal(a.reviewed, 44);
    assert.equal(a.raw.LR, lr);
    assert.equal(a.result.riskClass.number, cls);
  }
});

test('a scenario never calculated gets no LR, even when its data would allow one', () => {
  const scene = readyScenario(ctx);
  scene.state.calculated = false;
  const a = R.assess(scene);
  assert.equal(a.raw, null);
  assert.equal(a.result, null);
  assert.equal(a.ready, false);
  assert.equal(a.status, 'Non calcolato');
  assert.deepEqual(json(a.pending), ['Valutazione non ancora calcolata: usare «Calcola e genera piano».']);
});

test('inputs that allow no result are blocking, never read as values', () => {
  const cases = [
    [(s) => { s.state.form.fields.le = ''; }, /Valore LE mancante/],
    [(s) => { s.state.form.fields.lc = '30'; }, /Valore LC mancante/],
    [(s) => { delete s.state.form.answers[12]; }, /domande: 12\./],
    [(s) => { s.state.form.answers[7] = 'forse'; }, /domande: 7\./],
    [(s) => { s.state.form.selectedH = ['H225', 'h314']; }, /selezione operativa: H314\./],
  ];
  for (const [edit, message] of cases) {
    const scene = readyScenario(ctx);
    edit(scene);
    const a = R.assess(scene);
    assert.equal(a.raw, null, String(message));
    assert.equal(a.status, 'Dati non calcolabili');
    assert.match(a.hard.join(' '), message);
  }
  const notApplicable = readyScenario(ctx, { chemical: '' });
  notApplicable.state.form.answers[1] = 'no';
  notApplicable.state.form.selectedH = [];
  const a = R.assess(notApplicable);
  assert.deepEqual(json(a.hard), [], 'a not-applicable scenario needs neither product nor codes');
  assert.equal(a.raw.notApplicable, true);
  assert.equal(a.applicable, false);
  assert.equal(a.ready, true);
});

test('a manual qualification enters the integrated result only with evidence and confirmation', () => {
  // Question 26 lists only health codes: with H225 its "No" has no correspondence.
  const cases = [
    [{ manual: 'Carente', evidence: 'Sfiati non confinati', verified: true }, 240, 'Carente'],
    [{ manual: 'MoltoCarente', evidence: 'Sfiati in ambiente', verified: true }, 400, 'MoltoCarente'],
    [{ manual: 'Carente', evidence: '   ', verified: true }, 40, 'Accettabile'],
    [{ manual: 'Carente', evidence: 'Sfiati non confinati', verified: false }, 40, 'Accettabile'],
    [{ manual: '', evidence: 'Sfiati non confinati', verified: true }, 40, 'Accettabile'],
  ];
  for (const [review, lr, qualification] of cases) {
    const scene = readyScenario(ctx, { no: [26] });
    scene.review.questions[26] = review;
    const a = json(R.assess(scene));
    assert.deepEqual(a.unmatched, [26]);
    assert.equal(a.raw.LR, 40, 'the historical result stays the source method’s');
    assert.equal(a.raw.trace[25].qualification, 'Accettabile');
    assert.equal(a.result.LR, lr, JSON.stringify(review));
    assert.equal(a.result.trace[25].qualification, qualification);
    const integrated = qualification !== 'Accettabile';
    assert.equal(a.result.trace[25].manual, integrated ? qualification : undefined);
    assert.equal(a.result.counts.Accettabile, integrated ? 42 : 43);
    assert.equal(a.pending.some((p) => p === 'Carenze senza correlazione da qualificare: 26.'), !integrated);
  }
});

test('answers "No" and "Non pertinente" and a question 44 deficiency need a written evidence', () => {
  const scene = readyScenario(ctx, { no: [9] });
  scene.state.form.answers[30] = 'np';
  scene.state.form.answers[44] = 'si';
  for (const q of [9, 30, 44, 10]) scene.review.questions[q].evidence = '';
  assert.ok(R.assess(scene).pending.includes('Evidenza o motivazione mancante per le domande: 9, 30, 44.'));
});

/** A ready scenario with an enabled, confirmed post verification and an effective action on 9. */
function postScenario() {
  const scene = readyScenario(ctx, { no: [9, 26], le: 3, lc: 25 });
  scene.review.questions[26] = { verified: true, evidence: 'Sfiati non confinati', manual: 'Carente' };
  const initial = R.assess(scene).raw;
  scene.state.plan = json(P.buildPlanFromResult(initial, {}, { reviews: scene.review.questions }));
  Object.assign(scene.state.plan[9], { status: 'Completata', verified: true, notes: 'Estrattore installato', verifier: 'Ing. Bianchi', verifiedDate: '2025-04-01' });
  Object.assign(scene.state.form.fields, { postLe: '2', postLc: '25', postLeRationale: 'Turni ridotti', postLcRationale: 'Invariato' });
  scene.state.postEnabled = true;
  Object.assign(scene.review.post, { date: '2025-04-02', verifier: 'Ing. Bianchi', confirmed: true });
  return scene;
}

test('the post result keeps the manual qualification of every deficiency not removed by an effective action', () => {
  const scene = postScenario();
  const snap = R.computePost(scene, { now: () => Date.UTC(2025, 3, 2) });
  // Question 9 is compliant after its effective action; 26 stays Carente as in the initial result.
  assert.equal(snap.result.trace[8].answer, 'si');
  assert.equal(snap.result.trace[25].qualification, 'Carente');
  assert.equal(snap.result.LR, 6 * 2 * 25);
  assert.equal(snap.computedAt, '2025-04-02T00:00:00.000Z');

  const notEvidenced = postScenario();
  notEvidenced.state.plan[9].notes = '';
  const kept = R.computePost(notEvidenced).result;
  assert.equal(kept.trace[8].answer, 'no', 'an action without evidence is not effective');
  assert.equal(kept.trace[8].qualification, 'Carente');
});

test('the post verification refuses to run until its preconditions hold', () => {
  const cases = [
    [(s) => { s.state.postEnabled = false; }, ['Attiva prima il modulo facoltativo post-intervento.']],
    [(s) => { s.state.calculated = false; }, ['Calcolare prima la valutazione iniziale.']],
    [(s) => { s.review.fields.sds = ''; }, ['La valutazione iniziale deve essere pronta per il riesame professionale.']],
    [(s) => { s.review.post.confirmed = false; s.review.post.verifier = ''; }, [
      'Confermare la nuova verifica delle condizioni e delle azioni considerate efficaci.',
      'Registrare data e verificatore della nuova verifica.']],
    [(s) => { s.state.form.fields.postLcRationale = ''; }, ['Motivare LE e LC post-intervento.']],
  ];
  for (const [edit, problems] of cases) {
    const scene = postScenario();
    edit(scene);
    assert.deepEqual(json(R.postProblems(scene)), problems);
    assert.throws(() => R.computePost(scene), { message: problems.join(' ') });
  }
});

function reversedKeys(value) {
  if (Array.isArray(value)) return value.map(reversedKeys);
  if (value === null || typeof value !== 'object') return value;
  return Object.fromEntries(Object.keys(value).reverse().map((k) => [k, reversedKeys(value[k])]));
}

test('a stored post survives a JSON round trip and any key order, and any edit of its inputs drops it', () => {
  const scene = postScenario();
  scene.review.post.snapshot = json(R.computePost(scene));
  assert.equal(R.assess(scene).post.LR, 300);
  assert.equal(R.assess(json(scene)).post.LR, 300);
  assert.equal(R.assess(reversedKeys(json(scene))).post.LR, 300);

  const edits = [
    (s) => { s.state.form.answers[12] = 'no'; },
    (s) => { s.state.form.fields.postLe = '1'; },
    (s) => { s.state.form.fields.scenarioNotes = 'nota'; },
    (s) => { s.state.plan[9].notes = 'altro'; },
    (s) => { s.review.questions[3].evidence = 'nuova'; },
    (s) => { s.review.fields.area = 'Reparto B'; },
    (s) => { s.review.post.verifier = 'Altro'; },
    (s) => { s.review.post.date = '2025-05-01'; },
    (s) => { s.state.postEnabled = false; },
  ];
  edits.forEach((edit, i) => {
    const copy = json(scene);
    edit(copy);
    assert.equal(R.assess(copy).post, null, 'edit ' + i);
  });
});
