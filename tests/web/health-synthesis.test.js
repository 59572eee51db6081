'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const F = require('./health-form-fixtures');

const g = F.engine();
const S = g.MVSynthesis;
const plain = (value) => JSON.parse(JSON.stringify(value));
const REASON = 'Fasi di travaso e pulizia in sequenza, senza sovrapposizioni.';
const quality = (records, extra = {}) => plain(g.MVProfessional.quality(Object.assign({ ctx: F.CONTEXT, exposures: records }, extra)));

/** The tie of the teaching cases: both P 8 and R 8; at 55 minutes A stays at I 1, B reaches I 3. */
function tie() {
  const a = F.standard(g, { uid: 'A', nome: 'Agente A', codes: ['H372'], props: 'solid', qtyValue: 0.5, qty: '0.1–1', timeMinutes: 45, time: '15–120' });
  const b = F.standard(g, { uid: 'B', nome: 'Agente B', codes: ['H372'], props: 'midHigh', qtyValue: 2, qty: '1–10', timeMinutes: 10, time: '<15' });
  return [a, b];
}

test('the tie: B determines at the total time, A keeps its own result', () => {
  const [a, b] = tie();
  assert.deepEqual([a.Rcum, b.Rcum], [8, 8]);
  const aBefore = JSON.stringify(a);
  const combo = S.buildCombination([a, b], '55', REASON, 'C1');
  assert.equal(combo.combinationDeterminingUid, 'B');
  assert.equal(combo.nome, 'Combinazione — agente determinante: Agente B');
  assert.deepEqual([combo.I, combo.Rcum, combo.time, combo.timeMinutes, combo.props], [3, 24, '15–120', 55, 'midHigh']);
  assert.equal(combo.combinationKey, 'A|B');
  assert.deepEqual(plain(combo.combinationSourceNames), ['Agente A', 'Agente B']);
  assert.deepEqual(plain(combo.sourceFingerprints32), [{ uid: 'A', fingerprint: S.fingerprint(a) }, { uid: 'B', fingerprint: S.fingerprint(b) }]);
  assert.equal(combo.referenceScenario, REASON);
  assert.equal(JSON.stringify(a), aBefore);
  assert.equal(a.Rcum, 8);

  const report = quality([a, b, combo]);
  assert.equal(report.errors, 0, JSON.stringify(report.items));
  assert.ok(!report.items.some((i) => i.code === 'NOTA5_DA_COMPLETARE'), 'the combination covers both records');

  const again = S.upsertSynthesis([a, b, combo], S.buildCombination([b, a], 60, REASON, 'C2'));
  assert.equal(again.replaced, true);
  assert.equal(again.records.length, 3);
  assert.equal(again.records[2].uid, 'C2');
  assert.equal(S.upsertSynthesis([a, b], combo).records.length, 3);
});

test('combination requests are refused in the order of the checks', () => {
  const [a, b] = tie();
  const at15 = F.standard(g, { uid: 'F', nome: 'Agente F', codes: ['H304'], props: 'solid', qtyValue: 0.5, qty: '0.1–1', timeMinutes: 150, time: '120–240' });
  assert.equal(at15.Rcum, 15);
  const otherDay = Object.assign(F.clone(b), { contextSnapshot: Object.assign(F.clone(F.CONTEXT), { data: '2026-03-09' }) });
  const untimed = Object.assign(F.clone(b), { timeMinutes: null });
  const excluded = Object.assign(F.clone(b), { applicability: 'excluded_cmr' });
  const rows = [
    [[a], 55, true, REASON, 'Seleziona almeno due valutazioni individuali applicabili.'],
    [[a, excluded], 55, true, REASON, 'Seleziona almeno due valutazioni individuali applicabili.'],
    [[a, at15], 200, true, REASON, 'La combinazione secondo il metodo è richiesta quando tutti i singoli agenti selezionati risultano irrilevanti (R < 15).'],
    [[a, otherDay], 55, true, REASON, 'Le righe selezionate non appartengono allo stesso lavoratore/mansione, reparto/sito e data di valutazione. Uniformare il contesto prima della combinazione.'],
    [[a, b], '', true, REASON, 'Inserisci il tempo complessivo effettivo e de-duplicato della combinazione.'],
    [[a, untimed], 55, true, REASON, 'Tempo effettivo individuale non registrato per: Agente B. Completare le schede sorgente prima della combinazione.'],
    [[a, b], 40, true, REASON, 'Il tempo complessivo non può essere inferiore al maggiore tempo individuale.'],
    [[a, b], 1441, true, REASON, 'Il tempo complessivo non può superare 1440 minuti/giorno.'],
    [[a, b], 55, false, REASON, 'Conferma che le righe costituiscono l’insieme completo degli agenti pertinenti nella stessa giornata/scenario e che il tempo non duplica fasi simultanee.'],
    [[a, b], 55, true, 'Quattordici ch', 'Documenta le fasi comprese e il criterio con cui è stato ricavato il tempo complessivo.'],
    [[a, b], 55, true, 'Quindici caratt', null],
  ];
  for (const [sources, total, confirmed, reason, message] of rows) {
    assert.equal(S.combinationIssue(sources, total, confirmed, reason), message, message || 'accepted');
  }
  assert.equal(S.combinationSumQuestion([a, b], 55), null);
  assert.equal(S.combinationSumQuestion([a, b], 56), 'Il tempo complessivo supera la somma dei tempi individuali registrati. Confermare solo se il dato è documentato.');
});

