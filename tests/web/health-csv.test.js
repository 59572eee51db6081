'use strict';
// CSV exchange of health records: the exported text, the round trip through import with
// recomputation, the separator read from the header line, formula-safe cells and every refusal.
const test = require('node:test');
const assert = require('node:assert/strict');
const F = require('./health-form-fixtures');
const { load } = require('./harness');

const g = load(F.FILES.concat(['modules/health/mv-csv.js']));
const C = g.MVCsv;
const json = (v) => JSON.parse(JSON.stringify(v));
const INPUTS = ['uid', 'recordType', 'applicability', 'model', 'nome', 'cas', 'sdsReference', 'h', 'p', 'props', 'qty', 'qtyBis',
  'qtyValue', 'uso', 'ctrl', 'ctrlBis', 'time', 'timeMinutes', 'dist', 'distanceMeters', 'evalMode', 'contact', 'agentsList',
  'emissionLevel', 'operatingTemperature', 'controlValidation', 'contextSnapshot'];
const RESULTS = ['D', 'U', 'C', 'I', 'Einal', 'Ecute', 'Rinal', 'Rcute', 'Rcum'];
const blank = (v) => v === undefined || v === '' || (Array.isArray(v) && !v.length);
/** The named fields; the file writes a missing text or list as an empty cell, read back as empty. */
const pick = (rec, keys) => json(Object.fromEntries(keys.map((k) => [k, blank(rec[k]) ? null : rec[k]])));

/** A CSV of the given rows under the exported headers. */
function csv(rows, sep = ';') {
  return [C.HEADERS.join(sep)].concat(rows.map((row) => C.HEADERS.map((h) => row[h] || '').join(sep))).join('\n');
}

test('the teaching example survives export and import with the same records and results', () => {
  const records = F.teachingExample(g);
  const text = C.toCsv(records);
  assert.ok(text.startsWith('\uFEFFSchema;Versione_app;UID;'), 'byte-order mark and headers');
  assert.equal(text.split('\r\n')[1].split(';').slice(0, 2).join(';'), 'movarisch2026_csv;2026.4');
  const result = C.fromCsv(text);
  assert.deepEqual([result.failures, result.warnings].map(json), [[], []]);
  assert.equal(result.records.length, 5);
  result.records.forEach((rec, i) => {
    assert.deepEqual(pick(rec, INPUTS), pick(records[i], INPUTS), rec.nome + ': inputs');
    assert.deepEqual(pick(rec, RESULTS), pick(records[i], RESULTS), rec.nome + ': results');
    assert.equal(rec.klass.lab, records[i].klass.lab);
    assert.equal(rec.pBasis32, undefined, 'the P basis is not carried by the file');
  });
  assert.equal(C.toCsv(result.records), text, 'a second export is the same file');
});

test('the separator comes from the header line, whatever the texts hold', () => {
  const long = 'Travaso, pulizia, miscelazione, carico, scarico, lavaggio, asciugatura, controllo, ripresa, fine turno';
  const rec = F.standard(g, { referenceScenario: long, cmrDetails: 'a, b, c, d, e, f', pSource: 'x,y,z' });
  const result = C.fromCsv(C.toCsv([rec]));
  assert.deepEqual([result.records[0].referenceScenario, result.records[0].Rcum], [long, rec.Rcum]);
  // A file written with commas and no semicolons at all.
  const commas = csv([{ Voce: 'Acetone', Modello: 'standard', SDS_riferimento: 'SDS rev. 2', P: '3,5' }], ',');
  const row = C.fromCsv(commas).records[0];
  assert.deepEqual([row.nome, row.sdsReference, row.p], ['Acetone', 'SDS rev. 2', 3], 'an unquoted "3,5" is two cells under ","');
  assert.equal(C.separatorOf('a;b,c\nx,y,z,w,v'), ';');
  assert.equal(C.separatorOf('a,b,c;d\n;;;;;'), ',');
});

