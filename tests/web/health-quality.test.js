'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const F = require('./health-form-fixtures');

const g = F.engine(['mv-synthesis.js', 'mv-quality.js']);
const quality = (block) => JSON.parse(JSON.stringify(g.MVProfessional.quality(block)));
const block = (exposures, extra = {}) => Object.assign({ ctx: F.clone(F.CONTEXT), exposures, pro3: { actions: [], scenarios: [] } }, extra);
const codes = (report) => report.items.map((i) => [i.level, i.code, i.index]);
const withCode = (report, code) => report.items.filter((i) => i.code === code);
const recompute = (record) => Object.assign(record, g.computeRecord(F.clone(record)));

/** Record at R = P: solid, 0.5 kg/day, controlled use, local exhaust, 45 min, 0.5 m. */
function atRp(uid, codesList, type, extra = {}) {
  return F.standard(g, Object.assign({ uid, nome: 'Agente ' + uid, codes: codesList, chemicalType: type,
    props: 'solid', qtyValue: 0.5, qty: '0.1–1', timeMinutes: 45, time: '15–120' }, extra));
}

const teachingExample = () => F.teachingExample(g);

test('the teaching example reports no error, and its results are the method’s', () => {
  const records = teachingExample();
  assert.deepEqual(records.map((r) => r.Rcum), [10.5, 38.18376618407357, 35, 2, 37.5]);
  const report = quality(block(records));
  assert.equal(report.errors, 0, JSON.stringify(report.items));
  assert.equal(report.status, report.warnings ? 'Con osservazioni' : 'Controlli superati');
  assert.equal(report.scope, 'Riscontro software sul PDF 28/02/2026; non certificazione del DVR');
});

test('stored values that disagree with the engine are reported, never recomputed', () => {
  const cases = [
    {
      name: 'rounded Rcum',
      record: () => { const r = teachingExample()[1]; r.Rcum = 38.18; return r; },
      expect: [['error', 'RISCONTRO_Rcum', 0]],
      message: 'Il valore registrato Rcum non coincide con il motore corrente. Ricalcolo non applicato.',
    },
    {
      name: 'class of a rounded value',
      record: () => { const r = F.standard(g); r.Rcum = 14.999; r.klass = { lab: 'INTERVALLO DI INCERTEZZA' }; return r; },
      expect: [['error', 'RISCONTRO_Rcum', 0], ['error', 'CLASSE_NON_ARROTONDATA', 0]],
    },
    {
      name: 'emission changed in the stored data',
      record: () => Object.assign(F.activity(g), { emissionLevel: 'low' }),
      expect: [['error', 'RISCONTRO_p', 0]],
    },
  ];
  for (const c of cases) {
    const record = c.record();
    const report = quality(block([record]));
    for (const [level, code, index] of c.expect) {
      assert.ok(report.items.some((i) => i.level === level && i.code === code && i.index === index), c.name + ': ' + code);
    }
    if (c.message) assert.equal(withCode(report, c.expect[0][1])[0].message, c.message);
  }
  const emission = quality(block([Object.assign(F.activity(g), { emissionLevel: 'low' })]));
  assert.deepEqual(withCode(emission, 'RISCONTRO_p').map((i) => i.ref), ['Controllo software 3.0']);
  assert.ok(withCode(emission, 'RISCONTRO_Rcum').length, 'R follows the re-derived P');
});

test('a historical Standard record without P basis: Note 10, provenance and origin findings', () => {
  const record = F.standard(g);
  delete record.pBasis32;
  delete record.chemicalType;
  record.h = 'EUH204';
  const report = quality(block([record]));
  assert.deepEqual(
    report.items.filter((i) => ['NOTA10_NON_DOCUMENTATA', 'PROVENIENZA_STORICA', 'ORIGINE_P'].includes(i.code)).map((i) => [i.level, i.code, i.index]),
    [['warning', 'ORIGINE_P', 0], ['error', 'NOTA10_NON_DOCUMENTATA', 0], ['warning', 'PROVENIENZA_STORICA', 0]]);
  assert.equal(withCode(report, 'NOTA10_NON_DOCUMENTATA')[0].message, 'Gli score EUH204 richiedono una miscela classificata pericolosa.');
  assert.equal(withCode(report, 'PROVENIENZA_STORICA')[0].ref, 'Tracciabilità del record');
});

