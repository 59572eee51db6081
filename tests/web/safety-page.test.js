'use strict';
// The safety page in a DOM: applicability, the questionnaire state, validation before an
// explicit calculation, the live recalculation and its suspension, the plan view and the
// post-intervention evaluation.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { loadDom, WEB } = require('./harness');

const HTML = fs.readFileSync(path.join(WEB, 'modules/safety/index.html'), 'utf8');
const FILES = ['assets/tln-util.js', ...['ks-catalogue', 'ks-qualify', 'ks-synthesis', 'ks-plan', 'ks-status', 'ks-editor',
  'ks-form-view', 'ks-result-view', 'ks-plan-view', 'ks-method-view', 'ks-page'].map((f) => `modules/safety/${f}.js`)];
const plain = (v) => JSON.parse(JSON.stringify(v));
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function page() {
  const { window, document } = loadDom(FILES, { html: HTML, globals: { scrollTo: () => {} } });
  const $ = (sel) => document.querySelector(sel);
  const fire = (el, type) => el.dispatchEvent(new window.Event(type, { bubbles: true }));
  const answer = (n, value) => { const el = $(`input[name="ks-q${n}"][value="${value}"]`); el.checked = true; fire(el, 'change'); };
  const type = (field, value) => { const el = $(`[data-field="${field}"]`); el.value = value; fire(el, el.tagName === 'SELECT' ? 'change' : 'input'); };
  const tick = (code) => { const el = $(`[data-code="${code}"]`); el.checked = !el.checked; fire(el, 'change'); };
  const fill = () => { type('companyName', 'Officine Riva'); type('job', 'Addetto verniciatura'); type('chemical', 'Diluente nitro'); };
  /** The flammable-solvent case: H224 and H225, questions 2, 4, 5 and 9 answered "no", LE 2, LC 25, calculated. */
  const calculated = () => {
    fill();
    tick('H224');
    tick('H225');
    [2, 4, 5, 9].forEach((n) => answer(n, 'no'));
    type('le', '2');
    type('lc', '25');
    return window.calculateInitial();
  };
  return { window, document, $, fire, answer, type, tick, fill, calculated, E: window.KSEditor };
}

test('question 1 suspends the questionnaire and keeps the other answers', () => {
  const p = page();
  p.answer(7, 'no');
  p.answer(44, 'si');
  assert.strictEqual(p.$('#ks-q44-block').hidden, false);
  p.answer(1, 'no');
  assert.strictEqual(p.$('#ks-applicability').hidden, false);
  assert.ok(p.$('input[name="ks-q7"][value="no"]').disabled);
  assert.strictEqual(p.$('#ks-q44-block').hidden, true);
  p.fill();
  assert.ok(p.window.calculateInitial(), 'a not-applicable evaluation needs no code');
  assert.strictEqual(p.E.state.initial.notApplicable, true);
  assert.match(p.$('#ks-result').textContent, /Valutazione non applicabile\..*Non viene attribuito alcun valore LPO, LR o classe di rischio\./);
  assert.strictEqual(p.$('[data-badge="12"]').textContent, 'Non applicabile');
  assert.match(p.$('#ks-plan').textContent, /non viene generato un piano di miglioramento/);
  p.answer(1, 'si');
  assert.ok(!p.$('input[name="ks-q7"][value="no"]').disabled);
  assert.ok(p.$('input[name="ks-q7"][value="no"]').checked);
  assert.strictEqual(p.$('#ks-q44-block').hidden, false);
});

