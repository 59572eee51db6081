'use strict';
// The integrated DVR composed in the real suite page (Chromium, the real executable, both
// engines): the example through the "DVR Word" command and its download, a group export that
// leaves engines and dossier exactly as they were (also when the composition fails), and the
// merge of small specialist packages made with JSZip. Every document passes the shared package
// checks; assertions read LibreOffice's text.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs/promises');
const JSZip = require('jszip');
const { JSDOM } = require('jsdom');
const { launch } = require('../e2e/launch');
const { booted, loadExample, show } = require('../e2e/suite-page');
const { checkDocument, flat, NS } = require('./checker');
const { healthPart, safetyPart } = require('./specialist-fixtures');

const parser = new (new JSDOM('').window.DOMParser)();

let app;
let page;

test.before(async () => {
  app = await launch();
  page = await booted(app.page);
  await loadExample(page);
});
test.after(() => app && app.close());

async function xmlOf(zip, name) {
  return parser.parseFromString(await zip.file(name).async('string'), 'application/xml');
}

const wAll = (doc, local) => Array.from(doc.getElementsByTagNameNS(NS.w, local));
const wAttr = (el, name) => el.getAttributeNS(NS.w, name);

/**
 * What the engines hold and the dossier of the shell, in stable form, read without synchronising
 * (a sync would itself give a stale engine its block back). The safety engine stamps each
 * snapshot with its time: those stamps are left out.
 */
function holdings() {
  return page.evaluate(async () => {
    const [h, s] = await Promise.all([Talven360.rpc('health', 'snapshot'), Talven360.rpc('safety', 'snapshot')]);
    const stable = (value) => TLNUtil.stableStringify(JSON.parse(JSON.stringify(value), (key, v) => (key === 'updatedAt' ? undefined : v)));
    return {
      health: stable(h.project), safety: stable(s.project), dossier: stable(Talven360.state.p),
      busy: Talven360.state.busy, stale: Talven360.state.stale,
    };
  });
}

/** Compares two holdings without printing whole dossiers. */
function sameHoldings(actual, expected, when) {
  for (const key of Object.keys(expected)) {
    const a = JSON.stringify(actual[key]);
    const e = JSON.stringify(expected[key]);
    let at = 0;
    while (at < a.length && a[at] === e[at]) at += 1;
    assert.ok(a === e, when + ': ' + key + ' differs at …' + e.slice(Math.max(0, at - 80), at + 80) + '… → …' + a.slice(Math.max(0, at - 80), at + 80) + '…');
  }
}

/** Runs the "DVR Word" command of the documents view with the given choices; resolves with the download. */
async function exportThroughView(choices) {
  await page.click('.top [data-view="documents"]');
  await page.waitForSelector('[data-doc-form]');
  await page.selectOption('select[name="docMode"]', choices.mode);
  if (choices.group) await page.selectOption('select[name="docGroup"]', choices.group);
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 180000 }), page.click('[data-action="exportWord"]')]);
  await page.waitForFunction(() => !Talven360.state.busy);
  return { name: download.suggestedFilename(), bytes: await fs.readFile(await download.path()) };
}

/** TLNWord.build in the page over the example dossier, with specialist parts given as bytes. */
async function buildInPage(mode, parts) {
  const base64 = await page.evaluate(async ({ mode: m, parts: list }) => {
    const prepared = TLNAnalysis.prepareExport(Talven360.state.p, Talven360.state.summaries, m);
    const rows = TLNLists.rows(prepared.project, Talven360.state.summaries);
    const ctx = {
      project: prepared.project, mode: m, analysis: prepared.report, missing: [],
      charts: TLNLists.chartSpecs(rows), actions: TLNLists.combinedActions(prepared.project),
      issues: TLNLists.issues(prepared.project, Talven360.state.summaries, prepared.report),
    };
    const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const blob = await TLNWord.build(ctx, list.map((part) => ({ kind: part.kind, buffer: bytes(part.base64) })));
    const out = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < out.length; i += 0x8000) text += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
    return btoa(text);
  }, { mode, parts: parts.map((part) => ({ kind: part.kind, base64: part.bytes.toString('base64') })) });
  return Buffer.from(base64, 'base64');
}

function before(reading, first, second) {
  const a = reading.indexOf(first);
  const b = reading.indexOf(second, a + 1);
  return a >= 0 && b > a;
}

