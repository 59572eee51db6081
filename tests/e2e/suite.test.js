'use strict';
// The suite page in Chromium, served by the real executable with both real engines: start-up,
// the example dossier, views that keep a half-filled form, an all-or-nothing load, a reloaded
// engine frame, and names with HTML shown as text.
const test = require('node:test');
const assert = require('node:assert/strict');

const { launch } = require('./launch');
const { booted, loadExample, show } = require('./suite-page');

const READY = 'Salute · pronto\u3000Sicurezza · pronto';
const PAYLOAD = '<img src=x onerror="window.__pwned=1">';

/** What each engine holds now, read straight from the engines (not from the shell's copy). */
function engines(page) {
  return page.evaluate(async () => {
    const [h, s] = await Promise.all([Talven360.rpc('health', 'snapshot'), Talven360.rpc('safety', 'snapshot')]);
    return {
      health: h.project.exposures.map((r) => r.nome),
      safety: s.project.scenarios.map((x) => x.name),
    };
  });
}

test('start-up, the example dossier in both engines, and the dashboard', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    assert.equal(await page.textContent('#moduleState'), READY);
    assert.equal(await page.inputValue('#projectName'), 'Nuovo fascicolo');
    assert.equal(await page.evaluate(() => Talven360.state.dirty), false);

    await loadExample(page);
    const figures = await page.evaluate(() => ({
      view: Talven360.state.view,
      health: Talven360.rows().health.map((r) => [r.value, r.raw.timeMinutes]),
      safety: Talven360.state.summaries.safety.assessments.map((a) => [a.result.LR, a.ready, a.reviewed, a.status]),
      documentary: Talven360.state.summaries.safety.documentary,
      figures: Object.fromEntries([...document.querySelectorAll('.tln-figure')].map((f) => [
        f.querySelector('.tln-figure-label').textContent, f.querySelector('.tln-figure-value').textContent])),
      canvases: [...document.querySelectorAll('.tln-chart canvas')].map((c) => [c.width, c.height]),
      shown: [...document.querySelectorAll('.tln-chart')].map((box) => Math.round(box.getBoundingClientRect().width * devicePixelRatio)),
      print: Talven360.chartSpecs().map((x) => Talven360.chartCanvas(x.title, x.labels, x.values, x.color, x.sub)).map((c) => [c.width, c.height]),
      badge: document.querySelector('.tln-badge').textContent,
    }));
    assert.equal(figures.view, 'dashboard');
    assert.deepEqual(figures.health, [[8, 45], [5, 45], [4, 60], [38.18376618407357, 30], [35, 180], [24, 150]]);
    assert.deepEqual(figures.safety, [
      [40, true, 44, 'Pronto per riesame professionale'], [450, true, 44, 'Pronto per riesame professionale']]);
    assert.deepEqual(figures.documentary, [1, 5, 9, 13].map((n) => 'Checklist documentale ' + n + ': Da verificare'));
    assert.equal(figures.figures['R massimo individuale'], '38,18');
    assert.equal(figures.figures['LR massimo'], '450');
    assert.equal(figures.figures['Schede Salute'], '6');
    assert.equal(figures.figures['Scenari Sicurezza'], '2');
    assert.deepEqual(figures.canvases.map(([width]) => width), figures.shown, 'drawn at the width shown');
    assert.ok(figures.canvases[0][1] > figures.canvases[1][1], 'five health bars need more height than two safety bars');
    assert.deepEqual(figures.print, [[1400, 420], [1400, 360]], 'the Word copy keeps its 1400 px geometry');
    assert.equal(figures.badge, 'ESEMPIO — dati fittizi');

    // The stored results reach the engines untouched and come back untouched.
    await show(page, 'safety');
    await show(page, 'dashboard');
    const back = await page.evaluate(() => Talven360.state.p.health.exposures.map((r) => r.Rcum));
    assert.deepEqual(back, [8, 5, 4, 38.18376618407357, 35, 24]);
  } finally {
    await app.close();
  }
});

test('dashboard charts follow the width and the pixel ratio at which they are shown', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    await loadExample(page);
    const measure = () => page.evaluate(() => [...document.querySelectorAll('.tln-chart')].map((box) => {
      const canvas = box.querySelector('canvas');
      const r = canvas.getBoundingClientRect();
      return { backing: [canvas.width, canvas.height], shown: [r.width * devicePixelRatio, r.height * devicePixelRatio] };
    }));
    const sharp = (charts) => charts.every(({ backing, shown }) => backing.every((v, i) => Math.abs(v - shown[i]) <= 2));
    const cdp = await app.context.newCDPSession(page);
    const sizes = [];
    // The browser's own window first (1280 × 720 at ratio 1), then a sharper screen, then a
    // narrower window. Chromium's emulation re-reads the pixel ratio only along with a new
    // window size, hence the changed height.
    for (const [width, ratio] of [[null, 1], [1280, 2], [760, 2]]) {
      if (width) await cdp.send('Emulation.setDeviceMetricsOverride', { width, height: 800, deviceScaleFactor: ratio, mobile: false });
      await page.waitForFunction((r) => devicePixelRatio === r, ratio);
      await page.waitForTimeout(300);
      const charts = await measure();
      assert.ok(sharp(charts), `${width || 'window'} at ratio ${ratio}: ${JSON.stringify(charts)}`);
      sizes.push(charts[0].backing[0]);
    }
    assert.equal(new Set(sizes).size, 3, `redrawn for each size: ${sizes}`);
  } finally {
    await app.close();
  }
});

