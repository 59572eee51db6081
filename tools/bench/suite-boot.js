'use strict';
// Benchmark of the suite shell in Chromium through the real executable (not part of ./test):
//   1. time from opening the start link to both engines ready (fresh executable and browser
//      each run; the page's own clock, whose origin is the start of that navigation);
//   2. load and sync of a dossier with 500 health records and 50 safety scenarios.
// Prints median, minimum and maximum of several runs. Usage: node tools/bench/suite-boot.js [runs]
const path = require('node:path');
const { launch } = require(path.join(__dirname, '../../tests/e2e/launch.js'));

const RUNS = Math.max(1, Number(process.argv[2]) || 5);

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `median ${median.toFixed(0)} ms · min ${sorted[0].toFixed(0)} · max ${sorted[sorted.length - 1].toFixed(0)} (n=${sorted.length})`;
}

async function bootTime() {
  const app = await launch();
  try {
    const handle = await app.page.waitForFunction(() => (window.Talven360 && Talven360.state.ready.health
      && Talven360.state.ready.safety ? performance.now() : false), null, { polling: 'raf', timeout: 120000 });
    return handle.jsonValue();
  } finally {
    await app.close();
  }
}

async function loadAndSync(runs) {
  const app = await launch();
  try {
    const { page } = app;
    await page.waitForFunction(() => window.Talven360 && Talven360.state.p && !Talven360.state.loading
      && Talven360.state.ready.health && Talven360.state.ready.safety, null, { timeout: 120000 });
    return await page.evaluate(async (count) => {
      const base = window.TLN_EXAMPLE;
      const big = Talven360.clone(base);
      big.health.exposures = Array.from({ length: 500 }, (_, i) => {
        const r = Talven360.clone(base.health.exposures[i % base.health.exposures.length]);
        r.uid = r.id = 'bench-h-' + i;
        r.nome += ' #' + i;
        return r;
      });
      big.safety.scenarios = Array.from({ length: 50 }, (_, i) => {
        const s = Talven360.clone(base.safety.scenarios[i % base.safety.scenarios.length]);
        s.id = s.state.id = 'bench-s-' + i;
        s.name += ' #' + i;
        return s;
      });
      big.safety.activeId = big.safety.scenarios[0].id;
      const bytes = JSON.stringify(big).length;
      const times = { load: [], sync: [] };
      for (let i = 0; i < count; i += 1) {
        let t = performance.now();
        await Talven360.load(big);
        times.load.push(performance.now() - t);
        t = performance.now();
        await Talven360.sync();
        times.sync.push(performance.now() - t);
      }
      const p = Talven360.state.p;
      return { times, bytes, health: p.health.exposures.length, safety: p.safety.scenarios.length };
    }, runs);
  } finally {
    await app.close();
  }
}

async function main() {
  const boots = [];
  for (let i = 0; i < RUNS; i += 1) boots.push(await bootTime());
  console.log('start link → both engines ready: ' + stats(boots));
  const big = await loadAndSync(RUNS);
  console.log(`dossier of ${big.health} health records and ${big.safety} scenarios (${(big.bytes / 1024).toFixed(0)} KiB JSON)`);
  console.log('  load (normalise + both engines): ' + stats(big.times.load));
  console.log('  sync (both snapshots):           ' + stats(big.times.sync));
}

main().catch((err) => { console.error(err); process.exit(1); });
