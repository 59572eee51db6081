'use strict';
// The suite's Word building blocks, read back with XPath: defaults and options, escaping of
// every special and illegal character, line breaks, tables, headings, sections, pictures with
// their relationships, chart picture sizes and the fragment parser.
const test = require('node:test');
const assert = require('node:assert/strict');
const JSZip = require('jszip');
const { loadDom } = require('./harness');
const { xpathEngine } = require('./xpath');

const FILES = ['assets/tln-util.js', 'core/lists.js', 'core/views.js', 'documenti/word-markup.js'];
const { window } = loadDom(FILES);
const M = window.TLNWord.markup;

let engine;
test.before(async () => { engine = await xpathEngine({ ...M.NS, xml: 'http://www.w3.org/XML/1998/namespace' }); });
test.after(() => engine.close());

/** A node-set expression compared by the local names of its nodes (others compare by texts). */
const names = (expression) => ({ expression, names: true });

/** Evaluates every [expression, expected] of `table` over `fragment` and compares. */
async function expectXPath(fragment, table, label) {
  const values = await engine.query(fragment, table.map(([e]) => (typeof e === 'string' ? e : e.expression)));
  table.forEach(([expression, expected], i) => {
    const value = values[i];
    const actual = Array.isArray(value) ? value.map((n) => (expression.names ? n.name : n.text)) : value;
    assert.deepEqual(actual, expected, (label ? label + ': ' : '') + (expression.expression || expression));
  });
}

const texts = async (fragment, expression = '//w:t') => (await engine.query(fragment, [expression]))[0].map((n) => n.text);

test('p: defaults, then every option in schema order', async () => {
  await expectXPath(M.p('Testo'), [
    ['count(/root/w:p)', 1], ['count(//w:r)', 1], [names('//w:pPr/*'), ['spacing', 'jc']],
    ['string(//w:spacing/@w:before)', '0'], ['string(//w:spacing/@w:after)', '110'],
    ['string(//w:spacing/@w:line)', '260'], ['string(//w:spacing/@w:lineRule)', 'auto'],
    ['string(//w:jc/@w:val)', 'left'], ['string(//w:rFonts/@w:ascii)', 'Calibri'], ['string(//w:rFonts/@w:hAnsi)', 'Calibri'],
    [names('//w:rPr/*'), ['rFonts', 'color', 'sz']], ['string(//w:sz/@w:val)', '21'], ['string(//w:color/@w:val)', '17374B'],
    ['string(//w:t/@xml:space)', 'preserve'], ['//w:t', ['Testo']],
  ]);
  const full = M.p('Testo', { style: 'Sottotitolo', size: 25, bold: true, color: 'A12828', before: 200, after: 120,
    breakBefore: true, keepNext: true, align: 'center' });
  await expectXPath(full, [
    [names('//w:pPr/*'), ['pStyle', 'keepNext', 'pageBreakBefore', 'spacing', 'jc']],
    [names('//w:rPr/*'), ['rFonts', 'b', 'color', 'sz']],
    ['string(//w:pStyle/@w:val)', 'Sottotitolo'], ['string(//w:sz/@w:val)', '25'], ['string(//w:color/@w:val)', 'A12828'],
    ['string(//w:spacing/@w:before)', '200'], ['string(//w:spacing/@w:after)', '120'], ['string(//w:jc/@w:val)', 'center'],
  ]);
});

test('p: escaping of the five specials and removal of every character XML cannot carry', async () => {
  const specials = `A & B < C > D " E ' F`;
  const fragment = M.p(specials);
  assert.match(fragment, /A &amp; B &lt; C &gt; D &quot; E &apos; F/);
  await expectXPath(fragment, [['//w:t', [specials]]]);

  const illegal = [];
  for (let code = 0; code < 0x20; code += 1) if (![0x09, 0x0A, 0x0D].includes(code)) illegal.push(String.fromCharCode(code));
  illegal.push('\uFFFE', '\uFFFF', '\uD800', '\uDFFF');
  const paragraphs = illegal.map((ch) => M.p('prima' + ch + 'dopo')).join('');
  await expectXPath(paragraphs, [['//w:t', illegal.map(() => 'primadopo')]], 'illegal characters');
  await expectXPath(M.p('tab\tqui') + M.p('emoji \uD83D\uDE00 intera') + M.p(null) + M.p(undefined)
    + M.p('x', { style: 'a"b<c' }), [
    ['//w:t', ['tab\tqui', 'emoji \uD83D\uDE00 intera', '', '', 'x']],
    ['string(//w:pStyle/@w:val)', 'a"b<c'],
  ]);
});

