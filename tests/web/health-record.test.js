'use strict';
// Health records and block: loading rules (stored results never recomputed), kinds, the
// numeric test, labels, the decorated view, and the Note 5 combination answer.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness');

const g = load(['assets/tln-util.js', 'modules/health/mv-data.js', 'modules/health/mv-rules.js', 'modules/health/mv-risk.js',
  'modules/health/mv-record.js', 'modules/health/mv-combination.js']);
const P = g.MVProfessional;
const json = (v) => JSON.parse(JSON.stringify(v));
const fingerprint = (rec) => JSON.stringify([rec.uid, rec.Rcum]);

const stored = (extra) => ({
  uid: 'r1', recordType: 'individual', applicability: 'applicable', model: 'standard', nome: 'Acetone',
  sdsReference: 'SDS rev. 3, sez. 2-3', p: 8, props: 'solid', qty: '0.1–1', uso: 'controllato', ctrl: 'aspirazione',
  time: '15–120', timeMinutes: 45, dist: '1', evalMode: 'einail', contact: 'nessuno',
  contextSnapshot: { mans: 'Verniciatore', sito: 'Reparto A', data: '2026-03-01' },
  D: 1, U: 1, C: 1, I: 1, Einal: 1, Ecute: 0, Rinal: 8, Rcute: 0, Rcum: 8, klass: { lab: 'RISCHIO IRRILEVANTE', cls: 'green', full: 'x' },
  ...extra,
});

test('loading marks incomplete historical records and keeps their results', () => {
  const reason = (items) => 'Riesame necessario: ' + items + '. Risultati storici conservati, non ricalcolati.';
  const cases = [
    ['Standard without SDS', stored({ sdsReference: ' ', Rcum: 38.5 }), reason('SDS non registrata')],
    ['no applicability', stored({ applicability: undefined }), reason('campo di applicabilità non registrato')],
    ['no applicability, no SDS', stored({ applicability: undefined, sdsReference: '' }), reason('campo di applicabilità non registrato; SDS non registrata')],
    ['process without emission', stored({ model: 'attivita', agentsList: [{ name: 'a' }], emissionLevel: '' }), reason('agenti/emissione del processo incompleti')],
    ['process without agents', stored({ model: 'attivita', agentsList: [], emissionLevel: 'high' }), reason('agenti/emissione del processo incompleti')],
  ];
  for (const [name, rec, expected] of cases) {
    const [h] = P.hydrateExposures([rec]);
    assert.equal(h.exclusionReason, expected, name);
    assert.deepEqual([h.applicability, h.legacyReview, h.klass.lab, h.klass.cls], ['legacy_review', true, 'DA RIESAMINARE · STORICO', 'status-review'], name);
    assert.equal(h.Rcum, rec.Rcum, name + ': result kept');
    assert.equal(P.numeric(h), false, name);
    assert.deepEqual(json(h.legacyOriginal), json(rec), name + ': original kept');
  }
  const again = P.hydrateExposures(P.hydrateExposures([stored({ sdsReference: '' })]));
  assert.equal(again[0].legacyOriginal.applicability, 'applicable', 'the first original is never replaced');
  assert.equal(again[0].applicability, 'legacy_review', 'stays marked on later loads');
});

test('loading keeps complete records as stored and fills only the defaults', () => {
  const damaged = stored({ Rcum: 999, klass: { lab: 'custom', cls: 'x', full: 'y' } });
  const [h] = P.hydrateExposures([damaged]);
  assert.deepEqual(json(h), json(damaged), 'stored results and class are never recomputed');
  const [noKlass] = P.hydrateExposures([stored({ klass: undefined, Rcum: 24, recordType: undefined })]);
  assert.equal(noKlass.klass.lab, 'RISCHIO SUPERIORE ALL’IRRILEVANTE');
  assert.equal(noKlass.recordType, 'individual');
  const [noResult] = P.hydrateExposures([stored({ klass: undefined, Rcum: null })]);
  assert.deepEqual(json(noResult.klass), { lab: 'NON DISPONIBILE', cls: 'status-review', full: 'Risultato non registrato' });
  const [byId] = P.hydrateExposures([stored({ uid: undefined, id: 'old-7' })]);
  assert.equal(byId.uid, 'old-7', 'a record known by id keeps that identity');
  const [fresh] = P.hydrateExposures([stored({ uid: undefined })]);
  assert.match(fresh.uid, /^[0-9a-f-]{36}$|^mv-/);
  assert.equal(P.hydrateExposures([null, 3, 'x', [], stored()]).length, 1);
  const frozen = Object.freeze(stored({ sdsReference: '' }));
  P.hydrateExposures([frozen]);
  assert.equal(frozen.applicability, 'applicable', 'the input is not touched');
});

