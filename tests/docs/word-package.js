'use strict';
// A DOCX package around a body written with the suite's Word blocks, for the document tests of
// the blocks and of the appendix: the styles the blocks name (Normal, TLHeading1), the picture
// relationships and the media already stored in `zip`.
const JSZip = require('jszip');

const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const WML = 'application/vnd.openxmlformats-officedocument.wordprocessingml.';

const STYLES = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
  + '<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
  + '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/><w:sz w:val="21"/></w:rPr></w:rPrDefault>'
  + '<w:pPrDefault><w:pPr><w:spacing w:after="100" w:line="260" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>'
  + '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
  + '<w:style w:type="paragraph" w:styleId="TLHeading1"><w:name w:val="TLN Titolo 1"/><w:basedOn w:val="Normal"/>'
  + '<w:pPr><w:keepNext/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:color w:val="0B6B72"/><w:sz w:val="30"/></w:rPr></w:style>'
  + '</w:styles>';

/**
 * The package as bytes: `body` (fragments of the blocks, ending with section properties),
 * `relationships` (Relationship elements of the pictures), `zip` (a JSZip holding their media).
 */
async function wordPackage({ body, relationships = '', zip = new JSZip(), declarations }) {
  zip.file('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    + '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
    + '<Override PartName="/word/document.xml" ContentType="' + WML + 'document.main+xml"/>'
    + '<Override PartName="/word/styles.xml" ContentType="' + WML + 'styles+xml"/></Types>');
  zip.file('_rels/.rels', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    + '<Relationship Id="rDoc" Type="' + REL + '/officeDocument" Target="word/document.xml"/></Relationships>');
  zip.file('word/document.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    + '<w:document ' + declarations + '><w:body>' + body + '</w:body></w:document>');
  zip.file('word/styles.xml', STYLES);
  zip.file('word/_rels/document.xml.rels', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    + '<Relationship Id="rStyles" Type="' + REL + '/styles" Target="styles.xml"/>' + relationships + '</Relationships>');
  return zip.generateAsync({ type: 'nodebuffer', compression: 'DEFLATE' });
}

module.exports = { wordPackage };