test('p: line feeds, CR LF and CR make line breaks inside one run', async () => {
  const cases = [
    ['riga uno\nriga due', ['riga uno', 'riga due']],
    ['riga uno\r\nriga due', ['riga uno', 'riga due']],
    ['riga uno\rriga due', ['riga uno', 'riga due']],
    ['a\n\nb', ['a', '', 'b']],
    ['', ['']],
  ];
  for (const [text, expected] of cases) {
    await expectXPath(M.p(text), [
      ['count(//w:r)', 1], ['//w:t', expected], ['count(//w:br)', expected.length - 1],
      [names('//w:r/*[not(self::w:rPr)]'), expected.flatMap((_, i) => (i ? ['br', 't'] : ['t']))],
    ], JSON.stringify(text));
  }
});

test('h: chapter heading with its bookmark around the only run', async () => {
  await expectXPath(M.h('Registro <conclusivo>', 401), [
    [names('//w:pPr/*'), ['pStyle', 'keepNext', 'pageBreakBefore', 'spacing']],
    [names('/root/w:p/*'), ['pPr', 'bookmarkStart', 'r', 'bookmarkEnd']],
    ['string(//w:pStyle/@w:val)', 'TLHeading1'], ['string(//w:spacing/@w:before)', '160'], ['string(//w:spacing/@w:after)', '150'],
    ['string(//w:bookmarkStart/@w:id)', '401'], ['string(//w:bookmarkStart/@w:name)', 'TL_401'], ['string(//w:bookmarkEnd/@w:id)', '401'],
    ['count(//w:r/w:rPr)', 0], ['count(//w:t/@xml:space)', 0], ['//w:t', ['Registro <conclusivo>']],
  ]);
  await expectXPath(M.h('Senza interruzione', 450, false), [[names('//w:pPr/*'), ['pStyle', 'keepNext', 'spacing']]]);
});

test('table: properties, grid, header row, fills and the spacer paragraph', async () => {
  const fragment = M.table(['Elemento', 'Registrazione'], [['Giornata', 'Lunedì'], ['Autore', 'Rossi']], [3300.4, 6899.6]);
  await expectXPath(fragment, [
    [names('/root/*'), ['tbl', 'p']],
    [names('//w:tblPr/*'), ['tblW', 'tblBorders', 'tblLayout', 'tblCellMar']],
    [names('//w:tblBorders/*'), ['top', 'left', 'bottom', 'right', 'insideH', 'insideV']],
    [names('//w:tblCellMar/*'), ['top', 'left', 'bottom', 'right']],
    [names('(//w:tcPr)[1]/*'), ['tcW', 'shd', 'vAlign']],
    ['//w:gridCol/@w:w', ['3300', '6900']],
    ['//w:tc/w:tcPr/w:tcW/@w:w', ['3300', '6900', '3300', '6900', '3300', '6900']],
    ['count(//w:tr[1]/w:trPr/w:tblHeader)', 1], ['count(//w:tr[position() > 1]/w:trPr)', 0],
    ['//w:shd/@w:fill', ['12354B', '12354B', 'EDF4F6', 'FFFFFF', 'EDF4F6', 'FFFFFF']],
    ['string(//w:tblW/@w:w)', '10200'], ['string(//w:tblW/@w:type)', 'dxa'], ['string(//w:tblLayout/@w:type)', 'fixed'],
    ['//w:tblBorders/*/@w:val', Array(6).fill('single')], ['//w:tblBorders/*/@w:sz', Array(6).fill('4')],
    ['//w:tblBorders/*/@w:color', Array(6).fill('000000')], ['//w:tblCellMar/*/@w:w', ['85', '90', '85', '90']],
    ['//w:tcPr/w:vAlign/@w:val', Array(6).fill('top')],
    ['//w:tr[1]//w:sz/@w:val', ['19', '19']], ['count(//w:tr[1]//w:b)', 2], ['//w:tr[1]//w:color/@w:val', ['FFFFFF', 'FFFFFF']],
    ['//w:tr[1]//w:spacing/@w:after', ['75', '75']], ['//w:tr[2]//w:sz/@w:val', ['18', '18']],
    ['//w:tr[2]//w:color/@w:val', ['18384B', '18384B']], ['count(//w:tr[position() > 1]//w:b)', 0],
    ['string(/root/w:p//w:sz/@w:val)', '6'], ['string(/root/w:p//w:spacing/@w:after)', '60'], ['/root/w:p//w:t', ['']],
    ['//w:tc//w:t', ['Elemento', 'Registrazione', 'Giornata', 'Lunedì', 'Autore', 'Rossi']],
  ]);
});

