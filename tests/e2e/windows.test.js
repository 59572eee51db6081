'use strict';
// The Windows executable (build/windows/talven.exe, from tools/build-windows.sh) under Wine,
// driven by Chromium on this machine: the start link opens the suite, both engines announce
// themselves, the example dossier loads, a save reaches the archive, and the quit request ends
// the launcher with status 0.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launch, WINDOWS_EXECUTABLE } = require('./launch');
const { booted, loadExample } = require('./suite-page');

test('talven.exe under Wine serves the suite to Chromium, keeps a save and quits', { timeout: 300000 }, async () => {
  const app = await launch({ executable: WINDOWS_EXECUTABLE });
  try {
    const lines = app.stdout.split('\n');
    assert.equal(lines[0], 'TALVEN | Windows 3.0.0');
    assert.equal(lines[2], `Indirizzo di avvio: ${app.startLink}`);
    assert.equal(app.page.url(), `${app.base}/`);

    const page = await booted(app.page);
    const info = await page.evaluate(async () => (await fetch('/api/info')).json());
    assert.deepEqual([info.platform, info.arch, info.session, info.mode], ['windows', 'amd64', true, 'desktop']);
    await loadExample(page);

    await page.keyboard.press('Control+s');
    await page.waitForSelector('#dialog[open] form');
    assert.equal(await page.textContent('#dialogTitle'), 'Salva fascicolo');
    await page.fill('#dialogBody input[name="name"]', 'Esempio su Windows');
    await page.click('#dialogBody button[type="submit"]');
    await page.waitForFunction(() => Talven360.state.p.desktopRevision === 1 && !Talven360.state.dirty);

    const listed = await page.evaluate(async () => (await fetch('/api/projects')).json());
    assert.deepEqual(listed.projects.map((p) => p.name), ['Esempio su Windows']);
    assert.ok(fs.statSync(path.join(app.dataDir, 'talven-archivio.sqlite')).size > 0);

    assert.equal(await app.quit(), 0);
  } finally {
    await app.close();
  }
});
