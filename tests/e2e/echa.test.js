'use strict';
// The substance classification reference in Chromium, served by the real executable: the health
// page's overlay and its ways of closing, the search on the shipped data, the card and its Word
// file read back by LibreOffice, and the spreadsheet fallback with its load errors.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const XLSX = require('xlsx');
const { launch } = require('./launch');
const { openHealthPage } = require('./health-page');
const { readerPages } = require('../docs/checker');

const DATA_FILE = path.resolve(__dirname, '../../web/modules/health/echa_2026_data.js');
const HAZARD = 'Classe di pericolo, categoria e codici delle indicazioni di pericolo';

function shippedRows() {
  const sandbox = {};
  new Function('globalThis', fs.readFileSync(DATA_FILE, 'utf8'))(sandbox);
  return sandbox.ECHA_2026_DATA;
}

const count = (n) => new Intl.NumberFormat('it-IT').format(n);

async function openReference(page, base) {
  await page.goto(base + '/modules/health/chimico.html');
  await page.waitForFunction(() => window.MVEcha && document.getElementById('loadStatus').textContent.length > 0
    && !/^Caricamento/.test(document.getElementById('loadStatus').textContent));
}

async function saveDownload(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'talven-echa-')), download.suggestedFilename());
  await download.saveAs(file);
  return file;
}

test('the health page opens the reference in an overlay that closes every documented way', { timeout: 120000 }, async () => {
  const app = await launch();
  try {
    const { page } = await openHealthPage(app);
    const button = page.locator('#mvEchaOpen');
    assert.equal(await button.getAttribute('aria-label'), 'Apri database sostanze chimiche');
    assert.equal(await button.getAttribute('title'), 'Apri database sostanze chimiche');
    assert.equal(await button.textContent(), '🧪');
    const dialog = page.locator('#mvEchaDialog');
    const frame = page.frameLocator('#mvEchaDialog iframe');

    const open = async () => {
      await button.click();
      await dialog.waitFor({ state: 'visible' });
      await frame.locator('#loadStatus', { hasText: 'Database caricato' }).waitFor();
    };
    await open();
    assert.equal(await dialog.locator('h2').textContent(), 'Database sostanze chimiche');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'hidden' });

    await open();
    await frame.locator('#qNome').fill('benzene');
    await frame.locator('#qNome').press('Escape');
    await dialog.waitFor({ state: 'hidden' });

    await open();
    assert.equal(await frame.locator('#qNome').inputValue(), 'benzene', 'the frame is kept between openings');
    await page.mouse.click(5, 5);
    await dialog.waitFor({ state: 'hidden' });

    await open();
    await dialog.getByRole('button', { name: 'Chiudi' }).click();
    await dialog.waitFor({ state: 'hidden' });

    await page.emulateMedia({ media: 'print' });
    assert.equal(await button.isVisible(), false, 'hidden when printing');
  } finally {
    await app.close();
  }
});

