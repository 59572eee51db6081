'use strict';
// The shared document checker: a sound package passes and reads back through LibreOffice; each
// broken package is refused with the fault named.
const test = require('node:test');
const assert = require('node:assert/strict');
const JSZip = require('jszip');
const { checkPackage, checkDocument, flat } = require('./checker');

const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
  + 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
  + 'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
  + 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
  + 'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/';
// A 2 × 2 PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGPgqKoDIgYIBQAaNgQBNA2piwAAAABJRU5ErkJggg==';

function picture(id, rel) {
  return '<w:p><w:r><w:drawing><wp:inline><wp:extent cx="95250" cy="95250"/>'
    + '<wp:docPr id="' + id + '" name="Punto"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
    + '<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="Punto"/><pic:cNvPicPr/></pic:nvPicPr>'
    + '<pic:blipFill><a:blip r:embed="' + rel + '"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
    + '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="95250" cy="95250"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr>'
    + '</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>';
}

const SOUND_BODY = '<w:p><w:pPr><w:pStyle w:val="Normal"/><w:keepNext/><w:spacing w:after="120"/><w:jc w:val="left"/></w:pPr>'
  + '<w:bookmarkStart w:id="1" w:name="TL_1"/><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/><w:b/><w:color w:val="17374B"/><w:sz w:val="21"/></w:rPr>'
  + '<w:t>Pacchetto di prova</w:t></w:r><w:bookmarkEnd w:id="1"/></w:p>'
  + '<w:p><w:hyperlink w:anchor="TL_1"><w:r><w:t>Vai al titolo</w:t></w:r></w:hyperlink></w:p>'
  + '<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="dxa"/><w:tblBorders><w:top w:val="single" w:sz="4" w:color="000000"/></w:tblBorders><w:tblLayout w:type="fixed"/></w:tblPr>'
  + '<w:tblGrid><w:gridCol w:w="5000"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="5000" w:type="dxa"/><w:shd w:val="clear" w:fill="EDF4F6"/><w:vAlign w:val="top"/></w:tcPr>'
  + '<w:p><w:r><w:t>Cella unica</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
  + picture(1, 'rImg')
  + '<w:sectPr><w:type w:val="nextPage"/><w:pgSz w:w="11906" w:h="16838"/>'
  + '<w:pgMar w:top="950" w:right="850" w:bottom="950" w:left="850" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr>';

function soundParts(body = SOUND_BODY) {
  return {
    '[Content_Types].xml': '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      + '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
      + '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
    '_rels/.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
      + '<Relationship Id="rDoc" Type="' + REL + 'officeDocument" Target="word/document.xml"/></Relationships>',
    'word/document.xml': '<?xml version="1.0" encoding="UTF-8"?><w:document ' + W + '><w:body>' + body + '</w:body></w:document>',
    'word/_rels/document.xml.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
      + '<Relationship Id="rImg" Type="' + REL + 'image" Target="media/punto.png"/></Relationships>',
    'word/media/punto.png': Buffer.from(PNG, 'base64'),
  };
}

async function pack(parts) {
  const zip = new JSZip();
  for (const [name, content] of Object.entries(parts)) if (content !== undefined) zip.file(name, content);
  return zip.generateAsync({ type: 'nodebuffer' });
}

function edit(name, from, to) {
  return (parts) => { parts[name] = parts[name].replace(from, to); };
}
const body = (from, to) => edit('word/document.xml', from, to);

test('a sound DOCX passes the checks and LibreOffice shows its text', async () => {
  const text = await checkDocument(await pack(soundParts()), 'docx');
  for (const expected of ['Pacchetto di prova', 'Vai al titolo', 'Cella unica']) assert.match(flat(text), new RegExp(expected));
});

