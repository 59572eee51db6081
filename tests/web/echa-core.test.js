'use strict';
// The pure part of the substance reference: column recognition and load errors, the tokenised
// accent-insensitive search on the shipped data, paging, file-safe names, the card and its file.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness');

const ctx = load(['assets/tln-util.js', 'modules/health/echa_2026_data.js', 'modules/health/mv-word-doc.js', 'modules/health/echa-core.js']);
const C = ctx.MVEchaCore;
const DATA = Array.from(ctx.ECHA_2026_DATA);
const ROWS = C.rowsFrom(DATA, Object.keys(DATA[0]));
const HAZARD = 'Classe di pericolo, categoria e codici delle indicazioni di pericolo';
const EMPTY = { nome: '', ce: '', cas: '', indice: '', atp: '', hazard: '' };

function ids(queries) {
  return Array.from(C.search(ROWS, { ...EMPTY, ...queries }), (r) => r._id);
}

test('columns are recognised by name, in column order, exactly or as contained text', () => {
  const cases = [
    [Object.keys(DATA[0]), {}, []],
    [['Substance name', 'EC number', 'CAS number', 'Index number', 'Hazard class and category', 'ATP inserted'], { hazard: 'Hazard class and category' }, []],
    [['  NUMERO   ÍNDICE ', 'Nome', 'Numero CE', 'Numero CAS', 'Indicazioni di pericolo', 'atp'], { indice: '  NUMERO   ÍNDICE ', hazard: 'Indicazioni di pericolo' }, []],
    [['Nome sostanza', 'Numero CE', 'Numero CAS', 'Numero indice', 'Classe di pericolo'], {}, ['atp']],
    [['Foo', 'Bar'], {}, ['nome', 'ce', 'cas', 'indice', 'hazard', 'atp']],
  ];
  for (const [headers, some, missing] of cases) {
    const found = C.recognizeColumns(headers);
    assert.deepEqual([...found.missing], missing, headers.join('|'));
    for (const [field, header] of Object.entries(some)) assert.equal(found.columns[field], header);
    if (!missing.length) assert.equal(Object.keys(found.columns).length, 6);
  }
});

test('load errors: no rows, and a header row without ATP', () => {
  assert.throws(() => C.rowsFrom([], ['Nome sostanza']), { message: 'Il file Excel non contiene righe leggibili.' });
  const headers = ['Nome sostanza', 'Numero CE', 'Numero CAS', 'Numero indice', 'Classe di pericolo'];
  assert.throws(() => C.rowsFrom([{ 'Nome sostanza': 'x' }], headers),
    { message: 'Intestazioni non rilevate: atp. Verifica i nomi delle colonne nel file Excel.' });
});

test('search on the shipped data: tokens in any order, case and accents ignored, fields combined', () => {
  const hazardCodes = (row) => row[HAZARD].split('\n').map((l) => (/, (H\d{3}\w*)/.exec(l) || [])[1]);
  const h350 = DATA.map((r, i) => (hazardCodes(r).some((c) => c === 'H350' || c === 'H350i') ? i + 1 : 0)).filter(Boolean);
  assert.ok(h350.length > 100);
  assert.deepEqual(ids({ hazard: 'H350' }), h350, 'H350 finds the H350 and H350i rows');

  const acetic = DATA.map((r, i) => (/acetic/i.test(r['Nome sostanza']) && /acid/i.test(r['Nome sostanza']) ? i + 1 : 0)).filter(Boolean);
  assert.ok(acetic.length > 10);
  for (const query of ['acetic acid', 'ACID acetic', '  Acétic   ACÌD ']) assert.deepEqual(ids({ nome: query }), acetic, query);

  const acute = ids({ hazard: 'tossicita acuta' });
  assert.ok(acute.length > 1000);
  for (const query of ['Tossicità ACUTA', 'TOSSICITÀ acuta', 'acuta tossicità']) assert.deepEqual(ids({ hazard: query }), acute, query);

  assert.equal(ids({ cas: '-' }).length, DATA.length, 'every CAS number and every "-" contains a hyphen');
  const both = ids({ nome: 'acid', atp: 'atp21' });
  assert.ok(both.length > 0);
  assert.deepEqual(both, ids({ nome: 'acid' }).filter((id) => DATA[id - 1].ATP === 'ATP21'));
  assert.equal(ids({}).length, DATA.length);
  assert.deepEqual(ids({ nome: 'zzzz-nessuna' }), []);
});

test('paging: pages, clamping and the page line', () => {
  const cases = [
    [0, 25, 1, 'Pagina 1 / 1 · 0-0 di 0'],
    [51, 25, 3, 'Pagina 3 / 3 · 51-51 di 51'],
    [51, 25, 9, 'Pagina 3 / 3 · 51-51 di 51'],
    [51, 25, 0, 'Pagina 1 / 3 · 1-25 di 51'],
    [14767, 100, 2, 'Pagina 2 / 148 · 101-200 di 14.767'],
  ];
  for (const [total, size, page, line] of cases) assert.equal(C.pageLine(C.paging(total, size, page), total), line);
  assert.deepEqual({ ...C.paging(51, 25, 2) }, { page: 2, pages: 3, start: 25, end: 50, first: 26, last: 50 });
});

test('file-safe names keep ASCII letters, digits, "_" and "-" only', () => {
  const cases = [
    ['Acido àcetico (glaciale)', 'Acido_acetico_glaciale'],
    ['<>&', 'scheda'],
    ['', 'scheda'],
    ['α-hydro-ω-[[(1,1-dimethylethyl)dioxy]', '-hydro-_-_1_1-dimethylethyl_dioxy'],
    ['a--b__c', 'a--b__c'],
    ['x'.repeat(90), 'x'.repeat(80)],
  ];
  for (const [name, safe] of cases) assert.equal(C.fileSafeName(name), safe, name);
  assert.equal(C.cardFileName({ nome: '***' }), 'Scheda_scheda.doc');
});

test('detail card and card file: every value escaped, empty values as "—", one bullet per line', () => {
  const row = { nome: 'sodium <b>perborate</b> & "co"', ce: '239-172-9', cas: '', indice: '005-017-00-7',
    hazard: 'Repr. 1B, H360FD\n\nTossicità acuta, categoria 4 *, H302', atp: 'ATP01' };
  const detail = C.detailHtml(row);
  assert.match(detail, /sodium &lt;b&gt;perborate&lt;\/b&gt; &amp; &quot;co&quot;/);
  assert.doesNotMatch(detail, /<b>/);
  assert.match(detail, /<dt>Numero CAS<\/dt><dd class="echa-code">—<\/dd>/);
  assert.equal((detail.match(/<li>/g) || []).length, 2);

  const text = C.cardDocument(row, '15/12/2026, 10:30');
  assert.equal(text[0], '\ufeff');
  assert.match(text, /<title>Scheda - sodium &lt;b&gt;perborate&lt;\/b&gt; &amp; &quot;co&quot;<\/title>/);
  assert.doesNotMatch(text, /<b>perborate/);
  assert.match(text, /Database Echa \(versione non ufficiale tradotta in italiano\)<\/h1><p>Esportazione scheda sostanza · 15\/12\/2026, 10:30<\/p>/);
  for (const label of Object.values(C.LABELS)) assert.ok(text.includes('>' + label + '</td>'), label);
  assert.match(text, /<strong>Disclaimer:<\/strong> contenuto informativo non ufficiale\. Verificare sempre su fonti istituzionali aggiornate\./);
});
