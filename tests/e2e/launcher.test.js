'use strict';
// The launcher with Chromium: the printed start link opens the session on "/", the cookie is
// the session's, and any other browser context is refused.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch } = require('./launch');

test('the start link admits one browser context and no other', { timeout: 90000 }, async () => {
  const app = await launch();
  try {
    const lines = app.stdout.split('\n');
    assert.equal(lines[0], 'TALVEN | Linux 3.0.0');
    assert.equal(lines[2], `Indirizzo di avvio: ${app.startLink}`);
    assert.equal(app.page.url(), `${app.base}/`);

    const cookies = await app.context.cookies(app.base);
    assert.equal(cookies.length, 1);
    const [cookie] = cookies;
    assert.match(cookie.name, /^tln_local_[0-9a-f]{10}$/);
    assert.match(cookie.value, /^[0-9a-f]{64}$/);
    assert.equal(cookie.name.slice(10), cookie.value.slice(0, 10));
    assert.deepEqual([cookie.path, cookie.httpOnly, cookie.sameSite, cookie.secure, cookie.expires],
      ['/', true, 'Strict', false, -1]);

    const info = await app.page.evaluate(async () => (await fetch('/api/info')).json());
    assert.equal(info.session, true);
    assert.equal(info.mode, 'desktop');

    // A second context: the used start link and the application itself are refused.
    const other = await app.browser.newContext();
    try {
      const page = await other.newPage();
      for (const url of [app.startLink, `${app.base}/`]) {
        const response = await page.goto(url);
        assert.equal(response.status(), 403, url);
        assert.match(await page.textContent('body'), /Sessione non valida/);
      }
      assert.deepEqual(await other.cookies(app.base), []);
    } finally {
      await other.close();
    }

    assert.equal(await app.quit(), 0);
  } finally {
    await app.close();
  }
});