test('kinds, the numeric test and labels', () => {
  const kinds = [
    [{ recordType: 'combination', applicability: 'legacy_review' }, 'combination', 'Combinazione', 'Combinazione — Standard'],
    [{ recordType: 'additive', model: 'sintesi' }, 'additive', 'Additività', 'Sintesi additiva'],
    [{ applicability: 'excluded_cmr', model: 'attivita' }, 'excluded', 'Esclusione', 'Attività lavorative'],
    [{ applicability: 'applicable', model: 'attivita' }, 'process', 'Individuale', 'Attività lavorative'],
    [{}, 'standard', 'Individuale', 'Standard'],
  ];
  for (const [rec, k, type, model] of kinds) assert.deepEqual([P.kind(rec), P.typeText(rec), P.modelText(rec)], [k, type, model], k);
  const numeric = [
    [stored(), true], [stored({ Rcum: 0.1 }), true], [stored({ Rcum: 0.05 }), false], [stored({ Rcum: '24' }), false],
    [stored({ Rcum: null }), false], [stored({ Rcum: NaN }), false], [stored({ Rcum: Infinity }), false],
    [stored({ applicability: undefined }), false], [stored({ legacyReview: true }), false], [stored({ applicability: 'excluded_cmr' }), false],
  ];
  for (const [rec, expected] of numeric) assert.equal(P.numeric(rec), expected, String(rec.Rcum) + ' ' + rec.applicability);
  const labels = [['props', 'midHigh', 'Media/alta volatilità o polvere fine'], ['ctrl', 'segregazione', 'Segregazione / separazione'],
    ['emission', 'low', 'Bassa'], ['uso', 'altro', 'altro'], ['contact', '', 'Non registrato'], ['model', null, 'Non registrato']];
  for (const [group, value, label] of labels) assert.equal(P.labelValue(group, value), label, group + ' ' + value);
  for (const [value, expected] of [[0, true], ['12,5', false], ['12.5', true], ['', false], [' ', false], [null, false], [NaN, false], [true, false]]) {
    assert.equal(P.valid(value), expected, String(value));
  }
});

test('decorated view: reading aids on a copy, management part from pro when pro3 is absent', () => {
  const block = {
    id: 'p1', name: 'Officina', ctx: { mans: 'x' },
    exposures: [stored({ controlValidation: { basis: 'Verifica LEV 2026' }, referenceScenario: 'Giornata tipo' })],
    pro: { company: 'Rossi srl', unit: 'Sede', actions: [{ id: 'a1', title: 'Cappa' }], revision: 3 },
  };
  const before = JSON.stringify(block);
  const d = P.decorate(block);
  assert.equal(JSON.stringify(block), before, 'the block is not written');
  const r = d.exposures[0];
  assert.deepEqual([r.id, r.route, r.mansione, r.department, r.sds.reference, r.rationale, r.evidence],
    ['r1', 'standard', 'Verniciatore', 'Reparto A', 'SDS rev. 3, sez. 2-3', 'Giornata tipo', 'Verifica LEV 2026']);
  assert.deepEqual(json(d.pro.actions), [{ id: 'a1', title: 'Cappa' }]);
  assert.deepEqual(json(d.pro.scenarios), []);
  assert.deepEqual(json(d.meta), { revision: 3, reviewDate: '', demonstration: false });
  assert.deepEqual([d.ctx.azienda, d.ctx.unita], ['Rossi srl', 'Sede']);
  assert.equal(P.decorate({ exposures: [stored({ model: 'attivita', agentsList: [{}], emissionLevel: 'low' })] }).exposures[0].route, 'activity');
  assert.equal(P.signature(block), P.signature(JSON.parse(before)), 'signature does not depend on key order');
  assert.notEqual(P.signature(block), P.signature({ ...block, name: 'Altro' }));
});

test('empty block of a new dossier', () => {
  const b = P.emptyBlock('studio');
  assert.deepEqual([b.id, b.name, b.userId, b.ctx.appVersion, b.exposures.length, b.pro3.revision], [null, 'Nuovo progetto', 'studio', '2026.4', 0, 0]);
  assert.deepEqual(json(b.tlnEditorDraft.values.s_props), { value: '', checked: null });
  assert.deepEqual(json(b.tlnEditorDraft.values.ctrl_lev_source), { value: '', checked: false });
  assert.equal(b.tlnEditorDraft.editing, -1);
  assert.equal(P.emptyBlock().userId, 'default');
});

