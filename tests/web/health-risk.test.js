'use strict';
// Exposure indices and R: the record computation on the method's worked examples, the five
// bands, the classes of measured numbers and the result format.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness');

const g = load(['assets/tln-util.js', 'modules/health/mv-data.js', 'modules/health/mv-rules.js', 'modules/health/mv-risk.js']);
const json = (v) => JSON.parse(JSON.stringify(v));

const std = (extra) => ({
  model: 'standard', applicability: 'applicable', p: 8, props: 'solid', qty: '0.1–1', uso: 'controllato',
  ctrl: 'aspirazione', time: '15–120', dist: '1', evalMode: 'einail', contact: 'nessuno', ...extra,
});
const act = (codes, emission, extra) => ({
  model: 'attivita', applicability: 'applicable', emissionLevel: emission, p: 5,
  agentsList: [{ name: 'Agente', codes, score: g.mvScoreFromCodes(codes).score, route: 'inhalation', cmr: 'none', chemicalType: 'pericolosa_sostanza' }],
  ...extra,
});

test('computeRecord on the worked examples, exact doubles', () => {
  const cases = [
    ['solid 45 min inhalation only', std({ time: '15–120' }), { p: 8, D: 1, U: 1, C: 1, I: 1, Einal: 1, Ecute: 0, Rcum: 8 }, 'RISCHIO IRRILEVANTE'],
    ['same at 150 min', std({ time: '120–240' }), { I: 3, Rcum: 24 }, 'RISCHIO SUPERIORE ALL’IRRILEVANTE'],
    ['same at 400 min', std({ time: '>360' }), { I: 7, Rcum: 56 }, 'RISCHIO ELEVATO'],
    ['P 5, I 3, d 1 gives exactly 15', std({ p: 5, time: '120–240' }), { Rcum: 15 }, 'INTERVALLO DI INCERTEZZA'],
    ['inhalation + skin, accidental contact', std({ p: 9, props: 'midHigh', time: '15–120', evalMode: 'einail_ecute', contact: 'accidentale' }),
      { D: 3, U: 3, C: 2, I: 3, Einal: 3, Ecute: 3, Rinal: 27, Rcute: 27, Rcum: 38.18376618407357 }, 'RISCHIO SUPERIORE ALL’IRRILEVANTE'],
    ['skin with no contact, closed system', std({ uso: 'chiuso', evalMode: 'einail_ecute', contact: 'nessuno' }),
      { Einal: 1, Ecute: 1, Rcum: Math.sqrt(128) }, 'RISCHIO IRRILEVANTE'],
    ['empty contact counts as none, empty usoCute falls back to uso', std({ uso: 'chiuso', evalMode: 'einail_ecute', contact: '', usoCute: '' }),
      { Ecute: 1, Rcum: Math.sqrt(128) }, 'RISCHIO IRRILEVANTE'],
    ['4 m gives d 0.5', std({ props: 'midHigh', qty: '1–10', dist: '0.5' }), { Einal: 1.5, Rcum: 12 }, 'RISCHIO IRRILEVANTE'],
    ['activity H372 high, 25 kg, 180 min', act('H372', 'high', { qtyBis: '10-100', ctrlBis: 'aspirazione', time: '120–240', dist: '1' }),
      { p: 5, D: null, U: null, C: 2, I: 7, Einal: 7, Ecute: 0, Rcute: 0, Rcum: 35 }, 'RISCHIO SUPERIORE ALL’IRRILEVANTE'],
    ['activity H331 low, 5 kg, 60 min', act('H331', 'low', { qtyBis: '<10', ctrlBis: 'aspirazione', time: '15–120', dist: '1' }),
      { p: 2, C: 1, I: 1, Rcum: 2 }, 'RISCHIO IRRILEVANTE'],
    ['activity H373 high, 150 kg, 420 min, 1.5 m', act('H373', 'high', { qtyBis: '>100', ctrlBis: 'ventilazione', time: '>360', dist: '0.75' }),
      { p: 5, C: 3, I: 10, Einal: 7.5, Rcum: 37.5 }, 'RISCHIO SUPERIORE ALL’IRRILEVANTE'],
    ['same with low emission: P follows the emission, not the stored p', act('H373', 'low', { qtyBis: '>100', ctrlBis: 'ventilazione', time: '>360', dist: 0.75 }),
      { p: 2.5, Rcum: 18.75 }, 'INTERVALLO DI INCERTEZZA'],
    ['additive 35 + 37.5', { recordType: 'additive', model: 'sintesi', applicability: 'applicable', directR: 35, indirectR: 37.5, p: null },
      { D: null, U: null, C: null, I: null, Einal: null, Ecute: null, Rinal: 72.5, Rcute: 0, Rcum: 72.5 }, 'RISCHIO ELEVATO'],
  ];
  for (const [name, rec, expected, lab] of cases) {
    const r = g.computeRecord(rec);
    for (const [key, value] of Object.entries(expected)) assert.equal(r[key], value, name + ': ' + key);
    assert.equal(r.klass.lab, lab, name);
  }
});

