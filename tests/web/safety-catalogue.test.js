'use strict';
// Pins the fixed catalogue of the safety method: questions, sections, operative selection, rules.
const test = require('node:test');
const assert = require('node:assert');
const { load } = require('./harness');

const g = load(['modules/safety/ks-catalogue.js']);
const plain = (v) => JSON.parse(JSON.stringify(v));

test('44 questions in order, each text starting with its number', () => {
  assert.strictEqual(g.QUESTIONS.length, 44);
  g.QUESTIONS.forEach((q, i) => {
    assert.strictEqual(q.number, i + 1);
    assert.ok(q.text.startsWith(q.number + '. '), q.text);
    assert.ok(q.text.endsWith('?'), q.text);
  });
  assert.strictEqual(g.QUESTIONS[19].text, '20. L’impianto elettrico di attrezzature, strumenti, sale e magazzini di prodotti corrosivi è adeguato?');
  assert.strictEqual(g.QUESTIONS[43].text, '44. Si riscontrano altre carenze o mancanze in materia di protezione collettiva, misure organizzative ed uso di DPI (citarle e valutarle)?');
  assert.ok(g.QUESTIONS.every((q) => !q.text.includes("'")), 'typographic apostrophes only');
});

test('sections cover 1–44 contiguously in display order', () => {
  assert.deepStrictEqual(plain(g.QUESTION_GROUPS.map((s) => [s.id, s.from, s.to])), [
    ['applicabilita', 1, 7], ['stoccaggio', 8, 16], ['impianti', 17, 26], ['protezione', 27, 30],
    ['gestione', 31, 38], ['emergenza', 39, 40], ['dpi', 41, 44]]);
  assert.strictEqual(g.QUESTION_GROUPS[2].title, 'Travaso, impianti e attrezzature');
});

test('operative selection: 31 H and 6 EUH codes, unique', () => {
  const codes = g.H_PHRASES.map((p) => p.code);
  assert.strictEqual(new Set(codes).size, 37);
  assert.strictEqual(g.H_PHRASES.filter((p) => p.group === 'Frasi H ai fini della sicurezza').length, 31);
  assert.deepStrictEqual(plain(g.H_PHRASES.filter((p) => p.group === 'Frasi EUH ai fini della sicurezza').map((p) => p.code)),
    plain(g.METHOD_SAFETY_EUH));
  assert.deepStrictEqual([codes[0], codes[30], codes[36]], ['H200', 'H290', 'EUH044']);
  assert.strictEqual(g.H_PHRASES.find((p) => p.code === 'H224').description, 'Liquido e vapori altamente infiammabili.');
});

test('questions 2–43 each have exactly one rule: fixed, correlation table or question 20', () => {
  const fixed = Object.values(g.FIXED_RULES).flat();
  assert.strictEqual(fixed.length, 16);
  assert.strictEqual(Object.keys(g.TABLE_RULES).length, 25);
  for (let n = 2; n <= 43; n += 1) {
    const kinds = [fixed.includes(n), n in g.TABLE_RULES, n === 20].filter(Boolean).length;
    assert.strictEqual(kinds, 1, `question ${n}`);
  }
  assert.deepStrictEqual(plain(g.TABLE_RULES[24].Migliorabile), []);
  assert.deepStrictEqual(plain(g.TABLE_RULES[40].MoltoCarente), plain(g.TABLE_RULES[40].Carente));
  assert.deepStrictEqual(plain(g.TABLE_RULES[19].MoltoCarente), ['EUH001', 'EUH006', 'H220', 'H221', 'H224', 'H242', 'H261']);
});

test('qualification values, labels and plan vocabulary', () => {
  assert.deepStrictEqual(plain(g.QUAL_VALUE), { Accettabile: 1, Migliorabile: 2, Carente: 6, MoltoCarente: 10 });
  assert.strictEqual(g.QUAL_LABEL.MoltoCarente, 'Molto carente');
  assert.deepStrictEqual(plain(g.ANSWER_LABEL), { si: 'Sì', no: 'No', np: 'Non pertinente' });
  assert.deepStrictEqual(plain(g.PRIORITIES), ['Urgente', 'Alta', 'Media', 'Bassa', 'Da definire']);
  assert.deepStrictEqual(plain(g.PLAN_STATUSES), ['Da pianificare', 'Pianificata', 'In corso', 'Completata', 'Sospesa']);
  for (let n = 2; n <= 44; n += 1) assert.ok(g.PLAN_SUGGESTIONS[n], `suggestion ${n}`);
  assert.deepStrictEqual(plain(g.LE_SCALE.map((s) => s.value)), [1, 2, 3, 4]);
  assert.deepStrictEqual(plain(g.LC_SCALE.map((s) => s.value)), [10, 25, 60, 100]);
});
