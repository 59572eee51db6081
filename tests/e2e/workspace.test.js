'use strict';
// The group workspace "Mansioni e gruppi" and the teaching cases through the real executable,
// Chromium and both real engines: the example's register, assignments replaced through the
// groups dialog, the scope form's refusal, a stale combination recalculated and adopted, the Note
// 5 gate that sends nothing to the health engine, the art. 224 check, the details that open a
// record in its engine; the ten cases built without touching the open dossier, and a case
// loaded as a new dossier and recalculated.
const test = require('node:test');
const assert = require('node:assert/strict');

const { launch } = require('./launch');
const { booted, loadExample, show } = require('./suite-page');

const NOTE5 = 'Nota 5 · combinazione (conservato anche il massimo individuale)';
const STORED = 'R combinazione 24 conservato. Leggere il risultato e le verifiche aperte.';

/** Counts the combination requests the health engine receives from now on (window.sentCombinations). */
function countCombinations(page) {
  return page.evaluate(() => {
    window.sentCombinations = 0;
    document.getElementById('healthFrame').contentWindow.addEventListener('message', (event) => {
      const d = event.data;
      if (d && d.channel === 'TLN' && d.type === 'request' && d.method === 'analysis2' && d.args && d.args.action === 'combination') {
        window.sentCombinations += 1;
      }
    });
  });
}

const sent = (page) => page.evaluate(() => window.sentCombinations);

async function dialogTitle(page, title) {
  await page.waitForFunction((t) => document.getElementById('dialog').open && document.getElementById('dialogTitle').textContent === t, title);
}

async function dialogClosed(page) {
  await page.waitForFunction(() => !document.getElementById('dialog').open);
}

async function toast(page, text) {
  await page.locator('#toast', { hasText: text }).waitFor();
}

/** Value and note of a figure of the selected scope, one per line. */
const figure = (page, label) => page.locator('.tln-scope .tln-figure', { hasText: label })
  .evaluate((el) => el.querySelector('.tln-figure-value').textContent + '\n' + el.querySelector('small').textContent);

