'use strict';
// The health page in Chromium, served by the real executable: P from the wizard, a Standard
// record filled in the form, the live preview showing the right R.
const test = require('node:test');
const assert = require('node:assert/strict');

const { launch } = require('./launch');
const { openHealthPage } = require('./health-page');

test('a Standard record through the wizard: the preview shows R 38,18', { timeout: 120000 }, async () => {
  const app = await launch();
  try {
    const { page, dialogs } = await openHealthPage(app);

    await page.selectOption('#w_tipo', 'pericolosa_sostanza');
    await page.fill('#w_search', 'H334');
    await page.check('#w_tblH input[data-code="H334 cat.1A"]');
    await page.fill('#w_search', '');
    await page.check('#w_tblH input[data-code="H319"]');
    await page.click('#btnWizardCalc');
    assert.equal(await page.textContent('#w_out'), 'P = 9,00 · H334 cat.1A, H319');
    assert.equal(dialogs.at(-1), 'P calcolato: 9,00');

    await page.selectOption('#model_mode', 'standard');
    await page.fill('#w_prod', 'Resina isocianica');
    await page.click('#btnWizardApply');
    assert.equal(dialogs.at(-1), 'P e indicazioni H/scenario trasferiti al modulo Standard.');
    assert.equal(await page.inputValue('#s_p'), '9,00');
    assert.equal(await page.inputValue('#s_h'), 'H334 cat.1A, H319');
    assert.equal(await page.inputValue('#s_nome'), 'Resina isocianica');

    await page.selectOption('#s_eval', 'einail_ecute');
    await page.selectOption('#s_props', 'midHigh');
    await page.fill('#s_qty_value', '0,5');
    await page.selectOption('#s_uso', 'controllato');
    await page.selectOption('#s_ctrl', 'aspirazione');
    await page.selectOption('#s_contact', 'accidentale');
    await page.fill('#s_time_minutes', '30');
    assert.equal(await page.textContent('#mvPreviewRcum'), '—', 'no R before the distance is known');
    await page.fill('#s_distance_m', '0.5');

    assert.equal(await page.textContent('#mvPreviewRcum'), '38,18');
    assert.match(await page.textContent('#mvLivePreview'), /RISCHIO SUPERIORE ALL’IRRILEVANTE/);
    assert.equal(await page.textContent('#s_time_class'), '15–120 min');
    const preview = await page.evaluate(() => window.mv2026GetPreview());
    assert.deepEqual([preview.D, preview.U, preview.C, preview.I, preview.Einal, preview.Ecute, preview.Rcum], [3, 3, 2, 3, 3, 3, 38.18376618407357]);

    // The unregistered form travels with the block the suite takes, and comes back on load.
    const block = await page.evaluate(() => window.TLN_ENGINE.methods.snapshot().project);
    assert.equal(block.tlnEditorDraft.values.s_contact.value, 'accidentale');
    await page.evaluate((b) => { window.TLN_ENGINE.methods.load(window.TLN_ENGINE.methods.fresh()); return window.TLN_ENGINE.methods.load(b); }, block);
    assert.equal(await page.textContent('#mvPreviewRcum'), '38,18');
  } finally {
    await app.close();
  }
});