test('a source changed after the combination: regenerate, and obsolete when a parameter changed', () => {
  const [a, b] = tie();
  const combo = S.buildCombination([a, b], 55, REASON, 'C1');
  const renamed = Object.assign(F.clone(b), { nome: 'Agente B (rinominato)' });
  const renamedReport = quality([a, renamed, combo]);
  assert.deepEqual(renamedReport.items.filter((i) => i.level === 'error').map((i) => [i.code, i.index]), [['SINTESI_DA_RIGENERARE', 2]]);
  const moved = Object.assign(F.clone(b), { distanceMeters: 2, dist: '0.75' });
  Object.assign(moved, g.computeRecord(F.clone(moved)));
  const codes = quality([a, moved, combo]).items.filter((i) => i.index === 2 && i.level === 'error').map((i) => i.code);
  assert.deepEqual(codes, ['SINTESI_OBSOLETA', 'SINTESI_DA_RIGENERARE', 'COMBINAZIONE_PMAX']);
});

test('additive: direct 35 plus indirect 37.5 is 72.5, and the refusals in order', () => {
  const records = F.teachingExample(g);
  const direct = records[2];
  const indirect = records[4];
  assert.deepEqual([direct.Rcum, direct.dist, indirect.Rcum, indirect.dist, indirect.Ecute], [35, '1', 37.5, '0.75', 0]);
  assert.equal(S.additiveIssue(direct, indirect, true, REASON), null);
  const additive = S.buildAdditive(direct, indirect, REASON, 'ADD1');
  assert.deepEqual([additive.Rcum, additive.Rinal, additive.Rcute, additive.additiveR, additive.p], [72.5, 72.5, 0, 72.5, null]);
  assert.equal(additive.klass.lab, 'RISCHIO ELEVATO');
  assert.deepEqual([additive.D, additive.U, additive.C, additive.I, additive.Einal, additive.Ecute], [null, null, null, null, null, null]);
  assert.equal(additive.nome, 'Additività — ' + direct.nome + ' + ' + indirect.nome);
  assert.equal(additive.additiveKey, 't3|t5');
  assert.equal(quality(records.concat([additive])).errors, 0);

  const skin = records[1];
  const otherDay = Object.assign(F.clone(indirect), { contextSnapshot: Object.assign(F.clone(F.CONTEXT), { mans: 'Altro' }) });
  const rows = [
    [direct, direct, true, REASON, 'Seleziona due valutazioni distinte.'],
    [direct, indirect, false, REASON, 'Conferma la simultaneità e la natura diretta/indiretta delle esposizioni.'],
    [direct, indirect, true, 'Quattordici ch', 'Descrivi e motiva puntualmente la simultaneità.'],
    [direct, Object.assign(F.clone(indirect), { Rcum: null }), true, REASON, 'Sorgenti non valide.'],
    [indirect, direct, true, REASON, 'La riga indicata come esposizione diretta deve avere d=1 (<1 m dalla propria sorgente).'],
    [direct, records[0], true, REASON, 'La sorgente indiretta deve essere valutata a distanza (d<1).'],
    [direct, Object.assign(F.clone(skin), { dist: '0.5' }), true, REASON, "La sorgente indiretta a distanza deve rappresentare un'esposizione inalatoria: selezionare una riga con Ecute = 0 oppure effettuare una valutazione separata."],
    [direct, otherDay, true, REASON, 'Le due sorgenti non appartengono allo stesso lavoratore/mansione, reparto/sito e data di valutazione.'],
  ];
  for (const [d, i, confirmed, reason, message] of rows) assert.equal(S.additiveIssue(d, i, confirmed, reason), message);
});

