'use strict';
// The health engine's own archive inside the suite, through the real launcher and Chromium:
// Ctrl+S in a health field saves the suite's dossier; projects saved in the engine's archive,
// with revisions, a profile and a library entry, are records of the archive service found again
// after a restart on another port with a new browser profile, are in the archive backup and come
// back when that backup is restored into an empty archive; opening one replaces the suite's
// health part after a confirmation and marks the dossier changed.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch, archiveRecordKeys, occupyPort } = require('./launch');
const { booted, loadExample, show } = require('./suite-page');

const NAME = 'Reparto verniciatura (prova)';
const PROFILE = 'Ufficio tecnico';
const healthFrame = (page) => page.frame({ url: /modules\/health\/index\.html/ });

async function healthView(page) {
  await show(page, 'health');
  const frame = healthFrame(page);
  await frame.waitForFunction(() => window.MVSessionView && MVSessionView.ready);
  return frame;
}

const healthRecords = (page) => archiveRecordKeys(page, 'TLN:H:');

test('health projects saved inside the suite survive a restart on another port, a new browser profile and a backup restore', { timeout: 300000 }, async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'talven-health-sessions-'));
  let blocker;
  let backup;
  let savedId;
  try {
    let port;
    {
      const app = await launch({ dataDir });
      try {
        const { page } = app;
        const questions = [];
        page.on('dialog', (d) => { questions.push(d.message()); d.accept(); });
        port = Number(new URL(app.base).port);
        await booted(page);
        await loadExample(page);
        let frame = await healthView(page);
        assert.equal(await frame.evaluate(() => MVSessionView.store.mode), 'archivio');

        // Ctrl+S in a health field is the suite's save.
        await frame.focus('#ctxMansione');
        await page.keyboard.press('Control+s');
        await page.waitForSelector('#dialog[open] form');
        await page.click('#dialogBody button[type="submit"]');
        await page.waitForFunction(() => /revisione 1/.test(document.getElementById('saveState').textContent));
        assert.equal(await frame.evaluate(() => document.getElementById('sessDialog').open), false, 'the engine dialog stays closed');

        frame = await healthView(page);
        await frame.click('#sessOpen');
        await frame.fill('#userProfileNew', PROFILE);
        await frame.click('#userProfileCreate');
        await frame.waitForFunction((p) => document.getElementById('userProfile').value === p, PROFILE);
        await frame.fill('#sessName', NAME);
        await frame.click('#sessSave');
        await frame.waitForFunction(() => /revisione 1 · nessuna modifica/.test(document.getElementById('sessStatus').textContent));
        await frame.click('#sessSave');
        await frame.waitForFunction(() => /revisione 2 · nessuna modifica/.test(document.getElementById('sessStatus').textContent));
        savedId = await frame.evaluate(() => MVProfessional.state.id);
        await frame.evaluate((p) => MVSessions.addLibrary(MVSessionView.store, MVProfessional.exposures[0], p), PROFILE);
        const keys = await healthRecords(page);
        for (const key of ['TLN:H:SESSION:' + savedId, 'TLN:H:USERS', 'TLN:H:current_user']) assert.ok(keys.includes(key), key);
        assert.ok(keys.some((k) => k.startsWith('TLN:H:LIBRARY:')));
        await page.screenshot({ path: path.join(os.tmpdir(), 'talven-health-sessions-dialog.png') });
      } finally {
        await app.close();
      }
    }

    blocker = await occupyPort(port);
    {
      const app = await launch({ dataDir });
      try {
        const { page } = app;
        const questions = [];
        page.on('dialog', (d) => { questions.push(d.message()); d.accept(); });
        assert.notEqual(Number(new URL(app.base).port), port);
        await booted(page);
        const frame = await healthView(page);
        await frame.click('#sessOpen');
        await frame.waitForFunction((id) => !!document.querySelector('#sessList option[value="' + id + '"]'), savedId);
        assert.equal(await frame.inputValue('#userProfile'), PROFILE, 'the current profile is kept');
        const stored = await frame.evaluate((id) => MVSessions.getSessionById(MVSessionView.store, id), savedId);
        assert.deepEqual([stored.name, stored.pro3.revision, stored.history3.length], [NAME, 2, 1]);
        assert.equal((await frame.evaluate((p) => MVSessions.listLibrary(MVSessionView.store, p), PROFILE)).length, 1);

        assert.equal(await page.evaluate(() => Talven360.state.dirty), false);
        await frame.selectOption('#sessList', savedId);
        await frame.click('#sessLoad');
        await frame.waitForFunction((id) => MVProfessional.state.id === id, savedId);
        assert.match(questions[0], /sostituisce la parte Salute del fascicolo aperto nella suite/);
        await page.waitForFunction(() => Talven360.state.dirty === true);
        assert.equal(await frame.inputValue('#p3ProjectName'), NAME);
        await page.screenshot({ path: path.join(os.tmpdir(), 'talven-health-sessions.png') });
        backup = await page.evaluate(async () => (await fetch('/api/backup')).json());
        assert.ok(Object.keys(backup.archive.drafts).includes('TLN:H:SESSION:' + savedId));
      } finally {
        await app.close();
      }
    }
  } finally {
    if (blocker) blocker.close();
    fs.rmSync(dataDir, { recursive: true, force: true });
  }

  const app = await launch();
  try {
    const { page } = app;
    await booted(page);
    assert.deepEqual(await healthRecords(page), [], 'an untouched archive holds no health record');
    const answer = await page.evaluate(async (snapshot) => (await fetch('/api/restore', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(snapshot),
    })).json(), backup);
    assert.ok(answer && typeof answer === 'object');
    const frame = await healthView(page);
    const stored = await frame.evaluate((id) => MVSessions.getSessionById(MVSessionView.store, id), savedId);
    assert.deepEqual([stored.name, stored.history3.length], [NAME, 1]);
  } finally {
    await app.close();
  }
});

