'use strict';
// The group-analysis appendix written in the real suite page (Chromium, the real executable, both
// engines) from real analysis reports: the example dossier, and the teaching cases "one agent",
// "three agents" (the Note 5 combination computed by the health engine) and "R = 15". Each
// document passes the package checks; assertions read LibreOffice's text.
const test = require('node:test');
const assert = require('node:assert/strict');
const JSZip = require('jszip');
const { launch } = require('../e2e/launch');
const { booted, loadExample } = require('../e2e/suite-page');
const { checkDocument, flat } = require('./checker');
const { wordPackage } = require('./word-package');

const PASTED = 'GO-DID <uno> & "A"\u000BB';
const SHOWN = 'GO-DID <uno> & "A"B';

let app;
let page;

test.before(async () => {
  app = await launch();
  page = await booted(app.page);
});
test.after(() => app && app.close());

/**
 * A teaching dossier built in the page with the steps of the teaching cases: the engines' fresh
 * blocks, the applicable rows computed by the health engine, the scope, and for a `required`
 * day without errors the Note 5 combination computed by the health engine and adopted.
 * `groupName` renames the case's group. Returns the analysis report of the dossier.
 */
function teachingReport(code, groupName) {
  return page.evaluate(async ({ code: c, groupName: name }) => {
    const blocks = { health: await Talven360.rpc('health', 'fresh'), safety: await Talven360.rpc('safety', 'fresh') };
    const records = [];
    for (const row of TLNLessons.definitions(c).rows) {
      records.push(row.applicability === 'applicable' ? await Talven360.rpc('health', 'analysis2', { action: 'row', record: row }) : row);
    }
    const { project, scope } = TLNLessons.project(c, blocks, records, '2026-11-05T09:00:00.000Z');
    if (name) project.groups[0].name = name;
    const assessed = TLNAnalysis.assessScope(project, scope, null);
    if (assessed.gate === 'required' && !assessed.comboErrors.length) {
      const response = await Talven360.rpc('health', 'analysis2', TLNAnalysis.combinationRequest(assessed, 'C-DID-' + c));
      TLNAnalysis.adopt(project, scope.id, response, { at: '2026-11-05T10:00:00.000Z' });
    }
    return TLNAnalysis.analyse(project, null);
  }, { code, groupName });
}

/**
 * The appendix (summary and closing register) of `report` for `mode`, written in the page with
 * the suite's blocks and a fresh picture list, packed with its media. Returns the package and
 * the extents of its pictures.
 */
async function appendix(report, mode) {
  const built = await page.evaluate(async ({ report: r, mode: m }) => {
    const zip = new JSZip();
    const M = TLNWord.markup;
    const pictures = M.pictures(zip);
    const builders = { p: M.p, h: M.h, table: M.table, addImage: pictures.addImage };
    const ctx = { analysis: r || TLNAnalysis.analyse(Talven360.state.p, Talven360.state.summaries), mode: m };
    const body = TLNAnalysisWord.summary(ctx, builders) + TLNAnalysisWord.detail(ctx, builders) + M.section();
    M.nodes(body, document.implementation.createDocument(M.NS.w, 'w:document', null));
    const media = {};
    for (const name of Object.keys(zip.files)) if (!zip.files[name].dir) media[name] = await zip.file(name).async('base64');
    return { body, relationships: pictures.relationships(), media, declarations: M.DECLARATIONS };
  }, { report, mode });
  const zip = new JSZip();
  for (const [name, data] of Object.entries(built.media)) zip.file(name, data, { base64: true });
  const bytes = await wordPackage({ body: built.body, relationships: built.relationships, zip, declarations: built.declarations });
  const extents = [...built.body.matchAll(/<wp:extent cx="(\d+)" cy="(\d+)"\/>/g)].map((m) => [Number(m[1]), Number(m[2])]);
  const png = Object.values(built.media).every((data) => Buffer.from(data, 'base64').subarray(1, 4).toString() === 'PNG');
  return { bytes, extents, png };
}

test('the example dossier: both groups, their determinant R and LR, the art. 224 texts', { timeout: 240000 }, async () => {
  await loadExample(page);
  const { bytes, extents, png } = await appendix(null, 'integrated');
  assert.ok(png, 'every picture is a PNG drawn by the renderer');
  // Charts per day: individual R (3 and 2 bars), determinant origin (3 and 2 bars), LR (1 bar each).
  assert.deepEqual(extents, [[5600000, 1440000], [5600000, 1440000], [5600000, 1440000],
    [5600000, 1440000], [5600000, 1440000], [5600000, 1440000]]);
  const text = await checkDocument(bytes, 'docx');
  const reading = flat(text);
  for (const expected of [
    'Sintesi per mansione e gruppo omogeneo', 'Registro conclusivo — agenti, mansioni e combinazioni',
    'GO1 — Linea di verniciatura (esempio) — Addetto alla preparazione e pulizia della linea',
    'GO2 — Cabina e carpenteria (esempio) — Verniciatore a spruzzo e saldatore',
    'Calcolo: Einal = I × d = 3 × 1 = 3; Rinal = P × Einal = 8 × 3 = 24. Via cutanea non calcolata nel perimetro dichiarato; R = 24.',
    'Il risultato non deriva dalla somma degli R individuali',
    'Tempo effettivo ottenuto dall’unione degli intervalli: 150 minuti.',
    'LR massimo = 40. Scenario determinante:', 'LR massimo = 450. Scenario determinante:',
    'Verifica documentata delle condizioni congiunte — art. 224, comma 2',
    'Non ricorre la condizione congiunta: salute non irrilevante e/o sicurezza non bassa nei risultati noti.',
  ]) assert.ok(reading.includes(expected), expected);
  assert.equal(reading.split('Non ricorre la condizione congiunta').length - 1, 2, 'the art. 224 text of each group');
  for (const value of ['24 — Nota 5 · combinazione', '38,184', '450 — ']) assert.ok(reading.includes(value), value);
  assert.ok(!reading.includes('Parità di P: Parità di P'));
  assert.ok(!reading.includes('PERIMETRO PARZIALE'));
});