test('table: no rows, default widths and the cell value rule', async () => {
  await expectXPath(M.table(['A', ''], []), [
    ['count(//w:tr)', 2], ['//w:tc//w:t', ['A', 'Non registrato', 'Non registrato', 'Non registrato']],
    ['//w:gridCol/@w:w', ['5100', '5100']],
  ]);
  await expectXPath(M.table(['a', 'b', 'c'], []), [['//w:gridCol/@w:w', ['3400', '3400', '3400']]]);

  const cases = [
    [3.14159, ['3,142']], [0, ['0']], [12345.5, ['12.345,5']], ['', ['Non registrato']], [null, ['Non registrato']],
    [undefined, ['Non registrato']], [true, ['true']], [NaN, ['NaN']], ['3.5', ['3.5']], ['riga 1\nriga 2', ['riga 1', 'riga 2']],
    ['<b>&"\'', ['<b>&"\'']],
  ];
  for (const [value, expected] of cases) {
    await expectXPath(M.table(['Valore', 'Altro'], [[value]]), [
      ['//w:tr[2]/w:tc[1]//w:t', expected], ['count(//w:tr[2]/w:tc[1]/w:p)', 1], ['//w:tr[2]/w:tc[2]//w:t', ['Non registrato']],
    ], String(value));
  }
});

test('section: next page, A4 portrait, margins with the required gutter', async () => {
  await expectXPath(M.section(), [
    [names('//w:sectPr/*'), ['type', 'pgSz', 'pgMar']], ['string(//w:type/@w:val)', 'nextPage'],
    ['string(//w:pgSz/@w:w)', '11906'], ['string(//w:pgSz/@w:h)', '16838'],
    ...Object.entries({ top: '950', bottom: '950', left: '850', right: '850', header: '0', footer: '0', gutter: '0' })
      .map(([side, value]) => ['string(//w:pgMar/@w:' + side + ')', value]),
  ]);
});

test('pic: drawing id from the digits of the relationship id, sizes, names; no size gives a text', async () => {
  await expectXPath(M.pic('rTLImg101', 'Logo "A&B"', 1300000, 650000.4), [
    ['string(//wp:docPr/@id)', '101'], ['string(//wp:docPr/@name)', 'Logo "A&B"'], ['string(//wp:docPr/@descr)', 'Logo "A&B"'],
    ['string(//wp:extent/@cx)', '1300000'], ['string(//wp:extent/@cy)', '650000'],
    ['string(//a:xfrm/a:ext/@cx)', '1300000'], ['string(//a:xfrm/a:ext/@cy)', '650000'],
    ['string(//a:xfrm/a:off/@x)', '0'], ['string(//a:xfrm/a:off/@y)', '0'], ['string(//a:blip/@r:embed)', 'rTLImg101'],
    ['string(//pic:cNvPr/@id)', '0'], ['string(//pic:cNvPr/@name)', 'Logo "A&B"'],
    ['string(//a:graphicFrameLocks/@noChangeAspect)', '1'], ['string(//a:prstGeom/@prst)', 'rect'],
    ['count(//pic:blipFill/a:stretch/a:fillRect)', 1], ['string(//w:jc/@w:val)', 'center'], ['string(//w:spacing/@w:after)', '150'],
    ['//wp:inline/@*', ['0', '0', '0', '0']], [names('//wp:inline/*'), ['extent', 'docPr', 'cNvGraphicFramePr', 'graphic']],
  ]);
  await expectXPath(M.pic('logo', 'Logo', 10, 10), [['string(//wp:docPr/@id)', '900']]);
  for (const [cx, cy] of [[0, 100], [100, 0], [NaN, 100], [100, undefined], [0.2, 100]]) {
    await expectXPath(M.pic('rTLImg102', 'Grafico', cx, cy), [
      ['count(//w:drawing)', 0], ['//w:t', ['Immagine non disponibile: Grafico']],
    ], cx + ' × ' + cy);
  }
});