// The teaching case "two agents with the same highest P".
const recA = stored({ uid: 'A', nome: 'Polvere A', timeMinutes: 45, time: '15–120', I: 1, Rcum: 8 });
const recB = stored({ uid: 'B', nome: 'Solvente B', props: 'midHigh', qty: '1–10', timeMinutes: 10, time: '<15', D: 3, U: 3, C: 2, I: 1, Rcum: 8 });
const lowP = stored({ uid: 'C', nome: 'Detergente', p: 3, timeMinutes: 30, Rcum: 3 });

test('combination answer on the tie: candidate B (R 24) before A (R 8)', () => {
  const args = { sources: [recA, recB, lowP], total: 55, reason: 'Fasi non sovrapposte', scopeId: 's1', confirmed: true, id: 'comb-1' };
  const before = JSON.stringify(args);
  const ans = g.mvAnalysisCombination(args, fingerprint);
  assert.equal(JSON.stringify(args), before, 'sources untouched');
  assert.deepEqual([ans.pmax, ans.total, ans.timeClass, ans.sourceMax], [8, 55, '15–120', 8]);
  assert.deepEqual(json(ans.candidates.map((c) => [c.id, c.name, c.p, c.oldR, c.oldTime, c.oldI, c.newR, c.C, c.I, c.Einal])),
    [['B', 'Solvente B', 8, 8, 10, 1, 24, 2, 3, 3], ['A', 'Polvere A', 8, 8, 45, 1, 8, 1, 1, 1]]);
  assert.match(ans.tieRule, /^Parità di P: ricalcolo di tutti i candidati/);
  const r = ans.record;
  assert.deepEqual([r.uid, r.id, r.recordType, r.nome, r.props, r.qty, r.timeMinutes, r.time, r.I, r.Rcum, r.klass.lab],
    ['comb-1', 'comb-1', 'combination', 'Combinazione Nota 5 — Solvente B', 'midHigh', '1–10', 55, '15–120', 3, 24, 'RISCHIO SUPERIORE ALL’IRRILEVANTE']);
  assert.deepEqual([r.combinationKey, json(r.combinationSourceUids), r.combinationDeterminingUid, r.combinationDeterminingName],
    ['A|B|C', ['A', 'B', 'C'], 'B', 'Solvente B']);
  assert.deepEqual([r.combinationReason, r.referenceScenario, r.combinationConfirmed, r.tlnScopeId, r.tlnAnalysisVersion, r.calculationVersion],
    ['Fasi non sovrapposte', 'Fasi non sovrapposte', true, 's1', '2.0.0', '3.2.0']);
  assert.deepEqual(json(r.sourceFingerprints32.map((f) => f.uid)), ['A', 'B', 'C']);
  assert.equal(r.sourceFingerprints32[1].fingerprint, fingerprint(recB));
});

test('combination: equal R keeps list order; bad requests are refused', () => {
  const twin = stored({ uid: 'T', nome: 'Gemello' });
  const plan = g.mvNote5Combination([recA, twin], 60);
  assert.equal(plan.determining.uid, 'A');
  const direct = g.mvCombinationRecord([recA, twin], plan, { fingerprint });
  assert.equal(direct.nome, 'Combinazione — agente determinante: Polvere A');
  assert.notEqual(direct.uid, 'A');
  assert.equal(direct.id, undefined, 'the source identity is not copied');
  const refusals = [
    [{ sources: [recA, recB], total: 0, id: 'x' }, /Tempo complessivo non valido/],
    [{ sources: [recA, recB], total: 1441, id: 'x' }, /Tempo complessivo non valido/],
    [{ sources: [recA], total: 55, id: 'x' }, /almeno due valutazioni/],
    [{ sources: [recA, stored({ uid: 'N', nome: 'Senza P', p: null })], total: 55, id: 'x' }, /P non numerico per la valutazione: Senza P/],
    [{ sources: [recA, stored({ uid: 'Z', nome: 'Guasto', ctrl: '' })], total: 55, id: 'x' }, /Guasto: Tipologia di controllo/],
    [{ sources: [recA, recB], total: 55 }, /Identificativo/],
  ];
  for (const [args, pattern] of refusals) assert.throws(() => g.mvAnalysisCombination(args, fingerprint), pattern);
});
