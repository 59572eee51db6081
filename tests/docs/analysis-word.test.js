'use strict';
// The group-analysis appendix written in the real suite page (Chromium, the real executable, both
// engines) from real analysis reports: the example dossier, and a dossier with three teaching
// days (one agent, three agents with the Note 5 combination computed by the health engine,
// R = 15). Each document passes the package checks; assertions read LibreOffice's text.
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
 * Builds in the page the teaching dossier: one group per case, each with one documented day of
 * records computed by the health engine from the example's records; the Note 5 combination of a
 * `required` day is asked of the health engine and adopted. Returns the dossier.
 */
function teachingDossier(groupName) {
  return page.evaluate(async (firstName) => {
    const template = (p) => JSON.parse(JSON.stringify(TLN_EXAMPLE.health.exposures.find((r) => r.p === p && r.recordType === 'individual')));
    const timeClass = (m) => (m < 15 ? '<15' : m < 120 ? '15–120' : m < 240 ? '120–240' : m <= 360 ? '240–360' : '>360');
    const cases = [
      { id: 'one', title: '01 · Un solo agente', rows: [['A', 8, 45]] },
      { id: 'three', title: '02 · Tre agenti: da 8 a 24', rows: [['A', 8, 45], ['B', 5, 45], ['C', 4, 60]] },
      { id: 'border', title: '10 · Esattamente R = 15', rows: [['A', 5, 150], ['B', 3.5, 45]] },
    ];
    const project = {
      app: 'Talven', schema: 2, version: '2.0.0', id: null, name: 'ESEMPIO DIDATTICO — tre casi',
      company: { name: 'Azienda dimostrativa — NON REALE', site: 'Reparto dimostrativo' }, document: {},
      inventory: [], actions: [], health: { exposures: [] }, safety: { scenarios: [] },
      groups: [], groupAssignments: {}, demonstration: true,
      analysis2: { schema: 2, scopes: [], groupChecks: {}, history: [] },
    };
    for (const [n, c] of cases.entries()) {
      const groupId = 'G-DID-' + c.id;
      project.groups.push({ id: groupId, name: n ? 'GO-DID — ' + c.title : firstName, job: 'Mansione didattica', site: 'Reparto dimostrativo' });
      const ids = [];
      const intervals = [];
      let start = 8 * 60;
      for (const [letter, p, minutes] of c.rows) {
        const id = 'DID-' + c.id + '-' + letter;
        const base = template(p === 3.5 ? 8 : p);
        const record = Object.assign(base, { uid: id, id, nome: 'Agente ' + letter + ' — DATI FITTIZI', p, timeMinutes: minutes, time: timeClass(minutes) });
        if (p === 3.5) Object.assign(record, { h: 'H336', pBasis32: Object.assign(base.pBasis32, { codes: ['H336'], exportCodes: ['H336'], p, ownScore: p }) });
        const computed = await Talven360.rpc('health', 'analysis2', { action: 'row', record });
        project.health.exposures.push(computed);
        project.groupAssignments['health:' + id] = groupId;
        project.inventory.push({ id: 'INV-' + id, name: computed.nome, kind: 'prodotto', sds: computed.sdsReference, conditions: computed.referenceScenario,
          verified: true, revision: 1, links: [{ module: 'health', id, revision: 1, note: 'Raccordo esclusivamente didattico' }] });
        const clock = (m) => String(Math.floor(m / 60)).padStart(2, '0') + ':' + String(m % 60).padStart(2, '0');
        intervals.push({ sourceId: id, start: clock(start), end: clock(start + minutes) });
        start += minutes;
        ids.push(id);
      }
      const scope = {
        id: 'SCOPE-' + c.id, groupId, label: c.title, day: 'Giornata dimostrativa — ' + c.id, healthIds: ids, safetyIds: [],
        dayConfirmed: true, coverageConfirmed: true, homogeneousConfirmed: true, distinctAgentsConfirmed: true, skinReview: true,
        safetyCoverageConfirmed: false, interactionsReviewed: false, linksConfirmed: false,
        timeMode: 'intervals', totalMinutes: null, intervals, reason: 'Caso didattico: ' + c.title + ', giornata simulata.',
        author: 'Verificatore didattico', date: '2026-11-05',
        note7Status: 'not_applicable', note7Reason: 'Nessuna esposizione simultanea diretta/indiretta nell’ipotesi didattica.', additiveIds: [],
      };
      project.analysis2.scopes.push(scope);
      const assessed = TLNAnalysis.assessScope(project, scope, null);
      if (assessed.gate === 'required' && !assessed.comboErrors.length) {
        const response = await Talven360.rpc('health', 'analysis2', TLNAnalysis.combinationRequest(assessed, 'C-DID-' + c.id));
        TLNAnalysis.adopt(project, scope.id, response, { at: '2026-11-05T10:00:00.000Z' });
      }
    }
    return project;
  }, groupName);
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

test('three teaching days: one agent, three agents with the Note 5 combination, R = 15', { timeout: 240000 }, async () => {
  const project = await teachingDossier(PASTED);
  const report = await page.evaluate((p) => TLNAnalysis.analyse(p, null), project);
  assert.deepEqual(report.scopes.map((s) => [s.gate, s.healthDeterminant, s.rule]), [
    ['single', 8, 'Risultato individuale'],
    ['required', 24, 'Nota 5 · combinazione (conservato anche il massimo individuale)'],
    ['not_required', 15, 'Note 2/4 · massimo individuale'],
  ]);
  const { bytes } = await appendix(report, 'integrated');
  const text = await checkDocument(bytes, 'docx');
  const reading = flat(text);
  assert.ok(text.split('\n').some((line) => line.trim() === SHOWN + ' — Mansione didattica'), 'the pasted name as text');
  for (const expected of [
    'GO-DID — 02 · Tre agenti: da 8 a 24 — Mansione didattica', 'GO-DID — 10 · Esattamente R = 15 — Mansione didattica',
    'Una sola scheda di agente: non si genera una combinazione multiagente.',
    'Calcolo: Einal = I × d = 3 × 1 = 3; Rinal = P × Einal = 8 × 3 = 24. Via cutanea non calcolata nel perimetro dichiarato; R = 24.',
    'Almeno un R è nell’intervallo di incertezza (15 ≤ R < 21)',
    'Irrilevanza non accertata: intervallo di incertezza. Condizioni art. 224, c. 2 non dimostrate.',
    'Condizioni non dimostrate — verifiche da completare',
    'Nessuno scenario Sicurezza collegato: non equivale a rischio basso.',
  ]) assert.ok(reading.includes(expected), expected);
  for (const [r, rule] of [['8', 'Risultato individuale'], ['24', 'Nota 5 · combinazione (conservato anche il massimo individuale)'],
    ['15', 'Note 2/4 · massimo individuale']]) {
    assert.ok(reading.includes('R Salute determinante ' + r + ' — Agente A — DATI FITTIZI'), 'determinant ' + r);
    assert.ok(reading.includes('Regola Salute ' + rule), rule);
  }
});
