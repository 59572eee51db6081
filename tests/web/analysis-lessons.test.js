'use strict';
// The ten teaching cases: built as the workspace builds them (records and the Note 5 combination
// computed by the health engine's own code, adopted through the analysis), they give the gates,
// determinants and rules of the method's outcome table; the Note 7 additive record is adopted
// only when every one of its conditions holds.
const test = require('node:test');
const assert = require('node:assert/strict');
const F = require('./analysis-fixtures');

const g = F.context();
const A = g.TLNAnalysis;
const L = g.TLNLessons;
const { json } = F;

const NOTE5 = 'Nota 5 · combinazione (conservato anche il massimo individuale)';

function analysed(built) {
  const quality = json(g.MVQuality.quality(g.MVProfessional.decorate(built.project.health)));
  return A.analyse(built.project, { health: { quality } }).scopes[0];
}

test('the cases, their rows and intervals', () => {
  assert.deepEqual(json(L.cases.map((c) => c.id)), ['one', 'three', 'high', 'pmax', 'overlap', 'process', 'note7', 'blocked', 'tie', 'border']);
  assert.equal(L.cases[5].title, '06 · Prodotto e agente da processo');
  assert.equal(L.definitions('nessuno'), null);
  assert.throws(() => L.project('nessuno', {}, [], ''), { message: 'Esempio non disponibile.' });
  assert.deepEqual([L.clock(0), L.clock(485), L.clock(1440)], ['00:00', '08:05', '24:00']);
  const three = L.definitions('three');
  assert.deepEqual(json(three.rows.map((r) => [r.uid, r.nome, r.p, r.h, r.timeMinutes, r.time, r.chemicalType])), [
    ['DID-three-A', 'Agente A — DATI FITTIZI', 8, 'H371', 45, '15–120', 'pericolosa_sostanza'],
    ['DID-three-B', 'Agente B — DATI FITTIZI', 5, 'H304', 45, '15–120', 'pericolosa_sostanza'],
    ['DID-three-C', 'Agente C — DATI FITTIZI', 4, 'H319, EUH208', 60, '15–120', 'pericolosa_miscela'],
  ]);
  assert.deepEqual(json(three.intervals.map((i) => [i.start, i.end])), [['08:00', '08:45'], ['08:45', '09:30'], ['09:30', '10:30']]);
  assert.deepEqual(json(three.rows[2].pBasis32.codes), ['H319', 'EUH208']);
  assert.deepEqual(json(L.definitions('high').rows.map((r) => r.time)), ['15–120', '120–240', '>360']);
  assert.equal(L.definitions('note7').additive, true);
  assert.equal(L.definitions('blocked').rows[1].applicability, 'excluded_cmr');
});

