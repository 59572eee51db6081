'use strict';
// The group-analysis appendix from reports of the real analysis library over small dossiers:
// the tie rule printed once, days with and without the Note 5 procedure, groups without days,
// open checks listed once, the partial scope, the favourable art. 224 text and its measures.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadDom } = require('./harness');
const fixtures = require('./analysis-fixtures');

const FILES = ['assets/tln-util.js', 'core/project.js', 'core/lists.js', 'core/views.js', 'documenti/word-markup.js',
  'core/analysis2.js', 'documenti/analysis-word.js'];
const { window } = loadDom(FILES);
// jsdom has no 2D canvas; the chart renderer still sizes its canvas.
window.HTMLCanvasElement.prototype.getContext = () => null;
const M = window.TLNWord.markup;
const W = window.TLNAnalysisWord;
const A = window.TLNAnalysis;
const W_NS = M.NS.w;

const TIE = 'Parità di P: ricalcolo di tutti i candidati con lo stesso tempo complessivo e scelta del risultato maggiore; criterio cautelativo software dichiarato, non un nuovo score.';

/* ---------- reading the fragments ---------- */

function parse(fragment) {
  const doc = new window.DOMParser().parseFromString('<root ' + M.DECLARATIONS + '>' + fragment + '</root>', 'application/xml');
  assert.equal(doc.getElementsByTagName('parsererror').length, 0, 'well-formed');
  return doc;
}

/** Every paragraph's text under `node` in document order (line breaks as "\n"), with its colour and boldness. */
function paragraphsOf(node) {
  return Array.from(node.getElementsByTagNameNS(W_NS, 'p'), (p) => ({
    text: Array.from(p.getElementsByTagNameNS(W_NS, 'r'), (r) => Array.from(r.childNodes,
      (n) => (n.localName === 'br' ? '\n' : n.localName === 't' ? n.textContent : '')).join('')).join(''),
    color: p.getElementsByTagNameNS(W_NS, 'color').length ? p.getElementsByTagNameNS(W_NS, 'color')[0].getAttributeNS(W_NS, 'val') : null,
    bold: p.getElementsByTagNameNS(W_NS, 'b').length > 0,
  }));
}

const paragraphs = (fragment) => paragraphsOf(parse(fragment));
const cells = (row) => Array.from(row.getElementsByTagNameNS(W_NS, 'tc'), (tc) => paragraphsOf(tc).map((p) => p.text).join('\n'));

/** The body rows (lists of cell texts) of every table whose first header is `header`. */
function table(fragment, header) {
  return Array.from(parse(fragment).getElementsByTagNameNS(W_NS, 'tbl'))
    .map((t) => Array.from(t.getElementsByTagNameNS(W_NS, 'tr'), cells))
    .filter((rows) => rows[0][0] === header)
    .map((rows) => rows.slice(1));
}

const texts = (fragment) => paragraphs(fragment).map((p) => p.text);

/* ---------- dossiers ---------- */

const CONTEXT = { mans: 'Addetto', sito: 'Reparto', data: '2026-03-02' };

function record(id, p, minutes, r, extra) {
  return Object.assign({
    uid: id, id, nome: 'Agente ' + id, recordType: 'individual', applicability: 'applicable', model: 'standard',
    p, timeMinutes: minutes, Rcum: r, Rinal: r, Rcute: 0, Ecute: 0, I: r / p, Einal: r / p, dist: '1',
    props: 'solid', qty: '0.1–1', uso: 'controllato', ctrl: 'aspirazione', contextSnapshot: Object.assign({}, CONTEXT),
  }, extra);
}

function scope(id, groupId, healthIds, extra) {
  return Object.assign({
    id, groupId, label: 'Giornata ' + id, day: 'Giorno ' + id, healthIds, safetyIds: [], author: 'Valutatore', date: '2026-03-02',
    dayConfirmed: true, coverageConfirmed: true, homogeneousConfirmed: true, distinctAgentsConfirmed: true, skinReview: true,
    safetyCoverageConfirmed: true, interactionsReviewed: true, linksConfirmed: true, timeMode: 'manual', totalMinutes: null, intervals: [],
    reason: 'Fasi distinte della stessa giornata documentata.', note7Status: 'not_applicable',
    note7Reason: 'Nessuna sorgente indiretta simultanea.', additiveIds: [],
  }, extra);
}