test('the example in the workspace: register, assignments, scope form, recalculation, gate, art. 224 and details', { timeout: 240000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    page.on('dialog', (d) => d.accept());
    await loadExample(page);
    await show(page, 'summary');
    await countCombinations(page);

    const cells = (row) => page.locator('tr[data-group-row]').nth(row).locator('td').allInnerTexts();
    const [first, second] = [await cells(0), await cells(1)];
    assert.match(first[0], /^GO1 — Linea di verniciatura/);
    assert.deepEqual([first[1], first[2].split(' · ')[0], first[3].split('\n')[0], first[4].split('\n')[0]], ['8', '24', '24', '40']);
    assert.match(first[5], /Non irrilevante Basso nel modello/);
    assert.deepEqual([second[1], second[2].split(' · ')[0], second[3].split('\n')[0], second[4].split('\n')[0]],
      ['38,184', 'Non applicabile', '38,184', '450']);
    assert.match(second[5], /Non irrilevante Non basso/);

    // Groups dialog: an empty job keeps the browser's check and saves nothing; then one record is un-assigned.
    const isocyanates = await page.evaluate(() => Talven360.state.p.health.exposures.find((r) => /isocianati/.test(r.nome)));
    await page.click('[data-action="groupForm"]');
    await dialogTitle(page, 'Mansioni e gruppi omogenei');
    const job = page.locator('tr[data-group] [name="job"]').first();
    const oldJob = await job.inputValue();
    await job.fill('');
    await page.click('text=Conserva gruppi e associazioni');
    assert.equal(await job.evaluate((el) => el.matches(':invalid')), true);
    assert.equal(await page.evaluate(() => document.getElementById('dialog').open && Talven360.state.p.groups[0].job), oldJob);
    await job.fill(oldJob);
    await page.selectOption('select[data-assign="health:' + isocyanates.uid + '"]', '');
    await page.click('text=Conserva gruppi e associazioni');
    await dialogClosed(page);
    assert.equal(await page.locator('.tln-alert').innerText(), 'Valutazioni senza gruppo: Salute: ' + isocyanates.nome
      + '. Non sono ignorate e impediscono una conclusione aziendale favorevole.');
    const events = await page.evaluate(() => Talven360.state.p.events.map((e) => e.event));
    assert.equal(events[events.length - 1], 'Gruppi e mansioni aggiornati — verificare le sintesi dipendenti');

    // Scope form: no name stays open with the message; a new reason makes the combination stale.
    await page.click('.tln-scope [data-action="scopeEdit"]');
    await dialogTitle(page, 'Giornata / perimetro — GO1 — Linea di verniciatura (esempio)');
    const label = page.locator('[data-form="scope"] [name="label"]');
    const oldLabel = await label.inputValue();
    await label.fill('');
    await page.click('text=Conserva perimetro e conferme');
    await page.locator('[data-form="scope"] .tln-form-error', { hasText: 'Indicare nome del perimetro e giornata.' }).waitFor();
    assert.equal(await page.evaluate(() => Talven360.state.p.analysis2.scopes[0].label), oldLabel);
    await label.fill(oldLabel);
    await page.fill('[data-form="scope"] [name="reason"]', 'Fasi in sequenza: pulizia delle pistole, distaccante e lavaggio alcalino, verificate sul turno.');
    await page.click('text=Conserva perimetro e conferme');
    await dialogClosed(page);
    assert.match(await figure(page, 'R combinazione Nota 5'), /—\nDa ricalcolare/);

    // The stale combination is recalculated: the preview opens, adoption replaces the record.
    const before = await page.evaluate(() => Talven360.state.p.analysis2.scopes[0].combinationUid);
    await page.click('.tln-scope [data-action="scopeCalculate"]');
    await dialogTitle(page, 'R combinazione — anteprima verificabile');
    await page.click('[data-action="combinationAdopt"]');
    await toast(page, STORED);
    await show(page, 'dashboard');
    await show(page, 'summary'); // the engines' blocks are read back: the new combination stays current
    assert.match(await figure(page, 'R combinazione Nota 5'), /^24\nCalcolata e tracciata/);
    const adopted = await page.evaluate(() => {
      const p = Talven360.state.p;
      const scope = p.analysis2.scopes[0];
      const last = p.analysis2.history[p.analysis2.history.length - 1];
      return {
        uid: scope.combinationUid,
        records: p.health.exposures.filter((r) => r.recordType === 'combination' && r.tlnScopeId === scope.id).map((r) => r.uid),
        history: [last.type, last.record.uid],
      };
    });
    assert.match(adopted.uid, /^TLN-C-/);
    assert.deepEqual(adopted.records, [adopted.uid]);
    assert.deepEqual(adopted.history, ['combination', before]);
    assert.equal(await sent(page), 1);

    // Second group: the gate is not "required", nothing is asked of the health engine.
    await page.selectOption('[data-analysis="group"]', { index: 1 });
    await page.click('.tln-scope [data-action="scopeCalculate"]');
    await dialogTitle(page, 'Nota 5 non attivabile');
    assert.match(await page.locator('#dialogBody').innerText(), /R massimo individuale: 38,184\s+Nessun R di combinazione viene attribuito\./);
    assert.equal(await sent(page), 1);
    await page.click('#dialog [data-action="closeDialog"]');

    // Art. 224 check of the second group.
    await page.click('[data-action="check224"]');
    await dialogTitle(page, 'Art. 224, comma 2 — GO2 — Cabina e carpenteria (esempio)');
    await page.selectOption('[name="status0"]', 'sufficienti');
    await page.fill('[name="evidence0"]', 'Layout verificato il 02/03/2026.');
    await page.fill('[data-form="check224"] [name="author"]', 'Ing. Verificatore');
    await page.check('[data-form="check224"] [name="confirmed"]');
    await page.click('text=Conserva verifica');
    await dialogClosed(page);
    const check = await page.evaluate(() => Object.values(Talven360.state.p.analysis2.groupChecks)[0]);
    assert.deepEqual([check.measures.length, check.measures[0].status, check.measures[0].evidence, check.measures[1].status, check.author, check.confirmed],
      [7, 'sufficienti', 'Layout verificato il 02/03/2026.', 'review', 'Ing. Verificatore', true]);

    // A filter that hides every row leaves the figures as they were.
    const figures = await page.locator('.tln-scope .tln-figures').innerText();
    await page.fill('[data-analysis="search"]', 'nessuna riga con questo testo');
    await page.locator('text=Nessuna riga corrisponde ai filtri.').waitFor();
    assert.equal(await page.locator('.tln-scope .tln-figures').innerText(), figures);

    // Details open the record in its engine.
    await page.fill('[data-analysis="search"]', '');
    const scenario = await page.evaluate(() => Talven360.state.p.safety.scenarios[1]);
    await page.click('.tln-bars-safety .tln-bar');
    await dialogTitle(page, 'Scenario Sicurezza · ' + scenario.name);
    await page.click('text=Apri modulo Sicurezza');
    await page.waitForFunction((id) => Talven360.state.view === 'safety' && Talven360.state.summaries.safety.project.activeId === id, scenario.id);
    await show(page, 'summary');
    const welding = await page.evaluate(() => Talven360.state.p.health.exposures.find((r) => /Saldatura/.test(r.nome)));
    await page.click('.tln-bars-health .tln-bar >> text=' + welding.nome);
    await dialogTitle(page, 'Scheda Salute · ' + welding.nome);
    await page.click('text=Apri nell’editor Salute');
    await page.waitForFunction((name) => Talven360.state.view === 'health'
      && document.getElementById('healthFrame').contentDocument.getElementById('s_nome').value === name, welding.nome);
  } finally {
    await app.close();
  }
});

