/* The merge of a specialist Word document (the health DVR or the safety report) into the
   integrated DVR under composition. The specialist package keeps its own styles, numbering,
   pictures, links and page setup, renamed so that nothing collides with the DVR's own parts or
   with the other specialist part: style ids and relationship ids take the prefix H_ or S_,
   list definitions take new numbers from one counter of the build, bookmarks take the prefix
   and an id offset, drawings new ids. Every file of the package is copied byte for byte under
   parts/health/ or parts/safety/; only the main document, styles, numbering, relationships and
   content types are parsed. Headers and footers are kept in the package but no longer shown.
   Publishes TLNDocxMerge. */
(function (root) {
  'use strict';

  const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
  const R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
  const WP = 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing';
  const PKG_REL = 'http://schemas.openxmlformats.org/package/2006/relationships';
  const CT = 'http://schemas.openxmlformats.org/package/2006/content-types';
  const XMLNS = 'http://www.w3.org/2000/xmlns/';

  const INVALID_XML = 'XML non valido nella composizione del fascicolo.';
  const NO_INSERTION = 'Il modello specialistico non presenta il punto di inserimento atteso: ';
  const UNREADABLE = 'Documento specialistico non leggibile (';
  const INCOMPLETE = 'Documento specialistico incompleto (';

  const KINDS = Object.freeze({
    health: { prefix: 'H_', folder: 'parts/health/' },
    safety: { prefix: 'S_', folder: 'parts/safety/' },
  });
  /** Parts rebuilt by the composer, never copied (with the relationships of the rebuilt parts). */
  const REBUILT = new Set(['[Content_Types].xml', '_rels/.rels', 'word/document.xml', 'word/_rels/document.xml.rels',
    'word/styles.xml', 'word/numbering.xml', 'word/_rels/styles.xml.rels', 'word/_rels/numbering.xml.rels']);
  /** Relationships to parts that belong to the whole document, which has its own. */
  const DOCUMENT_WIDE = /\/(styles|numbering|settings|webSettings|fontTable|theme)$/;
  const STYLE_REFERENCES = ['pStyle', 'rStyle', 'tblStyle', 'basedOn', 'next', 'link', 'styleLink', 'numStyleLink'];
  const HEALTH_START = /^2\s+Campo di applicazione/;
  const SAFETY_START = 'QUADRO NORMATIVO E DOCUMENTALE';
  const JUDGEMENT = 'Giudizio dello scenario';
  const DETAIL = 'Dettaglio domanda per domanda';

  /** Children of w:pPr and w:sectPr in schema order (header and footer references share the first rank). */
  const PPR_ORDER = ['pStyle', 'keepNext', 'keepLines', 'pageBreakBefore', 'framePr', 'widowControl', 'numPr',
    'suppressLineNumbers', 'pBdr', 'shd', 'tabs', 'suppressAutoHyphens', 'kinsoku', 'wordWrap', 'overflowPunct',
    'topLinePunct', 'autoSpaceDE', 'autoSpaceDN', 'bidi', 'adjustRightInd', 'snapToGrid', 'spacing', 'ind',
    'contextualSpacing', 'mirrorIndents', 'suppressOverlap', 'jc', 'textDirection', 'textAlignment',
    'textboxTightWrap', 'outlineLvl', 'divId', 'cnfStyle', 'rPr', 'sectPr', 'pPrChange'];
  const SECTPR_ORDER = ['headerReference', 'footnotePr', 'endnotePr', 'type', 'pgSz', 'pgMar', 'paperSrc', 'pgBorders',
    'lnNumType', 'pgNumType', 'cols', 'formProt', 'vAlign', 'noEndnote', 'titlePg', 'textDirection', 'bidi',
    'rtlGutter', 'docGrid', 'printerSettings', 'sectPrChange'];
  const NUMBERING_ORDER = ['numPicBullet', 'abstractNum', 'num', 'numIdMacAtCleanup'];

  /* ---------- XML helpers ---------- */

  function parse(text) {
    const doc = new root.DOMParser().parseFromString(text, 'application/xml');
    if (doc.getElementsByTagName('parsererror').length) throw new Error(INVALID_XML);
    return doc;
  }

  function serialize(doc) {
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' + new root.XMLSerializer().serializeToString(doc.documentElement);
  }

  const all = (el, local, ns) => Array.from(el.getElementsByTagNameNS(ns || W, local));
  const children = (el) => Array.from(el.children);
  const isW = (el, local) => !!el && el.namespaceURI === W && el.localName === local;
  function child(el, local) {
    for (let c = el.firstElementChild; c; c = c.nextElementSibling) if (isW(c, local)) return c;
    return null;
  }
  const getW = (el, name) => el.getAttributeNS(W, name);
  const setW = (el, name, value) => el.setAttributeNS(W, 'w:' + name, String(value));

  /** The element itself (when it is one) and all its descendants of that name. */
  function selfAndAll(el, local) {
    return (isW(el, local) ? [el] : []).concat(all(el, local));
  }

  /** The visible text of a paragraph: its text elements joined. */
  function textOf(paragraph) {
    return all(paragraph, 't').map((t) => t.textContent).join('');
  }

  function wElement(doc, local, attrs) {
    const el = doc.createElementNS(W, 'w:' + local);
    for (const [name, value] of Object.entries(attrs || {})) setW(el, name, value);
    return el;
  }

  /** Inserts `el` among the children of `parent` at its place in `order`. */
  function insertOrdered(parent, el, order) {
    const rank = (node) => {
      const at = order.indexOf(node.localName === 'footerReference' ? 'headerReference' : node.localName);
      return at < 0 ? order.length : at;
    };
    const mine = rank(el);
    const after = children(parent).find((c) => c.namespaceURI === W && rank(c) > mine);
    parent.insertBefore(el, after || null);
  }

  function removeAll(el, locals) {
    for (const local of locals) for (const found of selfAndAll(el, local)) found.remove();
  }

  /* ---------- relationship targets ---------- */

  /** An internal target as a package path, resolved against word/ ("/x" names the package root). */
  function packagePath(target) {
    const segments = target.startsWith('/') ? [] : ['word'];
    for (const piece of target.split('/')) {
      if (piece === '' || piece === '.') continue;
      if (piece === '..') segments.pop(); else segments.push(piece);
    }
    return segments.join('/');
  }

  /* ---------- the composition state shared by the merges of one build ---------- */

  /**
   * The merge state of one build: `document` (the integrated XML document), `zip` (the package
   * being written), the styles and numbering documents, the content types and the merged
   * relationships; counters for numbering ids (first 1001), drawing ids (first 10001) and the
   * bookmark offset (20000, then 40000 for the next part).
   */
  function create(documentXml, zip, stylesXml, numberingXml) {
    return {
      document: documentXml,
      body: child(documentXml.documentElement, 'body'),
      zip,
      styles: stylesXml,
      numbering: numberingXml,
      defaults: new Map(),
      overrides: new Map(),
      relationships: [],
      numberingId: 1000,
      drawingId: 10000,
      bookmarkOffset: 20000,
    };
  }

  /* ---------- reading a specialist package ---------- */

  async function open(kind, bytes) {
    let zip;
    try {
      zip = await root.JSZip.loadAsync(bytes);
    } catch (err) {
      throw new Error(UNREADABLE + kind + '): ' + (err && err.message ? err.message : String(err)));
    }
    const read = async (name, required) => {
      const file = zip.file(name);
      if (!file) {
        if (required) throw new Error(INCOMPLETE + kind + '): manca ' + name + '.');
        return null;
      }
      return parse(await file.async('string'));
    };
    return {
      zip,
      document: await read('word/document.xml', true),
      relationships: await read('word/_rels/document.xml.rels', true),
      types: await read('[Content_Types].xml', true),
      styles: await read('word/styles.xml', false),
      numbering: await read('word/numbering.xml', false),
    };
  }

  /* ---------- styles and numbering ---------- */

  /** Source style id → prefixed id, for every style of the source. */
  function styleMap(source, prefix) {
    const map = new Map();
    if (source.styles) for (const s of all(source.styles, 'style')) map.set(getW(s, 'styleId'), prefix + getW(s, 'styleId'));
    return map;
  }

  /** The id of the source's default paragraph style (its `Normal`), or null. */
  function normalStyle(source) {
    if (!source.styles) return null;
    const styles = all(source.styles, 'style');
    const fallback = styles.find((s) => getW(s, 'styleId') === 'Normal');
    const own = styles.find((s) => getW(s, 'type') === 'paragraph' && /^(1|true|on)$/.test(getW(s, 'default') || ''));
    const chosen = own || fallback;
    return chosen ? getW(chosen, 'styleId') : null;
  }

  function mapStyleRefs(el, styles) {
    for (const local of STYLE_REFERENCES) {
      for (const ref of selfAndAll(el, local)) {
        const to = styles.get(getW(ref, 'val'));
        if (to) setW(ref, 'val', to);
      }
    }
  }

  function mapNumberingRefs(el, numbers) {
    for (const ref of selfAndAll(el, 'numId')) {
      const to = numbers.get(getW(ref, 'val'));
      if (to) setW(ref, 'val', to);
    }
  }

  /**
   * Copies the source's list definitions with new ids from the build's counter: abstract
   * numberings first, then numbering instances; picture bullets get new ids too. Answers the map
   * of instance ids (source → new).
   */
  function mergeNumbering(state, source, styles) {
    const numbers = new Map();
    if (!source.numbering) return numbers;
    const rootEl = source.numbering.documentElement;
    const abstracts = new Map();
    const bullets = new Map();
    for (const el of all(rootEl, 'numPicBullet')) bullets.set(getW(el, 'numPicBulletId'), String(++state.numberingId));
    for (const el of all(rootEl, 'abstractNum')) abstracts.set(getW(el, 'abstractNumId'), String(++state.numberingId));
    for (const el of all(rootEl, 'num')) numbers.set(getW(el, 'numId'), String(++state.numberingId));
    const target = state.numbering.documentElement;
    for (const el of children(rootEl)) {
      const copy = state.numbering.importNode(el, true);
      if (isW(copy, 'numPicBullet')) setW(copy, 'numPicBulletId', bullets.get(getW(el, 'numPicBulletId')));
      if (isW(copy, 'abstractNum')) setW(copy, 'abstractNumId', abstracts.get(getW(el, 'abstractNumId')));
      if (isW(copy, 'num')) setW(copy, 'numId', numbers.get(getW(el, 'numId')));
      for (const ref of all(copy, 'abstractNumId')) {
        const to = abstracts.get(getW(ref, 'val'));
        if (to) setW(ref, 'val', to);
      }
      for (const ref of all(copy, 'lvlPicBulletId')) {
        const to = bullets.get(getW(ref, 'val'));
        if (to) setW(ref, 'val', to);
      }
      mapStyleRefs(copy, styles);
      target.appendChild(copy);
    }
    return numbers;
  }

  /** Copies every style of the source, renamed; the source's defaults and latent styles stay behind. */
  function mergeStyles(state, source, prefix, styles, numbers) {
    if (!source.styles) return;
    const target = state.styles.documentElement;
    for (const el of all(source.styles, 'style')) {
      const copy = state.styles.importNode(el, true);
      setW(copy, 'styleId', styles.get(getW(el, 'styleId')));
      copy.removeAttributeNS(W, 'default');
      const name = child(copy, 'name');
      if (name) setW(name, 'val', prefix + (getW(name, 'val') || getW(el, 'styleId')));
      else copy.insertBefore(wElement(state.styles, 'name', { val: prefix + getW(el, 'styleId') }), copy.firstChild);
      mapStyleRefs(copy, styles);
      mapNumberingRefs(copy, numbers);
      target.appendChild(copy);
    }
  }

  /* ---------- files, content types, relationships ---------- */

  async function copyFiles(state, source, folder) {
    for (const name of Object.keys(source.zip.files)) {
      const file = source.zip.files[name];
      if (file.dir || REBUILT.has(name) || name.startsWith('docProps/')) continue;
      state.zip.file(folder + name, await file.async('uint8array'));
    }
  }

  function mergeTypes(state, source, folder) {
    for (const el of all(source.types, 'Default', CT)) {
      const ext = String(el.getAttribute('Extension') || '').toLowerCase();
      if (ext && !state.defaults.has(ext)) state.defaults.set(ext, el.getAttribute('ContentType'));
    }
    for (const el of all(source.types, 'Override', CT)) {
      const part = String(el.getAttribute('PartName') || '').replace(/^\//, '');
      if (!part || REBUILT.has(part) || part.startsWith('docProps/')) continue;
      state.overrides.set('/' + folder + part, el.getAttribute('ContentType'));
    }
  }

  /** Copies the document relationships that are not document-wide; answers source id → new id. */
  function mergeRelationships(state, source, prefix, folder) {
    const ids = new Map();
    for (const el of all(source.relationships, 'Relationship', PKG_REL)) {
      const type = String(el.getAttribute('Type') || '');
      if (DOCUMENT_WIDE.test(type)) continue;
      const id = prefix + el.getAttribute('Id');
      ids.set(el.getAttribute('Id'), id);
      const external = el.getAttribute('TargetMode') === 'External';
      const target = String(el.getAttribute('Target') || '');
      state.relationships.push({ id, type, target: external ? target : '../' + folder + packagePath(target), external });
    }
    return ids;
  }

  /* ---------- the source body ---------- */

  function topParagraphs(body) {
    return children(body).filter((el) => isW(el, 'p'));
  }

  /** The scenario's judgement (heading and its paragraph) moves before its 44-question detail. */
  function judgementFirst(body) {
    for (const judgement of topParagraphs(body)) {
      if (textOf(judgement).trim() !== JUDGEMENT) continue;
      const next = judgement.nextElementSibling;
      if (!isW(next, 'p')) continue;
      let detail = judgement.previousElementSibling;
      while (detail && !(isW(detail, 'p') && textOf(detail).startsWith(DETAIL))) detail = detail.previousElementSibling;
      if (!detail) continue;
      body.insertBefore(judgement, detail);
      body.insertBefore(next, detail);
    }
  }

  function insertionPoint(body, kind) {
    const found = topParagraphs(body).find((el) => !all(el, 'hyperlink').length
      && (kind === 'health' ? HEALTH_START.test(textOf(el)) : textOf(el).trim() === SAFETY_START));
    if (!found) throw new Error(NO_INSERTION + kind);
    return found;
  }

  /** Renames everything inside `el` to live in the integrated document (one pass per kind of element). */
  function adapt(state, el, names) {
    const owner = el.ownerDocument;
    removeAll(el, ['headerReference', 'footerReference', 'lastRenderedPageBreak']);
    const walker = owner.createTreeWalker(el, 1);
    for (let node = walker.currentNode; node; node = walker.nextNode()) {
      const attributes = node.attributes;
      for (let i = 0; i < attributes.length; i += 1) {
        const a = attributes[i];
        if (a.namespaceURI === R && names.relationships.has(a.value)) a.value = names.relationships.get(a.value);
      }
    }
    mapStyleRefs(el, names.styles);
    mapNumberingRefs(el, names.numbers);
    for (const mark of selfAndAll(el, 'bookmarkStart')) {
      setW(mark, 'name', names.prefix + getW(mark, 'name'));
      setW(mark, 'id', Number(getW(mark, 'id')) + state.bookmarkOffset);
    }
    for (const mark of selfAndAll(el, 'bookmarkEnd')) setW(mark, 'id', Number(getW(mark, 'id')) + state.bookmarkOffset);
    for (const link of selfAndAll(el, 'hyperlink')) {
      const anchor = getW(link, 'anchor');
      if (anchor) setW(link, 'anchor', names.prefix + anchor);
    }
    for (const drawing of all(el, 'docPr', WP)) drawing.setAttribute('id', String(++state.drawingId));
    if (names.normal) {
      for (const paragraph of selfAndAll(el, 'p')) {
        let props = child(paragraph, 'pPr');
        if (!props) props = paragraph.insertBefore(wElement(owner, 'pPr'), paragraph.firstChild);
        if (!child(props, 'pStyle')) props.insertBefore(wElement(owner, 'pStyle', { val: names.normal }), props.firstChild);
      }
    }
    return el;
  }

  /** At the insertion paragraph a page break before gives way: the path heading already opened the page. */
  function noBreakBefore(paragraph) {
    const props = child(paragraph, 'pPr');
    if (!props) return;
    for (const old of children(props).filter((c) => isW(c, 'pageBreakBefore'))) old.remove();
    insertOrdered(props, wElement(paragraph.ownerDocument, 'pageBreakBefore', { val: 0 }), PPR_ORDER);
  }

  /** A paragraph closing the specialist's own section: its page setup, no headers, a new page after. */
  function closingSection(state, last, names, standardSection) {
    const section = last ? adapt(state, state.document.importNode(last, true), names) : standardSection();
    const type = child(section, 'type');
    if (type) setW(type, 'val', 'nextPage');
    else insertOrdered(section, wElement(state.document, 'type', { val: 'nextPage' }), SECTPR_ORDER);
    const paragraph = wElement(state.document, 'p');
    paragraph.appendChild(wElement(state.document, 'pPr')).appendChild(section);
    return paragraph;
  }

  /**
   * Merges one specialist package (`kind` health or safety, `bytes` of a DOCX) into `state`,
   * after the path's heading elements `opening` (already parsed). `standardSection()` gives a
   * new w:sectPr of the suite's page setup.
   */
  async function merge(state, kind, bytes, opening, standardSection) {
    const { prefix, folder } = KINDS[kind];
    const source = await open(kind, bytes);
    for (const el of opening) state.body.appendChild(el);

    const targetRoot = state.document.documentElement;
    for (const a of Array.from(source.document.documentElement.attributes)) {
      if (a.namespaceURI === XMLNS && a.prefix === 'xmlns' && !targetRoot.hasAttributeNS(XMLNS, a.localName)) {
        targetRoot.setAttributeNS(XMLNS, a.name, a.value);
      }
    }

    const styles = styleMap(source, prefix);
    const numbers = mergeNumbering(state, source, styles);
    mergeStyles(state, source, prefix, styles, numbers);
    await copyFiles(state, source, folder);
    mergeTypes(state, source, folder);
    const relationships = mergeRelationships(state, source, prefix, folder);

    const body = child(source.document.documentElement, 'body');
    if (!body) throw new Error(NO_INSERTION + kind);
    if (kind === 'safety') judgementFirst(body);
    const start = insertionPoint(body, kind);
    const sections = children(body).filter((el) => isW(el, 'sectPr'));
    const last = sections.length ? sections[sections.length - 1] : null;
    const normal = normalStyle(source);
    const names = { prefix, styles, numbers, relationships, normal: normal ? styles.get(normal) : null };

    // The source body keeps what is taken over (from the insertion point on, without its own
    // section properties), is renamed in one pass and moves into the integrated body.
    while (body.firstElementChild !== start) body.firstElementChild.remove();
    for (const section of sections) section.remove();
    noBreakBefore(start);
    const taken = state.document.importNode(adapt(state, body, names), true);
    while (taken.firstChild) state.body.appendChild(taken.firstChild);
    state.body.appendChild(closingSection(state, last, names, standardSection));
    state.bookmarkOffset += 20000;
  }

  /* ---------- finishing ---------- */

  function hasText(el) {
    return textOf(el).trim() !== '';
  }

  /**
   * Removes each empty top-level paragraph (no text, section, drawing, line break or bookmark)
   * that stands right before a paragraph holding a page break before.
   */
  function dropSeparators(body) {
    for (const el of topParagraphs(body)) {
      const next = el.nextElementSibling;
      if (!isW(next, 'p') || !all(next, 'pageBreakBefore').length) continue;
      if (hasText(el) || all(el, 'sectPr').length || all(el, 'drawing').length || all(el, 'br').length
        || all(el, 'bookmarkStart').length) continue;
      el.remove();
    }
  }

  /** The numbering part's children in schema order: picture bullets, abstract numberings, instances. */
  function orderNumbering(numbering) {
    const rootEl = numbering.documentElement;
    const rank = (el) => {
      const at = NUMBERING_ORDER.indexOf(el.localName);
      return at < 0 ? NUMBERING_ORDER.length : at;
    };
    const sorted = children(rootEl).map((el, i) => [el, i]).sort((x, y) => rank(x[0]) - rank(y[0]) || x[1] - y[1]);
    for (const [el] of sorted) rootEl.appendChild(el);
  }

  root.TLNDocxMerge = Object.freeze({
    create, merge, dropSeparators, orderNumbering, parse, serialize, KINDS,
  });
})(globalThis);