/** A dossier: groups [id, name, job], records by group, scopes, safety scenarios with their LR. */
function dossier({ groups, records, scopes, scenarios = [], checks = {} }) {
  const p = {
    app: 'Talven', schema: 2, version: '2.0.0', groups: groups.map(([id, name, job]) => ({ id, name, job, site: 'Sito ' + id })),
    groupAssignments: {}, inventory: [], health: { exposures: [] }, safety: { scenarios: [] },
    analysis2: { schema: 2, scopes, groupChecks: checks, history: [] },
  };
  const assessments = [];
  for (const [groupId, list] of Object.entries(records)) {
    for (const r of list) {
      p.health.exposures.push(r);
      if (groupId !== '-') p.groupAssignments['health:' + r.uid] = groupId;
    }
  }
  for (const [groupId, id, lr] of scenarios) {
    p.safety.scenarios.push({ id, name: 'Scenario ' + id });
    p.groupAssignments['safety:' + id] = groupId;
    assessments.push({ id, result: { LR: lr }, ready: true });
  }
  return { p, summaries: { health: { quality: { items: [] } }, safety: { assessments } } };
}

function builders() {
  const added = [];
  return { p: M.p, h: M.h, table: M.table, addImage: (data, name, cx, cy) => { added.push(name); return M.pic('rTLImg' + (100 + added.length), name, cx, cy); }, added };
}

function write(report, mode) {
  const b = builders();
  const ctx = { analysis: report, mode };
  return { summary: W.summary(ctx, b), detail: W.detail(ctx, b), charts: b.added };
}

/**
 * Three groups: two agents with P 8 adopted through a combination whose trace holds both
 * candidates; a group without days; a day whose highest R (24) leaves out the Note 5 procedure.
 */
function groupsDossier() {
  const a = record('A', 8, 45, 8);
  const b = record('B', 8, 10, 8, { props: 'midHigh', qty: '1–10' });
  const d = dossier({
    groups: [['G1', 'Gruppo tie', 'Operatore'], ['G2', 'Gruppo vuoto', ''], ['G3', 'Gruppo alto', 'Saldatore']],
    records: { G1: [a, b], G3: [record('H', 8, 150, 24), record('L', 5, 45, 5)] },
    scopes: [scope('S1', 'G1', ['A', 'B'], { totalMinutes: 55 }), scope('S3', 'G3', ['H', 'L'], { totalMinutes: 150 })],
  });
  const combination = Object.assign(JSON.parse(JSON.stringify(b)), {
    uid: 'C-T', id: 'C-T', recordType: 'combination', nome: 'Combinazione Nota 5 — Agente B', timeMinutes: 55,
    Rcum: 24, Rinal: 24, I: 3, Einal: 3, combinationSourceUids: ['A', 'B'], combinationDeterminingUid: 'B', combinationDeterminingName: 'Agente B',
  });
  A.adopt(d.p, 'S1', {
    record: combination, pmax: 8, total: 55, timeClass: '15–120', sourceMax: 8, tieRule: TIE,
    candidates: [
      { id: 'B', name: 'Agente B', p: 8, oldR: 8, oldTime: 10, oldI: 1, newR: 24, I: 3 },
      { id: 'A', name: 'Agente A', p: 8, oldR: 8, oldTime: 45, oldI: 1, newR: 8, I: 1 },
    ],
  }, { at: '2026-03-02T10:00:00.000Z' });
  return d;
}

/* ---------- tests ---------- */

test('without an analysis the summary says so and the register is absent', () => {
  const b = builders();
  assert.deepEqual(texts(W.summary({ mode: 'integrated' }, b)), ['Analisi per mansione non disponibile.']);
  assert.equal(W.detail({ mode: 'integrated' }, b), '');
});

