'use strict';
// Benchmark of the health engine core (not part of ./test): computeRecord throughput, and
// snapshot / applyProject on a block of 2,000 records in the real page (jsdom).
// Usage: node tools/bench/health-core.js
const fs = require('node:fs');
const path = require('node:path');
const { load, loadDom, WEB } = require('../../tests/web/harness');

const RUNS = 7;
const RECORDS = 2000;

function median(values) {
  const s = values.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}
function spread(values) {
  return Math.min(...values).toFixed(2) + '–' + Math.max(...values).toFixed(2);
}
function timeIt(fn) {
  const t0 = process.hrtime.bigint();
  fn();
  return Number(process.hrtime.bigint() - t0) / 1e6;
}

const PROPS = ['solid', 'low', 'midHigh', 'gas'];
const QTY = ['<0.1', '0.1–1', '1–10', '10–100', '>100'];
const USO = ['chiuso', 'matrice', 'controllato', 'dispersivo'];
const CTRL = ['contenimento', 'aspirazione', 'segregazione', 'ventilazione', 'manipolazione'];
const TIME = ['<15', '15–120', '120–240', '240–360', '>360'];
const DIST = ['1', '0.75', '0.5', '0.25', '0.1'];

function record(i) {
  const activity = i % 5 === 4;
  const base = {
    uid: 'bench-' + i, recordType: 'individual', applicability: 'applicable', nome: 'Prodotto ' + i, sdsReference: 'SDS rev. ' + (i % 7),
    time: TIME[i % 5], timeMinutes: [10, 60, 180, 300, 400][i % 5], dist: DIST[i % 5], contextSnapshot: { mans: 'Mansione ' + (i % 20), sito: 'Reparto', data: '2026-03-01' },
  };
  if (activity) {
    return Object.assign(base, {
      model: 'attivita', emissionLevel: i % 2 ? 'high' : 'low', qtyBis: ['<10', '10-100', '>100'][i % 3], ctrlBis: CTRL[i % 4], evalMode: 'einail',
      agentsList: [{ id: 'a' + i, name: 'Fumi', codes: 'H372, H335', score: 8, route: 'inhalation', cmr: 'none', chemicalType: 'pericolosa_sostanza', source: 'Letteratura' }],
    });
  }
  return Object.assign(base, {
    model: 'standard', p: [1, 2.25, 4.5, 8, 9.5][i % 5], props: PROPS[i % 4], qty: QTY[(i >> 2) % 5], uso: USO[(i >> 1) % 4], usoCute: USO[(i >> 1) % 4],
    ctrl: CTRL[i % 5], evalMode: i % 3 ? 'einail_ecute' : 'einail', contact: ['nessuno', 'accidentale', 'discontinuo', 'esteso'][i % 4], h: 'H319',
  });
}

const core = load(['assets/tln-util.js', 'modules/health/mv-data.js', 'modules/health/mv-rules.js', 'modules/health/mv-risk.js']);
const records = Array.from({ length: RECORDS }, (_, i) => Object.assign(record(i), {}));
for (const r of records) Object.assign(r, core.computeRecord(r));

const N = 200000;
const rates = [];
for (let run = 0; run < RUNS; run++) {
  let sink = 0;
  const ms = timeIt(() => { for (let i = 0; i < N; i++) sink += core.computeRecord(records[i % RECORDS]).Rcum; });
  if (!Number.isFinite(sink)) throw new Error('unexpected result');
  rates.push(N / ms * 1000);
}
console.log('computeRecord: median ' + Math.round(median(rates)).toLocaleString('en') + ' records/s over ' + N + ' calls (runs ' + rates.map((r) => Math.round(r / 1000) + 'k').join(', ') + ')');
const baseline = [];
for (let run = 0; run < RUNS; run++) {
  baseline.push(timeIt(() => { for (let i = 0; i < N; i++) JSON.parse(JSON.stringify(records[i % RECORDS].klass)); }));
}
console.log('baseline (JSON copy of one klass object): ' + Math.round(N / median(baseline) * 1000).toLocaleString('en') + ' copies/s');

const HTML = fs.readFileSync(path.join(WEB, 'modules/health/index.html'), 'utf8');
const scripts = [...HTML.matchAll(/<script src="([^"]+)"><\/script>/g)].map((m) => path.posix.join('modules/health', m[1]))
  .filter((file) => !/engine-bridge|page-flow/.test(file));
const { window } = loadDom(scripts, { html: HTML, url: 'http://127.0.0.1:8000/modules/health/index.html', globals: { alert() {}, confirm: () => true } });
const P = window.MVProfessional;
const block = { id: 'bench', name: 'Benchmark', ctx: { mans: 'x', sito: 'y', data: '2026-03-01' }, exposures: records, pro3: { actions: [], scenarios: [] } };
const apply = [];
const snap = [];
const raw = [];
for (let run = 0; run < RUNS; run++) {
  apply.push(timeIt(() => P.applyProject(block)));
  snap.push(timeIt(() => P.snapshot()));
  raw.push(timeIt(() => P.rawSnapshot()));
}
console.log('applyProject (' + RECORDS + ' records): median ' + median(apply).toFixed(2) + ' ms (' + spread(apply) + ')');
console.log('snapshot (' + RECORDS + ' records, decorated): median ' + median(snap).toFixed(2) + ' ms (' + spread(snap) + ')');
console.log('rawSnapshot (' + RECORDS + ' records): median ' + median(raw).toFixed(2) + ' ms (' + spread(raw) + ')');
const bytes = JSON.stringify(block).length;
const copy = [];
for (let run = 0; run < RUNS; run++) copy.push(timeIt(() => JSON.parse(JSON.stringify(block))));
console.log('baseline (JSON deep copy of the ' + (bytes / 1024).toFixed(0) + ' KiB block): median ' + median(copy).toFixed(2) + ' ms');
