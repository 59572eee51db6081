'use strict';
// The document checks every generator's tests share.
//
//   await checkPackage(bytes, 'docx');            // rejects with every fault of the package
//   const text = await readerText(bytes, 'docx'); // what a reader sees (LibreOffice → PDF → text)
//   const text = await checkDocument(bytes, 'docx');
//
// checkPackage opens the ZIP and checks what strict readers refuse: parts that are not
// well-formed XML (xmllint), relationships whose target or source part is missing, references to
// relationship ids the part does not have, parts without a content type, ids that must be unique
// (relationship ids, bookmark ids and names, drawing ids), internal links to missing bookmarks,
// children of w:pPr, w:rPr, w:tblPr, w:tcPr and w:sectPr out of WordprocessingML schema order, and
// missing required attributes.
const { spawn } = require('node:child_process');
const fs = require('node:fs/promises');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const JSZip = require('jszip');
const { JSDOM } = require('jsdom');

const NS = {
  w: 'http://schemas.openxmlformats.org/wordprocessingml/2006/main',
  r: 'http://schemas.openxmlformats.org/officeDocument/2006/relationships',
  wp: 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing',
  a: 'http://schemas.openxmlformats.org/drawingml/2006/main',
  pic: 'http://schemas.openxmlformats.org/drawingml/2006/picture',
  rel: 'http://schemas.openxmlformats.org/package/2006/relationships',
  ct: 'http://schemas.openxmlformats.org/package/2006/content-types',
};
const PREFIX = Object.fromEntries(Object.entries(NS).map(([prefix, uri]) => [uri, prefix]));

const RUN_PROPERTIES = ['rStyle', 'rFonts', 'b', 'bCs', 'i', 'iCs', 'caps', 'smallCaps', 'strike', 'dstrike',
  'outline', 'shadow', 'emboss', 'imprint', 'noProof', 'snapToGrid', 'vanish', 'webHidden', 'color', 'spacing',
  'w', 'kern', 'position', 'sz', 'szCs', 'highlight', 'u', 'effect', 'bdr', 'shd', 'fitText', 'vertAlign', 'rtl',
  'cs', 'em', 'lang', 'eastAsianLayout', 'specVanish', 'oMath'];

/** Children of these w: elements, in the order the WordprocessingML schema requires. */
const SCHEMA_ORDER = {
  pPr: ['pStyle', 'keepNext', 'keepLines', 'pageBreakBefore', 'framePr', 'widowControl', 'numPr',
    'suppressLineNumbers', 'pBdr', 'shd', 'tabs', 'suppressAutoHyphens', 'kinsoku', 'wordWrap', 'overflowPunct',
    'topLinePunct', 'autoSpaceDE', 'autoSpaceDN', 'bidi', 'adjustRightInd', 'snapToGrid', 'spacing', 'ind',
    'contextualSpacing', 'mirrorIndents', 'suppressOverlap', 'jc', 'textDirection', 'textAlignment',
    'textboxTightWrap', 'outlineLvl', 'divId', 'cnfStyle', 'rPr', 'sectPr', 'pPrChange'],
  // Run properties as Word writes them; the track-change marks lead inside paragraph marks.
  rPr: ['ins', 'del', 'moveFrom', 'moveTo', ...RUN_PROPERTIES, 'rPrChange'],
  tblPr: ['tblStyle', 'tblpPr', 'tblOverlap', 'bidiVisual', 'tblStyleRowBandSize', 'tblStyleColBandSize', 'tblW',
    'jc', 'tblCellSpacing', 'tblInd', 'tblBorders', 'shd', 'tblLayout', 'tblCellMar', 'tblLook', 'tblCaption',
    'tblDescription', 'tblPrChange'],
  tcPr: ['cnfStyle', 'tcW', 'gridSpan', 'hMerge', 'vMerge', 'tcBorders', 'shd', 'noWrap', 'tcMar',
    'textDirection', 'tcFitText', 'vAlign', 'hideMark', 'headers', 'cellIns', 'cellDel', 'cellMerge', 'tcPrChange'],
  // Header and footer references come first, in any order among themselves.
  sectPr: [['headerReference', 'footerReference'], 'footnotePr', 'endnotePr', 'type', 'pgSz', 'pgMar',
    'paperSrc', 'pgBorders', 'lnNumType', 'pgNumType', 'cols', 'formProt', 'vAlign', 'noEndnote', 'titlePg',
    'textDirection', 'bidi', 'rtlGutter', 'docGrid', 'printerSettings', 'sectPrChange'],
};

