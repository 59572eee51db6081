'use strict';
// The safety report built in Chromium by the engine inside the suite and fetched through the
// suite's request bridge (the way the integrated DVR obtains it), checked by the shared document
// checker and read back through LibreOffice: the example in each mode, the emission rule, a
// not-applicable scenario's sheet and a scenario integrated by the assessor's qualification.
const test = require('node:test');
const assert = require('node:assert/strict');
const JSZip = require('jszip');
const { JSDOM } = require('jsdom');
const { launch } = require('./launch');
const { booted, loadExample } = require('./suite-page');
const { checkDocument, flat, NS } = require('../docs/checker');

const SCENE_1 = 'Travaso di diluente nitro in reparto';
const SCENE_2 = 'Deposito fusti di solvente infiammabile';
const CHARTS = [
  ['LR numerico per scenario — incluse bozze', 'Indice LR'], ['Distribuzione delle classi numeriche', 'Scenari'],
  ['LPO per scenario', 'Indice LPO'], ['LE per scenario', 'Scala LE'], ['LC per scenario', 'Scala LC'],
  ['Qualifiche delle domande — con riesami aperti', 'Domande'], ['Carenze per famiglia di verifica', 'Azioni collegate'],
  ['Stato delle azioni', 'Azioni'], ['Priorità del piano', 'Azioni'], ['Controlli confermati per scenario', 'Domande confermate'],
  ['Completezza dei controlli documentali', 'Verifiche'],
];
const OPEN_CHECKS = [1, 5, 9, 13].map((n) => 'Checklist documentale ' + n + ': Da verificare');
const parser = new (new JSDOM('').window.DOMParser)();

const report = (page, args) => page.evaluate((a) => Talven360.rpc('safety', 'report', a), args);

/** The report's bytes, the reader's text (one line) and the main document's XML. */
async function build(page, args) {
  const answer = await report(page, args);
  assert.equal(answer.mediaType, 'application/vnd.openxmlformats-officedocument.wordprocessingml.document');
  const bytes = Buffer.from(answer.base64, 'base64');
  const text = flat(await checkDocument(bytes, 'docx'));
  const zip = await JSZip.loadAsync(bytes);
  const xml = {};
  for (const name of Object.keys(zip.files).filter((n) => /\.xml$/.test(n))) xml[name] = await zip.file(name).async('string');
  return { text, xml, answer };
}

function assertNoPageNumbers(xml) {
  for (const [name, part] of Object.entries(xml)) {
    assert.doesNotMatch(part, /<w:fldSimple|<w:instrText|<w:footerReference|<w:headerReference/, name);
  }
}

const paragraphText = (p) => [...p.getElementsByTagNameNS(NS.w, 't')].map((t) => t.textContent).join('');

test('the example’s report in every mode: checked package, reader’s text, charts, open checks, plan, no page numbers', { timeout: 600000 }, async () => {
  const app = await launch();
  try {
    const { page } = app;
    await booted(page);
    await loadExample(page);

    const refused = await page.evaluate(() => Talven360.rpc('safety', 'report', { mode: 'full', status: 'EMESSO' }).then(() => null, (err) => err.message));
    assert.match(refused, /^Emissione non consentita: 4 verifiche automatiche aperte/);
    for (const check of OPEN_CHECKS) assert.ok(refused.includes(check), check);

    const modes = [
      ['full', [SCENE_1, SCENE_2]], ['summary', [SCENE_1, SCENE_2]], ['single', [SCENE_1]], ['technical', [SCENE_1]],
    ];
    for (const [mode, scenes] of modes) {
      const { text, xml, answer } = await build(page, { mode });
      assert.match(answer.fileName, new RegExp('^DVR_Sicurezza_.*_' + mode + '\\.docx$'));
      assertNoPageNumbers(xml);
      for (const [title, unit] of CHARTS) assert.ok(text.includes(title + ' Voce ' + unit), mode + ': ' + title);
      assert.ok(!text.includes('Prima e dopo'), mode + ': no before/after chart without a documented post');
      for (const check of OPEN_CHECKS) assert.ok(text.includes(check), mode + ': ' + check);
      assert.ok(text.includes(SCENE_1 + ' — domanda 15'), mode);
      assert.equal(text.includes(SCENE_2 + ' — domanda 9'), scenes.includes(SCENE_2), mode);
      assert.ok(text.includes('LR 40 · Classe 1 — Rischio basso per la sicurezza'), mode);
      assert.equal(text.includes('LR 450 · Classe 3 — Rischio non basso — misure urgenti a breve termine'), scenes.includes(SCENE_2), mode);
      if (mode === 'full') {
        for (const phrase of ['Scheda scenario 1 — ' + SCENE_1, 'Scheda scenario 2 — ' + SCENE_2, 'Verifiche aperte 4 — leggere le schede',
          'Carente / Alta', 'Pianificata', 'Efficacia dichiarata Non confermata', 'Nessuna modifica aritmetica rispetto al motore 4.7.',
          'LPO 6, LE 3, LC 25 → LR = 6 × 3 × 25 = 450, classe 3', 'I documenti richiamati non sono automaticamente allegati al DOCX.',
          'Verbale di sopralluogo', 'Riesame della valutazione']) {
          assert.ok(text.includes(phrase), phrase);
        }
        // What the integrated DVR relies on: the insertion heading without a link (the index entry
        // is the link), and each judgement heading followed by its paragraph after the scenario's detail.
        const body = parser.parseFromString(xml['word/document.xml'], 'application/xml').getElementsByTagNameNS(NS.w, 'body')[0];
        const top = [...body.children].filter((el) => el.localName === 'p');
        const quadro = top.filter((el) => paragraphText(el) === 'QUADRO NORMATIVO E DOCUMENTALE');
        assert.equal(quadro.length, 2);
        assert.equal(quadro[0].getElementsByTagNameNS(NS.w, 'hyperlink').length, 1, 'the index entry links to the chapter');
        assert.equal(quadro[1].getElementsByTagNameNS(NS.w, 'hyperlink').length, 0, 'the chapter heading holds no link');
        const all = [...body.children];
        const judgements = all.filter((el) => el.localName === 'p' && paragraphText(el) === 'Giudizio dello scenario');
        assert.equal(judgements.length, 2);
        for (const j of judgements) assert.equal(j.nextElementSibling.localName, 'p');
        assert.equal(paragraphText(judgements[1].nextElementSibling), 'Ventilazione del deposito da adeguare con urgenza a breve termine (esempio).');
      }
      if (mode === 'summary') assert.ok(text.includes('non sostituisce il fascicolo analitico'));
      if (mode === 'technical') assert.ok(!text.includes('QUADRO NORMATIVO E DOCUMENTALE') && !text.includes('Sede legale'));
      if (mode === 'single' || mode === 'technical') assert.ok(text.includes('Esclusi dal documento: ' + SCENE_2));
    }
  } finally {
    await app.close();
  }
});