test('pictures: relationship ids from rTLImg101 in build order, media stored; a picture without size takes no id', async () => {
  const zip = new JSZip();
  const images = M.pictures(zip);
  const png = Buffer.from('png bytes').toString('base64');
  const built = [
    images.addImage(png, 'Logo aziendale', 1300000, 1300000),
    images.addImage(png, 'Vuoto', 0, 1300000),
    images.addImage(png, 'Grafico', 5600000, 2760000),
  ].join('');
  await expectXPath(built, [
    ['//a:blip/@r:embed', ['rTLImg101', 'rTLImg102']], ['//wp:docPr/@id', ['101', '102']],
    ['//w:t', ['Immagine non disponibile: Vuoto']],
  ]);
  await expectXPath(images.relationships(), [
    ['//*[local-name()="Relationship"]/@Id', ['rTLImg101', 'rTLImg102']],
    ['//*[local-name()="Relationship"]/@Target', ['media/rTLImg101.png', 'media/rTLImg102.png']],
    ['//*[local-name()="Relationship"]/@Type', Array(2).fill('http://schemas.openxmlformats.org/officeDocument/2006/relationships/image')],
  ]);
  assert.deepEqual(Object.keys(zip.files).filter((name) => !zip.files[name].dir), ['word/media/rTLImg101.png', 'word/media/rTLImg102.png']);
  assert.equal(await zip.file('word/media/rTLImg102.png').async('string'), 'png bytes');
  assert.equal(M.pictures(new JSZip()).relationships(), '');
});

test('chart pictures are 5600000 EMU wide and as high as the renderer draws them', () => {
  // jsdom has no 2D canvas: the renderer still sizes its canvas, which is all the embedding reads.
  window.HTMLCanvasElement.prototype.getContext = () => null;
  const embedded = [];
  const addImage = (data, name, cx, cy) => { embedded.push([name, cx, cy]); return ''; };
  const labels = (n) => Array.from({ length: n }, (_, i) => 'Agente ' + i);
  M.chartPicture(addImage, 'Dieci', labels(10), labels(10).map((_, i) => i + 1));
  M.chartPicture(addImage, 'Uno', labels(1), [8], '#286693', 'Sotto');
  assert.deepEqual(embedded, [['Dieci', 5600000, 2760000], ['Uno', 5600000, 1440000]]);
});

test('nodes: elements imported into the owner document; malformed XML is refused', () => {
  const owner = new window.DOMParser().parseFromString('<w:document xmlns:w="' + M.NS.w + '"/>', 'application/xml');
  const list = M.nodes(M.p('uno') + '\n' + M.table(['A'], []) + M.pic('rTLImg101', 'x', 10, 10), owner);
  assert.deepEqual(Array.from(list, (n) => [n.namespaceURI, n.localName]), [[M.NS.w, 'p'], [M.NS.w, 'tbl'], [M.NS.w, 'p'], [M.NS.w, 'p']]);
  assert.ok(list.every((n) => n.ownerDocument === owner));
  assert.equal(list[3].getElementsByTagNameNS(M.NS.a, 'blip')[0].getAttributeNS(M.NS.r, 'embed'), 'rTLImg101');
  for (const broken of ['<w:p>', '<w:p></w:r>', '<x:p/>', 'A & B', '<w:p>\u000B</w:p>']) {
    assert.throws(() => M.nodes(broken, owner), { message: 'XML non valido nella composizione del fascicolo.' }, broken);
  }
});