test('teaching case "tie": the candidates in trace order, the tie rule printed once, the calculation without the skin route', () => {
  const engines = fixtures.context();
  const { project } = fixtures.lesson(engines, 'tie');
  const report = fixtures.json(engines.TLNAnalysis.analyse(project, null));
  assert.equal(report.scopes[0].comboStatus, 'Calcolata e tracciata');
  const { detail, charts } = write(report, 'integrated');
  const lines = texts(detail);
  assert.deepEqual(lines.filter((t) => t.startsWith('Parità di P:')), [TIE]);
  assert.deepEqual(table(detail, 'Candidato Pmax')[0], [
    ['Agente B — DATI FITTIZI', '8 / 1', '55 / 3', '24'], ['Agente A — DATI FITTIZI', '8 / 1', '55 / 1', '8'],
  ]);
  const trace = Object.fromEntries(table(detail, 'Passaggio')[0]);
  assert.equal(trace['Agente determinante'], 'Agente B — DATI FITTIZI');
  assert.equal(trace['P massimo'], '8');
  assert.equal(trace['Tempo totale effettivo'], '55; unione degli intervalli');
  assert.equal(trace['Somma dei tempi individuali'], '55 minuti; non usata automaticamente se esistono sovrapposizioni');
  assert.equal(trace['Conservazione dei parametri'], 'Modello: standard; Proprietà: midHigh; Quantità: 1–10; Uso: controllato; Controllo: aspirazione; Distanza d: 1');
  assert.equal(trace['R combinazione'], '24 — Superiore all’irrilevante');
  assert.equal(trace['R Salute determinante'], '24 — Nota 5 · combinazione (conservato anche il massimo individuale)');
  assert.ok(lines.includes('Calcolo: Einal = I × d = 3 × 1 = 3; Rinal = P × Einal = 8 × 3 = 24. Via cutanea non calcolata nel perimetro dichiarato; R = 24.'));
  assert.deepEqual(charts, ['Salute — R individuali: GO-DID — gruppo dimostrativo', 'Salute — origine del risultato determinante']);

  const stored = report.groups[0].scopes[0].scope.combinationTrace;
  stored.candidates = stored.candidates.slice(0, 1);
  assert.ok(!texts(write(report, 'integrated').detail).some((t) => t.startsWith('Parità di P:')), 'one candidate: no tie rule');
  stored.candidates.push({ id: 'A', name: 'Agente A', oldR: 8, oldI: 1, newR: 8, I: 1 });
  delete stored.tieRule;
  assert.ok(texts(write(report, 'integrated').detail).includes('Parità di P: Convenzione conservativa software: confronto dei candidati e proposta del risultato più alto; verificare la motivazione.'));
});

test('a day without the Note 5 procedure, a group without days, open checks listed once', () => {
  const d = groupsDossier();
  const report = A.analyse(d.p, d.summaries);
  const high = report.groups[2].scopes[0];
  assert.equal(high.gate, 'not_required');
  // The same check reported by both paths.
  high.issues = ['Controllo comune.'];
  high.safetyIssues = ['Controllo comune.', 'Controllo solo sicurezza.'];
  const { summary, detail } = write(report, 'integrated');

  const [rows] = table(summary, 'Gruppo / mansione / sito');
  assert.deepEqual(rows.map((r) => r[2]), ['24 — Giornata S1', 'Da verificare', 'Non applicabile — Giornata S3']);
  assert.equal(rows[1][0], 'Gruppo vuoto\nMansione: DA INDICARE\nSito G2');

  const lines = texts(detail);
  const empty = lines.indexOf('Gruppo vuoto — Mansione da specificare');
  assert.ok(empty > 0);
  assert.ok(lines.includes('Verifiche di gruppo: Nessuna giornata/perimetro documentato.'));
  assert.ok(table(detail, 'Identificazione e sintesi')[1].some(([k, v]) => k === 'Giornate / perimetri' && v === 'Non documentati'));

  // The not-required day: its reason in bold and the fixed explanation, no trace table, no calculation line.
  const from = lines.indexOf('Giornata / perimetro: Giornata S3');
  const day = lines.slice(from);
  const at = day.indexOf('Tracciabilità della combinazione — Nota 5');
  assert.equal(day[at + 1], high.reason);
  assert.ok(day[at + 2].startsWith('Non è prodotto un R combinazione adottato per questo perimetro.'));
  assert.ok(!day.some((t) => t.startsWith('Calcolo:') || t === 'Presupposto'));
  assert.equal(paragraphs(detail)[from + at + 1].bold, true);
  assert.equal(table(detail, 'Passaggio').length, 1, 'only the required day has a trace table');

  const open = table(detail, 'Controllo da completare');
  assert.deepEqual(open[open.length - 1], [['Controllo comune.'], ['Controllo solo sicurezza.']]);
});

test('a day without a valid health record has no chart; excluded records are not classified', () => {
  const excluded = record('X', 8, 45, 8, { applicability: 'excluded_cmr', Rcum: null, p: null, exclusionReason: 'Caso C/M/R 1A–1B: fuori dal criterio di irrilevanza.' });
  const d = dossier({ groups: [['G', 'Gruppo C/M/R', 'Operatore']], records: { G: [excluded] }, scopes: [scope('S', 'G', ['X'])] });
  const { detail, charts } = write(A.analyse(d.p, d.summaries), 'integrated');
  assert.deepEqual(table(detail, 'Scheda / agente')[0], [['Agente X\nX', '—', '45', 'Non classificabile', 'Caso C/M/R 1A–1B: fuori dal criterio di irrilevanza.']]);
  assert.ok(texts(detail).includes('Grafico non prodotto: nessun dato numerico pertinente.'));
  assert.deepEqual(charts, []);
});