test('search, paging, card and Word file on the shipped data', { timeout: 180000 }, async () => {
  const rows = shippedRows();
  const app = await launch();
  try {
    const { page } = app;
    await openReference(page, app.base);
    assert.equal(await page.textContent('#loadStatus'), 'Database caricato: ' + count(rows.length) + ' sostanze (foglio: “dati locali offline”).');
    assert.equal(await page.textContent('#resultsCount'), count(rows.length));
    const pages = Math.ceil(rows.length / 25);
    assert.equal(await page.textContent('#pageInfo'), 'Pagina 1 / ' + pages + ' · 1-25 di ' + count(rows.length));
    assert.equal(await page.isDisabled('#btnPrev'), true);
    assert.equal(await page.isDisabled('#btnNext'), false);

    const h350 = rows.filter((r) => r[HAZARD].split('\n').some((l) => / H350i?( |$)/.test(l.slice(l.lastIndexOf(','))))).length;
    await page.fill('#qHazard', 'H350');
    assert.equal(await page.textContent('#resultsCount'), count(h350));
    await page.fill('#qHazard', '');

    const acetic = rows.filter((r) => /acetic/i.test(r['Nome sostanza']) && /acid/i.test(r['Nome sostanza'])).length;
    for (const query of ['acetic acid', 'ACÌD Acétic']) {
      await page.fill('#qNome', query);
      assert.equal(await page.textContent('#resultsCount'), count(acetic), query);
    }
    await page.fill('#qNome', '');
    await page.fill('#qCAS', '-');
    assert.equal(await page.textContent('#resultsCount'), count(rows.length), 'the CAS filter "-" matches every row');

    await page.selectOption('#pageSize', '10');
    await page.click('#btnNext');
    assert.match(await page.textContent('#pageInfo'), /^Pagina 2 \/ \d+ · 11-20 di /);
    await page.selectOption('#pageSize', '50');
    assert.match(await page.textContent('#pageInfo'), /^Pagina 1 \/ \d+ · 1-50 di /);

    // A name with "<": selected, exported, read back.
    await page.click('#btnClear');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'qNome');
    await page.fill('#qNome', 'peroxometaborate < 0,1');
    const first = page.locator('#resultsBody tr').first();
    const name = (await first.locator('td').first().textContent()).trim();
    assert.match(name, /</);
    await first.click();
    assert.equal(await page.textContent('#selectedBadge'), 'Selezionata: ' + name);
    assert.equal(await page.isDisabled('#btnExport'), false);
    const row = rows.find((r) => r['Nome sostanza'] === name);
    const file = await saveDownload(page, () => page.click('#btnExport'));
    assert.equal(path.basename(file), 'Scheda_' + name.replace(/[^A-Za-z0-9_-]+/g, '_').slice(0, 80) + '.doc');
    const bytes = fs.readFileSync(file);
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const { text, pageSize } = await readerPages(fs.readFileSync(file), 'doc');
    const flat = text.replace(/\s+/g, ' ');
    assert.match(pageSize, /A4/);
    for (const expected of ['Database Echa (versione non ufficiale tradotta in italiano)', 'Esportazione scheda sostanza · ',
      'Numero CE', row['Numero CE'], 'Numero indice', row['Numero indice'], 'ATP', row.ATP, '< 0,1 %',
      'Disclaimer: contenuto informativo non ufficiale. Verificare sempre su fonti istituzionali aggiornate.']) {
      assert.ok(flat.includes(expected), expected);
    }
    const lines = row[HAZARD].split('\n');
    assert.equal((flat.match(/•/g) || []).length, lines.length, 'one bullet per classification');
    for (const line of lines) assert.ok(flat.includes(line.slice(line.lastIndexOf(', '))), line);

    // Filtering the selection away clears the card.
    await page.fill('#qNome', 'zzzz nessuna');
    assert.equal(await page.textContent('#resultsBody'), 'Nessun risultato.');
    assert.equal(await page.textContent('#selectedBadge'), 'Nessuna selezione');
    assert.equal(await page.textContent('#detailBody'), 'Seleziona una sostanza dall’elenco per visualizzare i dettagli.');
    assert.equal(await page.isDisabled('#btnExport'), true);
    assert.equal(await page.textContent('#pageInfo'), 'Pagina 1 / 1 · 0-0 di 0');
  } finally {
    await app.close();
  }
});

function workbook(rows, sheet) {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(rows), sheet);
  return XLSX.write(book, { type: 'buffer', bookType: 'xlsx' });
}

test('without the data script: the spreadsheet copy, its load errors, a symbols-only name', { timeout: 120000 }, async () => {
  const app = await launch();
  try {
    const { page } = app;
    await page.route('**/modules/health/echa_2026_data.js', (route) => route.fulfill({
      contentType: 'text/javascript', body: 'globalThis.ECHA_2026_DATA = [];' }));
    const hint = ' Verifica la presenza di echa_2026_data.js o, in alternativa, di echa_2026.xlsx nella stessa cartella.';
    const failed = async (message) => {
      await openReference(page, app.base);
      assert.equal(await page.textContent('#loadStatus'), 'Errore: ' + message + hint);
      assert.equal(await page.textContent('#resultsCount'), '—');
      assert.equal(await page.textContent('#resultsBody'), 'Impossibile caricare il database.');
    };

    await failed('Impossibile caricare il file Excel (404 Not Found).');

    const header = ['Nome sostanza', 'Numero CE', 'Numero CAS', 'Numero indice', 'Classe di pericolo'];
    let body = workbook([header, ['x', '-', '-', '001-001-00-9', 'Gas infiammabili, categoria 1, H220']], 'Foglio1');
    await page.route('**/modules/health/echa_2026.xlsx', (route) => route.fulfill({
      contentType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', body }));
    await failed('Intestazioni non rilevate: atp. Verifica i nomi delle colonne nel file Excel.');

    body = workbook([[...header, 'ATP']], 'Foglio1');
    await failed('Il file Excel non contiene righe leggibili.');

    body = workbook([['Substance name', 'EC number', 'CAS number', 'Index number', 'Hazard class', 'ATP'],
      ['<>*', '-', '-', '999-999-99-9', 'Tossicità acuta, categoria 4 *, H302'],
      ['hydrogen', '215-605-7', '1333-74-0', '001-001-00-9']], 'Tabella 3');
    await openReference(page, app.base);
    assert.equal(await page.textContent('#loadStatus'), 'Database caricato: 2 sostanze (foglio: “Tabella 3”).');
    await page.fill('#qIndice', '999');
    await page.locator('#resultsBody tr').first().click();
    assert.match(await page.textContent('#detailBody'), /ATP—$/, 'a missing cell reads as empty and shows "—"');
    const file = await saveDownload(page, () => page.click('#btnExport'));
    assert.equal(path.basename(file), 'Scheda_scheda.doc');
    assert.match(fs.readFileSync(file, 'utf8'), /<title>Scheda - &lt;&gt;\*<\/title>/);
  } finally {
    await app.close();
  }
});