const BORDER_VAL = ['w:val'];
/** Required attributes, by qualified element name (the prefixes of NS). */
const REQUIRED = {
  'w:pgMar': ['w:top', 'w:right', 'w:bottom', 'w:left', 'w:header', 'w:footer', 'w:gutter'],
  'w:bookmarkStart': ['w:id', 'w:name'],
  'w:bookmarkEnd': ['w:id'],
  'w:pStyle': ['w:val'], 'w:rStyle': ['w:val'], 'w:tblStyle': ['w:val'], 'w:jc': ['w:val'],
  'w:sz': ['w:val'], 'w:szCs': ['w:val'], 'w:color': ['w:val'], 'w:shd': ['w:val'], 'w:vAlign': ['w:val'],
  'w:outlineLvl': ['w:val'], 'w:numId': ['w:val'], 'w:ilvl': ['w:val'],
  'w:headerReference': ['w:type', 'r:id'], 'w:footerReference': ['w:type', 'r:id'],
  'wp:docPr': ['id', 'name'], 'wp:extent': ['cx', 'cy'], 'pic:cNvPr': ['id', 'name'],
  'a:graphicData': ['uri'], 'a:xfrm/a:off': ['x', 'y'], 'a:xfrm/a:ext': ['cx', 'cy'], 'a:prstGeom': ['prst'],
  'rel:Relationship': ['Id', 'Type', 'Target'],
  'ct:Default': ['Extension', 'ContentType'], 'ct:Override': ['PartName', 'ContentType'],
};
for (const side of ['top', 'left', 'bottom', 'right', 'insideH', 'insideV', 'start', 'end', 'between', 'bar']) {
  for (const box of ['tblBorders', 'tcBorders', 'pBdr']) REQUIRED['w:' + box + '/w:' + side] = BORDER_VAL;
}

const XML_TYPE = /[/+]xml$/;
const parser = new (new JSDOM('').window.DOMParser)();

/* ---------- running tools ---------- */

/** Runs a command; resolves { code, stdout, stderr } (stdin from `input`), rejects only when it cannot start. */
function run(command, args, input, timeout) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'pipe'], timeout: timeout || 60000 });
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.on('error', reject);
    child.on('close', (code, signal) => resolve({
      code: signal ? signal : code,
      stdout: Buffer.concat(out).toString('utf8'),
      stderr: Buffer.concat(err).toString('utf8'),
    }));
    child.stdin.on('error', () => {});
    child.stdin.end(input === undefined ? '' : input);
  });
}

function toBuffer(bytes) {
  if (Buffer.isBuffer(bytes)) return bytes;
  if (bytes instanceof ArrayBuffer) return Buffer.from(bytes);
  if (ArrayBuffer.isView(bytes)) return Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  throw new TypeError('document bytes must be a Buffer, a typed array or an ArrayBuffer');
}

/* ---------- package checks ---------- */

function qualified(el) {
  const prefix = PREFIX[el.namespaceURI];
  return prefix ? prefix + ':' + el.localName : el.nodeName;
}

function attr(el, name) {
  const colon = name.indexOf(':');
  return colon < 0 ? el.getAttributeNS(null, name) : el.getAttributeNS(NS[name.slice(0, colon)], name.slice(colon + 1));
}

function hasAttr(el, name) {
  const colon = name.indexOf(':');
  return colon < 0 ? el.hasAttributeNS(null, name) : el.hasAttributeNS(NS[name.slice(0, colon)], name.slice(colon + 1));
}

function elements(doc, prefix, local) {
  return Array.from(doc.getElementsByTagNameNS(NS[prefix], local));
}

/** The part a relationships part describes ('' for the package itself), or null when it is no .rels part. */
function relsSource(name) {
  const match = /^(.*?)_rels\/([^/]*)\.rels$/.exec(name);
  return match ? match[1] + match[2] : null;
}

function relsOf(name) {
  const slash = name.lastIndexOf('/');
  return name.slice(0, slash + 1) + '_rels/' + name.slice(slash + 1) + '.rels';
}

/** A relationship target resolved against its source part; null when it leaves the package. */
function resolveTarget(source, target) {
  let text = target.split('#')[0];
  try { text = decodeURIComponent(text); } catch { /* kept as written */ }
  const segments = text.startsWith('/') ? [] : source.split('/').slice(0, -1);
  for (const piece of text.split('/')) {
    if (piece === '' || piece === '.') continue;
    if (piece === '..') {
      if (!segments.length) return null;
      segments.pop();
    } else {
      segments.push(piece);
    }
  }
  return segments.join('/');
}

function contentTypes(doc) {
  const defaults = new Map();
  const overrides = new Map();
  for (const el of elements(doc, 'ct', 'Default')) defaults.set(String(attr(el, 'Extension')).toLowerCase(), attr(el, 'ContentType'));
  for (const el of elements(doc, 'ct', 'Override')) overrides.set(String(attr(el, 'PartName')).toLowerCase(), attr(el, 'ContentType'));
  return (name) => {
    const own = overrides.get('/' + name.toLowerCase());
    if (own) return own;
    const dot = name.lastIndexOf('.');
    return dot > name.lastIndexOf('/') ? defaults.get(name.slice(dot + 1).toLowerCase()) : undefined;
  };
}