test('the example\'s integrated DVR through the "DVR Word" command', { timeout: 300000 }, async () => {
  const { name, bytes } = await exportThroughView({ mode: 'integrated' });
  assert.match(name, /^DVR_Officine_Dimostrative_S\.r\.l\._EX-DVR-CHIM_\d{4}-\d{2}-\d{2}\.docx$/);
  const text = await checkDocument(bytes, 'docx');
  const reading = flat(text);
  for (const expected of [
    'TALVEN Desktop · versione 3.0.0', 'DOCUMENTO DI VALUTAZIONE DEI RISCHI', 'RISCHIO CHIMICO SALUTE E SICUREZZA',
    'Azienda Officine Dimostrative S.r.l. — DATI FITTIZI', 'Codice / revisione EX-DVR-CHIM / 00',
    'Data / redattore 02/03/2026 / Ing. Valutatore di Esempio', 'Stato BOZZA — da riesaminare e sottoscrivere',
    'ESEMPIO DIDATTICO — DATI FITTIZI',
    // The index, in order.
    'Indice navigabile', 'Controllo documentale e prefazione Anagrafica e organizzazione Inventario comune e collegamenti '
      + 'Sintesi integrata per mansione Indicatori — scale separate Piano integrato degli interventi',
    'Registro conclusivo — mansioni, agenti e combinazioni Conclusioni integrate, verifiche e firme',
    // Both groups with their determinant R and LR, in Italian form.
    'GO1 — Linea di verniciatura (esempio)', 'GO2 — Cabina e carpenteria (esempio)', '38,184', 'LR massimo = 450.', 'LR massimo = 40.',
    'Ragione sociale Officine Dimostrative S.r.l. — DATI FITTIZI', 'Miscela poliuretanica con isocianati (fittizia)',
    'Rilievi aperti nel fascicolo', 'Verifica documentata art.224, comma2 e conclusione da compilare.',
    'Sottoscrizioni e consultazione', 'RSPP RSPP di Esempio Non registrato Non registrato',
  ]) assert.ok(reading.includes(expected), expected);
  // The joined actions kept for the paths in the document, with their records.
  const actions = await page.evaluate(() => Talven360.combinedActions().filter((a) => a.origin === 'Integrata').map((a) => a.title));
  assert.ok(actions.length);
  for (const title of actions) assert.ok(reading.includes(title), title);

  const zip = await JSZip.loadAsync(bytes);
  const body = (await xmlOf(zip, 'word/document.xml')).getElementsByTagNameNS(NS.w, 'body')[0];
  const core = await zip.file('docProps/core.xml').async('string');
  assert.match(core, /<dc:title>RISCHIO CHIMICO SALUTE E SICUREZZA<\/dc:title>/);
  assert.match(core, /<dc:creator>Ing\. Valutatore di Esempio<\/dc:creator>/);
  assert.match(core, /<dc:description>BOZZA — integrated — valutazioni distinte, verifica professionale richiesta<\/dc:description>/);

  // The safety engine's own report, merged from its chapter "QUADRO NORMATIVO E DOCUMENTALE"
  // on; the health engine does not produce its document yet, and the document says so.
  const scenarios = await page.evaluate(() => Talven360.state.p.safety.scenarios.map((s) => s.name));
  for (const expected of [
    'Piano integrato degli interventi PARTE SALUTE — non inclusa in questa esportazione PARTE SICUREZZA — metodo e valutazioni Registro',
    'PARTE SICUREZZA — metodo e valutazioni Metodo semiquantitativo LPO × LE × LC.',
    'Parte specialistica Salute non inclusa: il modulo Salute di questa installazione non produce ancora il proprio documento specialistico.',
    'Perimetro Sicurezza — LPO × LE × LC', 'Salute fuori perimetro Non incluso in questa esportazione.',
    'Sicurezza Uno scenario in classe 3: adeguare la ventilazione del deposito (esempio).',
    ...scenarios,
  ]) assert.ok(reading.includes(expected), expected);
  assert.ok(before(reading, 'Metodo semiquantitativo LPO × LE × LC.', 'QUADRO NORMATIVO E DOCUMENTALE'));
  assert.ok(!reading.includes('Valutazione del rischio chimico per la sicurezza'), 'the report\'s own cover is left out');
  const judgements = reading.split('Giudizio dello scenario').length - 1;
  assert.equal(judgements, scenarios.length);
  for (const piece of reading.split('Giudizio dello scenario').slice(1)) {
    assert.ok(piece.includes('Dettaglio domanda per domanda'), 'each judgement stands before its 44-question detail');
  }
  // The front matter, the safety part, the closing chapters.
  assert.equal(wAll(body, 'sectPr').length, 3);
  const marks = wAll(body, 'bookmarkStart').map((m) => wAttr(m, 'name'));
  assert.ok(marks.some((m) => m.startsWith('S_')) && marks.includes('TL_202') && !marks.includes('TL_201'));
});

