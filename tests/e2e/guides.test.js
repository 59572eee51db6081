'use strict';
// Guides in the suite, served by the real executable: each guide page shown in the help view's
// flow frame takes its natural height and keeps it; the health engine's frame does not grow on
// its own either.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch } = require('./launch');
const { booted, show } = require('./suite-page');

const GUIDES = [
  'guida/manuale.html', 'guida/combinazione.html',
  'modules/health/metodo.html', 'modules/health/manuale.html', 'modules/health/guida-proprieta.html',
  'modules/health/note-rilascio.html', 'modules/health/registro-adattamenti.html',
  'modules/safety/guida.html',
];

/** The frame's height once it has been the same for a second, then again three seconds later. */
async function settledHeights(page, selector) {
  const height = () => page.evaluate((sel) => Math.round(document.querySelector(sel).getBoundingClientRect().height), selector);
  let last = await height();
  for (let i = 0; i < 20; i += 1) {
    await page.waitForTimeout(1000);
    const now = await height();
    if (now === last) break;
    last = now;
  }
  await page.waitForTimeout(3000);
  return [last, await height()];
}

test('every guide sizes in the help frame and keeps its height', { timeout: 240000 }, async () => {
  const app = await launch();
  try {
    const { page } = app;
    await page.setViewportSize({ width: 1280, height: 800 });
    await booted(page);
    await page.click('.top [data-view="help"]');
    const frame = '#content iframe.tln-flow-frame';
    await page.waitForSelector(frame);
    for (const guide of GUIDES) {
      await page.evaluate(({ sel, src }) => { document.querySelector(sel).src = src + '?v=3.0.0'; }, { sel: frame, src: guide });
      await page.waitForFunction(({ sel, src }) => {
        const el = document.querySelector(sel);
        return el.contentWindow.location.pathname.endsWith('/' + src) && el.contentDocument.readyState === 'complete'
          && el.getAttribute('data-flow-ready') === 'true';
      }, { sel: frame, src: guide }, { timeout: 15000 });
      const [before, after] = await settledHeights(page, frame);
      assert.equal(after, before, guide + ': the frame keeps its height');
      const natural = await page.evaluate((sel) => Math.ceil(document.querySelector(sel).contentDocument.body.getBoundingClientRect().height), frame);
      assert.ok(Math.abs(after - natural) <= 3, guide + ': frame ' + after + ' px, page ' + natural + ' px');
      assert.equal(await page.locator('#content').getByText('Adattamento del modulo non disponibile').count(), 0, guide);
    }

    await show(page, 'health');
    await page.waitForFunction(() => document.getElementById('healthFrame').getAttribute('data-flow-ready') === 'true');
    const [before, after] = await settledHeights(page, '#healthFrame');
    assert.equal(after, before, 'the health frame keeps its height');
  } finally {
    await app.close();
  }
});