function duplicates(values) {
  const seen = new Set();
  const twice = new Set();
  for (const value of values) (seen.has(value) ? twice : seen).add(value);
  return [...twice];
}

function checkOrder(doc, fault) {
  for (const [local, order] of Object.entries(SCHEMA_ORDER)) {
    const rank = new Map();
    order.forEach((names, i) => [].concat(names).forEach((name) => rank.set(name, i)));
    for (const el of elements(doc, 'w', local)) {
      let last = -1;
      let lastName = '';
      for (const child of Array.from(el.children)) {
        if (child.namespaceURI !== NS.w) continue;
        const at = rank.get(child.localName);
        if (at === undefined) {
          fault('w:' + child.localName + ' is not allowed in w:' + local);
        } else if (at < last) {
          fault('w:' + child.localName + ' after w:' + lastName + ' in w:' + local + ' (schema order)');
        } else {
          last = at;
          lastName = child.localName;
        }
      }
    }
  }
}

function checkRequired(doc, fault) {
  for (const [key, names] of Object.entries(REQUIRED)) {
    const [parentName, ownName] = key.includes('/') ? key.split('/') : [null, key];
    const [prefix, local] = ownName.split(':');
    for (const el of elements(doc, prefix, local)) {
      if (parentName && (!el.parentElement || qualified(el.parentElement) !== parentName)) continue;
      const missing = names.filter((name) => !hasAttr(el, name));
      if (missing.length) fault(ownName + ' without ' + missing.join(', '));
    }
  }
}

function checkWordIds(doc, fault) {
  const starts = elements(doc, 'w', 'bookmarkStart');
  for (const id of duplicates(starts.map((el) => attr(el, 'w:id')))) fault('bookmark id ' + id + ' used twice');
  const names = starts.map((el) => attr(el, 'w:name'));
  for (const name of duplicates(names)) fault('bookmark name ' + name + ' used twice');
  const known = new Set(names);
  for (const link of elements(doc, 'w', 'hyperlink')) {
    const anchor = attr(link, 'w:anchor');
    if (anchor && !known.has(anchor)) fault('link to the missing bookmark ' + anchor);
  }
}

/** Every attribute in the relationships namespace must name a relationship of the part. */
function checkRelationshipRefs(doc, ids, fault) {
  const walker = doc.createTreeWalker(doc.documentElement, 1);
  for (let el = walker.currentNode; el; el = walker.nextNode()) {
    for (const a of Array.from(el.attributes)) {
      if (a.namespaceURI === NS.r && !ids.has(a.value)) {
        fault(qualified(el) + ' refers to the missing relationship ' + a.value);
      }
    }
  }
}

async function wellFormed(text) {
  const result = await run('xmllint', ['--noout', '--nonet', '-'], text);
  if (result.code === 0) return null;
  return result.stderr.split('\n').filter((line) => /error/.test(line)).map((line) => line.replace(/^-:/, 'line ')).join('; ')
    || 'not well-formed XML';
}

/**
 * Checks a DOCX or XLSX package (`kind` 'docx' or 'xlsx'); resolves with the list of its part
 * names, rejects with an Error whose message lists every fault, one per line.
 */