test('a group export holds that group only, and leaves engines and dossier as they were, also when it fails', { timeout: 400000 }, async () => {
  const other = await page.evaluate(() => {
    const p = Talven360.state.p;
    const group = p.groups[1].id;
    const foreign = (module, id) => p.groupAssignments[module + ':' + id] !== group;
    return {
      group, label: p.groups[1].name, otherLabel: p.groups[0].name,
      records: p.health.exposures.filter((r) => foreign('health', r.uid || r.id)).map((r) => r.nome),
      scenarios: p.safety.scenarios.filter((s) => foreign('safety', s.id)).map((s) => s.name),
    };
  });
  assert.ok(other.records.length && other.scenarios.length, 'the other group has records and scenarios');

  await page.evaluate(() => Talven360.sync());
  const start = await holdings();
  const { name, bytes } = await exportThroughView({ mode: 'group', group: other.group });
  sameHoldings(await holdings(), start, 'after the export');
  assert.match(name, /_\d{4}-\d{2}-\d{2}_GO2/);
  const reading = flat(await checkDocument(bytes, 'docx'));
  assert.ok(reading.includes(other.label));
  assert.ok(!reading.includes(other.otherLabel), 'the other group is absent');
  for (const absent of [...other.records, ...other.scenarios]) assert.ok(!reading.includes(absent), absent);

  // A composition that fails after the subset went to the engines: a logo the package cannot store.
  await page.evaluate(async () => {
    await Talven360.sync();
    Talven360.state.p.company.logo = { base64: '%%% non base64 %%%', width: 20, height: 10 };
  });
  const broken = await holdings();
  await page.click('[data-action="exportWord"]');
  await page.locator('#docProgressText.tln-doc-failed', { hasText: 'Documento non prodotto' }).waitFor({ timeout: 120000 });
  sameHoldings(await holdings(), broken, 'after a failed export');
  await page.evaluate(() => { delete Talven360.state.p.company.logo; });
});