test('the ten teaching dossiers give the outcomes of the method', async (t) => {
  const cases = [
    ['one', 'single', 8, 'Risultato individuale', 'Irrilevante nel modello', (a, r) => assert.equal(r, null)],
    ['three', 'required', 24, NOTE5, 'Non irrilevante', (a, r) => {
      assert.deepEqual([a.times.total, r.pmax, r.candidates[0].C, r.candidates[0].oldI, r.candidates[0].I, r.record.Rcum], [150, 8, 1, 1, 3, 24]);
    }],
    ['high', 'not_required', 56, 'Note 2/4 · massimo individuale', 'Non irrilevante', (a, r) => assert.equal(r, null)],
    ['pmax', 'required', 24, NOTE5, 'Non irrilevante', (a, r) => {
      assert.deepEqual([a.healthSource, r.sourceMax, r.candidates.length, a.healthMax], ['Agente A — DATI FITTIZI', 13.5, 1, 13.5]);
    }],
    ['overlap', 'required', 8, NOTE5, 'Irrilevante nel modello', (a, r) => {
      assert.deepEqual([a.times.total, a.times.sum, r.candidates[0].I], [90, 150, 1]);
    }],
    ['process', 'required', 15, NOTE5, 'Irrilevanza non accertata', (a, r) => {
      assert.deepEqual([a.healthSource, r.pmax, a.times.total, r.candidates[0].C, r.candidates[0].I], ['Agente P — DATI FITTIZI', 5, 135, 1, 3]);
    }],
    ['note7', 'required', 20, 'Nota 7 · caso additivo specifico', 'Irrilevanza non accertata', (a, r) => {
      assert.deepEqual(json(r.candidates.map((c) => [c.name, c.newR])), [['Agente I — DATI FITTIZI', 12], ['Agente D — DATI FITTIZI', 8]]);
      assert.deepEqual([a.combo.Rcum, a.additiveMax, a.healthSource], [12, 20, 'Caso additivo didattico — sorgente diretta e indiretta']);
    }],
    ['blocked', 'unknown', null, 'Nota 5 da completare', 'Da approfondire', (a, r) => {
      assert.equal(r, null);
      assert.deepEqual([a.healthMax, a.comboStatus], [8, 'Non determinabile']);
      assert.ok(a.issues.includes('Agente X — DATI FITTIZI: fuori campo, dati insufficienti o risultato non utilizzabile.'));
    }],
    ['tie', 'required', 24, NOTE5, 'Non irrilevante', (a, r) => {
      assert.deepEqual(json(r.candidates.map((c) => [c.name, c.newR])), [['Agente B — DATI FITTIZI', 24], ['Agente A — DATI FITTIZI', 8]]);
      assert.deepEqual([a.times.total, a.healthSource], [55, 'Agente B — DATI FITTIZI']);
    }],
    ['border', 'not_required', 15, 'Note 2/4 · massimo individuale', 'Irrilevanza non accertata', (a, r) => {
      assert.equal(r, null);
      assert.match(a.reason, /^Almeno un R è nell’intervallo di incertezza/);
    }],
  ];
  for (const [code, gate, determinant, rule, judgment, more] of cases) {
    await t.test(code, () => {
      const built = F.lesson(g, code);
      const a = analysed(built);
      assert.deepEqual([a.gate, a.healthDeterminant, a.rule, a.healthJudgment], [gate, determinant, rule, judgment]);
      assert.equal(a.comboStatus, built.response ? 'Calcolata e tracciata' : a.gate === 'unknown' ? 'Non determinabile' : 'Non applicabile');
      more(a, built.response);
      assert.deepEqual(json(a.issues.filter((m) => !m.startsWith('Agente X'))), [], 'the teaching scopes are documented');
    });
  }
});

test('a Note 7 additive record is adopted only when every condition holds', async (t) => {
  const NAME = 'Caso additivo didattico — sorgente diretta e indiretta';
  const additive = (p) => p.health.exposures.find((r) => r.recordType === 'additive');
  const scopeOf = (p) => p.analysis2.scopes[0];
  const cases = [
    ['simultaneity not confirmed', (p) => { additive(p).simultaneousConfirmed = false; }],
    ['direct and indirect swapped', (p) => { Object.assign(additive(p), { directUid: 'DID-note7-I', indirectUid: 'DID-note7-D' }); }],
    ['a source outside the scope', (p) => { additive(p).directUid = 'DID-other-D'; }],
    ['not the sum of the sources', (p) => { additive(p).Rcum = 21; }],
    ['not an additive record', (p) => { additive(p).recordType = 'combination'; }],
    ['Note 7 not verified', (p) => { scopeOf(p).note7Status = 'review'; }, ['Nota 7: pertinenza del caso diretto/indiretto da verificare.']],
    ['reason too short', (p) => { scopeOf(p).note7Reason = 'Verificato.'; }],
    ['an engine error on the record', (p, sums) => { sums.health.quality.items.push({ level: 'error', index: p.health.exposures.indexOf(additive(p)), message: 'Sorgenti cambiate.' }); }],
  ];
  for (const [name, change, extra] of cases) {
    await t.test(name, () => {
      const { project: p } = F.lesson(g, 'note7');
      const sums = { health: { quality: json(g.MVQuality.quality(g.MVProfessional.decorate(p.health))) } };
      change(p, sums);
      const a = A.analyse(p, sums).scopes[0];
      assert.deepEqual(json([a.addValid, a.addIgnored, a.additiveMax]), [[], [NAME], null]);
      assert.deepEqual([a.healthDeterminant, a.rule, a.comboStatus], [12, NOTE5, 'Calcolata e tracciata']);
      const note7 = a.issues.filter((m) => m.startsWith('Nota 7') || m.startsWith('Sintesi additive'));
      assert.deepEqual(json(note7), (extra || ['Nota 7 dichiarata pertinente ma nessun risultato valido selezionato.'])
        .concat(['Sintesi additive non adottate: ' + NAME]));
    });
  }
  const { project: p } = F.lesson(g, 'note7');
  p.analysis2.scopes[0].additiveIds.push('gone');
  const a = A.analyse(p, {}).scopes[0];
  assert.deepEqual(json([a.addValid.map((r) => r.uid), a.addIgnored, a.healthDeterminant]), [['ADD-DID-note7'], ['gone'], 20]);
});
