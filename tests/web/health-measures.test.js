'use strict';
// Preventive measures: code parsing, families, bands and the table rows on the worked examples
// and the five records of the teaching example.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness');

const g = load(['assets/tln-util.js', 'modules/health/mv-data.js', 'modules/health/mv-rules.js', 'modules/health/mv-risk.js',
  'modules/health/mv-measures-data.js', 'modules/health/mv-measures.js']);
const MD = g.MVMeasuresData;
const arr = (v) => Array.from(v);
const klass = (r) => ({ lab: g.classify(r).lab });
const num = (extra) => ({ nome: 'Voce', applicability: 'applicable', model: 'standard', Ecute: 0, ...extra, klass: klass(extra.Rcum) });

test('hazard codes: patterns, suffixes, duplicates and families', () => {
  const cases = [
    ['H334 cat.1A, H317 cat.1B, EUH204', ['H334', 'H317', 'EUH204'], ['resp_sensitizer', 'skin_sensitizer']],
    ['h330 cat.1', ['H330'], ['acute_inhalation']],
    ['H361fd, H361fd', ['H361FD'], ['reprotoxic']],
    ['H314 cat.1B', ['H314'], ['resp_corrosive_irritant', 'skin_corrosion_irritation']],
    ['EUH201A EUH211', ['EUH201A', 'EUH211'], ['metals_special', 'aerosol_dust']],
    ['SCENARIO: Elevata emissione di fumi', [], []],
    ['INGREDIENTE SCORE≥8 → P 5,50', [], []],
    [null, [], []],
  ];
  for (const [h, codes, tags] of cases) {
    assert.deepEqual(arr(g.parseHazardCodes(h)), codes, String(h));
    assert.deepEqual(arr(g.hazardTagsFromCodes(codes)), tags, String(h));
  }
  // Measures follow table order, not code order, and keep the first of a repeated text.
  const m = arr(g.hazardMeasuresFromTags(new Set(['skin_sensitizer', 'resp_sensitizer'])));
  assert.equal(m[0], 'Prevenire aerosol e nebulizzazioni (cabine di spruzzo/booth, sistemi airless, schermi).');
  assert.equal(m.length, 8);
});

test('baseline bands at the boundaries, skin list appended', () => {
  const first = (r) => g.measuresFor(r, false)[0];
  const cases = [[0, 0], [0.05, 0], [14.99, 0], [15, 1], [20.99, 1], [21, 2], [40, 2], [40.01, 3], [80, 3], [80.01, 4]];
  for (const [r, band] of cases) assert.equal(first(r), MD.BASELINES[band][0], 'R ' + r);
  assert.deepEqual(arr(g.measuresFor(38, true)), [...MD.BASELINES[2], ...MD.SKIN]);
  assert.deepEqual(arr(g.mergeMeasures(['a', 'b'], ['b', 'c', 'a'])), ['a', 'b', 'c']);
});

test('worked example: isocyanates with skin exposure', () => {
  const t = g.MVMeasures.measuresTable([num({ nome: 'Isocianati', h: 'H334 cat.1A, H317 cat.1B, EUH204', Rcum: 38.18376618407357, Ecute: 3 })]);
  assert.equal(t.rows[0].left, 'Piano generale — R max 38.18376618407357');
  assert.deepEqual(arr(t.rows[0].items), [...MD.BASELINES[2], ...MD.SKIN]);
  assert.equal(t.rows[1].left, 'Isocianati · R=38,18 · RISCHIO SUPERIORE ALL’IRRILEVANTE');
  assert.deepEqual(arr(t.rows[1].items), [...MD.BASELINES[2], ...MD.SKIN, ...MD.FAMILIES[1].measures, ...MD.FAMILIES[5].measures]);
  assert.equal(t.rows[1].items[15], 'Formazione specifica su gestione allergeni cutanei; evitare lattice se non idoneo.');
});