test('each broken DOCX is refused with the fault named', async (t) => {
  const cases = [
    ['part not well-formed', body('<w:t>Pacchetto di prova</w:t>', '<w:t>A & B</w:t>'), /word\/document\.xml: line \d+.*error/],
    ['control character in the text', body('Cella unica', 'Cella\u000Bunica'), /word\/document\.xml: line \d+/],
    ['relationship target missing', (p) => { delete p['word/media/punto.png']; }, /relationship rImg points to the missing part media\/punto\.png/],
    ['reference to a missing relationship', body('r:embed="rImg"', 'r:embed="rAltro"'), /a:blip refers to the missing relationship rAltro/],
    ['part without content type', edit('[Content_Types].xml', '<Default Extension="png" ContentType="image/png"/>', ''), /word\/media\/punto\.png: no content type/],
    ['content types missing', (p) => { delete p['[Content_Types].xml']; }, /\[Content_Types\]\.xml: missing/],
    ['relationship id twice', edit('word/_rels/document.xml.rels', '</Relationships>',
      '<Relationship Id="rImg" Type="' + REL + 'image" Target="media/punto.png"/></Relationships>'), /relationship id rImg used twice/],
    ['bookmark id twice', body('<w:p><w:hyperlink', '<w:p><w:bookmarkStart w:id="1" w:name="TL_2"/><w:bookmarkEnd w:id="1"/></w:p><w:p><w:hyperlink'), /bookmark id 1 used twice/],
    ['bookmark name twice', body('<w:p><w:hyperlink', '<w:p><w:bookmarkStart w:id="2" w:name="TL_1"/><w:bookmarkEnd w:id="2"/></w:p><w:p><w:hyperlink'), /bookmark name TL_1 used twice/],
    ['drawing id twice', body('<w:sectPr>', picture(1, 'rImg') + '<w:sectPr>'), /wp:docPr id 1 used twice/],
    ['link to a missing bookmark', body('w:anchor="TL_1"', 'w:anchor="TL_9"'), /link to the missing bookmark TL_9/],
    ['paragraph properties out of order', body('<w:spacing w:after="120"/><w:jc w:val="left"/>', '<w:jc w:val="left"/><w:spacing w:after="120"/>'),
      /w:spacing after w:jc in w:pPr/],
    ['run properties out of order', body('<w:color w:val="17374B"/><w:sz w:val="21"/>', '<w:sz w:val="21"/><w:color w:val="17374B"/>'),
      /w:color after w:sz in w:rPr/],
    ['table properties out of order', body('<w:tblW w:w="5000" w:type="dxa"/><w:tblBorders><w:top w:val="single" w:sz="4" w:color="000000"/></w:tblBorders>',
      '<w:tblBorders><w:top w:val="single" w:sz="4" w:color="000000"/></w:tblBorders><w:tblW w:w="5000" w:type="dxa"/>'), /w:tblW after w:tblBorders in w:tblPr/],
    ['border without its line kind', body('<w:top w:val="single" w:sz="4" w:color="000000"/>', '<w:top w:sz="4" w:color="000000"/>'), /w:top without w:val/],
    ['cell properties out of order', body('<w:shd w:val="clear" w:fill="EDF4F6"/><w:vAlign w:val="top"/>', '<w:vAlign w:val="top"/><w:shd w:val="clear" w:fill="EDF4F6"/>'),
      /w:shd after w:vAlign in w:tcPr/],
    ['section properties out of order', body('<w:type w:val="nextPage"/><w:pgSz w:w="11906" w:h="16838"/>', '<w:pgSz w:w="11906" w:h="16838"/><w:type w:val="nextPage"/>'),
      /w:type after w:pgSz in w:sectPr/],
    ['unknown element in paragraph properties', body('<w:keepNext/>', '<w:keepNext/><w:colour/>'), /w:colour is not allowed in w:pPr/],
    ['page margins without gutter', body(' w:gutter="0"', ''), /w:pgMar without w:gutter/],
    ['bookmark without name', body('<w:bookmarkStart w:id="1" w:name="TL_1"/>', '<w:bookmarkStart w:id="1"/>'), /w:bookmarkStart without w:name/],
  ];
  for (const [name, breakIt, expected] of cases) {
    await t.test(name, async () => {
      const parts = soundParts();
      breakIt(parts);
      await assert.rejects(checkPackage(await pack(parts), 'docx'), (error) => {
        assert.match(error.message, expected);
        return true;
      });
    });
  }
});

test('every fault of a package is listed, not only the first', async () => {
  const parts = soundParts();
  body(' w:gutter="0"', '')(parts);
  body('w:anchor="TL_1"', 'w:anchor="TL_9"')(parts);
  delete parts['word/media/punto.png'];
  await assert.rejects(checkPackage(await pack(parts), 'docx'), (error) => {
    assert.match(error.message, /3 fault/);
    for (const fault of [/without w:gutter/, /missing bookmark TL_9/, /missing part media\/punto\.png/]) assert.match(error.message, fault);
    return true;
  });
});

test('a sound XLSX passes and LibreOffice shows its cells', async () => {
  const ct = 'application/vnd.openxmlformats-officedocument.spreadsheetml.';
  const parts = {
    '[Content_Types].xml': '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
      + '<Override PartName="/xl/workbook.xml" ContentType="' + ct + 'sheet.main+xml"/>'
      + '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="' + ct + 'worksheet+xml"/></Types>',
    '_rels/.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
      + '<Relationship Id="rId1" Type="' + REL + 'officeDocument" Target="xl/workbook.xml"/></Relationships>',
    'xl/workbook.xml': '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      + 'xmlns:r="' + REL.slice(0, -1) + '"><sheets><sheet name="Agenti" sheetId="1" r:id="rId1"/></sheets></workbook>',
    'xl/_rels/workbook.xml.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
      + '<Relationship Id="rId1" Type="' + REL + 'worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
    'xl/worksheets/sheet1.xml': '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
      + '<cols><col min="1" max="1" width="30" customWidth="1"/></cols><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Acetone tecnico</t></is></c><c r="B1"><v>12.5</v></c></row></sheetData></worksheet>',
  };
  const text = await checkDocument(await pack(parts), 'xlsx');
  assert.match(text, /Acetone tecnico/);
  assert.match(text, /12,5|12\.5/);
});