test('additive record with a missing or damaged source R has no result', () => {
  for (const [directR, indirectR] of [[35, null], [undefined, 37.5], [35, 'abc'], [NaN, 2], [35, Infinity], ['', 10]]) {
    const r = g.computeRecord({ recordType: 'additive', model: 'sintesi', directR, indirectR });
    assert.equal(r.Rcum, null, String([directR, indirectR]));
    assert.equal(r.Rinal, null);
    assert.equal(r.klass.lab, '—');
    assert.equal(g.mv32Format(r.Rcum), '—');
  }
});

test('records outside the numeric method never fail and carry no numbers', () => {
  const cases = [
    [{ applicability: 'excluded_cmr', exclusionReason: 'Cromo VI cancerogeno 1B' }, 'FUORI CAMPO MoVaRisCh — C/M/R 1A–1B', 'status-excluded', 'Cromo VI cancerogeno 1B'],
    [{ applicability: 'excluded_cmr', exclusionReason: '  ' }, 'FUORI CAMPO MoVaRisCh — C/M/R 1A–1B', 'status-excluded', 'FUORI CAMPO MoVaRisCh — C/M/R 1A–1B'],
    [{ applicability: 'legacy_review', exclusionReason: 'Riesame' }, 'DA RIESAMINARE · STORICO', 'status-review', 'Riesame'],
    [{ applicability: 'not_applicable', model: 'attivita' }, null, 'status-excluded', null],
  ];
  for (const [rec, lab, cls, full] of cases) {
    const r = g.computeRecord({ ...std(), ...rec });
    assert.equal(r.Rcum, null);
    assert.equal(r.D, null);
    assert.equal(r.klass.excluded, true);
    assert.equal(r.klass.cls, cls);
    if (lab) assert.equal(r.klass.lab, lab);
    if (full) assert.equal(r.klass.full, full);
  }
});

test('invalid inputs make the computation fail with the problem named', () => {
  const cases = [
    [std({ p: 0 }), /P non valido/], [std({ p: null }), /P non valido/], [std({ p: 'x' }), /P non valido/],
    [std({ dist: '0.3' }), /distanza/], [std({ dist: '' }), /distanza/], [std({ dist: true }), /distanza/],
    [std({ props: '' }), /Proprietà/], [std({ qty: '0.1-1' }), /quantità/], [std({ uso: 'aperto' }), /uso/],
    [std({ ctrl: '' }), /controllo/], [std({ time: '15-120' }), /tempo/], [std({ evalMode: '' }), /Vie di esposizione/],
    [std({ evalMode: 'einail_ecute', contact: 'forte' }), /contatto/],
    [act('H372', 'high', { qtyBis: '<10', ctrlBis: 'manipolazione', time: '<15', dist: '1' }), /controllo/],
    [act('H372', '', { qtyBis: '<10', ctrlBis: 'aspirazione', time: '<15', dist: '1' }), /emissione/],
    [act('H315', 'high', { qtyBis: '<10', ctrlBis: 'aspirazione', time: '<15', dist: '1' }), /fasce inalatorie/],
    [null, /mancanti/],
  ];
  for (const [rec, pattern] of cases) assert.throws(() => g.computeRecord(rec), pattern, JSON.stringify(rec && [rec.p, rec.dist, rec.time]));
});

test('classify: bounds 0.1, 15, 21, 40, 80 and missing values', () => {
  const cases = [
    [0.1, 'RISCHIO IRRILEVANTE', 'green'], [0.09, '—', ''], [14.999999, 'RISCHIO IRRILEVANTE', 'green'],
    [15, 'INTERVALLO DI INCERTEZZA', 'orange'], [20.9999, 'INTERVALLO DI INCERTEZZA', 'orange'],
    [21, 'RISCHIO SUPERIORE ALL’IRRILEVANTE', 'red'], [40, 'RISCHIO SUPERIORE ALL’IRRILEVANTE', 'red'],
    [40.0001, 'RISCHIO ELEVATO', 'red'], [80, 'RISCHIO ELEVATO', 'red'], [80.01, 'RISCHIO GRAVE', 'red'],
    [0, '—', ''], [null, '—', ''], [undefined, '—', ''], [NaN, '—', ''], [Infinity, '—', ''], ['24', '—', ''],
  ];
  for (const [r, lab, cls] of cases) assert.deepEqual([g.classify(r).lab, g.classify(r).cls], [lab, cls], String(r));
  assert.equal(g.classify(null).full, 'Risultato non disponibile.');
});

