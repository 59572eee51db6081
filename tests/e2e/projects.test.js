'use strict';
// The projects view in Chromium through the real launcher and a real archive folder: saving and
// revisions, comparison and restore, a conflicting second window, renaming while dirty, the
// trash, a portable copy opened again, a draft that survives a browser crash, and the quit.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch } = require('./launch');
const suitePage = require('./suite-page');

const CONFLICT = /^L’archivio contiene una revisione più recente \(\d+\): ricarica il fascicolo o salvalo con un nuovo nome\.$/;

/** Start-up finished and the projects view drawn. */
async function booted(page) {
  await suitePage.booted(page);
  await page.waitForFunction(() => document.querySelector('.tln-projects'));
  return page;
}

const shell = (page, fn, arg) => page.evaluate(fn, arg);
const openState = (page) => shell(page, () => {
  const p = Talven360.state.p;
  return { id: p.id, name: p.name, revision: p.desktopRevision, company: p.company.name || '', dirty: Talven360.state.dirty, view: Talven360.state.view };
});

async function setCompany(page, name) {
  await suitePage.show(page, 'company');
  await page.fill('#content [data-path="company.name"]', name);
}

async function toast(page, pattern) {
  await page.waitForFunction((source) => {
    const box = document.getElementById('toast');
    return !box.hidden && new RegExp(source).test(box.textContent);
  }, pattern.source);
  return page.textContent('#toast');
}

async function projectsView(page) {
  await suitePage.show(page, 'projects');
  await page.waitForSelector('.tln-projects');
}

async function command(page, name, id) {
  const selector = '[data-command="' + name + '"]' + (id ? '[data-id="' + id + '"]' : '');
  await page.click(selector);
}

async function saveForm(page, title, name) {
  await page.waitForSelector('#dialog[open] form');
  assert.equal(await page.textContent('#dialogTitle'), title);
  if (name !== undefined) await page.fill('#dialogBody input[name="name"]', name);
  await page.click('#dialogBody button[type="submit"]');
}

test('save, revisions, comparison, restore, a second window, rename while dirty, trash', { timeout: 240000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    page.on('dialog', (d) => d.accept());

    // Ctrl+S on a dossier never saved asks for its name.
    await page.keyboard.press('Control+s');
    await saveForm(page, 'Salva fascicolo', 'Officina a/b');
    assert.match(await toast(page, /Revisione 1 salvata/), /^Revisione 1 salvata\.$/);
    let open = await openState(page);
    assert.equal(open.revision, 1);
    assert.equal(open.dirty, false);

    await setCompany(page, 'Rossi S.p.A.');
    await page.keyboard.press('Control+s');
    await toast(page, /Revisione 2 salvata/);
    open = await openState(page);
    assert.deepEqual([open.revision, open.dirty, open.company], [2, false, 'Rossi S.p.A.']);

    // The view lists one dossier with its figures.
    await projectsView(page);
    const row = await page.textContent('.tln-project-row');
    assert.match(row, /Officina a\/b/);
    assert.match(row, /Fascicolo aperto · In lavorazione · Salute 0 · Sicurezza 1/);
    assert.match(row, /Rev\. 2/);

    // Comparison of revisions 1 and 2 names the company.
    await command(page, 'history', open.id);
    await page.waitForSelector('#compareFrom');
    assert.equal(await page.textContent('#dialogTitle'), 'Revisioni · Officina a/b');
    await command(page, 'compare', open.id);
    await page.waitForSelector('#compareOut table');
    const rows = await page.$$eval('#compareOut tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
    assert.deepEqual(rows, [['Azienda / Ragione socialeAzienda / name', 'Assente', 'Rossi S.p.A.']]);
    assert.equal(await page.textContent('#compareOut tbody td small'), 'Azienda / name', 'the path stays as a hint under the label');
    assert.equal(await page.textContent('#compareOut strong'), '1 differenze nei dati');

    // Restoring revision 1 stores it as revision 3 and loads it.
    await command(page, 'revision-restore', open.id + ':1');
    await toast(page, /rev\. 3/);
    open = await openState(page);
    assert.deepEqual([open.revision, open.company, open.dirty], [3, '', false]);
    const history = await page.evaluate((id) => TLNStore.revisions(id), open.id);
    assert.deepEqual(history.map((r) => [r.revision, r.summary.revisionNote]), [[1, ''], [2, ''], [3, 'Ripristino della revisione 1']]);

    // A second window saves first: this window's save is refused and stays dirty.
    const other = await page.context().newPage();
    other.on('dialog', (d) => d.accept());
    await other.goto(app.base + '/');
    await booted(other);
    await command(other, 'open', open.id);
    await other.waitForFunction(() => Talven360.state.p.desktopRevision === 3 && !Talven360.state.loading);
    await setCompany(other, 'Seconda finestra');
    await other.keyboard.press('Control+s');
    await toast(other, /Revisione 4 salvata/);
    await other.close();

    await setCompany(page, 'Prima finestra');
    await page.keyboard.press('Control+s');
    assert.match(await toast(page, /revisione più recente/), CONFLICT);
    open = await openState(page);
    assert.deepEqual([open.revision, open.dirty, open.company], [3, true, 'Prima finestra']);

    // Rename while dirty: open the latest revision, change it, rename; the change stays unsaved.
    await projectsView(page);
    await command(page, 'open', open.id);
    await page.waitForFunction(() => Talven360.state.p.desktopRevision === 4 && !Talven360.state.loading);
    await setCompany(page, 'Non salvata');
    await projectsView(page);
    await command(page, 'manage', open.id);
    await page.waitForSelector('#dialog[open] [data-command="rename"]');
    assert.match(await page.textContent('#dialogBody'), /Azienda · Seconda finestra · Revisione 4/);
    await command(page, 'rename', open.id);
    await page.waitForSelector('#dialog[open] form');
    await page.selectOption('#dialogBody select[name="stage"]', 'Da riesaminare');
    await saveForm(page, 'Rinomina fascicolo', 'Officina rinominata');
    await toast(page, /Nome e stato aggiornati\./);
    open = await openState(page);
    assert.deepEqual([open.name, open.revision, open.company, open.dirty], ['Officina rinominata', 5, 'Non salvata', true]);
    const stored = await page.evaluate((id) => TLNStore.getProject(id), open.id);
    assert.deepEqual([stored.name, stored.desktopStage, stored.company.name, stored.desktopRevisionNote],
      ['Officina rinominata', 'Da riesaminare', 'Seconda finestra', 'Rinominato']);

    // Trash and recover.
    await command(page, 'manage', open.id);
    await command(page, 'trash', open.id);
    await toast(page, /Fascicolo rimosso dall’archivio\./);
    await page.waitForSelector('.tln-empty');
    open = await openState(page);
    assert.deepEqual([open.id, open.revision, open.dirty], [null, undefined, true]);
    const trashedId = stored.id;
    await command(page, 'trash-list');
    await page.waitForSelector('#dialog[open] [data-command="untrash"]');
    assert.match(await page.textContent('#dialogBody'), /Officina rinominata.*Rev\. 5/s);
    await command(page, 'untrash', trashedId);
    await toast(page, /Fascicolo recuperato dal cestino\./);
    await page.waitForSelector('.tln-project-row');
    assert.match(await page.textContent('.tln-project-row'), /Officina rinominata/);
  } finally {
    await app.close();
  }
});

