'use strict';
// The preventive measures card of the health page in Chromium, served by the real executable:
// generation with its dialog, the table as text (a record name with markup stays text), the
// notice after a change of the records, the copy to the clipboard, the text and Word files.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch } = require('./launch');
const { openHealthPage } = require('./health-page');
const { readerPages, flat } = require('../docs/checker');

const NAME = '<b>x</b> & co';

/** Loads an isocyanate mixture with skin exposure (R 38.18…) and an excluded C/M/R record. */
function loadBlock(name) {
  const basis = window.mv32PResult('pericolosa_miscela', ['H334 cat.1A', 'H317 cat.1B', 'EUH204'], null, 'no', []);
  const iso = {
    uid: 'rec-1', recordType: 'individual', applicability: 'applicable', model: 'standard', nome: name,
    methodVersion: '28/02/2026', calculationVersion: '3.2.0', contextSnapshot: { mans: 'Verniciatore', sito: 'Cabina 1', data: '2026-03-02' },
    referenceScenario: 'Applicazione a spruzzo in cabina, giornata tipo.', sdsReference: 'SDS rev. 2 del 2025, sezioni 2, 3 e 8',
    cmrStatus: 'no', h: basis.exportCodes.join(', '), p: basis.p, pBasis32: basis, chemicalType: 'pericolosa_miscela',
    evalMode: 'einail_ecute', skinRelevance: 'hcode', skinContactPossible: 'yes', skinBasis: 'Contatto accidentale con le mani.',
    props: 'midHigh', qtyValue: 0.5, qty: '0.1–1', uso: 'controllato', usoCute: 'controllato', ctrl: 'aspirazione',
    contact: 'accidentale', timeMinutes: 30, time: '15–120', distanceMeters: 0.5, dist: '1',
  };
  Object.assign(iso, window.computeRecord(JSON.parse(JSON.stringify(iso))));
  const cmr = { uid: 'rec-2', recordType: 'individual', model: 'standard', nome: 'Formaldeide', applicability: 'excluded_cmr',
    exclusionReason: 'Cancerogeno 1B.', h: 'H350' };
  Object.assign(cmr, window.computeRecord(JSON.parse(JSON.stringify(cmr))));
  const block = window.TLN_ENGINE.methods.fresh();
  block.exposures = [iso, cmr];
  window.TLN_ENGINE.methods.load(block);
  return iso.Rcum;
}

async function saveDownload(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'talven-measures-')), download.suggestedFilename());
  await download.saveAs(file);
  return file;
}

test('preventive measures: generation, stale notice, copy, text and Word files', { timeout: 240000 }, async () => {
  const app = await launch();
  try {
    const { page, dialogs } = await openHealthPage(app);
    await app.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: app.base });

    // Nothing generated yet: every export refuses.
    assert.match(await page.textContent('#misureContent'), /^Premendo sul pulsante/);
    for (const id of ['#btnCopyMisure', '#btnTxtMisure', '#btnDocMisure']) {
      await page.click(id);
      assert.equal(dialogs.at(-1), 'Genera prima le misure.');
    }
    await page.click('#btnGenMisure');
    assert.equal(dialogs.at(-1), 'Aggiungi almeno una valutazione.');

    assert.equal(await page.evaluate(loadBlock, NAME), 38.18376618407357);
    await page.click('#btnGenMisure');
    await page.locator('#misureDialog').waitFor();
    assert.match(await page.textContent('#misureDialog'), /Misure generate[\s\S]*Misure preventive suggerite/);
    await page.click('#misureDialogGo');
    assert.equal(await page.locator('#misureDialog').isVisible(), false);

    const rows = page.locator('#misureContent tbody tr');
    assert.equal(await rows.count(), 3);
    const left = await rows.locator('td:first-child').allTextContents();
    assert.deepEqual(left, ['Piano generale — R max 38.18376618407357', NAME + ' · R=38,18 · RISCHIO SUPERIORE ALL’IRRILEVANTE',
      'Formaldeide · FUORI CAMPO MoVaRisCh — C/M/R 1A–1B']);
    const recordLines = (await rows.nth(1).locator('td').nth(1).innerText()).split('\n');
    assert.equal(recordLines.length, 17);
    assert.equal(recordLines[0], '• Captazione alla fonte o sistemi chiusi ove tecnicamente fattibile.');
    assert.equal(recordLines[9], '• Prevenire aerosol e nebulizzazioni (cabine di spruzzo/booth, sistemi airless, schermi).');
    assert.equal(recordLines[16], '• Piani di sostituzione/alternative quando disponibili.');
    assert.equal(await page.locator('#misureContent b').count(), 0, 'the record name is text, not markup');
    assert.equal(await page.isVisible('#misureStale'), false);
    assert.equal(await page.evaluate(() => window.mvMeasuresCurrent()), true);

    // Copy: HTML and plain text on the clipboard.
    await page.click('#btnCopyMisure');
    await page.waitForTimeout(200);
    assert.equal(dialogs.at(-1), 'Misure copiate. Incolla in Word.');
    const copied = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      return { html: await (await item.getType('text/html')).text(), text: await (await item.getType('text/plain')).text() };
    });
    assert.match(copied.html, /&lt;b&gt;x&lt;\/b&gt; &amp; co · R=38,18/);
    assert.match(copied.text, /^Voce\tMisure\/azioni\n/);
    assert.ok(copied.text.includes('\n<b>x</b> & co · R=38,18 · RISCHIO SUPERIORE ALL’IRRILEVANTE\n• Captazione alla fonte'));

    // Text file: the visible table.
    const txt = await saveDownload(page, () => page.click('#btnTxtMisure'));
    assert.equal(path.basename(txt), 'misure_movarisch_integrata_2026.txt');
    const txtText = fs.readFileSync(txt, 'utf8');
    assert.ok(txtText.includes('Piano generale — R max 38.18376618407357'));
    assert.ok(txtText.includes('• Coinvolgere RSPP, medico competente e figure specialistiche.'));

    // Word file named from the context, read back by LibreOffice.
    await page.fill('#ctxMansione', 'Verniciatore');
    const doc = await saveDownload(page, () => page.click('#btnDocMisure'));
    assert.equal(path.basename(doc), 'Valutazione per Verniciatore.doc');
    const bytes = fs.readFileSync(doc);
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const { text, pageSize } = await readerPages(bytes, 'doc');
    assert.match(pageSize, /A4/);
    const read = flat(text);
    // The narrow left column wraps beside the measures: look for its pieces.
    for (const expected of ['Voce', 'Misure/azioni', 'Piano generale', '38.18376618407357', NAME, 'R=38,18',
      '• Non utilizzare la soglia di rischio irrilevante.', '• Prevenire aerosol e nebulizzazioni (cabine di spruzzo/booth, sistemi airless, schermi).']) {
      assert.ok(read.includes(expected), expected);
    }

    // A change of the records: the table stays as generated and says it is out of date.
    await page.evaluate(() => { const b = window.TLN_ENGINE.methods.snapshot().project; b.exposures.pop(); window.TLN_ENGINE.methods.load(b); });
    await page.locator('#misureStale').waitFor();
    assert.equal(await rows.count(), 3);
    assert.equal(await page.evaluate(() => window.mvMeasuresCurrent()), false);
    await page.screenshot({ path: path.join(os.tmpdir(), 'talven-measures-card.png'), fullPage: false });
    await page.click('#btnGenMisureMisure');
    await page.click('#misureDialogClose');
    assert.equal(await rows.count(), 2);
    assert.equal(await page.isVisible('#misureStale'), false);
  } finally {
    await app.close();
  }
});