test('mv32Format near and away from the thresholds', () => {
  const cases = [
    [8, '8,00'], [38.18376618407357, '38,18'], [14.995, '14,995'], [15, '15,00'], [20.995, '20,995'], [20.98, '20,98'],
    [14.9999999999, '14,99999999'], [40.0000000001, '40,00000001'], [79.991, '79,991'], [1234.5, '1234,50'],
    [null, '—'], ['', '—'], [NaN, '—'], [Infinity, '—'], [undefined, '—'], ['12.5', '12,50'],
  ];
  for (const [value, text] of cases) assert.equal(g.mv32Format(value), text, String(value));
});

test('classes of measured numbers and representative values', () => {
  const time = [[120, '120–240'], [360, '240–360'], [361, '>360'], [14.9, '<15'], [15, '15–120'], [239.9, '120–240'], [240, '240–360'], [0, ''], [-5, ''], ['abc', ''], [null, '']];
  for (const [n, cls] of time) assert.equal(g.mvTimeClass(n), cls, 'time ' + n);
  const qty = [[0.1, '0.1–1'], [0.09, '<0.1'], [1, '1–10'], [100, '10–100'], [100.001, '>100'], [0, ''], ['2,5', '1–10']];
  for (const [n, cls] of qty) assert.equal(g.mvQtyClassStandard(n), cls, 'qty ' + n);
  const qtyBis = [[9.99, '<10'], [10, '10-100'], [100, '10-100'], [100.5, '>100'], [-1, '']];
  for (const [n, cls] of qtyBis) assert.equal(g.mvQtyClassProcess(n), cls, 'qtyBis ' + n);
  const dist = [[0, '1'], [0.99, '1'], [1, '0.75'], [3, '0.5'], [5, '0.25'], [10, '0.1'], [-0.1, ''], ['', '']];
  for (const [n, cls] of dist) assert.equal(g.mvDistanceClass(n), cls, 'distance ' + n);
  const sets = [[g.mvApproxQtyStandard, g.mvQtyClassStandard, '<0.1 0.1–1 1–10 10–100 >100'], [g.mvApproxQtyProcess, g.mvQtyClassProcess, '<10 10-100 >100'],
    [g.mvApproxMinutes, g.mvTimeClass, '<15 15–120 120–240 240–360 >360'], [g.mvApproxDistance, g.mvDistanceClass, '1 0.75 0.5 0.25 0.1']];
  for (const [approx, classOf, classes] of sets) {
    for (const cls of classes.split(' ')) assert.equal(classOf(approx(cls)), cls, 'representative of ' + cls);
  }
  assert.equal(g.mvApproxMinutes('nope'), null);
  assert.equal(g.colTime('>360'), 4);
  assert.equal(g.idxProps('plasma'), undefined);
});

test('preview of the form: missing data keep zeros and the message; complete data compute', () => {
  const full = { model: 'standard', p: '9', props: 'midHigh', qty: '0.1–1', uso: 'controllato', ctrl: 'aspirazione', evalMode: 'einail_ecute', contact: 'accidentale', time: '15–120', dist: '1' };
  const cases = [
    [{}, 'Selezionare il modello.', false, 0],
    [{ ...full, dist: '' }, 'Completare tempo e distanza.', false, 0],
    [{ ...full, time: '' }, 'Completare tempo e distanza.', false, 0],
    [{ ...full, p: '' }, 'Completare P e parametri Standard.', false, 0],
    [{ ...full, evalMode: '' }, 'Completare P e parametri Standard.', false, 0],
    [{ ...full, contact: '' }, 'Anteprima calcolata.', true, Math.sqrt(27 * 27 + 9 * 9)],
    [full, 'Anteprima calcolata.', true, 38.18376618407357],
    [{ model: 'attivita', agents: [], emission: 'high', qtyBis: '<10', ctrlBis: 'aspirazione', time: '<15', dist: '1' }, 'Completare P di processo, quantità e controllo.', false, 0],
    [{ model: 'attivita', agents: act('H372', 'high').agentsList, emission: 'high', qtyBis: '10-100', ctrlBis: 'aspirazione', time: '120–240', dist: '1' }, 'P di processo calcolato secondo emissione/score.', true, 35],
  ];
  for (const [values, message, hasP, rcum] of cases) {
    const p = g.mvPreviewFromValues(values);
    assert.deepEqual([p.message, p.hasP, p.Rcum], [message, hasP, rcum], message);
    if (!hasP) assert.deepEqual([p.D, p.I, p.klass.lab], [null, null, '—']);
  }
});
