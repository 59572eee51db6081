#!/usr/bin/env node
'use strict';
// Benchmark of the health project checks (not part of ./test): quality() on blocks of 200 and
// 2,000 records with combinations, additive records and scenarios. Prints the median time of
// several runs, the spread, and the time per record, so that growth beyond linear shows.
// The scripts run in this process's own global scope, as in a page (a separate vm context
// would add its global-lookup overhead to every call).
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const F = require('../../tests/web/health-form-fixtures');

for (const file of F.FILES) {
  vm.runInThisContext(fs.readFileSync(path.join(__dirname, '../../web', file), 'utf8'), { filename: file });
}
const g = globalThis;
const S = g.MVSynthesis;
const REASON = 'Fasi in sequenza documentate, senza sovrapposizioni.';

/** One working day: three irrelevant records, their combination, an additive pair and a scenario. */
function day(n) {
  const ctx = Object.assign(F.clone(F.CONTEXT), { data: '2026-01-' + String((n % 28) + 1).padStart(2, '0'), mans: 'Mansione ' + n });
  const at = (suffix, extra) => F.standard(g, Object.assign({ uid: 'd' + n + suffix, nome: 'Agente ' + n + suffix, contextSnapshot: ctx,
    props: 'solid', qtyValue: 0.5, qty: '0.1–1', timeMinutes: 45, time: '15–120' }, extra));
  const a = at('a', { codes: ['H372'] });
  const b = at('b', { codes: ['H304'] });
  const c = at('c', { codes: ['H372'], props: 'midHigh', qtyValue: 2, qty: '1–10', timeMinutes: 10, time: '<15' });
  const far = at('f', { codes: ['H304'], distanceMeters: 2, dist: '0.75' });
  const combination = S.buildCombination([a, b, c], 100, REASON, 'd' + n + 'k');
  const additive = S.buildAdditive(a, far, REASON, 'd' + n + 'x');
  const scenario = S.buildScenario([a], { name: 'Scenario ' + n, sourceId: a.uid, time: '30', notes: REASON }, { id: 's' + n, now: '' });
  return { records: [a, b, c, far, combination, additive], scenario };
}

function block(size) {
  const exposures = [];
  const scenarios = [];
  for (let n = 0; exposures.length < size; n += 1) {
    const d = day(n);
    exposures.push(...d.records);
    scenarios.push(d.scenario);
  }
  exposures.length = size;
  return { ctx: F.clone(F.CONTEXT), exposures, pro3: { actions: [], scenarios: scenarios.slice(0, Math.ceil(size / 20)) } };
}

function measure(b, runs) {
  const times = [];
  let report;
  for (let i = 0; i < runs; i += 1) {
    const start = process.hrtime.bigint();
    report = g.MVProfessional.quality(b);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((x, y) => x - y);
  return { median: times[Math.floor(times.length / 2)], min: times[0], max: times[times.length - 1], report };
}

const results = [];
for (const size of [200, 2000]) {
  const b = block(size);
  measure(b, 10); // warm-up
  const m = measure(b, 15);
  results.push({ size, m });
  console.log(`quality on ${size} records: median ${m.median.toFixed(1)} ms (min ${m.min.toFixed(1)}, max ${m.max.toFixed(1)}), `
    + `${(m.median / size * 1000).toFixed(1)} µs/record, ${m.report.items.length} items, ${m.report.errors} errors`);
}
const ratio = results[1].m.median / results[0].m.median;
console.log(`growth 200 → 2000 records: ×${ratio.toFixed(1)} (×10 is linear)`);