test('a health part and a safety part are merged at their insertion points, every id unique', { timeout: 300000 }, async () => {
  const bytes = await buildInPage('integrated', [{ kind: 'health', bytes: await healthPart() }, { kind: 'safety', bytes: await safetyPart() }]);
  const text = await checkDocument(bytes, 'docx');
  const reading = flat(text);
  assert.ok(before(reading, 'PARTE SALUTE — metodo e valutazioni Metodo MoVaRisCh 28/02/2026.', '2 Campo di applicazione Testo Salute senza stile proprio'));
  assert.ok(before(reading, 'Fine della sezione orizzontale Salute', 'PARTE SICUREZZA — metodo e valutazioni'));
  assert.ok(before(reading, 'PARTE SICUREZZA — metodo e valutazioni Metodo semiquantitativo', 'QUADRO NORMATIVO E DOCUMENTALE Riferimenti normativi'));
  assert.ok(before(reading, 'Giudizio dello scenario Giudizio del deposito', 'Dettaglio domanda per domanda'), 'the judgement before its detail');
  assert.ok(before(reading, 'Voce numerata Sicurezza', 'Registro conclusivo — agenti, mansioni e combinazioni'));
  for (const absent of ['Copertina del documento', 'Intestazione Salute da non mostrare', 'non inclusa in questa esportazione']) {
    assert.ok(!reading.includes(absent), absent);
  }
  for (const expected of ['Perimetro Salute — MoVaRisCh 2026 + Sicurezza — LPO × LE × LC', 'Giudizio integrato ESEMPIO FITTIZIO',
    'Salute — indici R individuali', 'Sicurezza — indici LR']) assert.ok(reading.includes(expected), expected);
  assert.match(text, /^\s*1\.\s+Voce numerata Salute$/m, 'the list keeps its numbering');

  const zip = await JSZip.loadAsync(bytes);
  const doc = await xmlOf(zip, 'word/document.xml');
  const styles = await xmlOf(zip, 'word/styles.xml');
  const numbering = await xmlOf(zip, 'word/numbering.xml');
  const unique = (values, what) => assert.equal(new Set(values).size, values.length, what + ' unique: ' + values.join(' '));

  const styleIds = wAll(styles, 'style').map((s) => wAttr(s, 'styleId'));
  unique(styleIds, 'style ids');
  for (const id of ['Normal', 'TLHeading1', 'H_Normal', 'H_Heading1', 'H_ListParagraph', 'S_Normal', 'S_KSHeading1']) assert.ok(styleIds.includes(id), id);
  assert.deepEqual(wAll(styles, 'style').filter((s) => wAttr(s, 'default')).map((s) => wAttr(s, 'styleId')), ['Normal']);
  assert.equal(wAll(styles, 'latentStyles').length, 0);
  const heading = wAll(styles, 'style').find((s) => wAttr(s, 'styleId') === 'H_Heading1');
  assert.deepEqual(['name', 'basedOn', 'next'].map((local) => wAttr(heading.getElementsByTagNameNS(NS.w, local)[0], 'val')), ['H_heading 1', 'H_Normal', 'H_Normal']);

  const abstracts = wAll(numbering, 'abstractNum').map((a) => wAttr(a, 'abstractNumId'));
  const nums = wAll(numbering, 'num');
  unique(abstracts.concat(nums.map((n) => wAttr(n, 'numId'))), 'numbering ids');
  assert.deepEqual(abstracts, ['1001', '1003']);
  assert.deepEqual(nums.map((n) => [wAttr(n, 'numId'), wAttr(n.getElementsByTagNameNS(NS.w, 'abstractNumId')[0], 'val')]), [['1002', '1001'], ['1004', '1003']]);
  const list = wAll(styles, 'style').find((s) => wAttr(s, 'styleId') === 'H_ListParagraph');
  assert.equal(wAttr(list.getElementsByTagNameNS(NS.w, 'numId')[0], 'val'), '1002', 'a style\'s list follows the renumbering');
  const numbered = (needle) => wAll(doc, 'p').find((p) => p.textContent.includes(needle));
  assert.equal(wAttr(numbered('Voce numerata Salute').getElementsByTagNameNS(NS.w, 'numId')[0], 'val'), '1002');
  assert.equal(wAttr(numbered('Voce numerata Sicurezza').getElementsByTagNameNS(NS.w, 'numId')[0], 'val'), '1004');
  assert.equal(wAttr(numbered('Testo Salute senza stile').getElementsByTagNameNS(NS.w, 'pStyle')[0], 'val'), 'H_Normal');

  const marks = wAll(doc, 'bookmarkStart').map((m) => [wAttr(m, 'name'), wAttr(m, 'id')]);
  unique(marks.map((m) => m[0]), 'bookmark names');
  unique(marks.map((m) => m[1]), 'bookmark ids');
  assert.deepEqual(marks.filter((m) => /^[HS]__Toc/.test(m[0])), [['H__Toc1', '20001'], ['S__Toc1', '40001'], ['S__Toc2', '40002']]);
  assert.deepEqual(wAll(doc, 'hyperlink').map((l) => wAttr(l, 'anchor')).filter((a) => a && !a.startsWith('TL_')), ['H__Toc1']);
  assert.equal(wAll(doc, 'headerReference').length + wAll(doc, 'lastRenderedPageBreak').length, 0);
  assert.deepEqual(Array.from(doc.getElementsByTagNameNS(NS.wp, 'docPr')).map((d) => d.getAttribute('id')).filter((id) => Number(id) > 10000), ['10001']);

  const rels = (await zip.file('word/_rels/document.xml.rels').async('string'));
  assert.match(rels, /Id="H_rId5" Type="[^"]+\/image" Target="\.\.\/parts\/health\/word\/media\/image1\.png"/);
  assert.match(rels, /Id="H_rId6" Type="[^"]+\/hyperlink" Target="https:\/\/www\.example\.org\/fonte" TargetMode="External"/);
  assert.match(rels, /Id="H_rId7" Type="[^"]+\/header" Target="\.\.\/parts\/health\/word\/header1\.xml"/);
  assert.doesNotMatch(rels, /[HS]_rId[123]"/, 'styles, numbering and settings of the parts are not related');
  const types = await zip.file('[Content_Types].xml').async('string');
  assert.match(types, /PartName="\/parts\/health\/word\/header1\.xml"/);
  assert.match(types, /Extension="jpeg"/);
  assert.ok(zip.file('parts/health/word/media/image1.png') && zip.file('parts/health/word/_rels/header1.xml.rels'));
  for (const gone of ['parts/health/word/document.xml', 'parts/health/word/styles.xml', 'parts/health/docProps/core.xml', 'parts/safety/[Content_Types].xml']) {
    assert.equal(zip.file(gone), null, gone);
  }

  // Sections: the front matter, the health part's inner section, the health part, the safety part, the rest.
  const sections = wAll(doc, 'sectPr');
  assert.equal(sections.length, 5);
  const size = (s) => wAttr(s.getElementsByTagNameNS(NS.w, 'pgSz')[0], 'w');
  assert.deepEqual(sections.map(size), ['11906', '16838', '11906', '11906', '11906']);
  assert.deepEqual(sections.slice(0, 4).map((s) => wAttr(s.getElementsByTagNameNS(NS.w, 'type')[0], 'val')), ['nextPage', 'nextPage', 'nextPage', 'nextPage']);
  const start = wAll(doc, 'p').find((p) => p.textContent === '2 Campo di applicazione');
  assert.equal(wAttr(start.getElementsByTagNameNS(NS.w, 'pageBreakBefore')[0], 'val'), '0');
  // No empty separator stays right before a paragraph that opens a page.
  const top = Array.from(doc.getElementsByTagNameNS(NS.w, 'body')[0].children);
  top.forEach((el, i) => {
    const next = top[i + 1];
    if (el.localName !== 'p' || !next || next.localName !== 'p' || !next.getElementsByTagNameNS(NS.w, 'pageBreakBefore').length) return;
    assert.ok(el.textContent.trim() || el.getElementsByTagNameNS(NS.w, 'sectPr').length || el.getElementsByTagNameNS(NS.w, 'bookmarkStart').length,
      'empty separator before a page break');
  });
});

test('one path only: the health part alone makes a partial document', { timeout: 300000 }, async () => {
  const reading = flat(await checkDocument(await buildInPage('health', [{ kind: 'health', bytes: await healthPart() }]), 'docx'));
  for (const expected of ['RISCHIO CHIMICO PER LA SALUTE', 'Perimetro Salute — MoVaRisCh 2026', 'Piano integrato degli interventi PARTE SALUTE — metodo e valutazioni',
    'Salute — indici R individuali', 'Sicurezza fuori perimetro Non incluso in questa esportazione.',
    'L’esportazione contiene un solo percorso', 'PERIMETRO PARZIALE: il documento include un solo percorso.']) {
    assert.ok(reading.includes(expected), expected);
  }
  const safetyActions = await page.evaluate(() => Talven360.combinedActions().filter((a) => a.origin === 'Sicurezza').map((a) => a.title));
  assert.ok(safetyActions.length);
  for (const absent of ['PARTE SICUREZZA', 'Sicurezza — indici LR', ...safetyActions]) assert.ok(!reading.includes(absent), absent);
});

test('a specialist document that cannot be merged stops the composition with its reason', { timeout: 120000 }, async () => {
  const noDocument = await JSZip.loadAsync(await safetyPart());
  noDocument.remove('word/document.xml');
  const cases = [
    ['health', await healthPart('3 Altro capitolo'), 'Il modello specialistico non presenta il punto di inserimento atteso: health'],
    ['safety', Buffer.from('non è un pacchetto'), 'Documento specialistico non leggibile (safety): '],
    ['safety', await noDocument.generateAsync({ type: 'nodebuffer' }), 'Documento specialistico incompleto (safety): manca word/document.xml.'],
  ];
  for (const [kind, bytes, expected] of cases) {
    await assert.rejects(buildInPage('integrated', [{ kind, bytes }]), (err) => String(err.message).includes(expected), expected);
  }
});
