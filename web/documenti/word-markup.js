/* The suite's Word building blocks: each returns one WordprocessingML fragment as text (a
   paragraph, a chapter heading with its bookmark, a ruled table, a section break, an inline
   picture) for callers to concatenate into a document body; the pictures of one document with
   their relationships; chart pictures from the suite's chart renderer; and the fragment parser.
   Every element is written in schema order so that strict readers accept the package. Text that
   XML cannot carry is removed by the escaper, never allowed to break a document.
   Publishes TLNWord (the composer adds `build`) with its `markup` member. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const esc = U.escapeXml;

  const NS = Object.freeze({
    w: 'http://schemas.openxmlformats.org/wordprocessingml/2006/main',
    r: 'http://schemas.openxmlformats.org/officeDocument/2006/relationships',
    wp: 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing',
    a: 'http://schemas.openxmlformats.org/drawingml/2006/main',
    pic: 'http://schemas.openxmlformats.org/drawingml/2006/picture',
  });
  const DECLARATIONS = Object.keys(NS).map((prefix) => 'xmlns:' + prefix + '="' + NS[prefix] + '"').join(' ');
  const IMAGE_TYPE = NS.r + '/image';
  const PICTURE_URI = 'http://schemas.openxmlformats.org/drawingml/2006/picture';

  const TABLE_WIDTH = 10200;
  const CHART_WIDTH = 5600000;
  const FIRST_PICTURE = 100;
  const INVALID_XML = 'XML non valido nella composizione del fascicolo.';
  const NO_PICTURE = 'Immagine non disponibile';

  /* ---------- values ---------- */

  /** Cell value rule: missing → "Non registrato", finite number → Italian with at most 3 decimals, else its text. */
  function cell(value) {
    if (value === null || value === undefined || value === '') return U.NOT_REGISTERED;
    if (typeof value === 'number' && Number.isFinite(value)) return U.formatUpTo(value, 3);
    return String(value);
  }

  /** Lines of a text: CR LF and CR count as line feeds; null and undefined give one empty line. */
  function lines(text) {
    return (text === null || text === undefined ? '' : String(text)).replace(/\r\n?/g, '\n').split('\n');
  }

  /* ---------- blocks ---------- */

  /**
   * One paragraph with one Calibri run. options: style, size (21 half-points), bold, color
   * (17374B), before (0), after (110), breakBefore, keepNext, align ('left'). Line feeds become
   * line breaks inside the run.
   */
  function p(text, options) {
    const o = options || {};
    const props = (o.style ? '<w:pStyle w:val="' + esc(o.style) + '"/>' : '')
      + (o.keepNext ? '<w:keepNext/>' : '')
      + (o.breakBefore ? '<w:pageBreakBefore/>' : '')
      + '<w:spacing w:before="' + esc(o.before === undefined ? 0 : o.before) + '" w:after="'
      + esc(o.after === undefined ? 110 : o.after) + '" w:line="260" w:lineRule="auto"/>'
      + '<w:jc w:val="' + esc(o.align || 'left') + '"/>';
    const run = '<w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/>' + (o.bold ? '<w:b/>' : '')
      + '<w:color w:val="' + esc(o.color || '17374B') + '"/><w:sz w:val="' + esc(o.size === undefined ? 21 : o.size) + '"/></w:rPr>';
    const texts = lines(text).map((piece) => '<w:t xml:space="preserve">' + esc(piece) + '</w:t>').join('<w:br/>');
    return '<w:p><w:pPr>' + props + '</w:pPr><w:r>' + run + texts + '</w:r></w:p>';
  }

  /** Chapter heading (style TLHeading1) with the bookmark TL_ + id; a page break before unless pageBreak is false. */
  function h(text, id, pageBreak) {
    const mark = esc(id);
    return '<w:p><w:pPr><w:pStyle w:val="TLHeading1"/><w:keepNext/>' + (pageBreak === false ? '' : '<w:pageBreakBefore/>')
      + '<w:spacing w:before="160" w:after="150"/></w:pPr>'
      + '<w:bookmarkStart w:id="' + mark + '" w:name="TL_' + mark + '"/>'
      + '<w:r><w:t>' + esc(text) + '</w:t></w:r><w:bookmarkEnd w:id="' + mark + '"/></w:p>';
  }

  function tableCell(value, width, fill, options) {
    return '<w:tc><w:tcPr><w:tcW w:w="' + Math.round(width) + '" w:type="dxa"/>'
      + '<w:shd w:val="clear" w:color="auto" w:fill="' + fill + '"/><w:vAlign w:val="top"/></w:tcPr>'
      + p(cell(value), options) + '</w:tc>';
  }

  const HEADER_CELL = { size: 19, bold: true, color: 'FFFFFF', after: 75 };
  const BODY_CELL = { size: 18, color: '18384B', after: 75 };
  const BORDERS = ['top', 'left', 'bottom', 'right', 'insideH', 'insideV']
    .map((side) => '<w:' + side + ' w:val="single" w:sz="4" w:space="0" w:color="000000"/>').join('');

  /**
   * A ruled table 10200 dxa wide: a repeated header row, then one row per entry of `rows` (one
   * "Non registrato" row when there is none), every cell through the cell value rule; followed
   * by a small spacer paragraph. `widths` in dxa, equal shares by default.
   */
  function table(headers, rows, widths) {
    const count = headers.length;
    const cols = widths && widths.length ? widths : headers.map(() => TABLE_WIDTH / count);
    const body = rows && rows.length ? rows : [headers.map(() => '')];
    const row = (values, fill, options) => headers.map((_, i) => tableCell(values[i], cols[i], fill(i), options)).join('');
    return '<w:tbl><w:tblPr><w:tblW w:w="' + TABLE_WIDTH + '" w:type="dxa"/><w:tblBorders>' + BORDERS + '</w:tblBorders>'
      + '<w:tblLayout w:type="fixed"/><w:tblCellMar><w:top w:w="85" w:type="dxa"/><w:left w:w="90" w:type="dxa"/>'
      + '<w:bottom w:w="85" w:type="dxa"/><w:right w:w="90" w:type="dxa"/></w:tblCellMar></w:tblPr>'
      + '<w:tblGrid>' + cols.map((w) => '<w:gridCol w:w="' + Math.round(w) + '"/>').join('') + '</w:tblGrid>'
      + '<w:tr><w:trPr><w:tblHeader/></w:trPr>' + row(headers, () => '12354B', HEADER_CELL) + '</w:tr>'
      + body.map((values) => '<w:tr>' + row(values || [], (i) => (i === 0 ? 'EDF4F6' : 'FFFFFF'), BODY_CELL) + '</w:tr>').join('')
      + '</w:tbl>' + p('', { size: 6, after: 60 });
  }

  /** Section properties: next page, A4 portrait, the suite's margins, no header or footer. */
  function section() {
    return '<w:sectPr><w:type w:val="nextPage"/><w:pgSz w:w="11906" w:h="16838"/>'
      + '<w:pgMar w:top="950" w:right="850" w:bottom="950" w:left="850" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr>';
  }

  function sized(cx, cy) {
    return Number.isFinite(cx) && Number.isFinite(cy) && Math.round(cx) > 0 && Math.round(cy) > 0;
  }

  /**
   * A centred paragraph holding the picture of relationship `rid`, cx × cy EMU. A picture
   * without a size is left out: a text stands in its place.
   */
  function pic(rid, name, cx, cy) {
    if (!sized(cx, cy)) return p(name ? NO_PICTURE + ': ' + name : NO_PICTURE + '.');
    const digits = String(rid).replace(/\D/g, '');
    const extent = 'cx="' + Math.round(cx) + '" cy="' + Math.round(cy) + '"';
    return '<w:p><w:pPr><w:spacing w:after="150"/><w:jc w:val="center"/></w:pPr><w:r><w:drawing>'
      + '<wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent ' + extent + '/>'
      + '<wp:docPr id="' + (digits || '900') + '" name="' + esc(name) + '" descr="' + esc(name) + '"/>'
      + '<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>'
      + '<a:graphic><a:graphicData uri="' + PICTURE_URI + '"><pic:pic>'
      + '<pic:nvPicPr><pic:cNvPr id="0" name="' + esc(name) + '"/><pic:cNvPicPr/></pic:nvPicPr>'
      + '<pic:blipFill><a:blip r:embed="' + esc(rid) + '"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
      + '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext ' + extent + '/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>'
      + '</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>';
  }

  /**
   * The pictures of one document under composition, stored in `zip` (JSZip). addImage(base64
   * PNG, name, cx, cy) stores word/media/rTLImg<n>.png (n from 101), remembers its image
   * relationship and returns the picture paragraph; relationships() gives the Relationship
   * elements for word/_rels/document.xml.rels, in build order.
   */
  function pictures(zip) {
    let counter = FIRST_PICTURE;
    const added = [];
    function addImage(base64, name, cx, cy) {
      if (!sized(cx, cy)) return pic('', name, cx, cy);
      counter += 1;
      const id = 'rTLImg' + counter;
      zip.file('word/media/' + id + '.png', base64, { base64: true });
      added.push(id);
      return pic(id, name, cx, cy);
    }
    function relationships() {
      return added.map((id) => '<Relationship Id="' + id + '" Type="' + IMAGE_TYPE + '" Target="media/' + id + '.png"/>').join('');
    }
    return { addImage, relationships };
  }

  /**
   * A bar chart drawn by the suite's chart renderer, exported as PNG and embedded through
   * `addImage` 5600000 EMU wide, its height in the canvas's proportion.
   */
  function chartPicture(addImage, title, labels, values, color, subtitle) {
    const canvas = root.TLNViews.chartCanvas(root.document, title, labels, values, color || '#087a7e', subtitle || '');
    const data = String(canvas.toDataURL('image/png') || '').replace(/^data:[^,]*,/, '');
    return addImage(data, title, CHART_WIDTH, Math.round(CHART_WIDTH * canvas.height / canvas.width));
  }

  /** The elements of a fragment, parsed with the five prefixes declared and imported into `owner`. */
  function nodes(fragment, owner) {
    const doc = new root.DOMParser().parseFromString('<tln-fragment ' + DECLARATIONS + '>' + fragment + '</tln-fragment>', 'application/xml');
    if (doc.getElementsByTagName('parsererror').length) throw new Error(INVALID_XML);
    return Array.from(doc.documentElement.children).map((el) => owner.importNode(el, true));
  }

  const TLNWord = root.TLNWord || {};
  TLNWord.markup = Object.freeze({ NS, DECLARATIONS, cell, p, h, table, section, pic, pictures, chartPicture, nodes });
  root.TLNWord = TLNWord;
})(globalThis);
