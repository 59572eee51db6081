'use strict';
// Benchmark of the integrated DVR (not part of ./test), in headless Chromium through the real
// executable: the time from the "DVR Word" command to the download, for
//   1. the built-in example;
//   2. a dossier of 500 health records, 50 safety scenarios and 20 groups (one documented working
//      day per group with its 25 records and its scenarios).
// As the baseline of the same run it times a sync of the same dossier (both engines' snapshots),
// which every view switch performs. Prints median, minimum and maximum of several runs and the
// size of each document. Usage: node tools/bench/dvr.js [runs]
const path = require('node:path');
const { launch } = require(path.join(__dirname, '../../tests/e2e/launch.js'));

const RUNS = Math.max(1, Number(process.argv[2]) || 5);

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return { median, text: `median ${median.toFixed(0)} ms · min ${sorted[0].toFixed(0)} · max ${sorted[sorted.length - 1].toFixed(0)} (n=${sorted.length})` };
}

/** Loads the large dossier into the suite: the example's records and scenarios repeated. */
function loadLarge(page) {
  return page.evaluate(async () => {
    const base = window.TLN_EXAMPLE;
    const big = Talven360.clone(base);
    const individuals = base.health.exposures.filter((r) => (r.recordType || 'individual') === 'individual');
    big.groups = Array.from({ length: 20 }, (_, g) => ({ id: 'bench-g-' + g, name: 'Gruppo ' + (g + 1), job: 'Mansione ' + (g + 1), site: 'Reparto ' + (g + 1) }));
    big.groupAssignments = {};
    big.inventory = [];
    big.health.exposures = Array.from({ length: 500 }, (_, i) => {
      const r = Talven360.clone(individuals[i % individuals.length]);
      r.uid = r.id = 'bench-h-' + i;
      r.nome += ' #' + i;
      big.groupAssignments['health:' + r.uid] = big.groups[i % 20].id;
      return r;
    });
    big.safety.scenarios = Array.from({ length: 50 }, (_, i) => {
      const s = Talven360.clone(base.safety.scenarios[i % base.safety.scenarios.length]);
      s.id = s.state.id = 'bench-s-' + i;
      s.name += ' #' + i;
      big.groupAssignments['safety:' + s.id] = big.groups[i % 20].id;
      return s;
    });
    big.safety.activeId = big.safety.scenarios[0].id;
    const template = base.analysis2.scopes[0];
    big.analysis2 = {
      schema: 2, groupChecks: {}, history: [],
      scopes: big.groups.map((g) => Object.assign(Talven360.clone(template), {
        id: 'bench-day-' + g.id, groupId: g.id, label: 'Giornata ' + g.name, timeMode: 'manual', intervals: [],
        healthIds: big.health.exposures.filter((r) => big.groupAssignments['health:' + r.uid] === g.id).map((r) => r.uid),
        safetyIds: big.safety.scenarios.filter((s) => big.groupAssignments['safety:' + s.id] === g.id).map((s) => s.id),
        combinationUid: '', combinationSignature: '', combinationTrace: null,
      })),
    };
    await Talven360.load(big, 'documents');
    return JSON.stringify(big).length;
  });
}

/** Runs the command `runs` times; resolves with the times in ms and the document size. */
async function exportTimes(page, runs) {
  await page.click('.top [data-view="documents"]');
  await page.waitForSelector('[data-doc-form]');
  const times = [];
  const syncs = [];
  let bytes = 0;
  for (let i = 0; i < runs; i += 1) {
    const start = process.hrtime.bigint();
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 600000 }), page.click('[data-action="exportWord"]')]);
    const file = await download.path();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    bytes = require('node:fs').statSync(file).size;
    await page.waitForFunction(() => !Talven360.state.busy);
    syncs.push(await page.evaluate(async () => {
      const t = performance.now();
      await Talven360.sync();
      return performance.now() - t;
    }));
  }
  return { times, syncs, bytes };
}

function report(title, result) {
  const dvr = stats(result.times);
  const sync = stats(result.syncs);
  console.log(title + ` (document ${(result.bytes / 1024).toFixed(0)} KiB)`);
  console.log('  command → download: ' + dvr.text);
  console.log('  baseline sync:      ' + sync.text + ` · ratio ${(dvr.median / sync.median).toFixed(1)}×`);
}

async function main() {
  const app = await launch();
  try {
    const { page } = app;
    await page.waitForFunction(() => window.Talven360 && Talven360.state.p && !Talven360.state.loading
      && Talven360.state.ready.health && Talven360.state.ready.safety, null, { timeout: 120000 });
    await page.click('.top [data-action="example"]');
    await page.waitForFunction(() => Talven360.state.p.demonstration === true && !Talven360.state.loading);
    report('example dossier', await exportTimes(page, RUNS));
    const size = await loadLarge(page);
    report(`dossier of 500 health records, 50 scenarios, 20 groups (${(size / 1024).toFixed(0)} KiB JSON)`, await exportTimes(page, RUNS));
  } finally {
    await app.close();
  }
}

main().catch((err) => { console.error(err); process.exit(1); });
