'use strict';
// Framed engine pages in Chromium, served by the real executable: each engine frame takes its
// natural height and then stays still while the page sits idle, in every sub-view.
const test = require('node:test');
const assert = require('node:assert/strict');

const { launch } = require('./launch');
const { booted, loadExample, show } = require('./suite-page');

const SUBVIEWS = {
  health: ['assessment', 'inventory', 'quality', 'actions', 'help'],
  safety: ['editor', 'dashboard', 'evidence', 'help'],
};
const TOLERANCE = 4;

function frameHeight(page, module) {
  return page.evaluate((name) => document.getElementById(name + 'Frame').getBoundingClientRect().height, module);
}

test('engine frames keep their height while idle, in every sub-view of both engines', { timeout: 420000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    await loadExample(page);
    const moved = [];
    for (const [module, subviews] of Object.entries(SUBVIEWS)) {
      await show(page, module);
      for (const sub of subviews) {
        await page.click(`#editor-${module} [data-sub="${sub}"]`);
        await page.waitForTimeout(2000);
        const early = await frameHeight(page, module);
        await page.waitForTimeout(18000);
        const late = await frameHeight(page, module);
        if (Math.abs(late - early) > TOLERANCE) moved.push(`${module}/${sub}: ${early} → ${late} px`);
        assert.equal(await page.getAttribute(`#${module}Frame`, 'data-flow-ready'), 'true', `${module}/${sub}`);
      }
    }
    assert.deepEqual(moved, []);
  } finally {
    await app.close();
  }
});