test('Note 5: irrelevant records of one context need a combination listing them all', () => {
  const records = [atRp('a', ['H372'], 'pericolosa_sostanza'), atRp('b', ['H304'], 'pericolosa_sostanza'),
    atRp('c', ['H319', 'EUH208'], 'pericolosa_miscela')];
  assert.deepEqual(records.map((r) => r.Rcum), [8, 5, 4]);
  const open = quality(block(records));
  assert.deepEqual(withCode(open, 'NOTA5_DA_COMPLETARE').map((i) => [i.level, i.index, i.ref]), [['warning', null, 'PDF p. 30 · nota 5']]);
  assert.equal(open.items[open.items.length - 1].code, 'NOTA5_DA_COMPLETARE', 'Note 5 items come last');

  const partial = { uid: 'k1', recordType: 'combination', combinationSourceUids: ['a', 'b'] };
  assert.equal(withCode(quality(block(records.concat([partial]))), 'NOTA5_DA_COMPLETARE').length, 1);
  const full = { uid: 'k2', recordType: 'combination', combinationSourceUids: ['c', 'b', 'a'] };
  assert.equal(withCode(quality(block(records.concat([full]))), 'NOTA5_DA_COMPLETARE').length, 0);

  const otherDay = records.map(F.clone);
  otherDay[2].contextSnapshot.data = '2026-03-03';
  assert.equal(withCode(quality(block(otherDay)), 'NOTA5_DA_COMPLETARE').length, 1, 'a and b still share a day');
  const oneAbove = records.map(F.clone);
  Object.assign(oneAbove[0], { timeMinutes: 400, time: '>360' });
  recompute(oneAbove[0]);
  assert.equal(withCode(quality(block(oneAbove)), 'NOTA5_DA_COMPLETARE').length, 0);
});

test('additive checks: an indirect source at d = 1, and sources changed after the synthesis', () => {
  const direct = F.standard(g, { uid: 'd', nome: 'Diretta' });
  const indirect = F.standard(g, { uid: 'i', nome: 'Indiretta', distanceMeters: 2, dist: '0.75' });
  const additive = g.MVSynthesis.buildAdditive(direct, indirect, 'Due sorgenti simultanee nella stessa cabina.', 'add-1');
  assert.equal(quality(block([direct, indirect, additive])).errors, 0);

  const near = F.clone(indirect);
  Object.assign(near, { distanceMeters: 0.5, dist: '1' });
  recompute(near);
  const report = quality(block([direct, near, additive]));
  assert.deepEqual(report.items.filter((i) => i.level === 'error').map((i) => [i.code, i.index]),
    [['ADDITIVITA', 2], ['SINTESI_OBSOLETA', 2], ['SINTESI_DA_RIGENERARE', 2]]);
});

test('historical, excluded and empty projects', () => {
  const legacy = Object.assign(F.standard(g), { applicability: 'legacy_review', legacyReview: true });
  legacy.contextSnapshot.mans = '';
  assert.deepEqual(codes(quality(block([legacy]))), [['warning', 'MANSIONE', 0], ['error', 'RIESAME_STORICO', 0]]);

  const excluded = { uid: 'x', recordType: 'individual', applicability: 'excluded_cmr', model: 'standard', contextSnapshot: F.clone(F.CONTEXT), exclusionReason: 'Agente cancerogeno 1B: percorso dedicato.' };
  assert.deepEqual(quality(block([excluded])).items.map((i) => [i.level, i.code, i.message]),
    [['warning', 'FUORI_CAMPO', 'Agente cancerogeno 1B: percorso dedicato.']]);
  assert.deepEqual(codes(quality(block([Object.assign({}, excluded, { Rcum: 8 })]))), [['error', 'ESCLUSIONE_CON_R', 0]]);

  const empty = quality(block([]));
  assert.deepEqual(empty.items, [{ level: 'warning', code: 'VUOTO', index: null, message: 'Nessuna scheda registrata.', ref: 'Controllo software 3.0' }]);
  assert.equal(empty.status, 'Con osservazioni');
});

