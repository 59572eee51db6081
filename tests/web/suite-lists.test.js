'use strict';
// Cross-module lists of the suite: numeric test, rows, open findings, joined actions, charts
// and the dashboard drawn from them.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load, loadDom } = require('./harness.js');

const FILES = ['assets/tln-util.js', 'core/lists.js', 'core/views.js'];
const ctx = load(FILES);
const L = ctx.TLNLists;
const plain = (value) => JSON.parse(JSON.stringify(value));

function record(fields) {
  return Object.assign({ uid: 'h', nome: 'Scheda', applicability: 'applicable', Rcum: 8 }, fields);
}

function dossier(fields) {
  return Object.assign({
    name: 'D', company: { name: 'Rossi', site: 'Sito' },
    document: { code: 'C', author: 'A', integratedConclusion: 'G', lawCheck: 'L' },
    inventory: [], reviewLog: [], actions: [], groups: [],
    health: { exposures: [record({})] }, safety: { scenarios: [] },
  }, fields);
}

test('health-numeric test', () => {
  const cases = [
    ['Rcum 0.09', { Rcum: 0.09 }, false],
    ['Rcum 0.1', { Rcum: 0.1 }, true],
    ['Rcum empty text', { Rcum: '' }, false],
    ['Rcum null', { Rcum: null }, false],
    ['Rcum missing', { Rcum: undefined }, false],
    ['Rcum NaN', { Rcum: NaN }, false],
    ['Rcum Infinity', { Rcum: Infinity }, false],
    ['Rcum as text', { Rcum: '24' }, false],
    ['not applicable', { Rcum: 24, applicability: 'not_applicable' }, false],
    ['applicability missing', { Rcum: 24, applicability: undefined }, false],
    ['legacyReview, whatever its Rcum', { Rcum: 38.18, legacyReview: true }, false],
    ['plain numeric record', { Rcum: 38.18376618407357 }, true],
  ];
  for (const [name, fields, expected] of cases) assert.equal(L.healthNumeric(record(fields)), expected, name);
  assert.equal(L.healthNumeric(null), false);
});

test('rows read each engine\'s fields, and a missing value stays null', () => {
  const p = dossier({
    health: {
      exposures: [
        record({ uid: undefined, id: 'legacy-id', mansione: 'Saldatore', Rcum: 0.09, klass: { lab: '—' } }),
        record({ uid: 'u2', contextSnapshot: { mans: 'Verniciatore', sito: 'Reparto 2' }, recordType: 'combination', Rcum: 24 }),
      ],
    },
    safety: {
      scenarios: [
        { id: 's1', name: 'Travaso', state: { form: { fields: { job: 'Magazziniere' } } }, review: { fields: { area: 'Deposito' } } },
        { id: 's2', name: 'Non applicabile' },
        { id: 's3', name: 'Senza valutazione' },
      ],
    },
  });
  const summaries = {
    safety: {
      assessments: [
        { id: 's1', status: 'Pronto per riesame professionale', result: { LR: 450, notApplicable: false } },
        { id: 's2', status: 'Non applicabile', result: { notApplicable: true } },
      ],
    },
  };
  const rows = L.rows(p, summaries);
  const pick = (r) => ({ id: r.id, module: r.module, name: r.name, job: r.job, site: r.site, numeric: r.numeric, value: r.value, status: r.status, kind: r.kind });
  assert.deepEqual(plain(rows.health.map(pick)), [
    { id: 'legacy-id', module: 'health', name: 'Scheda', job: 'Saldatore', site: '', numeric: false, value: null, status: '—', kind: 'individual' },
    { id: 'u2', module: 'health', name: 'Scheda', job: 'Verniciatore', site: 'Reparto 2', numeric: true, value: 24, status: 'Da verificare', kind: 'combination' },
  ]);
  assert.deepEqual(plain(rows.safety.map(pick)), [
    { id: 's1', module: 'safety', name: 'Travaso', job: 'Magazziniere', site: 'Deposito', numeric: true, value: 450, status: 'Pronto per riesame professionale', kind: 'scenario' },
    { id: 's2', module: 'safety', name: 'Non applicabile', job: '', site: '', numeric: false, value: null, status: 'Non applicabile', kind: 'scenario' },
    { id: 's3', module: 'safety', name: 'Senza valutazione', job: '', site: '', numeric: false, value: null, status: 'Da verificare', kind: 'scenario' },
  ]);
  assert.equal(rows.safety[0].a.status, 'Pronto per riesame professionale');
  assert.equal(rows.health[1].raw, p.health.exposures[1]);

  const specs = L.chartSpecs(rows);
  assert.deepEqual(plain(specs[0].values), [], 'a combination and an R of 0.09 stay out of the individual chart');
  assert.deepEqual(plain(specs[1]), {
    title: 'Sicurezza — indici LR',
    sub: 'LPO × LE × LC · scala propria · anche esiti provvisori segnalati nelle schede',
    labels: ['Travaso'], values: [450], color: '#286693',
  });
});