test('a scenario from high to low emission halves P and leaves the record unchanged', () => {
  const records = F.teachingExample(g);
  const source = records[4];
  const before = JSON.stringify(source);
  const scenario = S.buildScenario(records, { name: 'Forno a bassa temperatura', sourceId: 't5', emission: 'low',
    notes: 'Nuovo forno con degradazione termica ridotta.' }, { id: 'S1', now: '2026-03-02T10:00:00.000Z' });
  assert.equal(JSON.stringify(source), before);
  assert.equal(JSON.stringify(scenario.before), before);
  assert.deepEqual([scenario.before.p, scenario.after.p, scenario.after.Rcum], [5, 2.5, 18.75]);
  assert.equal(scenario.after.emissionReason, 'Nuovo forno con degradazione termica ridotta.');
  assert.equal(scenario.after.referenceScenario, 'SCENARIO IPOTETICO: Nuovo forno con degradazione termica ridotta.');
  assert.equal(scenario.status, 'Ipotetico · da verificare');

  const distance = S.buildScenario(records, { name: 'Postazione arretrata', sourceId: 't1', distance: '4', qty: '0,5',
    notes: 'Postazione spostata a quattro metri dalla vasca.' }, { id: 'S2', now: '' });
  assert.deepEqual([distance.after.dist, distance.after.qty, distance.after.Rcum], [0.5, '0.1–1', 5.25]);
  assert.equal(quality(records, { pro3: { scenarios: [scenario, distance] } }).errors, 0);

  const valid = { name: 'Prova', sourceId: 't1', notes: 'Motivazione sufficientemente lunga.' };
  const rows = [
    [records, { name: '' }, 'Indica il nome del confronto.'],
    [records, { notes: 'breve' }, 'Descrivi motivazione e condizioni di efficacia (almeno 15 caratteri).'],
    [records, { time: '0' }, 'Tempo non valido.'],
    [records, { time: '1441' }, 'Tempo non valido.'],
    [records, { distance: '-1' }, 'Distanza non valida.'],
    [records, { distance: 'abc' }, 'Distanza non valida.'],
    [records, { qty: '0' }, 'Quantità non valida.'],
    [records, { ctrl: 'nessuno' }, 'Le condizioni non producono un risultato applicabile: verifica il metodo.'],
    [[records[1]].map((r) => Object.assign(F.clone(r), { applicability: 'excluded_cmr' })), {}, 'Serve almeno una scheda individuale completa e numericamente applicabile.'],
  ];
  for (const [list, change, message] of rows) {
    assert.throws(() => S.buildScenario(list, Object.assign({}, valid, change), { id: 'x', now: '' }), { message }, JSON.stringify(change));
  }
});

test('improvement actions: verification needs evidence, validator and date; orphan links are named', () => {
  const action = S.saveAction(null, { title: ' Cappa aspirante ', recordId: 't1', status: 'Da attuare' }, 'A1');
  assert.deepEqual([action.id, action.title, action.status], ['A1', 'Cappa aspirante', 'Da attuare']);
  assert.throws(() => S.saveAction(action, { status: 'Verificata', evidence: 'Verbale collaudo' }, 'A2'),
    { message: 'Per verificare l’efficacia servono evidenza, verificatore e data.' });
  const verified = S.saveAction(action, { status: 'Verificata', evidence: 'Verbale collaudo', validator: 'RSPP', verified: '2026-04-01' }, 'A2');
  assert.equal(verified.id, 'A1');
  assert.throws(() => S.saveAction(null, { title: '' }, 'A3'), { message: 'Inserisci il titolo dell’intervento.' });
  const records = [{ uid: 't1', nome: 'Solvente' }];
  assert.deepEqual([S.actionScope(action, records), S.actionScope({ recordId: 'gone' }, records), S.actionScope({}, records)],
    ['Solvente', 'Collegamento orfano', 'Generale del progetto']);
});

test('the fingerprint lists the keys in their fixed order, missing values as null', () => {
  const text = S.fingerprint({ nome: 'X', uid: 'u', contextSnapshot: { sito: 'S', mans: 'M' } });
  const pairs = JSON.parse(text);
  assert.equal(pairs.length, 39);
  assert.deepEqual(pairs.slice(0, 5), [['uid', 'u'], ['model', null], ['recordType', null], ['applicability', null], ['nome', 'X']]);
  assert.deepEqual(pairs.find((p) => p[0] === 'contextSnapshot'), ['contextSnapshot', { sito: 'S', mans: 'M' }]);
  assert.equal(pairs[38][0], 'Rcum');
  assert.ok(!text.includes(' '.repeat(2)));
  assert.notEqual(S.fingerprint({ contextSnapshot: { mans: 'M', sito: 'S' } }), S.fingerprint({ contextSnapshot: { sito: 'S', mans: 'M' } }));
});