test('the 3.2 layer does not repeat a finding, the base layer lists each one', () => {
  const record = F.activity(g, { agentsList: [F.agent({ source: '' }), F.agent({ id: 'ag-2', source: '' })] });
  recompute(record);
  const report = quality(block([record]));
  assert.equal(withCode(report, 'FONTE_AGENTE').length, 2, 'base items are not de-duplicated');
  const stale = Object.assign(F.clone(record), { agentsList: [F.agent({ score: 7 }), F.agent({ id: 'ag-2', score: 7 })] });
  const agentItems = withCode(quality(block([stale])), 'AGENTE_PROCESSO');
  assert.equal(agentItems.length, 1, 'same code, index and message once');
  assert.equal(agentItems[0].message, 'Score intrinseco non corrispondente alle indicazioni dell’agente Fumi di saldatura');
});

test('precision checks compare classes with the measured numbers', () => {
  const cases = [
    [{ timeMinutes: 1441 }, 'TEMPO_EFFETTIVO'],
    [{ timeMinutes: 0 }, 'TEMPO_EFFETTIVO'],
    [{ timeMinutes: 120 }, 'CLASSE_TEMPO'],
    [{ distanceMeters: null }, 'DISTANZA_EFFETTIVA'],
    [{ distanceMeters: 1 }, 'CLASSE_DISTANZA'],
    [{ qtyValue: 10 }, 'CLASSE_QUANTITA'],
    [{ skinContactPossible: '' }, 'NOTA6_CONTATTO'],
    [{ skinBasis: 'Motivo breve.' }, 'NOTA6_MOTIVAZIONE'],
    [{ skinContactPossible: 'yes', skinRelevance: 'sds' }, 'NOTA6_OBBLIGO'],
    [{ evalMode: 'einail_ecute' }, 'NOTA6_COERENZA'],
    [{ cmrStatus: 'unknown' }, 'CMR_NON_VERIFICATO'],
  ];
  for (const [change, code] of cases) {
    const record = Object.assign(F.standard(g), change);
    const report = quality(block([record]));
    assert.ok(withCode(report, code).some((i) => i.level === 'error' && i.index === 0), code + ' for ' + JSON.stringify(change));
  }
  const exact = quality(block([Object.assign(F.standard(g), { timeMinutes: 119.5, distanceMeters: 0 })]));
  assert.deepEqual(exact.items.filter((i) => i.level === 'error'), []);
});

test('scenarios: missing data, changed source and disagreeing results', () => {
  const source = F.activity(g);
  const scenario = g.MVSynthesis.buildScenario([source], { name: 'Emissione ridotta', sourceId: 'act-1', emission: 'low',
    notes: 'Nuovo processo a freddo con bassa emissione documentata.' }, { id: 's1', now: '2026-03-02T10:00:00.000Z' });
  const pro = (list) => ({ actions: [], scenarios: list });
  assert.equal(quality(block([source], { pro3: pro([scenario]) })).errors, 0);
  const changed = Object.assign(F.clone(source), { nome: 'Saldatura ad arco (rivista)' });
  const tampered = Object.assign(F.clone(scenario), { after: Object.assign(F.clone(scenario.after), { Rcum: 10 }) });
  const orphan = Object.assign(F.clone(scenario), { sourceId: 'missing', name: '' });
  const broken = Object.assign(F.clone(scenario), { name: 'Rotto', after: Object.assign(F.clone(scenario.after), { ctrlBis: 'x' }) });
  const report = quality(block([changed], { pro: pro([scenario, tampered, orphan, broken]) }));
  assert.deepEqual(report.items.filter((i) => i.code.startsWith('SCENARIO')).map((i) => [i.code, i.index, i.message]), [
    ['SCENARIO_OBSOLETO', null, 'Scenario Emissione ridotta: la sorgente è cambiata. Rigenerare il confronto.'],
    ['SCENARIO_RISCONTRO', null, 'Scenario Emissione ridotta: risultato alternativo non coerente con i parametri.'],
    ['SCENARIO_DATI', null, 'Scenario s1: sorgente o dati di confronto mancanti.'],
    ['SCENARIO_OBSOLETO', null, 'Scenario Rotto: la sorgente è cambiata. Rigenerare il confronto.'],
    ['SCENARIO_PARAMETRI', null, 'Scenario Rotto: Tipologia di controllo non valida.'],
  ]);
});