test('safety path only: health out of scope everywhere, partial register, no favourable colour', () => {
  const d = groupsDossier();
  const { summary, detail } = write(A.analyse(d.p, d.summaries), 'safety');
  const [rows] = table(summary, 'Gruppo / mansione / sito');
  for (const row of rows) assert.deepEqual([row[1], row[2], row[3]], ['Fuori perimetro', 'Fuori perimetro', 'Fuori perimetro']);
  assert.ok(rows.every((row) => !row[5].includes('Salute: ')));
  const lines = texts(detail);
  assert.ok(lines.includes('PERIMETRO PARZIALE: il documento include un solo percorso. Non formula una conclusione completa Salute + Sicurezza né dimostra le condizioni congiunte dell’art. 224, comma 2.'));
  const partial = paragraphs(detail).filter((p) => p.text === 'Perimetro parziale: condizioni congiunte non verificabili da questo estratto.');
  assert.equal(partial.length, 3);
  assert.ok(partial.every((p) => p.color === '9D303D' && p.bold));
  for (const absent of ['Risultati individuali Salute — distinta degli agenti', 'Tracciabilità della combinazione — Nota 5', 'Caso additivo specifico — Nota 7']) {
    assert.ok(!lines.includes(absent), absent);
  }
  assert.ok(lines.includes('Scenari incidentali Sicurezza'));
  const day = table(detail, 'Elemento')[0];
  assert.deepEqual(day.filter(([k]) => ['Regola Salute', 'Motivo Nota 5', 'R individuale / R combinazione / R additivo'].includes(k)).map(([, v]) => v),
    ['Fuori perimetro', 'Fuori perimetro', 'Fuori perimetro']);
  assert.deepEqual(table(detail, 'Agente / processo e fase')[0].map((r) => r[1]), ['Fuori perimetro', 'Fuori perimetro']);
});

test('a documented, signed group reads the favourable art. 224 text in green with its seven measures', () => {
  const r = record('A', 8, 45, 8);
  const measures = A.measureLabels.map((label) => ({ label, status: 'sufficienti', evidence: 'Evidenza per ' + label }));
  const d = dossier({
    groups: [['G', 'Gruppo favorevole', 'Operatore']], records: { G: [r], '-': [record('Z', 4, 30, 4)] },
    scopes: [scope('S', 'G', ['A'], { totalMinutes: 45, safetyIds: ['SC'] })], scenarios: [['G', 'SC', 20]],
    checks: { G: { measures, author: 'Ing. Rossi', date: '2026-03-10', conclusion: 'Misure generali sufficienti.', confirmed: true } },
  });
  d.p.inventory.push({ id: 'I1', name: 'Prodotto', kind: 'prodotto', verified: true, revision: 1,
    links: [{ module: 'health', id: 'A', revision: 1 }, { module: 'safety', id: 'SC', revision: 1 }] });
  d.p.health.exposures.push(Object.assign(record('OLD', 8, 45, 30), { recordType: 'combination', nome: 'Combinazione superata' }));
  const report = A.analyse(d.p, d.summaries);
  assert.equal(report.groups[0].issues.length, 0);
  const { summary, detail } = write(report, 'integrated');
  const article = paragraphs(detail).find((p) => p.text.startsWith('Condizioni congiunte documentate'));
  assert.equal(article.color, '087A7E');
  assert.deepEqual(table(detail, 'Misura generale art. 224, comma 1')[0],
    Array.from(A.measureLabels, (label) => [label, 'sufficienti', 'Evidenza per ' + label]));
  assert.deepEqual(table(detail, 'Validazione del gruppo')[0], [
    ['Valutatore / data', 'Ing. Rossi / 10/03/2026'], ['Giudizio motivato', 'Misure generali sufficienti.'],
    ['Conferma esplicita', 'Registrata; non equivale a firma'],
  ]);
  assert.ok(texts(summary).includes('Valutazioni non associate a un gruppo: Salute: Agente Z'));
  assert.deepEqual(table(detail, 'Scheda')[0].filter((row) => row[0] === 'Combinazione superata')[0].slice(0, 2), ['Combinazione superata', 'combination / 30']);
  assert.deepEqual(table(detail, 'Scenario / prodotto')[0], [['Scenario SC', '20', 'Basso nel modello', 'Verifiche dello scenario confermate']]);

  const unchecked = write(Object.assign({}, report, {
    groups: [Object.assign({}, report.groups[0], { check: { measures: [{ status: 'review' }] } })],
  }), 'integrated').detail;
  const rows = table(unchecked, 'Misura generale art. 224, comma 1')[0];
  assert.deepEqual(rows[0].slice(1), ['Non verificata', 'Non registrata']);
  assert.deepEqual(rows[6].slice(1), ['Non verificata', 'Non registrata']);
  assert.deepEqual(table(unchecked, 'Validazione del gruppo')[0].map((row) => row[1]), ['Non registrato / Non registrato', 'Non registrato', 'Non registrata']);
});
