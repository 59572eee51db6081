'use strict';
// The safety questionnaire in Chromium, served by the real executable: scenario data, hazard
// statements, answers, LE/LC, the explicit calculation with LR, class and plan, then the live
// recalculation after an answer changes.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch } = require('./launch');

test('questionnaire, calculation, plan and live recalculation on the safety page', { timeout: 120000 }, async () => {
  const app = await launch();
  try {
    const { page } = app;
    await page.goto(app.base + '/modules/safety/index.html');
    await page.waitForFunction(() => window.KSEditor && typeof window.calculateInitial === 'function');
    await page.evaluate(() => { if (window.KSV5 && window.KSV5.switchTab) window.KSV5.switchTab('editor'); });
    const step = (name) => page.click(`#ks-steps button:has-text("${name}")`);

    await step('Scenario');
    await page.fill('[data-field="companyName"]', 'Officine Riva S.r.l.');
    await page.fill('[data-field="job"]', 'Addetto al travaso solventi');
    await page.fill('[data-field="chemical"]', 'Diluente nitro');

    await step('Frasi H/EUH');
    await page.fill('#ks-h-search', 'infiammabili');
    await page.check('[data-code="H224"]');
    await page.check('[data-code="H225"]');
    await assert.doesNotReject(page.locator('#ks-h-chips').getByText('H225').waitFor());
    assert.equal(await page.textContent('#ks-h-count'), '2');

    await step('Questionario');
    for (const n of [2, 4, 5, 9]) await page.check(`input[name="ks-q${n}"][value="no"]`);

    await step('Parametri LE/LC');
    await page.selectOption('[data-field="le"]', '2');
    await page.selectOption('[data-field="lc"]', '25');
    await page.click('[data-step="3"] button:has-text("Calcola e genera piano")');

    const result = page.locator('#ks-result');
    await assert.doesNotReject(result.locator('#ks-formula').waitFor());
    assert.match(await page.textContent('#ks-formula'), /10 · Molto carente × 2 · LE × 25 · LC = 500 · LR/);
    assert.match(await result.textContent(), /Classe 3/);
    assert.match(await result.textContent(), /Rischio non basso — misure urgenti a breve termine/);
    assert.equal(await page.textContent('[data-badge="5"]'), 'Molto carente');
    assert.match(await page.textContent('[data-trace-row="5"]'), /H224/);

    await step('Piano di miglioramento');
    assert.equal(await page.locator('[data-plan-card]').count(), 4);
    assert.match(await page.textContent('[data-plan-card="5"]'), /Codici determinanti:\s*H224/);
    assert.equal(await page.inputValue('[data-plan-q="5"][data-plan-field="priority"]'), 'Urgente');
    assert.equal(await page.inputValue('[data-plan-q="9"][data-plan-field="priority"]'), 'Alta');
    await page.fill('[data-plan-q="9"][data-plan-field="responsible"]', 'Capo reparto');

    await step('Questionario');
    for (const n of [2, 4, 5]) await page.check(`input[name="ks-q${n}"][value="si"]`);
    await step('Risultato');
    await page.waitForFunction(() => /= 300 · LR/.test(document.querySelector('#ks-formula') ? document.querySelector('#ks-formula').textContent : ''));
    assert.match(await page.textContent('#ks-lpo-rule'), /Presente almeno una domanda “Carente” \(1\)\./);
    assert.equal(await page.textContent('#ks-status'), 'Calcolata');

    await step('Piano di miglioramento');
    assert.equal(await page.locator('[data-plan-card]').count(), 1);
    assert.equal(await page.inputValue('[data-plan-q="9"][data-plan-field="responsible"]'), 'Capo reparto');
  } finally {
    await app.close();
  }
});

test('the question 44 block is shown only while questions 1 and 44 are both "Sì"', { timeout: 120000 }, async () => {
  const app = await launch();
  try {
    const { page } = app;
    await page.goto(app.base + '/modules/safety/index.html');
    await page.waitForFunction(() => window.KSEditor && typeof window.calculateInitial === 'function');
    await page.evaluate(() => { if (window.KSV5 && window.KSV5.switchTab) window.KSV5.switchTab('editor'); });
    await page.click('#ks-steps button:has-text("Questionario")');
    const cases = [['si', 'no', false], ['si', 'si', true], ['no', 'si', false], ['si', 'np', false], ['np', 'si', false]];
    const shown = [];
    for (const [q1, q44] of cases) {
      await page.check('input[name="ks-q1"][value="si"]');
      await page.check(`input[name="ks-q44"][value="${q44}"]`);
      await page.check(`input[name="ks-q1"][value="${q1}"]`);
      shown.push([q1, q44, await page.isVisible('#ks-q44-block')]);
    }
    assert.deepEqual(shown, cases);
  } finally {
    await app.close();
  }
});