test('a portable copy written by "Salva con nome" opens again as an unsaved copy', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    await setCompany(page, 'Portabile');
    await page.keyboard.press('Control+Shift+s');
    await page.waitForSelector('#dialog[open] input[name="target"]');
    await saveForm(page, 'Salva con nome', 'Copia a/b:c');
    const message = await toast(page, /Copia JSON: /);
    const file = message.replace(/^Revisione 1 salvata\. Copia JSON: /, '');
    assert.equal(path.basename(file), 'Copia a_b_c.talvenhs.json');
    const copy = JSON.parse(fs.readFileSync(file, 'utf8'));
    assert.deepEqual([copy.app, copy.id, 'desktopRevision' in copy, copy.name, copy.company.name], ['Talven', null, false, 'Copia a/b:c', 'Portabile']);

    await projectsView(page);
    const chooser = page.waitForEvent('filechooser');
    await command(page, 'open-file');
    await (await chooser).setFiles(file);
    await toast(page, /File caricato\. Salva per inserirlo nell’archivio desktop\./);
    const open = await openState(page);
    assert.deepEqual([open.id, open.revision, open.name, open.company, open.dirty], [null, undefined, 'Copia a/b:c', 'Portabile', true]);
  } finally {
    await app.close();
  }
});

test('a draft survives a browser crash and is offered again; quitting ends the launcher', { timeout: 240000 }, async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'talven-drafts-'));
  try {
    const first = await launch({ dataDir });
    try {
      const page = await booted(first.page);
      // The first change of a dossier never drafted is written within a second.
      await page.fill('#projectName', 'Bozza di prova');
      await page.waitForFunction(() => (TLNStore.draft() || {}).snapshot
        && TLNStore.draft().snapshot.name === 'Bozza di prova', null, { timeout: 30000 });
      assert.match(await page.textContent('#saveState'), /^Bozza su disco · /);
    } finally {
      await first.close();
    }

    const second = await launch({ dataDir });
    try {
      const page = await booted(second.page);
      page.on('dialog', (d) => d.accept());
      await page.waitForSelector('.tln-draft-banner');
      assert.match(await page.textContent('.tln-draft-banner'), /^Bozza disponibile · Bozza di prova/);
      await command(page, 'draft');
      await page.waitForSelector('#dialog[open] [data-command="take-draft"]');
      assert.equal(await page.textContent('#dialogTitle'), 'Recupero bozza');
      await command(page, 'take-draft');
      await toast(page, /Bozza ripristinata\./);
      const open = await openState(page);
      assert.deepEqual([open.name, open.id, open.dirty], ['Bozza di prova — recuperato', null, true]);

      await projectsView(page);
      await command(page, 'settings');
      await page.waitForSelector('#dialog[open] [data-command="quit"]');
      assert.equal(await page.inputValue('#dialogBody select[name="autosaveMinutes"]'), '3');
      await command(page, 'quit');
      await page.waitForSelector('#dialog[open] [data-command="quit-confirm"]');
      await command(page, 'quit-confirm');
      await page.waitForSelector('text=Sessione terminata');
      assert.deepEqual(await second.launcher.exited, { code: 0, signal: null });
      // The unsaved copy was written as a draft before the launcher ended.
      const draft = JSON.parse(execFileSync('sqlite3', [path.join(dataDir, 'talven-archivio.sqlite'),
        "SELECT data FROM records WHERE key = 'current'"], { encoding: 'utf8' }));
      assert.deepEqual([draft.snapshot.name, draft.projectRevision, draft.dirty], ['Bozza di prova — recuperato', 0, true]);
    } finally {
      await second.close();
    }
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
});

