'use strict';
// The safety engine's own archive inside the suite, through the real launcher and Chromium:
// inside the suite the engine's bar leaves name, saved state and storage to the suite; saved
// safety dossiers, their recovery and the draft are records of the archive service, found again
// after a restart on another port with a new browser profile, in the archive backup too; opening
// one replaces the suite's safety part after a confirmation and marks the dossier changed.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch, archiveRecordKeys, occupyPort } = require('./launch');
const { booted, loadExample, show } = require('./suite-page');

const safetyFrame = (page) => page.frame({ url: /modules\/safety\/index\.html/ });

async function safetyView(page) {
  await show(page, 'safety');
  const frame = safetyFrame(page);
  await frame.waitForFunction(() => window.KSV5 && KSV5.state.ready && KSV5ArchiveView.store());
  return frame;
}

async function notice(frame, pattern) {
  await frame.waitForFunction((source) => {
    const box = document.getElementById('ksv5-notice');
    return !box.hidden && new RegExp(source).test(box.textContent);
  }, pattern.source);
}

const safetyRecords = (page) => archiveRecordKeys(page, 'TLN:S:');

test('safety dossiers saved inside the suite survive a restart on another port with a new browser profile', { timeout: 300000 }, async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'talven-safety-archive-'));
  let blocker;
  try {
    let port;
    let savedId;
    {
      const app = await launch({ dataDir });
      try {
        const { page } = app;
        port = Number(new URL(app.base).port);
        await booted(page);
        await loadExample(page);
        let frame = await safetyView(page);

        // One truth: the suite's bar says the dossier is saved; the engine's bar does not contradict it.
        await page.click('.top [data-action="save"]');
        await page.waitForSelector('#dialog[open] form');
        await page.click('#dialogBody button[type="submit"]');
        await page.waitForFunction(() => /revisione 1/.test(document.getElementById('saveState').textContent));
        await show(page, 'safety');
        frame = safetyFrame(page);
        const bar = await frame.textContent('#ksv5-statusbar');
        assert.match(bar, /Scenario attivo/);
        for (const text of ['Modifiche da salvare', 'Non ancora salvato', 'Archivio locale del browser', 'Esempio integrato · Sicurezza']) {
          assert.ok(!bar.includes(text), text + ' in: ' + bar);
        }

        await frame.click('[data-ksv5-archive="save"]');
        await notice(frame, /salvato nell’archivio del modulo/);
        savedId = await frame.evaluate(() => KSV5.state.project.id);
        assert.match(savedId, /^ksv5-/);
        // A second save puts the first version in the recovery list; an edit writes the draft.
        await frame.evaluate(() => KSV5.renameScene(KSV5.state.project.scenarios[0].id, 'Travaso rinominato'));
        await frame.click('[data-ksv5-archive="save"]');
        await frame.evaluate(() => KSV5.markChanged());
        for (let i = 0; i < 50 && !(await safetyRecords(page)).includes('TLN:S:DRAFT'); i += 1) await page.waitForTimeout(200);
        assert.deepEqual(await safetyRecords(page), ['TLN:S:DRAFT', 'TLN:S:PROJECT:' + savedId, 'TLN:S:RECOVERY']);
      } finally {
        await app.close();
      }
    }

    blocker = await occupyPort(port);
    const app = await launch({ dataDir });
    try {
      const { page } = app;
      assert.notEqual(Number(new URL(app.base).port), port);
      await booted(page);
      const frame = await safetyView(page);
      await frame.click('[data-ksv5-archive="archive"]');
      await frame.waitForSelector('#ksv5-dialog[open] [data-ksv5-archive="open"]');
      const listed = await frame.textContent('#ksv5-dialog');
      assert.match(listed, /Esempio integrato · Sicurezza/);
      assert.match(listed, /Ripristina come copia/);
      assert.match(listed, /Apri come copia/);

      // Opening replaces the suite's safety part: asked first, then the suite's dossier is changed.
      const questions = [];
      page.on('dialog', (d) => { questions.push(d.message()); d.accept(); });
      assert.equal(await page.evaluate(() => Talven360.state.dirty), false);
      await frame.click('#ksv5-dialog [data-ksv5-archive="open"][data-id="' + savedId + '"]');
      await frame.waitForFunction((id) => KSV5.state.project.id === id, savedId);
      assert.match(questions[0], /sostituisce la parte Sicurezza del fascicolo aperto nella suite/);
      await page.waitForFunction(() => Talven360.state.dirty === true);
      assert.equal(await frame.evaluate(() => KSV5.state.project.scenarios[0].name), 'Travaso rinominato');
      await page.screenshot({ path: path.join(os.tmpdir(), 'talven-safety-archive.png') });

      const backup = await page.evaluate(async () => (await fetch('/api/backup')).json());
      const keys = Object.keys(backup.archive.drafts);
      for (const key of ['TLN:S:DRAFT', 'TLN:S:PROJECT:' + savedId, 'TLN:S:RECOVERY']) assert.ok(keys.includes(key), key);
      assert.equal(backup.archive.drafts['TLN:S:RECOVERY'].data[0].project.scenarios[0].name, 'Travaso di diluente nitro in reparto');
    } finally {
      await app.close();
    }
  } finally {
    if (blocker) blocker.close();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
});
