/* WordprocessingML building blocks of the safety report: paragraphs, headings with their
   bookmarks, internal and external links, bullets, native tables of uniform width with coloured
   cells, inline pictures, and the package (styles, numbering, settings, relationships, core
   properties) written with JSZip. A4 pages, no header, footer or page-number field.
   One `createDocument()` per document; pure apart from JSZip. Publishes KSV5Docx. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const x = U.escapeXml;

  const NS = {
    w: 'http://schemas.openxmlformats.org/wordprocessingml/2006/main',
    r: 'http://schemas.openxmlformats.org/officeDocument/2006/relationships',
    wp: 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing',
    a: 'http://schemas.openxmlformats.org/drawingml/2006/main',
    pic: 'http://schemas.openxmlformats.org/drawingml/2006/picture',
  };
  const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/';
  const MEDIA_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

  const TEXT_WIDTH = 10200; // dxa between the margins of an A4 page (11906 − 2 × 850)
  const EMU_PER_DXA = 635;
  const ACCENT = '0B6B72';
  const INK = '18384B';

  const ns = (prefixes) => prefixes.map((p) => ' xmlns:' + p + '="' + NS[p] + '"').join('');

  /** Runs of a text: one run per line, joined by line breaks. opts: bold, italic, size, color, style. */
  function run(text, opts) {
    const o = opts || {};
    const props = (o.style ? '<w:rStyle w:val="' + o.style + '"/>' : '') + (o.bold ? '<w:b/>' : '') + (o.italic ? '<w:i/>' : '')
      + (o.color ? '<w:color w:val="' + o.color + '"/>' : '') + (o.size ? '<w:sz w:val="' + o.size + '"/>' : '');
    const lines = String(text === null || text === undefined ? '' : text).split('\n');
    return '<w:r>' + (props ? '<w:rPr>' + props + '</w:rPr>' : '')
      + lines.map((line, i) => (i ? '<w:br/>' : '') + '<w:t xml:space="preserve">' + x(line) + '</w:t>').join('') + '</w:r>';
  }

  /**
   * A paragraph of `content` (a text, or already built runs when opts.raw). opts: style,
   * align, before, after, keepNext, pageBreak, numbered (bullet), and the run options.
   */
  function p(content, opts) {
    const o = opts || {};
    const props = (o.style ? '<w:pStyle w:val="' + o.style + '"/>' : '') + (o.keepNext ? '<w:keepNext/>' : '')
      + (o.pageBreak ? '<w:pageBreakBefore/>' : '')
      + (o.numbered ? '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>' : '')
      + (o.before !== undefined || o.after !== undefined
        ? '<w:spacing w:before="' + (o.before || 0) + '" w:after="' + (o.after === undefined ? 120 : o.after) + '"/>' : '')
      + (o.align ? '<w:jc w:val="' + o.align + '"/>' : '');
    return '<w:p>' + (props ? '<w:pPr>' + props + '</w:pPr>' : '') + (o.raw ? content : run(content, o)) + '</w:p>';
  }

  const bullet = (text) => p(text, { style: 'KSList', numbered: true });

  function createDocument() {
    const rels = [];
    const media = [];
    let bookmarks = 0;
    let drawings = 0;

    function rel(type, target, external) {
      const id = 'rKS' + (rels.length + 1);
      rels.push({ id, type, target, external });
      return id;
    }

    /** A heading of `level` (1 or 2) carrying the bookmark `anchor`; level 1 starts a page unless told. */
    function heading(text, level, anchor, pageBreak) {
      const id = (bookmarks += 1);
      const start = anchor ? '<w:bookmarkStart w:id="' + id + '" w:name="' + x(anchor) + '"/>' : '';
      const end = anchor ? '<w:bookmarkEnd w:id="' + id + '"/>' : '';
      const props = '<w:pStyle w:val="KSHeading' + level + '"/>' + (level === 1 && pageBreak !== false ? '<w:pageBreakBefore/>' : '');
      return '<w:p><w:pPr>' + props + '</w:pPr>' + start + run(text) + end + '</w:p>';
    }

    /** A paragraph holding a link to a bookmark of this document. */
    function anchorLink(text, anchor) {
      return p('<w:hyperlink w:anchor="' + x(anchor) + '" w:history="1">' + run(text, { style: 'KSLink' }) + '</w:hyperlink>', { raw: true, style: 'KSToc' });
    }

    /** Runs of an external link (to place inside a paragraph or a cell). */
    function externalLink(text, url) {
      const id = rel('hyperlink', url, true);
      return '<w:hyperlink r:id="' + id + '" w:history="1">' + run(text, { style: 'KSLink' }) + '</w:hyperlink>';
    }

    function cellXml(cell, width, header) {
      const c = cell !== null && typeof cell === 'object' ? cell : { text: cell };
      const empty = c.runs === undefined && (c.text === null || c.text === undefined || String(c.text).trim() === '');
      const fill = header ? ACCENT : c.fill || 'FFFFFF';
      const runOpts = header ? { bold: true, color: 'FFFFFF', size: 19 } : { bold: c.bold, color: INK, size: 18 };
      const content = c.runs !== undefined ? c.runs : run(empty ? U.NOT_REGISTERED : c.text, runOpts);
      return '<w:tc><w:tcPr><w:tcW w:w="' + Math.round(width) + '" w:type="dxa"/><w:shd w:val="clear" w:color="auto" w:fill="' + fill + '"/>'
        + '<w:vAlign w:val="top"/></w:tcPr><w:p><w:pPr><w:spacing w:before="0" w:after="60"/></w:pPr>' + content + '</w:p></w:tc>';
    }

    /**
     * A native table as wide as the text: header row repeated on each page, then `rows`. A
     * cell is a text, or { text | runs, fill, bold }; an empty text prints "Non registrato".
     */
    function table(headers, rows, widths) {
      const total = (widths || headers.map(() => 1)).reduce((s, v) => s + v, 0);
      const cols = (widths || headers.map(() => 1)).map((v) => (v * TEXT_WIDTH) / total);
      const grid = cols.map((w) => '<w:gridCol w:w="' + Math.round(w) + '"/>').join('');
      const border = (side) => '<w:' + side + ' w:val="single" w:sz="4" w:space="0" w:color="9FB3BF"/>';
      const head = '<w:tr><w:trPr><w:tblHeader/></w:trPr>' + headers.map((h, i) => cellXml(h, cols[i], true)).join('') + '</w:tr>';
      const body = (rows.length ? rows : [headers.map(() => '')])
        .map((r) => '<w:tr><w:trPr><w:cantSplit/></w:trPr>' + r.map((cell, i) => cellXml(cell, cols[i], false)).join('') + '</w:tr>').join('');
      return '<w:tbl><w:tblPr><w:tblW w:w="' + TEXT_WIDTH + '" w:type="dxa"/><w:tblBorders>'
        + ['top', 'left', 'bottom', 'right', 'insideH', 'insideV'].map(border).join('')
        + '</w:tblBorders><w:tblLayout w:type="fixed"/><w:tblCellMar><w:top w:w="60" w:type="dxa"/><w:left w:w="90" w:type="dxa"/>'
        + '<w:bottom w:w="60" w:type="dxa"/><w:right w:w="90" w:type="dxa"/></w:tblCellMar></w:tblPr><w:tblGrid>' + grid + '</w:tblGrid>'
        + head + body + '</w:tbl>' + p('', { size: 8, before: 0, after: 60 });
    }

    /** A centred PNG picture `widthDxa` wide (at most the text width), keeping the aspect ratio. */
    function picture(base64, pxWidth, pxHeight, name, widthDxa) {
      const id = (drawings += 1);
      const file = 'media/ks-image' + id + '.png';
      media.push({ name: 'word/' + file, base64 });
      const rid = rel('image', file, false);
      const cx = Math.round(Math.min(widthDxa || TEXT_WIDTH, TEXT_WIDTH) * EMU_PER_DXA);
      const cy = Math.round((cx * pxHeight) / pxWidth);
      return '<w:p><w:pPr><w:keepNext/><w:spacing w:before="60" w:after="120"/><w:jc w:val="center"/></w:pPr><w:r><w:drawing>'
        + '<wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="' + cx + '" cy="' + cy + '"/>'
        + '<wp:docPr id="' + id + '" name="' + x(name) + '" descr="' + x(name) + '"/>'
        + '<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>'
        + '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>'
        + '<pic:nvPicPr><pic:cNvPr id="0" name="' + x(name) + '"/><pic:cNvPicPr/></pic:nvPicPr>'
        + '<pic:blipFill><a:blip r:embed="' + rid + '"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
        + '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="' + cx + '" cy="' + cy + '"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>'
        + '</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>';
    }

    /**
     * The DOCX package of `body` as a Blob. meta: { title, author, description }.
     */
    function pack(body, meta) {
      const m = meta || {};
      const zip = new root.JSZip();
      rel('styles', 'styles.xml');
      rel('numbering', 'numbering.xml');
      rel('settings', 'settings.xml');
      const section = '<w:sectPr><w:type w:val="nextPage"/><w:pgSz w:w="11906" w:h="16838"/>'
        + '<w:pgMar w:top="950" w:right="850" w:bottom="950" w:left="850" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr>';
      zip.file('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        + '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
        + '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
        + '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
        + '<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>'
        + '<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>'
        + '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/></Types>');
      zip.file('_rels/.rels', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + '<Relationship Id="rDoc" Type="' + REL + 'officeDocument" Target="word/document.xml"/>'
        + '<Relationship Id="rCore" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>'
        + '</Relationships>');
      zip.file('docProps/core.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        + '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/">'
        + '<dc:title>' + x(m.title) + '</dc:title><dc:creator>' + x(m.author) + '</dc:creator><dc:description>' + x(m.description)
        + '</dc:description></cp:coreProperties>');
      zip.file('word/document.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document' + ns(['w', 'r', 'wp', 'a', 'pic']) + '><w:body>'
        + body + section + '</w:body></w:document>');
      zip.file('word/styles.xml', STYLES);
      zip.file('word/numbering.xml', NUMBERING);
      zip.file('word/settings.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:settings' + ns(['w'])
        + '><w:zoom w:percent="100"/><w:defaultTabStop w:val="709"/></w:settings>');
      zip.file('word/_rels/document.xml.rels', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + rels.map((r) => '<Relationship Id="' + r.id + '" Type="' + REL + r.type + '" Target="' + x(r.target) + '"'
          + (r.external ? ' TargetMode="External"' : '') + '/>').join('') + '</Relationships>');
      media.forEach((f) => zip.file(f.name, f.base64, { base64: true }));
      return zip.generateAsync({ type: 'blob', mimeType: MEDIA_TYPE, compression: 'DEFLATE', compressionOptions: { level: 6 } });
    }

    return { heading, anchorLink, externalLink, table, picture, pack };
  }

  const runFonts = '<w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/>';
  const STYLES = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles' + ns(['w']) + '>'
    + '<w:docDefaults><w:rPrDefault><w:rPr>' + runFonts + '<w:color w:val="' + INK + '"/><w:sz w:val="21"/><w:lang w:val="it-IT"/></w:rPr></w:rPrDefault>'
    + '<w:pPrDefault><w:pPr><w:spacing w:after="110" w:line="264" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>'
    + '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>'
    + '<w:style w:type="paragraph" w:styleId="KSTitle"><w:name w:val="KS Titolo documento"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:before="600" w:after="240"/></w:pPr>'
    + '<w:rPr><w:b/><w:color w:val="0B2436"/><w:sz w:val="48"/></w:rPr></w:style>'
    + '<w:style w:type="paragraph" w:styleId="KSHeading1"><w:name w:val="KS Titolo 1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/>'
    + '<w:pPr><w:keepNext/><w:spacing w:before="160" w:after="160"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:color w:val="' + ACCENT + '"/><w:sz w:val="30"/></w:rPr></w:style>'
    + '<w:style w:type="paragraph" w:styleId="KSHeading2"><w:name w:val="KS Titolo 2"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/>'
    + '<w:pPr><w:keepNext/><w:spacing w:before="220" w:after="100"/><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:b/><w:color w:val="0B2436"/><w:sz w:val="25"/></w:rPr></w:style>'
    + '<w:style w:type="paragraph" w:styleId="KSList"><w:name w:val="KS Elenco"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:after="60"/><w:ind w:left="360" w:hanging="360"/></w:pPr></w:style>'
    + '<w:style w:type="paragraph" w:styleId="KSToc"><w:name w:val="KS Indice"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:after="40"/></w:pPr></w:style>'
    + '<w:style w:type="paragraph" w:styleId="KSNotice"><w:name w:val="KS Avviso"/><w:basedOn w:val="Normal"/>'
    + '<w:pPr><w:pBdr><w:left w:val="single" w:sz="18" w:space="6" w:color="' + ACCENT + '"/></w:pBdr><w:shd w:val="clear" w:color="auto" w:fill="EEF3F6"/></w:pPr></w:style>'
    + '<w:style w:type="character" w:styleId="KSLink"><w:name w:val="KS Collegamento"/><w:rPr><w:color w:val="1F5FA8"/><w:u w:val="single"/></w:rPr></w:style>'
    + '</w:styles>';

  const NUMBERING = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:numbering' + ns(['w']) + '>'
    + '<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="singleLevel"/><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/>'
    + '<w:lvlText w:val="•"/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="360" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>'
    + '<w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num></w:numbering>';

  root.KSV5Docx = Object.freeze({ MEDIA_TYPE, TEXT_WIDTH, run, p, bullet, createDocument });
})(globalThis);