test('store errors carry status and conflict; a duplicate with the company only; folder switches', { timeout: 180000 }, async () => {
  const app = await launch();
  const elsewhere = fs.mkdtempSync(path.join(os.tmpdir(), 'talven-other-'));
  try {
    const page = await booted(app.page);
    page.on('dialog', (d) => d.accept());
    const errors = await page.evaluate(async () => {
      const caught = async (fn) => {
        try { await fn(); return null; } catch (err) { return [err.message, err.status, err.conflict, err.cancelled]; }
      };
      const p = await Talven360.sync();
      const saved = await TLNStore.save(Object.assign({}, p, { name: 'Base' }), { newProject: true });
      await TLNStore.save(Object.assign({}, p, { id: saved.id, desktopRevision: 1 }), {});
      return {
        stale: await caught(() => TLNStore.save(Object.assign({}, p, { id: saved.id, desktopRevision: 1 }), {})),
        missing: await caught(() => TLNStore.getProject('nessuno')),
        badSettings: await caught(() => TLNStore.settingsWrite({ autosaveMinutes: 7 })),
        staleTrash: await caught(() => TLNStore.del('projects', saved.id, 1)),
        noRecord: await TLNStore.get('drafts', 'assente'),
        revisions: (await TLNStore.revisions(saved.id)).map((r) => r.revision),
      };
    });
    assert.match(errors.stale[0], CONFLICT);
    assert.deepEqual(errors.stale.slice(1), [409, true, false]);
    assert.deepEqual(errors.missing, ['Fascicolo non trovato nell’archivio.', 404, false, false]);
    assert.deepEqual(errors.badSettings.slice(1), [400, false, false]);
    assert.deepEqual(errors.staleTrash.slice(1), [409, true, false]);
    assert.equal(errors.noRecord, null);
    assert.deepEqual(errors.revisions, [1, 2]);

    // A duplicate with the company only: a new dossier with empty engine blocks and no inventory.
    await page.evaluate(() => { Talven360.state.p.inventory.push({ id: 'i1', name: 'Acetone', revision: 3, links: [], verified: true }); });
    await setCompany(page, 'Società duplicata');
    await page.keyboard.press('Control+s');
    await saveForm(page, 'Salva fascicolo', 'Originale');
    await toast(page, /Revisione 1 salvata/);
    const id = (await openState(page)).id;
    await projectsView(page);
    await command(page, 'manage', id);
    await command(page, 'duplicate', id);
    await page.waitForSelector('#dialog[open] select[name="content"]');
    await page.selectOption('#dialogBody select[name="content"]', 'company');
    await saveForm(page, 'Duplica fascicolo');
    await toast(page, /Copia creata nell’archivio\./);
    const copy = await page.evaluate(async () => {
      const entry = (await TLNStore.list()).find((e) => e.name === 'Originale — copia');
      const p = await TLNStore.getProject(entry.id);
      return { revision: p.desktopRevision, company: p.company.name, inventory: p.inventory.length, note: p.desktopRevisionNote,
        scenarios: p.safety.scenarios.length, code: p.safety.document.code, healthName: p.health.name };
    });
    assert.deepEqual(copy, { revision: 1, company: 'Società duplicata', inventory: 0, note: 'Duplicazione del fascicolo',
      scenarios: 1, code: '-SIC', healthName: 'Originale — copia · Salute' });

    // The same folder keeps the open dossier's identity; another one makes it an unsaved copy.
    const useFolder = async (folder) => {
      await page.evaluate(() => { document.getElementById('toast').hidden = true; });
      await command(page, 'settings');
      await command(page, 'change-folder');
      await page.fill('#folderPath', folder);
      await command(page, 'use-folder');
      return toast(page, /^Archivio aperto · /);
    };
    await useFolder(app.dataDir || await page.evaluate(() => TLNStore.info().dataDir));
    assert.deepEqual(await openState(page).then((o) => [o.id, o.revision, o.dirty]), [id, 1, false]);
    assert.equal(await useFolder(elsewhere), 'Archivio aperto · ' + fs.realpathSync(elsewhere));
    assert.deepEqual(await openState(page).then((o) => [o.id, o.revision, o.dirty, o.view]), [null, undefined, true, 'projects']);
    await page.waitForSelector('.tln-empty');
  } finally {
    await app.close();
    fs.rmSync(elsewhere, { recursive: true, force: true });
  }
});