test('the example for the safety path only: health columns out of scope, partial register', { timeout: 240000 }, async () => {
  const { bytes } = await appendix(null, 'safety');
  const reading = flat(await checkDocument(bytes, 'docx'));
  for (const expected of [
    'PERIMETRO PARZIALE: il documento include un solo percorso.',
    'Perimetro parziale: condizioni congiunte non verificabili da questo estratto.',
    'Fuori perimetro', 'Scenari incidentali Sicurezza', 'LR massimo = 40.', 'LR massimo = 450.',
  ]) assert.ok(reading.includes(expected), expected);
  for (const absent of ['Risultati individuali Salute', 'Tracciabilità della combinazione', 'Caso additivo specifico', 'Non ricorre la condizione congiunta']) {
    assert.ok(!reading.includes(absent), absent);
  }
});

test('teaching case "01 · Un solo agente", its group named with markup and a vertical tab', { timeout: 240000 }, async () => {
  const report = await teachingReport('one', PASTED);
  assert.deepEqual(report.scopes.map((s) => [s.gate, s.healthDeterminant, s.rule]), [['single', 8, 'Risultato individuale']]);
  const text = await checkDocument((await appendix(report, 'integrated')).bytes, 'docx');
  const reading = flat(text);
  assert.ok(text.split('\n').some((line) => line.trim() === SHOWN + ' — Mansione didattica'), 'the pasted name as text');
  for (const expected of [
    'Gruppo omogeneo ' + SHOWN, 'R Salute determinante 8 — Agente A — DATI FITTIZI', 'Regola Salute Risultato individuale',
    'Una sola scheda di agente: non si genera una combinazione multiagente.',
    'Valutazioni non associate a un gruppo: Sicurezza: Sicurezza non valutata — esempio didattico Salute',
    'Condizioni non dimostrate — verifiche da completare',
    'Nessuno scenario Sicurezza collegato: non equivale a rischio basso.',
  ]) assert.ok(reading.includes(expected), expected);
});

test('teaching case "02 · Tre agenti: da 8 a 24": the combination computed by the health engine, traced', { timeout: 240000 }, async () => {
  const report = await teachingReport('three');
  assert.deepEqual(report.scopes.map((s) => [s.gate, s.healthDeterminant, s.comboStatus]), [['required', 24, 'Calcolata e tracciata']]);
  const reading = flat(await checkDocument((await appendix(report, 'integrated')).bytes, 'docx'));
  for (const expected of [
    'GO-DID — gruppo dimostrativo — Mansione didattica', 'R Salute determinante 24 — Agente A — DATI FITTIZI',
    'Regola Salute Nota 5 · combinazione (conservato anche il massimo individuale)',
    'Calcolo: Einal = I × d = 3 × 1 = 3; Rinal = P × Einal = 8 × 3 = 24. Via cutanea non calcolata nel perimetro dichiarato; R = 24.',
    'Tempo effettivo ottenuto dall’unione degli intervalli: 150 minuti.',
    'Non ricorre la condizione congiunta: salute non irrilevante e/o sicurezza non bassa nei risultati noti.',
  ]) assert.ok(reading.includes(expected), expected);
  // The candidate row (the PDF text may drop the narrow spaces around a slash).
  assert.match(reading, /Candidato Pmax R \/ I originari Tempo totale \/ I nuovo R ricalcolato Agente A — DATI FITTIZI 8 ?\/ ?1 150 ?\/ ?3 24 /);
  assert.ok(!reading.includes('Parità di P:'), 'one candidate: no tie rule');
});

test('teaching case "10 · Esattamente R = 15": uncertainty band, no Note 5, art. 224 not shown', { timeout: 240000 }, async () => {
  const report = await teachingReport('border');
  assert.deepEqual(report.scopes.map((s) => [s.gate, s.healthDeterminant, s.rule]), [['not_required', 15, 'Note 2/4 · massimo individuale']]);
  const reading = flat(await checkDocument((await appendix(report, 'integrated')).bytes, 'docx'));
  for (const expected of [
    'R Salute determinante 15 — Agente A — DATI FITTIZI', 'Regola Salute Note 2/4 · massimo individuale',
    'Almeno un R è nell’intervallo di incertezza (15 ≤ R < 21)',
    'Irrilevanza non accertata: intervallo di incertezza. Condizioni art. 224, c. 2 non dimostrate.',
    'Non è prodotto un R combinazione adottato per questo perimetro.',
  ]) assert.ok(reading.includes(expected), expected);
  assert.ok(!reading.includes('Calcolo: Einal'), 'no calculation line');
});
