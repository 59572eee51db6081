'use strict';
// Pins the method tables whose values decide P and R.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness');

const { MVData: D } = load(['assets/tln-util.js', 'modules/health/mv-data.js']);
const json = (v) => JSON.parse(JSON.stringify(v));

test('hazard score table: 53 rows in order, category inside the code, no C/M/R 1A/1B rows', () => {
  assert.equal(D.H_SCORES.length, 53);
  const score = Object.fromEntries(D.H_SCORES.map((r) => [r.code, r.score]));
  const pinned = {
    EUH029: 3, EUH066: 2.5, EUH071: 6.5, EUH204: 7, EUH207: 8, EUH208: 4, 'H300 cat.2': 2.5, H301: 2.25,
    'H310 cat.1': 6.5, 'H314 cat.1B': 5.75, H315: 2.5, 'H317 cat.1A': 6, H319: 3, 'H330 cat.1': 8.5, H331: 6,
    'H334 cat.1A': 9, H335: 3.25, H336: 3.5, H351: 8, H361d: 7.5, H370: 9.5, H372: 8, H373: 7, EUH380: 10, EUH381: 8,
  };
  for (const [code, value] of Object.entries(pinned)) assert.equal(score[code], value, code);
  assert.deepEqual([D.H_SCORES[0].code, D.H_SCORES[52].code], ['EUH029', 'EUH381']);
  for (const bare of ['H300', 'H310', 'H314', 'H317', 'H330', 'H334', 'EUH211', 'EUH212', 'H340', 'H350', 'H360']) {
    assert.equal(score[bare], undefined, bare);
  }
  assert.equal(D.H_SCORES.find((r) => r.code === 'EUH066').desc, "L'esposizione ripetuta può provocare secchezza e screpolature della pelle");
});

test('scenario table, Note 10, Table 3 and process bands', () => {
  assert.equal(D.NC_OPTIONS.length, 19);
  assert.deepEqual(json(D.NC_OPTIONS.map((r) => r.score)), [5.5, 4, 2.5, 2.25, 2.25, 1.75, 3, 5, 3, 2.25, 3, 2.25, 2, 1.75, 2.5, 2, 1.75, 1.25, 1]);
  assert.equal(D.NC_OPTIONS[7].id, 'Elevata emissione inalatoria — score ≥ 6,50');
  assert.equal(D.NC_OPTIONS[18].id, 'Sostanze/miscele non classificate e prive di sostanze pericolose');
  assert.equal(D.NOTE10_MIXTURE_ONLY_CODES.length, 13);
  assert.ok(D.MV32_TABLE3.includes('EUH380') && !D.MV32_TABLE3.includes('EUH207'));
  assert.equal(D.MV32_TABLE3.length, 12);
  assert.deepEqual(json(D.PROCESS_BANDS.map((b) => [b.emission, b.min, b.p])),
    [['high', 6.5, 5], ['high', 4.5, 3], ['high', 3, 2.25], ['low', 6.5, 2.5], ['low', 4.5, 2], ['low', 3, 1.75]]);
  assert.ok(Object.isFrozen(D.H_SCORES[0]));
});

test('matrices and the dashes of the class values', () => {
  assert.deepEqual(json(D.MAT_D), [[1, 1, 1, 2, 2], [1, 2, 3, 3, 4], [1, 3, 3, 4, 4], [2, 3, 4, 4, 4]]);
  assert.deepEqual(json(D.MAT_U), [[1, 1, 1, 2], [1, 2, 2, 3], [1, 2, 3, 3], [2, 3, 3, 3]]);
  assert.deepEqual(json(D.MAT_C), [[1, 1, 1, 2, 2], [1, 2, 2, 3, 3], [1, 2, 3, 3, 3]]);
  assert.deepEqual(json(D.MAT_I), [[1, 1, 3, 3, 7], [1, 3, 7, 7, 10], [3, 7, 10, 10, 10]]);
  assert.deepEqual(json(D.MAT_C_BIS), [[1, 1, 1, 2], [1, 2, 2, 3], [1, 2, 3, 3]]);
  assert.deepEqual(json(D.MAT_CUTE_Q.map((row) => row.map((l) => D.CUTE_MAP[l]))), [[1, 1, 3, 7], [1, 3, 3, 7], [1, 3, 7, 10], [1, 7, 7, 10]]);
  assert.deepEqual(json(D.PARAMS.qty.map((o) => o.value)), ['<0.1', '0.1\u20131', '1\u201310', '10\u2013100', '>100']);
  assert.deepEqual(json(D.PARAMS.time.map((o) => o.value)), ['<15', '15\u2013120', '120\u2013240', '240\u2013360', '>360']);
  assert.deepEqual(json(D.PARAMS.qtyBis.map((o) => o.value)), ['<10', '10-100', '>100']);
  assert.equal(D.R_BANDS[2].lab, 'RISCHIO SUPERIORE ALL\u2019IRRILEVANTE');
});