test('a half-filled health form survives a switch to the dashboard and back', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    await loadExample(page);
    await show(page, 'health');
    assert.equal(await page.isHidden('#content'), true);
    const health = page.frameLocator('#healthFrame');
    await health.locator('#ctxMansione').fill('Addetto alla linea 3');
    await health.locator('#model_mode').selectOption('standard');
    await health.locator('#s_nome').fill('Scheda a metà');

    await show(page, 'dashboard');
    assert.equal(await page.isVisible('.tln-dashboard'), true);
    assert.equal(await page.isHidden('#editor-health'), true);
    await show(page, 'health');
    assert.equal(await health.locator('#ctxMansione').inputValue(), 'Addetto alla linea 3');
    assert.equal(await health.locator('#s_nome').inputValue(), 'Scheda a metà');
    assert.equal(await page.evaluate(() => document.getElementById('healthFrame').dataset.flowReady), 'true');
  } finally {
    await app.close();
  }
});

test('a load refused by the safety engine leaves the previous dossier in the shell and both engines', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    await loadExample(page);
    // A scenario added in the engine and not yet synchronised must survive the failed load.
    await page.evaluate(() => Talven360.view('safety'));
    await page.click('#editor-safety [data-action="addSafety"]');
    await page.waitForFunction(() => Talven360.state.dirty);
    const before = await engines(page);
    assert.equal(before.safety.length, 3);

    const outcome = await page.evaluate(async () => {
      const broken = Talven360.clone(window.TLN_EXAMPLE);
      broken.name = 'Fascicolo da non aprire';
      broken.health.exposures = [];
      broken.safety.app = 'AltroFormato';
      try { await Talven360.load(broken); return 'loaded'; } catch (err) { return err.message; }
    });
    assert.notEqual(outcome, 'loaded');
    const shell = await page.evaluate(() => ({
      name: Talven360.state.p.name, dirty: Talven360.state.dirty, loading: Talven360.state.loading,
      scenarios: Talven360.state.p.safety.scenarios.length, view: Talven360.state.view,
    }));
    assert.deepEqual(shell, { name: 'Esempio integrato — Officine Dimostrative', dirty: true, loading: false, scenarios: 3, view: 'safety' });
    assert.deepEqual(await engines(page), before);
    assert.equal(await page.inputValue('#projectName'), 'Esempio integrato — Officine Dimostrative');
  } finally {
    await app.close();
  }
});

test('an engine frame that reloads gets the open dossier back, even while the suite reads it', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    await loadExample(page);
    // The view switch reads both engines while the health page is being replaced.
    await page.evaluate(async () => {
      const frame = document.getElementById('healthFrame').contentWindow;
      frame.replaced = false;
      frame.location.reload();
      try { await Talven360.view('dashboard'); } catch (_) { /* refused while the page reloads */ }
    });
    await page.waitForFunction(() => document.getElementById('healthFrame').contentWindow.replaced === undefined
      && Talven360.state.ready.health && !Talven360.state.stale.health, null, { timeout: 60000 });
    assert.deepEqual(await engines(page), {
      health: await page.evaluate(() => window.TLN_EXAMPLE.health.exposures.map((r) => r.nome)),
      safety: await page.evaluate(() => window.TLN_EXAMPLE.safety.scenarios.map((x) => x.name)),
    });
    await page.evaluate(() => Talven360.view('projects'));
    assert.equal(await page.evaluate(() => Talven360.state.p.health.exposures.length), 6);
  } finally {
    await app.close();
  }
});

test('HTML in names is shown as text in the suite and in the engines', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    await page.evaluate(async (payload) => {
      const p = Talven360.clone(window.TLN_EXAMPLE);
      p.name = payload;
      p.company.name = payload;
      p.inventory[0].name = payload;
      p.inventory[0].verified = false;
      p.health.exposures[0].nome = payload;
      p.safety.scenarios[0].name = payload;
      p.safety.scenarios[0].state.form.fields.job = '';
      Talven360.mapCompany(p);
      await Talven360.load(p);
    }, PAYLOAD);
    assert.equal(await page.inputValue('#projectName'), PAYLOAD);
    const table = await page.evaluate(() => [...document.querySelectorAll('.tln-table td')].map((td) => td.textContent));
    assert.ok(table.includes(PAYLOAD), 'the inventory finding names the item as text');
    assert.ok(table.includes('Sicurezza · ' + PAYLOAD), 'the scenario finding too');
    for (const view of ['health', 'safety', 'dashboard', 'help']) await page.evaluate((v) => Talven360.view(v), view);
    await page.waitForTimeout(500);
    const pwned = await page.evaluate(() => [window, ...[...document.querySelectorAll('iframe')].map((f) => f.contentWindow)]
      .map((w) => w.__pwned === undefined));
    assert.ok(pwned.every(Boolean));
    assert.equal(await page.locator('#content img').count(), 0);
  } finally {
    await app.close();
  }
});
