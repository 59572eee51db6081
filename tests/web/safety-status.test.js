'use strict';
// Completion indicator, step markers and status text of the scenario being edited.
const test = require('node:test');
const assert = require('node:assert');
const { load } = require('./harness');

const g = load(['modules/safety/ks-catalogue.js', 'modules/safety/ks-qualify.js', 'modules/safety/ks-synthesis.js',
  'modules/safety/ks-plan.js', 'modules/safety/ks-status.js']);
const S = g.KSStatus;

function answers(changes = {}) {
  const out = {};
  for (let n = 1; n <= 44; n += 1) out[n] = n === 44 ? 'no' : 'si';
  return Object.assign(out, changes);
}
function scenario(over = {}) {
  return Object.assign({
    fields: { companyName: 'Officine Riva', job: 'Verniciatura', chemical: 'Diluente', le: '2', lc: '25' },
    answers: answers(), selectedH: ['H225'], initial: null, residual: null, postEnabled: false, plan: {}, dirty: false,
  }, over);
}
const applicable = { notApplicable: false };
const done = { 9: { qNum: 9, action: 'Misura', responsible: 'RSPP', deadline: '2030-01-01', status: 'Completata', verified: true } };
const open = { 9: { qNum: 9, action: 'Misura', responsible: '', deadline: '', status: 'Da pianificare', verified: false } };

test('completion adds up the filled parts and caps at 100', () => {
  const cases = [
    ['everything before the calculation', scenario(), 65],
    ['blank job', scenario({ fields: { companyName: 'A', job: ' ', chemical: 'C', le: '2', lc: '25' } }), 45],
    ['no codes', scenario({ selectedH: [] }), 50],
    ['an unanswered question', scenario({ answers: answers({ 12: undefined }) }), 45],
    ['off-scale LC', scenario({ fields: { companyName: 'A', job: 'B', chemical: 'C', le: '2', lc: '30' } }), 55],
    ['not applicable: scenario-dependent parts satisfied', scenario({ answers: answers({ 1: 'no', 12: undefined }), selectedH: [], fields: { companyName: 'A', job: 'B', chemical: '', le: '', lc: '' } }), 65],
    ['calculated, empty plan', scenario({ initial: applicable }), 100],
    ['calculated, open plan', scenario({ initial: applicable, plan: open }), 80],
    ['post enabled without residual', scenario({ initial: applicable, plan: done, postEnabled: true }), 90],
    ['post enabled with residual, all verified', scenario({ initial: applicable, plan: done, postEnabled: true, residual: applicable }), 100],
  ];
  for (const [name, s, percent] of cases) assert.strictEqual(S.completion(s), percent, name);
});

test('step markers', () => {
  assert.deepStrictEqual(JSON.parse(JSON.stringify(S.stepMarkers(scenario()))), [true, true, true, true, false, false, true]);
  assert.deepStrictEqual(JSON.parse(JSON.stringify(S.stepMarkers(scenario({ initial: applicable, plan: open, postEnabled: true, selectedH: [] })))),
    [true, false, true, true, true, false, false]);
});

test('status text, first that applies', () => {
  const cases = [
    [scenario(), 'Bozza'],
    [scenario({ initial: applicable }), 'Calcolata'],
    [scenario({ initial: applicable, dirty: true }), 'Da ricalcolare'],
    [scenario({ initial: applicable, postEnabled: true }), 'Calcolata · post da verificare'],
    [scenario({ initial: applicable, postEnabled: true, residual: applicable }), 'Iniziale e post calcolati'],
    [scenario({ initial: { notApplicable: true }, dirty: true }), 'Non applicabile'],
  ];
  for (const [s, text] of cases) assert.strictEqual(S.statusText(s), text);
});