test('exclusions, forced records and the general row', () => {
  assert.equal(g.MVMeasures.measuresTable([]), null);
  const cmr = { nome: 'Formaldeide', applicability: 'excluded_cmr', Rcum: null, klass: { lab: 'FUORI CAMPO MoVaRisCh — C/M/R 1A–1B' } };
  const only = g.MVMeasures.measuresTable([cmr]);
  assert.equal(only.rows.length, 1);
  assert.equal(only.rows[0].left, 'Formaldeide · FUORI CAMPO MoVaRisCh — C/M/R 1A–1B');
  assert.deepEqual(arr(only.rows[0].items), arr(MD.EXCLUDED_CMR));

  const forced = (issues) => num({ nome: 'F', h: '', Rcum: 8, forcedRegistration: true, forcedIssues: issues });
  const cases = [
    [['SDS mancante', 'CAS da verificare.'], 'Completare e validare la documentazione mancante prima della chiusura del DVR: SDS mancante; CAS da verificare.'],
    [[], 'Completare e validare la documentazione mancante prima della chiusura del DVR.'],
    [undefined, 'Completare e validare la documentazione mancante prima della chiusura del DVR.'],
  ];
  for (const [issues, sentence] of cases) {
    const items = arr(g.MVMeasures.measuresTable([forced(issues)]).rows[1].items);
    assert.deepEqual(items.slice(-2), [sentence, "Riesaminare il calcolo dopo l'integrazione documentale e rimuovere lo stato di registrazione forzata."]);
  }
  // Exclusions come after every numeric row; a not-applicable record gets the general exclusion items;
  // the general row takes the highest R and the skin list when any numeric record has skin exposure.
  const mixed = g.MVMeasures.measuresTable([
    { nome: 'Non applicabile', applicability: 'not_applicable', klass: { lab: 'X' } },
    num({ nome: 'A', Rcum: 12, Ecute: 1 }), num({ nome: 'B', Rcum: 45 }),
  ]);
  assert.deepEqual(arr(mixed.rows.map((r) => r.left.split(' · ')[0])), ['Piano generale — R max 45', 'A', 'B', 'Non applicabile']);
  assert.deepEqual(arr(mixed.rows[0].items), [...MD.BASELINES[3], ...MD.SKIN]);
  assert.deepEqual(arr(mixed.rows[3].items), arr(MD.EXCLUDED_OTHER));
});

test('teaching example: rows of 11, 17, 11, 12 and 11 measures', () => {
  const records = [
    num({ h: 'H319, H336', Rcum: 10.5 }),
    num({ h: 'H334 cat.1A, H317 cat.1B, EUH204', Rcum: 38.18376618407357, Ecute: 3 }),
    num({ model: 'attivita', h: 'H372', Rcum: 35 }),
    num({ model: 'attivita', h: 'H331', Rcum: 2 }),
    num({ model: 'attivita', h: 'H373', Rcum: 37.5 }),
  ];
  const rows = g.MVMeasures.measuresTable(records).rows;
  assert.deepEqual(arr(rows.slice(1).map((r) => r.items.length)), [11, 17, 11, 12, 11]);
  for (const r of rows.slice(3)) assert.deepEqual(arr(r.items).slice(-2), arr(MD.ACTIVITY));
});

test('measure texts keep the apostrophe each was written with', () => {
  const all = [...MD.BASELINES.flat(), ...MD.SKIN, ...MD.FAMILIES.flatMap((f) => f.measures), ...MD.ACTIVITY, MD.FORCED_REVIEW, ...MD.EXCLUDED_CMR];
  const cases = [
    ['Ridurre drasticamente quantità/frequenza; segregazione dell’area di lavoro.', true],
    ['Divieto assoluto di travasi manuali con aspirazione a bocca; usare pompe/dispenser.', true],
    ['Procedure contro l’aspirazione accidentale (posture/strumenti); formazione specifica.', true],
    ["Verificare periodicamente la validità dell'identificazione degli agenti sviluppati e dell'attribuzione elevata/bassa dell'emissione.", true],
    ["Riesaminare il calcolo dopo l'integrazione documentale e rimuovere lo stato di registrazione forzata.", true],
    ['Ridurre drasticamente quantità/frequenza; segregazione dell\'area di lavoro.', false],
  ];
  for (const [text, present] of cases) assert.equal(all.includes(text), present, text);
  assert.deepEqual(arr(MD.BASELINES.map((b) => b.length)), [5, 6, 6, 6, 5]);
  assert.deepEqual(arr(MD.FAMILIES.map((f) => f.measures.length)), [5, 5, 4, 3, 3, 3, 3, 3, 3, 4, 3, 3, 3, 3, 3, 3]);
});
