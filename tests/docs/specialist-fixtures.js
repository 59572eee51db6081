'use strict';
// Small specialist packages, as the engines would hand them to the integrated DVR, made with
// JSZip: a health part (a cover to drop, an index link that is not the insertion point, the
// chapter-2 heading with a page break and a bookmark, its own Normal and heading styles, a
// numbering instance 1, a picture, an internal and an external link, a header and a section of
// its own) and a safety part (its own chapter titles, Normal, a numbering instance 1, a bookmark
// of the same name, and a scenario whose judgement follows its 44-question detail).
const JSZip = require('jszip');

const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const WML = 'application/vnd.openxmlformats-officedocument.wordprocessingml.';
const DECLARATIONS = 'xmlns:w="' + W + '" xmlns:r="' + REL + '"'
  + ' xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"'
  + ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
  + ' xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"';
const HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';
// A 2 × 2 PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGPgqKoDIgYIBQAaNgQBNA2piwAAAABJRU5ErkJggg==';

const p = (text, props = '') => '<w:p>' + (props ? '<w:pPr>' + props + '</w:pPr>' : '') + '<w:r><w:t xml:space="preserve">' + text + '</w:t></w:r></w:p>';
const mark = (id, name, inner) => '<w:bookmarkStart w:id="' + id + '" w:name="' + name + '"/>' + inner + '<w:bookmarkEnd w:id="' + id + '"/>';
const link = (anchor, text) => '<w:p><w:hyperlink w:anchor="' + anchor + '"><w:r><w:t>' + text + '</w:t></w:r></w:hyperlink></w:p>';

function picture(rid, id) {
  const extent = 'cx="190500" cy="190500"';
  return '<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent ' + extent + '/>'
    + '<wp:docPr id="' + id + '" name="Figura Salute"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
    + '<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="Figura Salute"/><pic:cNvPicPr/></pic:nvPicPr>'
    + '<pic:blipFill><a:blip r:embed="' + rid + '"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
    + '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext ' + extent + '/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>'
    + '</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>';
}

const numbered = (text) => p(text, '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>');

function styles(extra) {
  return HEAD + '<w:styles xmlns:w="' + W + '"><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="24"/></w:rPr></w:rPrDefault></w:docDefaults>'
    + '<w:latentStyles w:defLockedState="0" w:count="1"><w:lsdException w:name="Normal"/></w:latentStyles>'
    + '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>' + extra + '</w:styles>';
}

function numbering(abstractId) {
  return HEAD + '<w:numbering xmlns:w="' + W + '"><w:abstractNum w:abstractNumId="' + abstractId + '"><w:lvl w:ilvl="0"><w:start w:val="1"/>'
    + '<w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:lvlJc w:val="left"/></w:lvl></w:abstractNum>'
    + '<w:num w:numId="1"><w:abstractNumId w:val="' + abstractId + '"/></w:num></w:numbering>';
}

function relationships(list) {
  return HEAD + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    + list.map(([id, type, target, external]) => '<Relationship Id="' + id + '" Type="' + REL + '/' + type + '" Target="' + target + '"'
      + (external ? ' TargetMode="External"' : '') + '/>').join('') + '</Relationships>';
}

function types(overrides) {
  return HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    + '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
    + '<Default Extension="jpeg" ContentType="image/jpeg"/>'
    + '<Override PartName="/word/document.xml" ContentType="' + WML + 'document.main+xml"/>'
    + '<Override PartName="/word/styles.xml" ContentType="' + WML + 'styles+xml"/>'
    + '<Override PartName="/word/numbering.xml" ContentType="' + WML + 'numbering+xml"/>'
    + '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
    + overrides + '</Types>';
}

function base(zip, body, rels, overrides) {
  zip.file('[Content_Types].xml', types(overrides));
  zip.file('_rels/.rels', HEAD + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    + '<Relationship Id="rId1" Type="' + REL + '/officeDocument" Target="word/document.xml"/></Relationships>');
  zip.file('docProps/core.xml', HEAD + '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"'
    + ' xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Specialistico</dc:title></cp:coreProperties>');
  zip.file('word/document.xml', HEAD + '<w:document ' + DECLARATIONS + ' xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"><w:body>'
    + body + '</w:body></w:document>');
  zip.file('word/_rels/document.xml.rels', relationships(rels));
}

const LANDSCAPE = '<w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/><w:pgMar w:top="900" w:right="900" w:bottom="900" w:left="900" w:header="400" w:footer="400" w:gutter="0"/>';

