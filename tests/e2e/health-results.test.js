'use strict';
// The result tables of the health page in Chromium, served by the real executable: the final
// card kept in step with records and context, the detail overlay that replaced the plain alert,
// the copies to the clipboard and the Word files read back by LibreOffice.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch } = require('./launch');
const { openHealthPage } = require('./health-page');
const { readerPages, flat } = require('../docs/checker');

const NAME = '<b>x</b> & co';
const src = fs.readFileSync(path.join(__dirname, 'health-measures.test.js'), 'utf8');
// The same two records as the measures test: isocyanates with skin exposure and an excluded C/M/R.
const LOAD = '(() => {' + src.slice(src.indexOf('function loadBlock'), src.indexOf('async function saveDownload'))
  + '\nreturn loadBlock(' + JSON.stringify(NAME) + '); })()';

async function saveDownload(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'talven-results-')), download.suggestedFilename());
  await download.saveAs(file);
  return file;
}

test('final card, detail overlay, copies and Word files of the result tables', { timeout: 300000 }, async () => {
  const app = await launch();
  try {
    const { page, dialogs } = await openHealthPage(app);
    await app.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: app.base });

    // Empty project.
    assert.equal(await page.textContent('#finalQuick'), 'Nessun dato numerico.');
    assert.equal(await page.textContent('#finalSummary'), 'Nessun record.');
    for (const [id, message] of [['#btnCopySummary', 'Aggiungi almeno una valutazione.'], ['#btnExportSummary', 'Nessuna valutazione da esportare.'],
      ['#btnCopyAllDetails', 'Non ci sono dettagli da copiare.'], ['#btnExportDetails', 'Nessun dettaglio da esportare.']]) {
      await page.click(id);
      assert.equal(dialogs.at(-1), message);
    }

    await page.evaluate(LOAD);
    await page.fill('#ctxMansione', '');
    await page.fill('#ctxSito', 'Cabina 1');
    await page.fill('#ctxData', '');
    const quick = flat(await page.innerText('#finalQuick'));
    assert.match(quick, /Mansione: — Reparto: Cabina 1 R/, 'no date: no "Data:" line');
    assert.ok(quick.includes('27,00 / 27,00 / 38,18'), quick);
    assert.ok(quick.includes('RISCHIO SUPERIORE ALL’IRRILEVANTE'));
    const summary = flat(await page.innerText('#finalSummary'));
    assert.ok(summary.includes('Rcum=38.18376618407357'), 'the summary shows the stored value');
    assert.ok(summary.includes('H350 · P=— Esposizione Einal=— · Ecute=— Rischio Rinal=— · Rcute=— · Rcum=—'), 'the exclusion prints dashes');
    const details = flat(await page.innerText('#finalDetails'));
    assert.ok(details.includes('Dettaglio valutazione #1'));
    assert.ok(details.includes('Rinal / Rcute / Rcum 27,00 / 27,00 / 38,18'));
    assert.ok(details.includes('Dettaglio valutazione #2'));
    assert.match(details, /Esclusione FUORI CAMPO MoVaRisCh — C\/M\/R 1A–1B Cancerogeno 1B\./);
    assert.equal(await page.locator('#cardAllDetails b:text-is("x")').count(), 0, 'the name is text, not markup');
    await page.locator('#cardAllDetails').scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(os.tmpdir(), 'talven-results-card.png') });

    // The overlay.
    await page.click('#mvRecordList [data-row-detail="0"]');
    await page.locator('#detailOverlay').waitFor();
    assert.match(await page.textContent('#detailOverlay'), /Dettaglio sostanza\/miscela[\s\S]*Dettaglio valutazione #1/);
    await page.click('#btnDetailCopy');
    await page.waitForTimeout(200);
    assert.equal(dialogs.at(-1), 'Tabella copiata. Incolla in Word.');
    const copied = await page.evaluate(async () => (await (await navigator.clipboard.read())[0].getType('text/html')).text());
    assert.match(copied, /&lt;b&gt;x&lt;\/b&gt; &amp; co/);
    const detailDoc = await saveDownload(page, () => page.click('#btnDetailDoc'));
    assert.match(path.basename(detailDoc), /^Valutazione per Cabina 1\.doc$/);
    await page.mouse.click(5, 5);
    assert.equal(await page.locator('#detailOverlay').isVisible(), false, 'a click outside closes the overlay');

    // Summary copy: one tab-separated line per record.
    await page.click('#btnCopySummary');
    await page.waitForTimeout(200);
    assert.equal(dialogs.at(-1), 'Tabella di riepilogo copiata. Incolla in Word.');
    const text = await page.evaluate(async () => (await (await navigator.clipboard.read())[0].getType('text/plain')).text());
    assert.deepEqual(text.split('\n'), [
      NAME + '\t—\tH334 cat.1A, H317 cat.1B, EUH204\t9\t3\t3\t27\t27\t38.18376618407357\tRISCHIO SUPERIORE ALL’IRRILEVANTE',
      'Formaldeide\t—\tH350\t—\t—\t—\t—\t—\t—\tFUORI CAMPO MoVaRisCh — C/M/R 1A–1B']);

    // Summary file with an empty context at 09:05.
    await page.fill('#ctxSito', '');
    await page.clock.install({ time: new Date(2026, 2, 2, 9, 5) });
    const file = await saveDownload(page, () => page.click('#btnExportSummary'));
    assert.equal(path.basename(file), 'movarisch_riepilogo_0905.doc');
    const bytes = fs.readFileSync(file);
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const read = await readerPages(bytes, 'doc');
    assert.match(read.pageSize, /A4/);
    const words = flat(read.text);
    for (const expected of ['Contesto e prerequisiti', 'Nota metodologica di sintesi', 'Riepilogo sintetico della valutazione', 'Valutazione 1',
      NAME, '38.18376618407357', 'Formaldeide', 'FUORI CAMPO MoVaRisCh']) assert.ok(words.includes(expected), expected);

    const all = await saveDownload(page, () => page.click('#btnExportDetails'));
    assert.equal(path.basename(all), 'movarisch_dettagli_0905.doc');
    const allWords = flat((await readerPages(fs.readFileSync(all), 'doc')).text);
    for (const expected of ['Mo.Va.Ris.Ch', 'Riepilogo sintetico della valutazione', 'Dettaglio valutazione #1', 'Dettaglio valutazione #2', '38,18']) {
      assert.ok(allWords.includes(expected), expected);
    }
  } finally {
    await app.close();
  }
});