test('garbage never throws and still yields findings', () => {
  const garbage = [
    null, 7, 'text', [], {},
    { applicability: 'applicable', Rcum: '12', timeMinutes: '60', dist: 'abc', p: 'x', agentsList: [null, 3, { codes: 5 }] },
    { applicability: 'applicable', model: 'attivita', agentsList: null, Rcum: 4, contextSnapshot: 'x' },
    { applicability: 'applicable', recordType: 'combination', combinationSourceUids: ['nope', null], Rcum: 3, sourceFingerprints32: [null, 1] },
    { applicability: 'applicable', recordType: 'additive', directUid: 'q', indirectUid: 'q', Rcum: 3 },
    { applicability: 'applicable', recordType: 'combination', uid: 'cx', combinationSourceUids: ['g1', 'g2'], Rcum: 2, sourceFingerprints32: 'x' },
    { uid: 'g1', applicability: 'applicable', Rcum: 2, p: 'abc' }, { uid: 'g2', applicability: 'applicable', Rcum: 'n' },
  ];
  for (const b of [undefined, null, 3, {}, { exposures: 'x' }, block(garbage, { pro: { scenarios: [null, 4, { sourceId: 'g1', before: {}, after: 'x' }] } })]) {
    const report = quality(b);
    assert.ok(Array.isArray(report.items));
    assert.equal(report.errors + report.warnings, report.items.length);
  }
  const report = quality(block(garbage));
  assert.ok(report.errors > 5);
  assert.ok(withCode(report, 'PARAMETRI').length, 'a failing recomputation becomes an item');
});

test('a frozen block is read, never written', () => {
  const deepFreeze = (v) => { if (v && typeof v === 'object') { Object.values(v).forEach(deepFreeze); Object.freeze(v); } return v; };
  const records = teachingExample();
  const direct = records[0];
  const indirect = F.standard(g, { uid: 'i2', distanceMeters: 2, dist: '0.75' });
  const additive = g.MVSynthesis.buildAdditive(direct, indirect, 'Due sorgenti simultanee nella stessa cabina.', 'add-1');
  const b = block(records.concat([indirect, additive]));
  const before = JSON.stringify(b);
  deepFreeze(b);
  assert.doesNotThrow(() => g.MVProfessional.quality(b));
  assert.equal(JSON.stringify(b), before);
});

test('the source check guards a synthesis with the first eight errors', () => {
  const bad = Array.from({ length: 5 }, (_, i) => Object.assign(F.standard(g, { uid: 'b' + i }), { Rcum: 1, timeMinutes: 2000 }));
  const text = g.MVQuality.sourceCheck(F.CONTEXT, bad);
  const lines = text.split('\n');
  assert.equal(lines[0], 'Riesaminare prima le schede sorgente:');
  assert.equal(lines.length, 9);
  assert.equal(g.MVQuality.sourceCheck(F.CONTEXT, teachingExample().slice(0, 2)), null);
});

test('published where the engine’s callers look for it', () => {
  assert.equal(g.MVRules.quality, g.MVProfessional.quality);
  assert.equal(g.MVCompliance32.quality, g.MVProfessional.quality);
  assert.equal(g.MVCompliance32.version, '3.2.0');
  assert.equal(g.MVCompliance32.format(14.995), '14,995');
  assert.equal(typeof g.MVCompliance32.pResult, 'function');
  assert.equal(g.MVCompliance32.fingerprint({ uid: 'x' }), g.mv32Fingerprint({ uid: 'x' }));
});