/** The health part as bytes; `start` replaces the chapter-2 heading text (to lose the insertion point). */
async function healthPart(start = '2 Campo di applicazione') {
  const zip = new JSZip();
  const body = p('Copertina del documento Salute di prova')
    + link('_Toc1', '2 Campo di applicazione')
    + '<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:pageBreakBefore/></w:pPr>' + mark(1, '_Toc1', '<w:r><w:t>' + start + '</w:t></w:r>') + '</w:p>'
    + p('Testo Salute senza stile proprio')
    + numbered('Voce numerata Salute')
    + picture('rId5', 7)
    + '<w:p><w:hyperlink w:anchor="_Toc1"><w:r><w:t>Ritorno al campo di applicazione</w:t></w:r></w:hyperlink>'
    + '<w:hyperlink r:id="rId6"><w:r><w:t> e fonte esterna</w:t></w:r></w:hyperlink></w:p>'
    + '<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rId7"/><w:type w:val="nextPage"/>' + LANDSCAPE + '</w:sectPr></w:pPr>'
    + '<w:r><w:lastRenderedPageBreak/><w:t>Fine della sezione orizzontale Salute</w:t></w:r></w:p>'
    + p('Chiusura della parte Salute', '<w:pStyle w:val="Heading1"/>')
    + '<w:sectPr><w:headerReference w:type="default" r:id="rId7"/><w:pgSz w:w="11906" w:h="16838"/>'
    + '<w:pgMar w:top="1000" w:right="1000" w:bottom="1000" w:left="1000" w:header="500" w:footer="500" w:gutter="0"/></w:sectPr>';
  base(zip, body, [
    ['rId1', 'styles', 'styles.xml'], ['rId2', 'numbering', 'numbering.xml'], ['rId3', 'settings', 'settings.xml'],
    ['rId5', 'image', 'media/image1.png'], ['rId6', 'hyperlink', 'https://www.example.org/fonte', true],
    ['rId7', 'header', '/word/header1.xml'],
  ], '<Override PartName="/word/settings.xml" ContentType="' + WML + 'settings+xml"/>'
    + '<Override PartName="/word/header1.xml" ContentType="' + WML + 'header+xml"/>');
  zip.file('word/styles.xml', styles('<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>'
    + '<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:keepNext/><w:pageBreakBefore/><w:outlineLvl w:val="0"/></w:pPr>'
    + '<w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>'
    + '<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/>'
    + '<w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr></w:style>'));
  zip.file('word/numbering.xml', numbering(0));
  zip.file('word/settings.xml', HEAD + '<w:settings xmlns:w="' + W + '"><w:zoom w:percent="90"/></w:settings>');
  zip.file('word/header1.xml', HEAD + '<w:hdr ' + DECLARATIONS + '>' + picture('rIdH1', 8).replace('Figura Salute', 'Logo intestazione')
    + p('Intestazione Salute da non mostrare') + '</w:hdr>');
  zip.file('word/_rels/header1.xml.rels', relationships([['rIdH1', 'image', 'media/image1.png']]));
  zip.file('word/media/image1.png', PNG, { base64: true });
  return zip.generateAsync({ type: 'nodebuffer', compression: 'DEFLATE' });
}

/** The safety part as bytes. */
async function safetyPart() {
  const zip = new JSZip();
  const heading = (text, id, name) => '<w:p><w:pPr><w:pStyle w:val="KSHeading1"/><w:pageBreakBefore/></w:pPr>'
    + mark(id, name, '<w:r><w:t>' + text + '</w:t></w:r>') + '</w:p>';
  const detail = '<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="5000"/></w:tblGrid>'
    + '<w:tr><w:tc><w:tcPr><w:tcW w:w="5000" w:type="dxa"/></w:tcPr>' + p('Domanda 1: risposta registrata') + '</w:tc></w:tr></w:tbl>';
  const body = p('Copertina del documento Sicurezza di prova')
    + link('_Toc1', 'QUADRO NORMATIVO E DOCUMENTALE')
    + heading('QUADRO NORMATIVO E DOCUMENTALE', 1, '_Toc1')
    + p('Riferimenti normativi della prova')
    + heading('SCHEDA DELLO SCENARIO DEPOSITO', 2, '_Toc2')
    + p('Dettaglio domanda per domanda — tutte le 44 verifiche', '<w:pStyle w:val="KSHeading2"/>')
    + detail
    + p('Giudizio dello scenario', '<w:pStyle w:val="KSHeading2"/>')
    + p('Giudizio del deposito: ventilazione da adeguare')
    + numbered('Voce numerata Sicurezza')
    + '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="950" w:right="850" w:bottom="950" w:left="850" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr>';
  base(zip, body, [['rId1', 'styles', 'styles.xml'], ['rId2', 'numbering', 'numbering.xml']], '');
  zip.file('word/styles.xml', styles('<w:style w:type="paragraph" w:styleId="KSHeading1"><w:name w:val="KS Titolo 1"/><w:basedOn w:val="Normal"/>'
    + '<w:rPr><w:b/></w:rPr></w:style><w:style w:type="paragraph" w:styleId="KSHeading2"><w:name w:val="KS Titolo 2"/><w:basedOn w:val="Normal"/></w:style>'));
  zip.file('word/numbering.xml', numbering(1));
  return zip.generateAsync({ type: 'nodebuffer', compression: 'DEFLATE' });
}

module.exports = { healthPart, safetyPart };