test('on its own the page exchanges records by CSV and refuses a bad JSON backup, changing nothing', { timeout: 120000 }, async () => {
  const { openHealthPage } = require('./health-page');
  const app = await launch();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'talven-health-csv-'));
  try {
    const { page, dialogs } = await openHealthPage(app);
    await page.waitForFunction(() => window.MVSessionView && MVSessionView.ready);
    assert.equal(await page.evaluate(() => MVSessionView.store.mode), 'locale');
    await page.evaluate(() => {
      const r = { uid: 'e1', recordType: 'individual', applicability: 'applicable', model: 'standard', nome: '=HYPERLINK("x")',
        sdsReference: 'SDS rev. 1', p: 8, props: 'solid', qty: '0.1–1', uso: 'controllato', ctrl: 'aspirazione', time: '15–120',
        dist: '1', evalMode: 'einail', referenceScenario: 'Travaso, pulizia, carico, scarico, controllo, ripresa' };
      MVProfessional.applyProject({ name: 'Prova CSV', ctx: { mans: 'Verniciatore' }, exposures: [Object.assign(r, computeRecord(r))] });
    });
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#csvExport')]);
    assert.equal(download.suggestedFilename(), 'Valutazione per Verniciatore.csv');
    const file = path.join(folder, 'export.csv');
    await download.saveAs(file);
    const text = fs.readFileSync(file, 'utf8');
    assert.ok(text.startsWith('\uFEFFSchema;'));
    assert.match(text, /;"'=HYPERLINK\(""x""\)";/);

    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#csvImport')]);
    await chooser.setFiles(file);
    await page.waitForFunction(() => MVProfessional.exposures.length === 2);
    assert.equal(dialogs.pop(), 'Importate 1 righe.');
    const back = await page.evaluate(() => MVProfessional.exposures.map((r) => [r.nome, r.Rcum, r.referenceScenario]));
    assert.deepEqual(back[1], back[0]);
    assert.equal(await page.evaluate(() => MVProfessional.state.dirty), true);

    const bad = path.join(folder, 'bad.json');
    fs.writeFileSync(bad, JSON.stringify({ schema: 'foo', sessions: [{ name: 'X', exposures: [] }] }));
    await page.keyboard.press('Control+s');
    await page.waitForSelector('#sessDialog[open]');
    const [jsonChooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#sessImport')]);
    await jsonChooser.setFiles(bad);
    for (let i = 0; i < 50 && !dialogs.includes('Schema di backup non supportato: foo'); i += 1) await page.waitForTimeout(100);
    assert.ok(dialogs.includes('Schema di backup non supportato: foo'), dialogs.join(' | '));
    assert.equal(await page.evaluate(() => MVSessions.listSessions(MVSessionView.store, 'default').then((l) => l.length)), 0);
    assert.equal(await page.evaluate(() => MVProfessional.exposures.length), 2, 'the open project is unchanged');
    await page.waitForFunction(() => localStorage.getItem('TLN:H:DRAFTS') !== null);
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('TLN:H:DRAFTS')).default.project.exposures.length), 2,
      'the unsaved work is in the automatic draft');

    // Two saves, then the first revision restored as a new project.
    await page.click('#sessSave');
    await page.waitForFunction(() => /revisione 1 · nessuna modifica/.test(document.getElementById('sessStatus').textContent));
    await page.click('#sessSave');
    await page.waitForFunction(() => /revisione 2 · nessuna modifica/.test(document.getElementById('sessStatus').textContent));
    await page.click('#sessRevisionsOpen');
    await page.waitForSelector('#sessRevisions:not([hidden]) [data-restore="0"]');
    assert.match(await page.textContent('#sessRevisions'), /Revisione.*Archiviata il.*Schede.*Operazione.*1\s*\d\d\/\d\d\/\d{4}, \d\d:\d\d\s*2/);
    await page.screenshot({ path: path.join(os.tmpdir(), 'talven-health-sessions-alone.png') });
    await page.click('#sessRevisions [data-restore="0"]');
    await page.waitForFunction(() => / · ripristino /.test(MVProfessional.state.name));
    assert.equal(await page.evaluate(() => MVSessions.listSessions(MVSessionView.store, 'default').then((l) => l.length)), 2);

    // The personal library: a record's identification reused as a new record, its exposure left empty.
    await page.evaluate(() => MVSessionView.commands.addLibrary(0));
    await page.keyboard.press('Control+s');
    await page.waitForSelector('#libList option:not([disabled])');
    assert.match(await page.textContent('#libList'), /Sostanza \/ miscela · =HYPERLINK\("x"\)/);
    await page.screenshot({ path: path.join(os.tmpdir(), 'talven-health-library.png') });
    await page.selectOption('#libList', { index: 0 });
    await page.click('#libApply');
    await page.waitForFunction(() => !document.getElementById('sessDialog').open);
    assert.deepEqual(await page.evaluate(() => [MVProfessional.exposures.length, MVPage.state.editing, document.getElementById('btnAdd').textContent,
      document.getElementById('s_sds_ref').value, document.getElementById('s_qty').value]),
    [2, -1, 'Aggiungi alla valutazione', 'SDS rev. 1', '']);

    // The project layer as the management views call it: list, backup of one project, save.
    const ids = await page.evaluate(() => MVProfessional.all().then((l) => l.map((s) => s.id)));
    assert.equal(ids.length, 2);
    const [one] = await Promise.all([page.waitForEvent('download'), page.evaluate((id) => MVProfessional.backup([id]), ids[0])]);
    const backupFile = path.join(folder, 'one.json');
    await one.saveAs(backupFile);
    assert.match(one.suggestedFilename(), /^Backup_MOVARISCH_INTEGRATO_4_0_\d{4}-\d\d-\d\d\.json$/);
    assert.deepEqual(JSON.parse(fs.readFileSync(backupFile, 'utf8')).sessions.map((s) => s.id), [ids[0]]);
    const stored = await page.evaluate(() => MVProfessional.save().then((s) => s.pro3.revision));
    assert.equal(stored, 2);
    assert.equal(await page.textContent('#sessToast'), 'Salvataggio completato · revisione 2');
    assert.equal(await page.textContent('#p3Status'), 'default · revisione 2 · nessuna modifica in sospeso');
    await page.fill('#p3Company', 'Officine Rossi');
    await page.waitForFunction(() => /modifiche non salvate$/.test(document.getElementById('p3Status').textContent));
    await page.screenshot({ path: path.join(os.tmpdir(), 'talven-health-status.png') });
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
    await app.close();
  }
});