test('"R massimo" and "LR massimo" show "—" when nothing is numeric, never 0', () => {
  const p = dossier({ health: { exposures: [record({ Rcum: 0.09 })] }, safety: { scenarios: [{ id: 's', name: 'S' }] } });
  const summaries = { safety: { assessments: [{ id: 's', result: { notApplicable: true } }] } };
  const figures = Object.fromEntries(L.dashboard(p, summaries, null).figures.map((f) => [f.label, f.value]));
  assert.equal(figures['R massimo individuale'], '—');
  assert.equal(figures['LR massimo'], '—');
  assert.equal(figures['Schede Salute'], 1, 'the record is still listed');

  p.health.exposures.push(record({ uid: 'b', Rcum: 38.18376618407357 }));
  summaries.safety.assessments[0].result = { LR: 40, notApplicable: false };
  const again = Object.fromEntries(L.dashboard(p, summaries, null).figures.map((f) => [f.label, f.value]));
  assert.equal(again['R massimo individuale'], '38,18');
  assert.equal(again['LR massimo'], '40');
});

test('open findings come from the eight sources, in order, with their texts', () => {
  const p = {
    company: { name: '  ' }, document: { code: 'DVR', author: '', integratedConclusion: null },
    inventory: [
      { name: 'Acetone', verified: false, revision: 2, links: [{ module: 'health', id: 'gone', revision: 2 }, { module: 'safety', id: 's1', revision: 1 }] },
      { name: 'Toluene', verified: true, revision: 1, links: [{ module: 'health', id: 'legacy-id', revision: 1 }] },
    ],
    reviewLog: [
      { note: 'Riconciliare il prodotto X.', resolved: false },
      { resolved: false },
      { note: 'Chiuso', resolved: true },
      { product: 'i1', note: 'Conferma', resolved: false },
    ],
    health: { exposures: [] },
    safety: { scenarios: [{ id: 's1', name: 'Deposito' }] },
    analysis2: { scopes: [] },
  };
  const summaries = {
    health: { quality: { items: [{ message: 'Scheda senza SDS.' }] }, documentary: [{ field: 'Datore di lavoro', message: 'Campo da compilare.' }] },
    safety: {
      documentary: ['Checklist documentale 1: Da verificare'],
      assessments: [{ name: 'Deposito', hard: ['Prodotto/agente non identificato.'], pending: ['Mansione non registrata.'] }],
    },
  };
  const analysis = {
    unassigned: ['Scheda X non assegnata.'],
    groups: [{
      label: 'Verniciatori', issues: ['Gruppo senza mansione.'], check: { confirmed: false },
      scopes: [{ label: 'Giornata A', issues: ['Tempo mancante.', 'Doppio.'], comboErrors: ['Doppio.'], safetyIssues: ['Scenario aperto.'] }],
    }, { label: 'Saldatori', issues: [], scopes: [], check: { confirmed: true } }],
  };
  const expected = [
    ['Azienda', 'Ragione sociale mancante.'],
    ['Azienda', 'Sito mancante.'],
    ['Documento', 'Valutatore da completare.'],
    ['Documento', 'Giudizio integrato da completare.'],
    ['Documento', 'Verifica dei riferimenti da completare.'],
    ['Acetone', 'Identificazione / SDS non confermata.'],
    ['Acetone', 'Collegamento a valutazione non più presente.'],
    ['Acetone', 'Inventario modificato: riesaminare la valutazione safety.'],
    ['Toluene', 'Collegamento a valutazione non più presente.'],
    ['Importazione / raccordo', 'Riconciliare il prodotto X.'],
    ['Importazione / raccordo', 'Raccordo dei dati da confermare.'],
    ['Salute', 'Scheda senza SDS.'],
    ['Salute · Datore di lavoro', 'Campo da compilare.'],
    ['Sicurezza', 'Checklist documentale 1: Da verificare'],
    ['Sicurezza · Deposito', 'Prodotto/agente non identificato.'],
    ['Sicurezza · Deposito', 'Mansione non registrata.'],
    ['Salute', 'Nessuna valutazione registrata: non equivale a rischio irrilevante.'],
    ['Raccordo gruppi', 'Scheda X non assegnata.'],
    ['Gruppo Verniciatori', 'Gruppo senza mansione.'],
    ['Salute · Verniciatori / Giornata A', 'Tempo mancante.'],
    ['Salute · Verniciatori / Giornata A', 'Doppio.'],
    ['Sicurezza · Verniciatori / Giornata A', 'Scenario aperto.'],
    ['Gruppo Verniciatori', 'Verifica documentata art.224, comma2 e conclusione da compilare.'],
  ];
  assert.deepEqual(plain(L.issues(p, summaries, analysis).map((f) => [f.scope, f.issue])), expected);

  // A record found by its id (no uid) keeps its link; without the group analysis source 8 is silent.
  p.health.exposures.push({ id: 'legacy-id' });
  const texts = L.issues(p, summaries, null).map((f) => f.scope + ' | ' + f.issue);
  assert.ok(!texts.includes('Toluene | Collegamento a valutazione non più presente.'));
  assert.ok(!texts.some((t) => t.startsWith('Gruppo') || t.startsWith('Raccordo gruppi')));
  assert.ok(!texts.includes('Salute | Nessuna valutazione registrata: non equivale a rischio irrilevante.'));
});

