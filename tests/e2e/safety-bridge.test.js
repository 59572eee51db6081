'use strict';
// The safety page inside a parent page of the same origin, over window messages on the
// request bridge, served by the real executable: fresh, load (and a refused load), summary,
// snapshot, a message from a foreign window, and a scenario added and calculated in the page.
const test = require('node:test');
const assert = require('node:assert/strict');

const { launch } = require('./launch');

// The parent: one frame with the safety page, a request helper matching answers by id, the
// notices received, and a second same-origin frame used as a foreign sender.
const PARENT = `<!doctype html><html lang="it"><head><meta charset="utf-8"><title>Genitore di prova</title></head><body>
<iframe id="safety" src="/modules/safety/index.html" style="width:1200px;height:900px"></iframe>
<script>
  const frame = document.getElementById('safety');
  const waiting = new Map();
  let sequence = 0;
  window.notices = [];
  window.answers = [];
  window.addEventListener('message', (event) => {
    if (event.source !== frame.contentWindow || event.origin !== location.origin) return;
    const data = event.data;
    if (!data || data.channel !== 'TLN') return;
    window.answers.push(data.id || data.type);
    if (data.type !== 'response') { window.notices.push(data.type); return; }
    const entry = waiting.get(data.id);
    if (!entry) return;
    waiting.delete(data.id);
    if (data.error) entry.reject(new Error(data.error)); else entry.resolve(data.result);
  });
  window.rpc = (method, args) => new Promise((resolve, reject) => {
    const id = 'r' + (sequence += 1);
    waiting.set(id, { resolve, reject });
    frame.contentWindow.postMessage({ channel: 'TLN', type: 'request', id, method, args }, location.origin);
  });
</script></body></html>`;

/** Serves the parent page, waits for the safety page's "ready"; rpc(method, args) asks it. */
async function openParent(app) {
  const { page } = app;
  const parentUrl = app.base + '/prova-genitore-sicurezza.html';
  await page.route(parentUrl, (route) => route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: PARENT }));
  await page.goto(parentUrl);
  await page.waitForFunction(() => window.notices.includes('ready'), null, { timeout: 60000 });
  return { page, rpc: (method, args) => page.evaluate(([m, a]) => window.rpc(m, a), [method, args]) };
}

test('the safety page answers the suite’s requests over window messages', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const { page, rpc } = await openParent(app);

    const fresh = await rpc('fresh');
    assert.equal(fresh.app, 'KSV5Project');
    assert.deepEqual(fresh.scenarios.map((s) => s.name), ['Nuovo scenario']);

    fresh.name = 'Fascicolo di prova';
    fresh.company.name = 'Officine Riva S.r.l.';
    const loaded = await rpc('load', fresh);
    assert.equal(loaded.project.name, 'Fascicolo di prova');
    assert.deepEqual(loaded.assessments.map((a) => [a.id, a.status, a.hard.length, a.pending.length, a.result]),
      [[fresh.scenarios[0].id, 'Dati non calcolabili', 2, 7, null]]);
    assert.equal(loaded.documentary[0], 'Sito non registrato.');

    await assert.rejects(rpc('load', { app: 'KSV5Project', scenarios: [] }), /non contiene un fascicolo sicurezza valido/);
    const summary = await rpc('summary');
    assert.equal(summary.project.name, 'Fascicolo di prova', 'a refused load keeps the previous block');
    assert.deepEqual(Object.keys(summary).sort(), ['assessments', 'documentary', 'project']);

    // A request posted by another window of the same origin is ignored.
    const before = await page.evaluate(() => window.answers.length);
    await page.evaluate(() => new Promise((resolve) => {
      const foreign = document.createElement('iframe');
      foreign.srcdoc = '<script>parent.document.getElementById("safety").contentWindow.postMessage('
        + '{ channel: "TLN", type: "request", id: "estraneo", method: "fresh" }, "*");<\/script>';
      foreign.onload = resolve;
      document.body.appendChild(foreign);
    }));
    assert.equal(await rpc('view', 'dashboard'), true);
    assert.equal(await page.evaluate(() => window.answers.includes('estraneo')), false);
    assert.ok(await page.evaluate((n) => window.answers.length > n, before));

    // The user adds a scenario on the dashboard and calculates it in the editor.
    const frame = page.frameLocator('#safety');
    await frame.locator('#ksv5-panel-dashboard button', { hasText: 'Nuovo scenario' }).click();
    await frame.locator('#ks-steps button', { hasText: 'Scenario' }).click();
    await frame.locator('[data-field="job"]').fill('Addetto al travaso');
    await frame.locator('[data-field="chemical"]').fill('Diluente nitro');
    await frame.locator('#ks-steps button', { hasText: 'Frasi H/EUH' }).click();
    await frame.locator('[data-code="H225"]').check();
    await frame.locator('#ks-steps button', { hasText: 'Parametri LE/LC' }).click();
    await frame.locator('[data-field="le"]').selectOption('4');
    await frame.locator('[data-step="3"] button', { hasText: 'Calcola e genera piano' }).click();
    await frame.locator('#ksv5-banner', { hasText: 'Risultato storico LR 40' }).waitFor();
    assert.ok(await page.evaluate(() => window.notices.includes('changed')), 'the suite is told about the edits');

    const { project, summary: after } = await rpc('snapshot');
    assert.equal(project.scenarios.length, 2);
    const added = project.scenarios[1];
    assert.equal(project.activeId, added.id);
    assert.equal(added.state.calculated, true);
    assert.deepEqual(added.state.form.selectedH, ['H225']);
    assert.equal(added.state.form.fields.companyName, 'Officine Riva S.r.l.');
    const a = after.assessments[1];
    assert.deepEqual([a.id, a.name, a.result.LR, a.result.riskClass.number, a.ready, a.hard.length],
      [added.id, 'Nuovo scenario', 40, 1, false, 0]);
    assert.ok(a.pending.includes('Motivazione LE mancante.'));
  } finally {
    await app.close();
  }
});

test('"Esempio multiscenario" replaces the scenarios only after the confirmation, and the suite is told', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const { page, rpc } = await openParent(app);
    const names = async () => (await rpc('snapshot')).project.scenarios.map((s) => s.name);
    const button = page.frameLocator('#safety').locator('#ksv5-panel-dashboard button', { hasText: 'Esempio multiscenario' });

    let answer = false;
    const questions = [];
    page.on('dialog', (d) => { questions.push(d.message()); return answer ? d.accept() : d.dismiss(); });
    await button.click();
    assert.deepEqual(await names(), ['Nuovo scenario'], 'a refused confirmation changes nothing');
    assert.equal(await page.evaluate(() => window.notices.includes('changed')), false);

    answer = true;
    await button.click();
    assert.match(questions[1], /esempio multiscenario \(dati fittizi\)/);
    assert.deepEqual(await names(), ['Travaso di diluente nitro in reparto', 'Deposito fusti di solvente infiammabile']);
    const { summary } = await rpc('snapshot');
    assert.deepEqual(summary.assessments.map((a) => a.result.LR), [40, 450], 'the stored results come in untouched');
    assert.ok(await page.evaluate(() => window.notices.includes('changed')), 'the suite is told');
  } finally {
    await app.close();
  }
});