test('the ten teaching cases: built without touching the open dossier, previewed, loaded and recalculated', { timeout: 240000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    page.on('dialog', (d) => d.accept());
    await loadExample(page);
    // The safety engine stamps its block and the open scenario's form state with the time of
    // each snapshot: those stamps are left out, everything else must stay as it was.
    const state = () => page.evaluate(async () => {
      const [h, s] = await Promise.all([Talven360.rpc('health', 'snapshot'), Talven360.rpc('safety', 'snapshot')]);
      delete s.project.updatedAt;
      for (const scenario of s.project.scenarios) delete scenario.state.updatedAt;
      return TLNAnalysis.stable([Talven360.state.p, h.project, s.project]);
    });
    const before = await state();
    const outcomes = await page.evaluate(async () => {
      const out = {};
      for (const c of TLNLessons.cases) {
        const built = await TLNAnalysisUI.buildLesson(c.id);
        const a = built.assessment;
        out[c.id] = [a.gate, a.healthDeterminant, a.rule, a.healthJudgment];
      }
      return out;
    });
    assert.equal(await state(), before, 'the open dossier and both engines\' blocks are unchanged');
    assert.deepEqual(outcomes, {
      one: ['single', 8, 'Risultato individuale', 'Irrilevante nel modello'],
      three: ['required', 24, NOTE5, 'Non irrilevante'],
      high: ['not_required', 56, 'Note 2/4 · massimo individuale', 'Non irrilevante'],
      pmax: ['required', 24, NOTE5, 'Non irrilevante'],
      overlap: ['required', 8, NOTE5, 'Irrilevante nel modello'],
      process: ['required', 15, NOTE5, 'Irrilevanza non accertata'],
      note7: ['required', 20, 'Nota 7 · caso additivo specifico', 'Irrilevanza non accertata'],
      blocked: ['unknown', null, 'Nota 5 da completare', 'Da approfondire'],
      tie: ['required', 24, NOTE5, 'Non irrilevante'],
      border: ['not_required', 15, 'Note 2/4 · massimo individuale', 'Irrilevanza non accertata'],
    });

    await show(page, 'combinationHelp');
    const titles = await page.locator('[data-analysis="lesson"] option').allInnerTexts();
    assert.deepEqual([titles.length, titles[0], titles[9]], [10, '01 · Un solo agente', '10 · Esattamente R = 15']);
    const candidates = () => page.locator('#dialogBody .tln-candidates tbody tr').evaluateAll((rows) => rows.map((r) => [r.cells[0].textContent, r.cells[4].textContent]));

    // Case 09 previewed, loaded as a new dossier, recalculated: B (24) before A (8), one combination record.
    const shown = await state(); // the switch of view has brought the engines' blocks into the dossier
    await page.selectOption('[data-analysis="lesson"]', 'tie');
    await page.click('[data-action="lessonOpen"]');
    await dialogTitle(page, '09 · Due agenti con lo stesso P massimo');
    assert.deepEqual(await candidates(page), [['Agente B — DATI FITTIZI', '24'], ['Agente A — DATI FITTIZI', '8']]);
    assert.equal(await state(), shown, 'a preview changes nothing');
    await page.click('[data-action="lessonLoad"]');
    await page.waitForFunction(() => Talven360.state.p.name === 'ESEMPIO DIDATTICO — 09 · Due agenti con lo stesso P massimo'
      && !Talven360.state.loading && Talven360.state.view === 'summary');
    assert.equal(await page.evaluate(() => Talven360.state.p.health.name), 'ESEMPIO DIDATTICO — 09 · Due agenti con lo stesso P massimo · Salute');
    assert.match(await figure(page, 'R combinazione Nota 5'), /^24\nCalcolata e tracciata/);
    await countCombinations(page);
    await page.click('.tln-scope [data-action="scopeCalculate"]');
    await dialogTitle(page, 'R combinazione — anteprima verificabile');
    assert.deepEqual(await candidates(page), [['Agente B — DATI FITTIZI', '24'], ['Agente A — DATI FITTIZI', '8']]);
    await page.click('[data-action="combinationAdopt"]');
    await toast(page, STORED);
    const records = await page.evaluate(() => Talven360.state.p.health.exposures
      .filter((r) => r.recordType === 'combination' && r.tlnScopeId === 'SCOPE-tie').map((r) => r.Rcum));
    assert.deepEqual(records, [24]);

    // Case 03: the gate is not "required"; the assistant sends no combination request.
    await show(page, 'combinationHelp');
    await page.selectOption('[data-analysis="lesson"]', 'high');
    await page.click('[data-action="lessonOpen"]');
    await dialogTitle(page, '03 · Un agente già non irrilevante');
    await page.click('[data-action="lessonLoad"]');
    await page.waitForFunction(() => /^ESEMPIO DIDATTICO — 03/.test(Talven360.state.p.name) && !Talven360.state.loading && Talven360.state.view === 'summary');
    const count = await sent(page);
    await page.click('.tln-scope [data-action="scopeCalculate"]');
    await dialogTitle(page, 'Nota 5 non attivabile');
    assert.equal(await sent(page), count);
  } finally {
    await app.close();
  }
});