test('joined actions: dossier, health, then each scenario plan in key order, never deduplicated', () => {
  const p = {
    actions: [{ id: 'i1', title: 'Formazione', scope: 'Salute e sicurezza', owner: 'RSPP', due: '2026-05-01', priority: 'Alta', status: 'Pianificata', evidence: '', verifier: '', verifiedDate: '' }],
    health: { pro3: { actions: [{ id: 'h1', title: 'Formazione', owner: 'Capo', due: 'd', priority: 'Media', status: 'In corso', evidence: 'e', validator: 'Ver', verified: '2026-02-02' }] } },
    safety: {
      scenarios: [{
        id: 's1', name: 'Deposito',
        state: { plan: { 15: { qNum: 15, action: 'Limitare', responsible: 'R', deadline: 'dl', priority: 'Media', status: 'Pianificata', notes: 'n', verifier: 'v', verifiedDate: 'vd' }, 9: { qNum: 9, action: 'Ventilare' } } },
      }],
    },
  };
  const joined = plain(L.combinedActions(p));
  assert.deepEqual(joined.map((a) => [a.id, a.title, a.scope, a.origin]), [
    ['i1', 'Formazione', 'Salute e sicurezza', 'Integrata'],
    ['h1', 'Formazione', 'Salute', 'Salute'],
    ['s1:9', 'Ventilare', 'Deposito', 'Sicurezza'],
    ['s1:15', 'Limitare', 'Deposito', 'Sicurezza'],
  ]);
  assert.deepEqual(joined[1], { id: 'h1', title: 'Formazione', scope: 'Salute', owner: 'Capo', due: 'd', priority: 'Media', status: 'In corso', evidence: 'e', verifier: 'Ver', verifiedDate: '2026-02-02', origin: 'Salute' });
  assert.deepEqual(joined[3], { id: 's1:15', title: 'Limitare', scope: 'Deposito', owner: 'R', due: 'dl', priority: 'Media', status: 'Pianificata', evidence: 'n', verifier: 'v', verifiedDate: 'vd', origin: 'Sicurezza' });
});