test('explicit calculation: checks in order, field messages and the step of the first failure', () => {
  const p = page();
  const cases = [
    [() => {}, 'Inserire il nome dell’azienda.', 0],
    [() => p.type('companyName', 'Officine Riva'), 'Inserire la mansione.', 0],
    [() => p.type('job', 'Verniciatura'), 'Inserire il nome della sostanza o del prodotto.', 0],
    [() => p.type('chemical', 'Diluente'), 'Selezionare almeno una frase H/EUH presente.', 1],
    [() => { p.tick('H225'); p.answer(44, 'si'); p.type('q44Severity', ''); }, 'Completare il dettaglio della domanda 44.', 2],
    [() => p.type('extra44Input', 'Bacino di contenimento fessurato'), 'Valutare la carenza indicata alla domanda 44.', 2],
    [() => { p.type('q44Severity', 'Carente'); p.type('le', ''); }, 'Valore LE mancante o non valido: selezionare un livello da 1 a 4.', 3],
  ];
  for (const [act, message, step] of cases) {
    act();
    assert.strictEqual(p.window.calculateInitial(), null, message);
    assert.strictEqual(p.E.state.initial, null);
    assert.strictEqual(p.$('#ks-toast').textContent, message);
    assert.strictEqual(p.E.state.currentStep, step, message);
  }
  assert.strictEqual(p.$('[data-error-for="le"]').textContent, 'Selezionare un valore della scala.');
  p.type('le', '2');
  const r = p.window.calculateInitial();
  assert.deepStrictEqual([r.overall.qualification, r.LR], ['Carente', 6 * 2 * 10]);
  assert.strictEqual(p.$('[data-error-for="le"]').textContent, '');
});

test('a stored answer that is not si/no/np stays unanswered and blocks the calculation', () => {
  const p = page();
  const stored = plain(p.window.serializeApp());
  Object.assign(stored.form.fields, { companyName: 'A', job: 'B', chemical: 'C' });
  stored.form.selectedH = ['H225', 'H999'];
  stored.form.answers[7] = 'forse';
  delete stored.form.answers[30];
  p.window.applySerialized(stored);
  assert.ok(!p.document.querySelector('input[name="ks-q7"]:checked'));
  assert.ok(p.$('#ks-q7').classList.contains('ks-unanswered'));
  assert.deepStrictEqual(plain(p.window.selectedH()), ['H225']);
  assert.strictEqual(p.window.calculateInitial(), null);
  assert.strictEqual(p.$('#ks-toast').textContent, 'Risposte mancanti o non valide alle domande: 7, 30. Selezionare Sì, No o Non pertinente.');
  assert.ok(!('7' in p.window.serializeApp().form.answers));
  p.answer(7, 'no');
  p.answer(30, 'si');
  assert.strictEqual(p.window.calculateInitial().trace[6].qualification, 'Carente');
});

test('serialised state goes out and back in unchanged, recalculated when it was calculated', () => {
  const p = page();
  p.calculated();
  p.E.state.plan['5'].responsible = 'Capo reparto';
  const out = plain(p.window.serializeApp());
  assert.deepStrictEqual([out.calculated, out.form.selectedH, out.form.answers[5], out.plan['5'].qualification], [true, ['H224', 'H225'], 'no', 'MoltoCarente']);
  const q = page();
  q.window.applySerialized(out);
  assert.deepStrictEqual([q.E.state.initial.LR, q.E.state.initial.riskClass.number, q.E.state.plan['5'].responsible], [500, 3, 'Capo reparto']);
  const again = plain(q.window.serializeApp());
  delete again.updatedAt;
  delete out.updatedAt;
  assert.deepStrictEqual(again, out);
  const notCalculated = page();
  notCalculated.window.applySerialized(Object.assign({}, out, { calculated: false }));
  assert.strictEqual(notCalculated.E.state.initial, null, 'never calculated from a state stored without a calculation');
});

