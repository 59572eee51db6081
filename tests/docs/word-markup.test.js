'use strict';
// A document made of every Word building block passes the package checks and LibreOffice shows
// what a reader should read: escaped and cleaned text, line breaks, the empty table, the picture.
const test = require('node:test');
const assert = require('node:assert/strict');
const JSZip = require('jszip');
const { loadDom } = require('../web/harness');
const { checkDocument, flat } = require('./checker');
const { wordPackage } = require('./word-package');

const { window } = loadDom(['assets/tln-util.js', 'documenti/word-markup.js']);
const M = window.TLNWord.markup;
// A 2 × 2 PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGPgqKoDIgYIBQAaNgQBNA2piwAAAABJRU5ErkJggg==';

test('every block in one document, as LibreOffice reads it', async () => {
  const zip = new JSZip();
  const images = M.pictures(zip);
  const pasted = 'Reparto <A> & "B"\u000BC\r\nseconda riga';
  const body = M.h('Capitolo di prova', 100)
    + M.p(pasted, { bold: true, keepNext: true })
    + M.table(['Colonna uno', 'Colonna due'], [])
    + M.table(['Valore', 'Testo'], [[3.14159, 'prima\nseconda'], [0, true]], [3000, 7200])
    + images.addImage(PNG, 'Punto', 190500, 190500)
    + images.addImage(PNG, 'Senza misura', 0, 190500)
    + M.p('Fine') + M.section();
  const text = await checkDocument(await wordPackage({ body, relationships: images.relationships(), zip, declarations: M.DECLARATIONS }), 'docx');
  const lines = text.split('\n').map((line) => line.trim());
  for (const line of ['Capitolo di prova', 'Reparto <A> & "B"C', 'seconda riga', 'Fine', 'Immagine non disponibile: Senza misura']) {
    assert.ok(lines.includes(line), line + ' in:\n' + text);
  }
  const reading = flat(text);
  assert.match(reading, /Colonna uno Colonna due Non registrato Non registrato/);
  assert.match(reading, /Valore Testo 3,142 prima seconda 0 true/);
});