test('texts that a spreadsheet would read as formulas are guarded, and the round trip is lossless', () => {
  const names = ['=SOMMA(A1:A9)', '+39 vernice', '-solvente', '@cella', '\tTab', "'già citato", "'=due volte", 'Acetone'];
  const records = names.map((nome, i) => F.standard(g, { uid: 'u' + i, nome }));
  const text = C.toCsv(records);
  for (const line of text.split('\r\n').slice(1, -1)) {
    for (const cell of line.split(';')) assert.doesNotMatch(cell.replace(/^"/, ''), /^[=+\-@\t\r]/, 'no cell starts a formula: ' + cell);
  }
  assert.deepEqual(json(C.fromCsv(text).records.map((r) => r.nome)), names);
  assert.match(text, /;'=SOMMA\(A1:A9\);/);
});

test('quoted fields, line ends and empty lines are read as written', () => {
  const rec = F.standard(g, { referenceScenario: 'Prima riga; "citata"\r\nseconda riga\nterza' });
  const text = C.toCsv([rec]).replace(/\r\n/g, '\n').replace('\n', '\n\n\n');
  const [back] = C.fromCsv(text).records;
  assert.equal(back.referenceScenario, 'Prima riga; "citata"\nseconda riga\nterza');
  const cr = C.fromCsv(C.toCsv([F.standard(g)]).replace(/\r\n/g, '\r')).records;
  assert.equal(cr.length, 1);
});

test('import builds records with the defaults, reading every kind of cell', () => {
  const base = { Voce: 'X', SDS_riferimento: 'SDS 1', P: '8', Proprieta: 'solid', Classe_quantita: '0.1–1', Uso: 'controllato',
    Controllo: 'aspirazione', Classe_tempo: '15–120', d: '1' };
  const cases = [
    ['defaults', {}, { model: 'standard', recordType: 'individual', applicability: 'applicable', evalMode: 'einail' }],
    ['skin relevance', { Rilevanza_cute: 'hcode', Uso: 'controllato' }, { evalMode: 'einail_ecute', usoCute: 'controllato' }],
    ['activity', { Modello: 'attivita', Controllo: 'ventilazione', Classe_quantita: '>100', Rilevanza_cute: 'hcode' },
      { evalMode: 'einail', ctrlBis: 'ventilazione', qtyBis: '>100', ctrl: null, qty: null }],
    ['numbers', { P: '3,5', Tempo_min_giorno: '45', Distanza_m: '' }, { p: 3.5, timeMinutes: 45, distanceMeters: null }],
    ['booleans', { Registrazione_forzata: 'Sì', Eccezione_emissione_bassa_confermata: 'no' },
      { forcedRegistration: true, emissionOverride: false, documentationStatus: 'Registrazione forzata con documentazione incompleta da integrare' }],
    ['bad JSON', { Agenti_JSON: '{broken', Controllo_JSON: '[1]', Contesto_JSON: '' }, { agentsList: [], controlValidation: {}, contextSnapshot: {} }],
  ];
  for (const [name, row, expected] of cases) {
    const [rec] = C.fromCsv(csv([Object.assign({}, base, row)])).records;
    assert.deepEqual(json(Object.fromEntries(Object.keys(expected).map((k) => [k, rec[k] === undefined ? null : rec[k]]))), json(expected), name);
  }
  const [fresh] = C.fromCsv(csv([base])).records;
  assert.ok(fresh.uid, 'a row without UID gets one');
});

test('the synthesis column sets only synthesis keys; an additive row takes its R from R_cum', () => {
  const sintesi = JSON.stringify({ directR: 10, indirectR: 14, directName: 'A', Rcum: 1, applicability: 'applicable', nome: 'Y' });
  const row = { Voce: 'Additività A+B', Tipo_record: 'additive', Modello: 'sintesi', R_cum: '24', Sintesi_JSON: sintesi };
  const result = C.fromCsv(csv([row]));
  const [rec] = result.records;
  assert.deepEqual([rec.nome, rec.directName, rec.additiveR, rec.Rcum], ['Additività A+B', 'A', 24, 24]);
  assert.deepEqual(json(result.warnings), ['riga 2: chiave di sintesi ignorata: Rcum', 'riga 2: chiave di sintesi ignorata: applicability',
    'riga 2: chiave di sintesi ignorata: nome']);
  assert.match(C.importMessage(result), /^Importate 1 righe\. Avvisi: riga 2: chiave di sintesi ignorata: Rcum; /);
});

test('rows that cannot be computed are marked for review, never given a number', () => {
  const rows = [
    { Voce: 'Senza SDS', P: '8', Proprieta: 'solid' },
    { Voce: 'Senza P', SDS_riferimento: 'SDS 3' },
    { Voce: 'CMR', SDS_riferimento: 'SDS 4', Applicabilita: 'excluded_cmr', Motivo_esclusione: 'Cancerogeno 1B' },
  ];
  const [noSds, noP, cmr] = C.fromCsv(csv(rows)).records;
  assert.equal(noSds.applicability, 'legacy_review');
  assert.match(noSds.exclusionReason, /SDS non registrata/);
  assert.equal(noSds.Rcum, undefined, 'not computed');
  assert.deepEqual([noP.applicability, noP.legacyReview, noP.exclusionReason, noP.Rcum],
    ['legacy_review', true, 'Ricalcolo non riuscito: P non valido: determinare P con il wizard.', undefined]);
  assert.equal(noP.klass.lab, 'DA RIESAMINARE · STORICO');
  assert.deepEqual([cmr.Rcum, cmr.klass.excluded], [null, true]);
});

test('refusals and row failures', () => {
  assert.throws(() => C.fromCsv(''), { message: 'CSV vuoto.' });
  assert.throws(() => C.fromCsv('\uFEFF\r\n\n'), { message: 'CSV vuoto.' });
  assert.throws(() => C.fromCsv(csv([{ CAS: '1' }, { Voce: '  ' }])), { message: 'Nessuna riga importata. riga 2: voce mancante; riga 3: voce mancante' });
  assert.throws(() => C.fromCsv(C.HEADERS.join(';')), { message: 'Nessuna riga importata. ' });
  const mixed = C.fromCsv(csv([{ Voce: 'A', SDS_riferimento: 'S' }, {}]));
  assert.equal(C.importMessage(mixed), 'Importate 1 righe. Errori: riga 3: voce mancante');
});

test('file name from the context', () => {
  const cases = [
    [{ mans: 'Verniciatore', sito: 'Reparto A', data: '2026-03-01' }, 'Valutazione per Verniciatore + Reparto A + 2026-03-01.csv'],
    [{ mans: ' ', sito: 'Reparto A' }, 'Valutazione per Reparto A.csv'],
    [{}, 'movarisch_2026_conforme.csv'],
    [null, 'movarisch_2026_conforme.csv'],
  ];
  for (const [ctx, name] of cases) assert.equal(C.fileName(ctx), name);
});