async function checkPackage(bytes, kind) {
  if (kind !== 'docx' && kind !== 'xlsx') throw new TypeError('kind must be docx or xlsx');
  const faults = [];
  const zip = await JSZip.loadAsync(toBuffer(bytes));
  const names = Object.keys(zip.files).filter((name) => !zip.files[name].dir);
  const present = new Map(names.map((name) => [name.toLowerCase(), name]));
  const docs = new Map();

  const typesPart = present.get('[content_types].xml');
  let typeOf = () => undefined;
  if (!typesPart) {
    faults.push('[Content_Types].xml: missing');
  } else {
    const text = await zip.file(typesPart).async('string');
    const error = await wellFormed(text);
    if (error) {
      faults.push(typesPart + ': ' + error);
    } else {
      const doc = parser.parseFromString(text, 'application/xml');
      docs.set(typesPart, doc);
      typeOf = contentTypes(doc);
    }
  }
  const xmlParts = [];
  for (const name of names) {
    if (name === typesPart) continue;
    const type = typeOf(name);
    if (!type && docs.has(typesPart)) faults.push(name + ': no content type');
    if (/\.(xml|rels)$/i.test(name) || (type && XML_TYPE.test(type))) xmlParts.push(name);
  }

  for (const name of xmlParts) {
    const text = await zip.file(name).async('string');
    const error = await wellFormed(text);
    if (error) faults.push(name + ': ' + error);
    else docs.set(name, parser.parseFromString(text, 'application/xml'));
  }

  const relIds = new Map();
  for (const [name, doc] of docs) {
    const source = relsSource(name);
    if (source === null) continue;
    if (source && !present.has(source.toLowerCase())) faults.push(name + ': describes the missing part ' + source);
    const rels = elements(doc, 'rel', 'Relationship');
    const ids = rels.map((el) => attr(el, 'Id'));
    for (const id of duplicates(ids)) faults.push(name + ': relationship id ' + id + ' used twice');
    relIds.set(source, new Set(ids));
    for (const el of rels) {
      if (attr(el, 'TargetMode') === 'External' || !hasAttr(el, 'Target')) continue;
      const target = resolveTarget(source, attr(el, 'Target'));
      if (target === null || !present.has(target.toLowerCase())) {
        faults.push(name + ': relationship ' + attr(el, 'Id') + ' points to the missing part ' + attr(el, 'Target'));
      }
    }
  }

  const drawingIds = [];
  for (const [name, doc] of docs) {
    const fault = (text) => faults.push(name + ': ' + text);
    checkRequired(doc, fault);
    if (relsSource(name) === null && name !== typesPart) {
      checkRelationshipRefs(doc, relIds.get(name) || new Set(), fault);
    }
    if (kind === 'docx' && doc.documentElement.namespaceURI === NS.w) {
      checkOrder(doc, fault);
      checkWordIds(doc, fault);
    }
    for (const el of elements(doc, 'wp', 'docPr')) drawingIds.push(attr(el, 'id'));
  }
  for (const id of duplicates(drawingIds)) faults.push('wp:docPr id ' + id + ' used twice');

  if (kind === 'docx' && !present.has('word/document.xml')) faults.push('word/document.xml: missing');
  if (kind === 'xlsx' && !present.has('xl/workbook.xml')) faults.push('xl/workbook.xml: missing');

  if (faults.length) {
    throw new Error(kind.toUpperCase() + ' package with ' + faults.length + ' fault(s):\n' + faults.join('\n'));
  }
  return names;
}

/* ---------- what a reader sees ---------- */

/**
 * The text LibreOffice shows for a document: converted to PDF headless (own profile per call,
 * so parallel runs never share one) and read back with `pdftotext -layout`.
 */
async function readerPages(bytes, ext) {
  const dir = await fs.mkdtemp(path.join(os.tmpdir(), 'tln-reader-'));
  try {
    const input = path.join(dir, 'document.' + ext);
    const buffer = toBuffer(bytes);
    await fs.writeFile(input, buffer);
    const profile = pathToFileURL(path.join(dir, 'profile')).href;
    const args = ['-env:UserInstallation=' + profile, '--headless', '--norestore'];
    // A Word-compatible HTML file (.doc) is opened as a document, the way Word opens it, not as a web page.
    if (ext === 'doc' && /^\ufeff?\s*<(!doctype\s+)?html/i.test(buffer.subarray(0, 200).toString('utf8'))) {
      args.push('--infilter=HTML (StarWriter)');
    }
    const converted = await run('soffice', [...args, '--convert-to', 'pdf', '--outdir', dir, input], '', 180000);
    const pdf = path.join(dir, 'document.pdf');
    const made = await fs.stat(pdf).then((s) => s.size > 0, () => false);
    if (!made) {
      throw new Error('LibreOffice did not convert the ' + ext + ' document (exit ' + converted.code + '): '
        + (converted.stderr || converted.stdout).trim());
    }
    const read = await run('pdftotext', ['-layout', '-enc', 'UTF-8', pdf, '-']);
    if (read.code !== 0) throw new Error('pdftotext failed: ' + read.stderr.trim());
    const info = await run('pdfinfo', [pdf]);
    if (info.code !== 0) throw new Error('pdfinfo failed: ' + info.stderr.trim());
    return {
      text: read.stdout,
      pages: Number(/Pages:\s+(\d+)/.exec(info.stdout)[1]),
      pageSize: /Page size:\s+(.*)/.exec(info.stdout)[1],
    };
  } finally {
    await fs.rm(dir, { recursive: true, force: true });
  }
}

/** The text a reader sees: LibreOffice converts the document to PDF and pdftotext reads it back. */
async function readerText(bytes, ext) {
  return (await readerPages(bytes, ext)).text;
}

/** checkPackage, then readerText: resolves with the text a reader sees. */
async function checkDocument(bytes, ext) {
  await checkPackage(bytes, ext);
  return readerText(bytes, ext);
}

/** Text with every run of white space made one space: for phrases that the layout may wrap or pad. */
function flat(text) {
  return String(text).replace(/\s+/g, ' ').trim();
}

module.exports = { checkPackage, readerText, readerPages, checkDocument, flat, NS };
