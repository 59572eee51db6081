'use strict';
// The health engine's Word-compatible file writer: the frame Word needs (namespaces, print layout
// at 90 %, A4 with its margins, Calibri 9.5 pt, black 1 pt borders, the UTF-8 mark) and the two
// rewrites of the content.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness');

const W = load(['assets/tln-util.js', 'modules/health/mv-word-doc.js']).MVWordDoc;

test('document frame: mark, namespaces, print layout, page, fonts, borders, escaped title', () => {
  const text = W.documentText({ title: 'Tabella <R> & "P"', body: '<p>x</p>', css: 'p { color: red; }' });
  assert.equal(W.MIME, 'application/msword');
  assert.ok(text.startsWith('\ufeff<html xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w="urn:schemas-microsoft-com:office:word"'));
  assert.match(text, /<w:View>Print<\/w:View><w:Zoom>90<\/w:Zoom>/);
  assert.match(text, /@page Section1 \{ size: 21cm 29\.7cm; margin: 1\.45cm; mso-header-margin: 0\.6cm; mso-footer-margin: 0\.6cm; \}/);
  assert.match(text, /body \{ font-family: Calibri[^}]*font-size: 9\.5pt; \}/);
  assert.match(text, /table \{ border-collapse: collapse; table-layout: fixed; width: 100%; \}/);
  assert.match(text, /th, td \{ border: 1pt solid #000;/);
  assert.match(text, /\.mv-badge\.green \{ background: #16a34a; \}[\s\S]*#eab308[\s\S]*\.mv-badge\.red \{ background: #b91c1c; \}/);
  assert.match(text, /<title>Tabella &lt;R&gt; &amp; &quot;P&quot;<\/title>/);
  assert.match(text, /p \{ color: red; \}<\/style>/, 'the caller’s rules come after the writer’s');
  assert.match(text, /<div class="Section1"><p>x<\/p><\/div><\/body><\/html>$/);
});

test('content rewrites: 16.5 cm widths become full width, consecutive tables are kept apart', () => {
  const cases = [
    ['<table style="width:16.5cm">', '<table style="width:100%">'],
    ['<table width="16,5cm">', '<table width="100%">'],
    ['<td style="width: 16.5 cm">', '<td style="width: 100%">'],
    ['<p style="margin-left:16.5cm">', '<p style="margin-left:16.5cm">'],
    ['<table></table>\n  <table></table><table></table>', '<table></table><p>&nbsp;</p><table></table><p>&nbsp;</p><table></table>'],
    ['<table></table><p>Nota</p><table></table>', '<table></table><p>Nota</p><table></table>'],
  ];
  for (const [body, expected] of cases) assert.equal(W.prepareBody(body), expected, body);
});

test('file names: the context names the file, else the default base with the time; forbidden characters become "_"', () => {
  const at = new Date(2026, 2, 1, 9, 5);
  const cases = [
    [{}, 'movarisch_riepilogo', 'movarisch_riepilogo_0905.doc'],
    [{ mans: '  ', sito: '', data: '' }, 'movarisch_dettagli', 'movarisch_dettagli_0905.doc'],
    [{ mans: 'Verniciatore', sito: 'Reparto A', data: '2026-03-01' }, 'x', 'Valutazione per Verniciatore + Reparto A + 2026-03-01.doc'],
    [{ mans: 'Op. <1>/2: "a"|b?*\\c\u0007' }, 'x', 'Valutazione per Op. _1__2_ _a__b___c_.doc'],
  ];
  for (const [ctx, base, name] of cases) assert.equal(W.fileName(ctx, base, at), name);
});