test('chart canvas geometry and labels of 42 and 43 characters', () => {
  const { window } = loadDom(FILES);
  const calls = [];
  // Text measured at 10 px a character: every text below fits its room.
  const recorder = new Proxy({ measureText: (text) => ({ width: String(text).length * 10 }) }, {
    get: (target, key) => (key in target ? target[key] : (...args) => calls.push([key, target.fillStyle, target.font, ...args])),
    set: (target, key, value) => { target[key] = value; return true; },
  });
  window.HTMLCanvasElement.prototype.getContext = () => recorder;
  const label42 = 'A'.repeat(42);
  const label43 = 'B'.repeat(43);
  const canvas = window.TLNViews.chartCanvas(window.document, 'Titolo', [label42, label43], [8, 38.18376618407357], '#087a7e', 'Sotto');
  assert.equal(canvas.width, 1400);
  assert.equal(canvas.height, 360);
  const texts = calls.filter((c) => c[0] === 'fillText').map((c) => [c[3], c[4], c[5], c[2]]);
  assert.deepEqual(texts, [
    ['Titolo', 25, 43, 'bold 28px Arial'],
    ['Sotto', 25, 75, '18px Arial'],
    [label42, 25, 132, '19px Arial'],
    ['8', 1280, 133, 'bold 18px Arial'],
    ['B'.repeat(39) + '…', 25, 186, '19px Arial'],
    ['38,18', 1280, 187, 'bold 18px Arial'],
  ]);
  const bars = calls.filter((c) => c[0] === 'fillRect' && c[3] === 510).map((c) => [c[1], c[4], Math.round(c[5] * 1000) / 1000, c[6]]);
  assert.deepEqual(bars, [
    ['#edf3f5', 110, 750, 31], ['#087a7e', 110, Math.round(750 * 8 / 38.18376618407357 * 1000) / 1000, 31],
    ['#edf3f5', 164, 750, 31], ['#087a7e', 164, 750, 31],
  ]);
  assert.equal(window.TLNViews.chartCanvas(window.document, 'T', Array(5).fill('x'), [1, 2, 3, 4, 5], '#000', '').height, 420);

  calls.length = 0;
  window.TLNViews.chartCanvas(window.document, 'Vuoto', [], [], '#000', 'Sotto');
  assert.deepEqual(calls.filter((c) => c[0] === 'fillText').map((c) => c[3]), ['Vuoto', 'Sotto', 'Nessun risultato numerico pertinente.']);
  window.close();
});

test('dashboard: twelve findings show ten rows, "Primi 10", and every name as text', () => {
  const { window, document } = loadDom(FILES);
  const payload = '<img src=x onerror="window.hacked=1">';
  const inventory = Array.from({ length: 12 }, (_, i) => ({ name: payload + i, verified: false, links: [] }));
  const p = dossier({ inventory, demonstration: true });
  const model = window.TLNLists.dashboard(p, {}, null);
  assert.equal(model.findings.length, 12);
  document.body.innerHTML = window.TLNViews.dashboardHtml(model);
  const rows = document.querySelectorAll('.tln-table tbody tr');
  assert.equal(rows.length, 10);
  assert.equal(rows[0].cells[0].textContent, payload + '0');
  assert.equal(document.querySelectorAll('img').length, 0);
  assert.match(document.body.textContent, /Primi 10 rilievi\. Il DVR riporta le verifiche dei moduli e quelle integrate\./);
  assert.match(document.body.textContent, /12 rilievi automatici\./);
  assert.match(document.body.textContent, /Verifiche da completare/);
  assert.match(document.body.textContent, /ESEMPIO — dati fittizi/);
  assert.equal(document.querySelectorAll('.tln-figure').length, 8);
  assert.equal(document.querySelectorAll('[data-chart]').length, 2);

  const clean = dossier({ inventory: [] });
  document.body.innerHTML = window.TLNViews.dashboardHtml(window.TLNLists.dashboard(clean, {}, null));
  assert.match(document.body.textContent, /Pronto per il riesame professionale/);
  assert.match(document.body.textContent, /Nessuna registrazione\./);
  assert.match(document.body.textContent, /Primi 0 rilievi\./);
  assert.match(document.body.textContent, /Dati del compilatore/);
  window.close();
});