test('live recalculation after the first calculation, suspension and return with the plan entries', async () => {
  const p = page();
  p.fill();
  p.tick('H225');
  p.answer(9, 'no');
  p.answer(1, 'si');
  p.window.calculateInitial();
  assert.strictEqual(p.E.state.initial.LR, 60);
  p.E.state.plan['9'].responsible = 'RSPP';
  p.answer(10, 'no');
  assert.strictEqual(p.$('#ks-status').textContent, 'Da ricalcolare');
  await wait(20);
  assert.deepStrictEqual(plain(Object.keys(p.E.state.plan)), ['9', '10']);
  assert.strictEqual(p.$('#ks-status').textContent, 'Calcolata');
  assert.ok(p.$('[data-trace-row="10"]').classList.contains('ks-row-changed'));

  p.tick('H225');
  await wait(20);
  assert.strictEqual(p.E.state.initial, null);
  assert.match(p.$('#ks-result').textContent, /Calcolo da aggiornare\./);
  assert.match(p.$('#ks-plan').textContent, /Il piano resta sospeso/);
  assert.strictEqual(p.$('[data-badge="9"]').textContent, 'Da calcolare');
  p.tick('H226');
  await wait(20);
  assert.deepStrictEqual([p.E.state.initial.LR, p.E.state.plan['9'].responsible], [60, 'RSPP']);

  p.type('lc', '');
  await wait(20);
  assert.strictEqual(p.E.state.initial, null, 'an empty LC suspends instead of entering the arithmetic as 0');
  p.type('lc', '60');
  await wait(20);
  assert.strictEqual(p.E.state.initial.LR, 6 * 1 * 60);
});

test('an unknown question 44 rating is not given: explicit calculation asks for it, live stays finite', async () => {
  const p = page();
  const stored = plain(p.window.serializeApp());
  Object.assign(stored.form.fields, { companyName: 'A', job: 'B', chemical: 'C', extra44Input: 'Carenza', q44Severity: 'Gravissima' });
  stored.form.selectedH = ['H225'];
  stored.form.answers[44] = 'si';
  stored.calculated = true;
  p.window.applySerialized(stored);
  const r = p.E.state.initial;
  assert.deepStrictEqual([r.trace[43].qualification, r.LR], ['Migliorabile', 20]);
  assert.strictEqual(p.window.calculateInitial(), null);
  assert.strictEqual(p.$('#ks-toast').textContent, 'Valutare la carenza indicata alla domanda 44.');
});

test('picker: search filter, chips, removal and clear', () => {
  const p = page();
  const search = p.$('#ks-h-search');
  search.value = 'aerosol';
  p.fire(search, 'input');
  const visible = [...p.document.querySelectorAll('[data-hrow]')].filter((r) => !r.hidden).map((r) => r.dataset.hrow);
  assert.deepStrictEqual(visible, ['H222', 'H223']);
  assert.ok(p.document.querySelector('[data-hgroup="Frasi EUH ai fini della sicurezza"]').hidden);
  assert.ok(p.$('#ks-h-empty').hidden);
  search.value = 'H319';
  p.fire(search, 'input');
  assert.match(p.$('#ks-h-empty').textContent, /^H319 è un pericolo per la salute/);
  assert.ok(!p.$('#ks-h-empty').hidden);
  assert.strictEqual(search.value, 'H319', 'the entered text stays');
  search.value = '';
  p.fire(search, 'input');
  assert.ok(p.$('#ks-h-empty').hidden);
  p.tick('EUH018');
  p.tick('H224');
  assert.deepStrictEqual([...p.document.querySelectorAll('#ks-h-chips .ks-chip')].map((c) => c.firstChild.textContent.trim()), ['H224', 'EUH018']);
  assert.strictEqual(p.$('#ks-h-count').textContent, '2');
  p.$('[aria-label="Rimuovi H224"]').click();
  assert.deepStrictEqual(plain(p.window.selectedH()), ['EUH018']);
  p.$('#ks-h-clear').click();
  assert.strictEqual(p.$('#ks-h-chips').textContent, 'Nessuna frase selezionata.');
});