test('report edge cases: a not-applicable scenario, an assessor’s qualification that changes LR, emission without open checks', { timeout: 300000 }, async () => {
  const app = await launch();
  try {
    const { page } = app;
    await booted(page);
    await loadExample(page);
    const frame = page.frame({ url: /modules\/safety\/index\.html/ });
    const block = await frame.evaluate(() => {
      const b = KSV5.snapshot();
      b.checklist.forEach((item) => { if (item.status === 'Da verificare') Object.assign(item, { status: 'Sì', evidence: 'Registro verificato' }); });
      // A scenario without dangerous agents: question 1 "No", every other answer kept.
      const na = JSON.parse(JSON.stringify(b.scenarios[0]));
      Object.assign(na, { id: 'na-scenario', name: 'Ufficio tecnico' });
      na.state.form.answers[1] = 'no';
      na.state.form.answers[12] = 'no';
      na.state.plan = {};
      // A "No" to question 26 that no selected code correlates, qualified Carente by the assessor.
      const manual = JSON.parse(JSON.stringify(b.scenarios[0]));
      Object.assign(manual, { id: 'manual-scenario', name: 'Sfiati del miscelatore' });
      manual.state.form.answers[26] = 'no';
      manual.review.questions[26] = { verified: true, evidence: 'Sfiato non canalizzato', manual: 'Carente' };
      manual.state.plan = {};
      b.scenarios.push(na, manual);
      return b;
    });
    await page.evaluate((b) => Talven360.rpc('safety', 'load', b), block);

    const { text } = await build(page, { mode: 'full', status: 'EMESSO' });
    assert.ok(text.includes('Stato di esportazione: EMESSO — controllo completato'));
    const sheet = text.slice(text.lastIndexOf('Scheda scenario 3 — Ufficio tecnico'), text.lastIndexOf('Scheda scenario 4 — Sfiati del miscelatore'));
    assert.ok(sheet.includes('la domanda 1 non è “Sì” e il questionario è sospeso'), sheet.slice(0, 400));
    assert.ok(sheet.includes('12. I contenitori e le confezioni degli ACP'), 'every answer is listed');
    assert.ok(sheet.includes('44. Si riscontrano altre carenze'), 'every answer is listed');
    // Table cells share lines in the reader's text: the start of each cell is enough.
    assert.equal(sheet.split('Non valutata: questionario').length - 1, 43);
    assert.doesNotMatch(sheet, /\bLPO\b|\bLR\b|Classe/);

    const integrated = text.slice(text.lastIndexOf('Scheda scenario 4 — Sfiati del miscelatore'), text.lastIndexOf('Piano di miglioramento'));
    assert.ok(integrated.includes('Risultato del motore storico LR 40 · Classe 1'), integrated.slice(0, 1500));
    assert.ok(integrated.includes('Integrazione tecnica Con le qualifiche confermate dal valutatore: LR 120 · Classe 2'));
    assert.ok(integrated.includes('26. Esistono dispositivi per il trattamento, No · Confermata Carente · integrazione del'));
  } finally {
    await app.close();
  }
});