test('plan cards: edits bound to the item; No → Sì → No brings back the defaults', async () => {
  const p = page();
  p.fill();
  p.tick('H225');
  p.answer(26, 'no');
  p.answer(9, 'no');
  p.window.calculateInitial();
  assert.deepStrictEqual([p.E.state.plan['26'].qualification, p.E.state.plan['26'].priority], ['DaQualificare', 'Da definire']);
  assert.match(p.$('[data-plan-card="26"]').textContent, /Da qualificare/);
  const action = p.$('[data-plan-q="9"][data-plan-field="action"]');
  action.value = 'Installare estrattore';
  p.fire(action, 'input');
  const priority = p.$('[data-plan-q="9"][data-plan-field="priority"]');
  priority.value = 'Urgente';
  p.fire(priority, 'change');
  assert.deepStrictEqual([p.E.state.plan['9'].action, p.E.state.plan['9'].priority], ['Installare estrattore', 'Urgente']);
  assert.match(p.$('#ks-plan').textContent, /^2Azioni totali1Priorità urgente/);
  p.answer(9, 'si');
  await wait(20);
  p.answer(9, 'no');
  await wait(20);
  assert.deepStrictEqual([p.E.state.plan['9'].action.startsWith('Verificare e adeguare la ventilazione'), p.E.state.plan['9'].priority], [true, 'Alta']);
});

test('post-intervention: stored apart, only completed and verified actions count', () => {
  const p = page();
  p.calculated();
  assert.strictEqual(p.window.calculateResidual(), null);
  assert.strictEqual(p.$('#ks-toast').textContent, 'Attiva prima il modulo facoltativo post-intervento.');
  p.$('#ks-post-toggle').click();
  p.type('postLe', '1');
  let r = p.window.calculateResidual();
  assert.deepStrictEqual([r.LR, p.E.state.initial.LR], [250, 500]);
  assert.match(p.$('#ks-residual').textContent, /Nessuna azione è contemporaneamente completata e verificata/);
  Object.values(p.E.state.plan).forEach((item) => Object.assign(item, { status: 'Completata', verified: true }));
  p.type('postLc', '25');
  assert.strictEqual(p.E.state.residual, null, 'a post input change invalidates the residual result');
  r = p.window.calculateResidual();
  assert.deepStrictEqual([r.overall.qualification, r.LR, r.riskClass.number, p.E.state.initial.LR], ['Accettabile', 25, 1, 500]);
  assert.match(p.$('#ks-residual').textContent, /Riduzione del livello di rischio: 475\./);
  p.type('postLe', '');
  assert.strictEqual(p.window.calculateResidual(), null);
  assert.strictEqual(p.$('#ks-toast').textContent, 'Valore LE post-intervento mancante o non valido: selezionare un livello da 1 a 4.');
  assert.match(p.window.buildPlainSummary(), /Ante: LPO Molto carente \(10\), LE 2, LC 25, LR 500, Classe 3\./);
});

test('LE assistant: the proposal is applied only with "Applica proposta"', async () => {
  const p = page();
  p.fill();
  p.tick('H225');
  p.window.calculateInitial();
  const choose = (values) => values.forEach((v, i) => {
    const el = p.$(`#ks-guide [data-guide-index="${i}"]`);
    el.value = String(v);
    p.fire(el, 'change');
  });
  p.$('[data-guide="le"][data-target="le"]').click();
  choose([2, 3, 1]);
  assert.strictEqual(p.$('#ks-guide-proposal').textContent, 'Proposta: LE 4');
  p.$('[data-guide-cancel]').click();
  assert.deepStrictEqual([p.E.state.fields.le, p.E.state.fields.leRationale], ['1', '']);
  p.$('[data-guide="le"][data-target="le"]').click();
  choose([2, 3, 1]);
  p.$('[data-guide-apply]').click();
  assert.deepStrictEqual([p.E.state.fields.le, p.$('[data-field="le"]').value], ['4', '4']);
  assert.strictEqual(p.E.state.fields.leRationale,
    'Assistente LE: frequenza livello 2; durata livello 3; condizioni anomale prevedibili considerate. Proposta LE = 4.');
  assert.strictEqual(p.$('#ks-toast').textContent, 'Proposta applicata: LE 4.');
  await wait(20);
  assert.strictEqual(p.E.state.initial.LR, 1 * 4 * 10);
});
