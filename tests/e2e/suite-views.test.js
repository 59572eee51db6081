'use strict';
// The suite's data views in Chromium, served by the real executable with both real engines:
// company data applied to the engines, the logo checked by its bytes, an inventory item linked
// to a health record and then changed, items prepared in the engines, and the joined plan.
const test = require('node:test');
const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const { launch } = require('./launch');
const { booted, loadExample, show } = require('./suite-page');

function snapshots(page) {
  return page.evaluate(async () => {
    const [h, s] = await Promise.all([Talven360.rpc('health', 'snapshot'), Talven360.rpc('safety', 'snapshot')]);
    return { health: h.project, safety: s.project };
  });
}

async function toast(page, text) {
  await page.locator('#toast', { hasText: text }).waitFor();
}

/** A real RGB PNG of the given size (plain colour), with an optional text chunk of `pad` bytes. */
function png(width, height, pad) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(body));
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x5a)]);
  const raw = Buffer.concat(new Array(height).fill(row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    ...(pad ? [chunk('tEXt', Buffer.concat([Buffer.from('Comment\0'), Buffer.alloc(pad, 0x41)]))] : []),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]);
}

const GIF = Buffer.from('R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==', 'base64');

test('company data reach both engines, and the logo is kept, refused or removed by its bytes', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    await show(page, 'company');
    const values = {
      'company.name': 'Officine <Rossi> S.r.l.', 'company.site': 'Stabilimento di Prato', 'company.employer': 'Mario Rossi',
      'document.code': 'DVR-CH-01', 'document.revision': '02', 'document.healthConclusion': 'Rischio non irrilevante in verniciatura.',
    };
    for (const [path, value] of Object.entries(values)) await page.fill('[data-path="' + path + '"]', value);
    const stored = await page.evaluate(() => ({ c: Talven360.state.p.company, d: Talven360.state.p.document, dirty: Talven360.state.dirty }));
    assert.equal(stored.c.name, 'Officine <Rossi> S.r.l.');
    assert.equal(stored.d.healthConclusion, 'Rischio non irrilevante in verniciatura.');
    assert.equal(stored.dirty, true, 'each edit marks the dossier changed at once');
    assert.equal(await page.getAttribute('[data-path="company.name"]', 'maxlength'), '3000');
    assert.equal(await page.getAttribute('[data-path="document.scope"]', 'maxlength'), '16000');

    // A real PNG, larger than the stored box: reduced and kept as PNG.
    await page.setInputFiles('#companyLogo', { name: 'logo.png', mimeType: 'image/png', buffer: png(1500, 300) });
    await page.waitForFunction(() => Talven360.state.p.company.logo);
    const logo = await page.evaluate(() => Talven360.state.p.company.logo);
    assert.deepEqual([logo.width, logo.height], [1000, 200]);
    assert.equal(Buffer.from(logo.base64, 'base64').subarray(1, 4).toString(), 'PNG');
    await page.locator('#content [data-action="removeLogo"]').waitFor();

    const refusals = [
      ['a 2.1 MB PNG', { name: 'grande.png', mimeType: 'image/png', buffer: png(40, 20, Math.round(2.1 * 1024 * 1024)) }, 'Il logo supera 2 MB: file non accettato.'],
      ['a GIF', { name: 'logo.gif', mimeType: 'image/gif', buffer: GIF }, 'Il logo deve essere un’immagine PNG o JPEG.'],
      ['a GIF declared as PNG', { name: 'logo.png', mimeType: 'image/png', buffer: GIF }, 'Il logo deve essere un’immagine PNG o JPEG.'],
    ];
    for (const [name, file, message] of refusals) {
      await page.setInputFiles('#companyLogo', file);
      await toast(page, message);
      assert.equal(await page.evaluate(() => Talven360.state.p.company.logo.base64), logo.base64, name + ': the old logo stays');
      await page.evaluate(() => { document.getElementById('toast').hidden = true; document.getElementById('toast').textContent = ''; });
    }

    await page.click('#content [data-action="applyCompany"]');
    await toast(page, 'Dati di azienda e documento applicati ai moduli Salute e Sicurezza.');
    let blocks = await snapshots(page);
    assert.equal(blocks.health.ctx.azienda, 'Officine <Rossi> S.r.l.');
    assert.equal(blocks.health.pro3.dvr4.company.dl, 'Mario Rossi');
    assert.equal(blocks.health.pro3.dvr4.document.code, 'DVR-CH-01-SAL');
    assert.equal(blocks.health.pro3.dvr4.document.logo.base64, logo.base64);
    assert.equal(blocks.safety.company.name, 'Officine <Rossi> S.r.l.');
    assert.equal(blocks.safety.document.code, 'DVR-CH-01-SIC');
    assert.equal(blocks.safety.company.logo, 'data:image/png;base64,' + logo.base64);
    for (const scenario of blocks.safety.scenarios) {
      assert.equal(scenario.state.form.fields.companyName, 'Officine <Rossi> S.r.l.');
      assert.equal(scenario.state.form.fields.revision, '02');
    }

    // An import that brought other company data left an open reconciliation entry.
    await page.evaluate(() => Talven360.state.p.reviewLog.push({ at: '2026-03-01T09:00:00.000Z', note: 'Ragione sociale importata diversa: Rossi SpA.' }));
    const reconciliation = () => page.evaluate(() => Talven360.issues().filter((f) => f.scope === 'Importazione / raccordo').map((f) => f.issue));
    assert.deepEqual(await reconciliation(), ['Ragione sociale importata diversa: Rossi SpA.']);
    await page.click('#content [data-action="resolveImports"]');
    const dialog = page.locator('#dialogBody');
    await dialog.getByText('Ragione sociale importata diversa: Rossi SpA.').waitFor();
    await dialog.locator('[name="verifier"]').fill('Ing. Bianchi');
    await dialog.locator('[name="note"]').fill('Denominazione verificata in visura camerale.');
    await dialog.getByRole('button', { name: 'Conferma raccordo' }).click();
    await page.waitForFunction(() => !document.getElementById('dialog').open);
    assert.deepEqual(await reconciliation(), []);
    const entry = await page.evaluate(() => Talven360.state.p.reviewLog.at(-1));
    assert.equal(entry.resolved, true);
    assert.equal(entry.verifier, 'Ing. Bianchi');
    assert.equal(entry.resolution, 'Denominazione verificata in visura camerale.');

    await page.click('#content [data-action="removeLogo"]');
    await page.waitForFunction(() => !('logo' in Talven360.state.p.company));
    assert.equal(await page.locator('#content [data-action="removeLogo"]').count(), 0);
    await page.evaluate(() => { document.getElementById('toast').hidden = true; });
    await page.click('#content [data-action="applyCompany"]');
    await toast(page, 'Dati di azienda e documento applicati ai moduli Salute e Sicurezza.');
    blocks = await snapshots(page);
    assert.equal(blocks.health.pro3.dvr4.document.logo, undefined);
    assert.equal(blocks.safety.company.logo, undefined);
  } finally {
    await app.close();
  }
});

test('an inventory item linked to a health record, changed, found again, prepared in both engines and removed', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    const answers = { confirm: true };
    page.on('dialog', (dialog) => (answers.confirm ? dialog.accept() : dialog.dismiss()));
    await loadExample(page);
    await show(page, 'inventory');
    const cards = page.locator('#content .tln-item');
    assert.equal(await cards.count(), 3);

    const search = page.locator('#inventorySearch');
    await search.pressSequentially('h334');
    assert.equal(await cards.count(), 1);
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.selectionStart]), ['inventorySearch', 4],
      'the caret stays in the search box after each redraw');
    await search.fill('');
    await search.dispatchEvent('input');
    assert.equal(await cards.count(), 3);

    await page.click('#content [data-action="productAdd"]');
    await page.locator('#dialogTitle', { hasText: 'Nuovo prodotto o processo' }).waitFor();
    const dialog = page.locator('#dialogBody');
    await dialog.locator('[name="name"]').fill('Acetone tecnico');
    await dialog.locator('[name="cas"]').fill('67-64-1');
    await dialog.locator('[name="codes"]').fill('H225, H319, H336');
    await dialog.locator('[name="sds"]').fill('SDS rev. 4 del 01/02/2026');
    assert.equal(await dialog.locator('[name="kind"]').inputValue(), 'prodotto');
    await dialog.getByRole('button', { name: 'Conserva nell’inventario' }).click();
    const card = page.locator('#content .tln-item', { hasText: 'Acetone tecnico' });
    await card.waitFor();
    assert.match(await card.textContent(), /revisione 1/);

    const target = await page.evaluate(() => Talven360.rows().health[0]);
    await card.getByRole('button', { name: 'Collega / riesamina schede' }).click();
    await page.locator('#dialogTitle', { hasText: 'Associazioni e riesame — Acetone tecnico' }).waitFor();
    await dialog.locator('input[name="link"][value="health:' + target.id + '"]').check();
    await dialog.locator('[name="verifier"]').fill('Ing. Bianchi');
    await dialog.locator('[name="note"]').fill('Identità e SDS coerenti con la scheda.');
    await dialog.getByRole('button', { name: 'Conferma collegamenti e riesame' }).click();
    await page.waitForFunction(() => !document.getElementById('dialog').open);
    const findings = () => page.evaluate(() => Talven360.issues().filter((f) => f.scope === 'Acetone tecnico').map((f) => f.issue));
    assert.deepEqual(await findings(), ['Identificazione / SDS non confermata.']);
    assert.doesNotMatch(await card.textContent(), /Valutazioni da riesaminare/);

    await card.getByRole('button', { name: 'Modifica' }).click();
    await page.locator('#dialogTitle', { hasText: 'Modifica inventario' }).waitFor();
    await dialog.locator('[name="sds"]').fill('SDS rev. 5 del 01/03/2026');
    await dialog.getByRole('button', { name: 'Conserva nell’inventario' }).click();
    await card.getByText('Valutazioni da riesaminare').waitFor();
    assert.match(await card.textContent(), /revisione 2/);
    assert.deepEqual(await findings(), ['Identificazione / SDS non confermata.', 'Inventario modificato: riesaminare la valutazione health.']);

    await page.click('#content [data-action="deriveInventory"]');
    await toast(page, ' voci proposte senza fusione per somiglianza del nome.');
    const afterFirst = await page.evaluate(() => Talven360.state.p.inventory.length);
    await page.click('#content [data-action="deriveInventory"]');
    await toast(page, '0 voci proposte senza fusione per somiglianza del nome.');
    assert.equal(await page.evaluate(() => Talven360.state.p.inventory.length), afterFirst);

    const before = await snapshots(page);
    await card.getByRole('button', { name: 'Predisponi in Salute' }).click();
    await page.waitForFunction(() => Talven360.state.view === 'health');
    const health = page.frameLocator('#healthFrame');
    assert.equal(await health.locator('#s_nome').inputValue(), 'Acetone tecnico');
    assert.equal(await health.locator('#s_cas').inputValue(), '67-64-1');
    assert.equal(await health.locator('#s_sds_ref').inputValue(), 'SDS rev. 5 del 01/03/2026');
    assert.equal(await health.locator('#s_h').inputValue(), '', 'no hazard code is carried over');
    const afterHealth = await snapshots(page);
    assert.equal(afterHealth.health.exposures.length, before.health.exposures.length, 'the record is left unregistered');

    // The form now holds an unregistered record: declining the replacement keeps it.
    await show(page, 'inventory');
    answers.confirm = false;
    const asked = page.waitForEvent('dialog');
    await page.locator('#content .tln-item').first().getByRole('button', { name: 'Predisponi in Salute' }).click();
    assert.match((await asked).message(), /valutazione in compilazione non registrata/);
    await page.evaluate(() => Talven360.rpc('health', 'summary')); // answered after the preparation, in order
    assert.equal(await health.locator('#s_nome').inputValue(), 'Acetone tecnico');
    answers.confirm = true;

    await show(page, 'inventory');
    await card.getByRole('button', { name: 'Predisponi in Sicurezza' }).click();
    await page.waitForFunction(() => Talven360.state.view === 'safety');
    const afterSafety = await snapshots(page);
    assert.equal(afterSafety.safety.scenarios.length, before.safety.scenarios.length + 1);
    const scenario = afterSafety.safety.scenarios.at(-1);
    assert.equal(scenario.name, 'Acetone tecnico');
    assert.equal(scenario.state.form.fields.chemical, 'Acetone tecnico');
    assert.deepEqual(scenario.state.form.selectedH, []);
    assert.equal(scenario.state.calculated, false);
    assert.equal(scenario.review.fields.sds, 'SDS rev. 5 del 01/03/2026');

    await show(page, 'inventory');
    await card.getByRole('button', { name: 'Rimuovi' }).click();
    await card.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => Talven360.state.p.inventory.some((i) => i.name === 'Acetone tecnico')), false);
  } finally {
    await app.close();
  }
});

const LONG = 'Testo documentale di almeno quindici caratteri.';
/** Everything a Standard record needs besides its name, CAS, SDS and P (ids of the health form's controls). */
const STANDARD = {
  ctxMansione: 'Operatore di linea', ctxSito: 'Reparto verniciatura', ctxData: '2026-03-02', ctx_general_measures: true,
  ctx_general_evidence: LONG, ctx_substitution_status: 'not_available', ctx_substitution_evidence: LONG,
  s_sds_ref: 'SDS rev. 4 del 2025, sezioni 2-3-8', s_cmr: 'no', s_skin_relevance: 'none', s_skin_contact_possible: 'no',
  s_skin_basis: LONG, s_eval: 'einail', s_props: 'midHigh', s_qty_value: '2', s_uso: 'controllato', s_ctrl: 'aspirazione',
  ctrl_basis: LONG, ctrl_lev_source: true, ctrl_lev_effective: true, ctrl_lev_maintenance: true,
  s_time_minutes: '60', s_distance_m: '0.5', s_reference_scenario: LONG,
};

test('items prepared in a new dossier stay linked: the starter scenario is used, the health record once registered', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    page.on('dialog', (dialog) => dialog.accept());
    await show(page, 'inventory');
    await page.click('#content [data-action="productAdd"]');
    const dialog = page.locator('#dialogBody');
    await dialog.locator('[name="name"]').fill('Acetone tecnico');
    await dialog.locator('[name="cas"]').fill('67-64-1');
    await dialog.getByRole('button', { name: 'Conserva nell’inventario' }).click();
    const card = page.locator('#content .tln-item', { hasText: 'Acetone tecnico' });
    const starter = await page.evaluate(() => Talven360.state.p.safety.scenarios[0].id);

    await card.getByRole('button', { name: 'Predisponi in Sicurezza' }).click();
    await page.waitForFunction(() => Talven360.state.p.inventory[0].links.length === 1);
    const afterSafety = await page.evaluate(() => ({
      scenarios: Talven360.state.p.safety.scenarios.map((x) => [x.id, x.name]),
      links: Talven360.state.p.inventory[0].links.map((l) => [l.module, l.id, l.revision]),
      reviews: Talven360.state.p.reviewLog.map((r) => [r.product, r.revision, r.resolved]),
    }));
    const itemId = await page.evaluate(() => Talven360.state.p.inventory[0].id);
    assert.deepEqual(afterSafety.scenarios, [[starter, 'Acetone tecnico']], 'no empty scenario is left beside the prepared one');
    assert.deepEqual(afterSafety.links, [['safety', starter, 1]]);
    assert.deepEqual(afterSafety.reviews, [[itemId, 1, true]]);

    await show(page, 'inventory');
    await card.getByRole('button', { name: 'Predisponi in Salute' }).click();
    await page.waitForFunction(() => Talven360.state.view === 'health');
    const frame = page.frames().find((f) => f.url().includes('modules/health/'));
    await frame.evaluate((values) => {
      for (const [id, value] of Object.entries(values)) {
        const el = document.getElementById(id);
        if (el.type === 'checkbox') el.checked = value; else el.value = value;
        el.dispatchEvent(new Event('change', { bubbles: true }));
      }
    }, STANDARD);
    await frame.selectOption('#w_tipo', 'pericolosa_sostanza');
    await frame.check('#w_tblH input[data-code="H319"]');
    await frame.click('#btnWizardApply');
    assert.equal(await frame.inputValue('#s_nome'), 'Acetone tecnico');
    await frame.click('#btnAdd');
    await frame.click('#mvNoticeOk');

    await show(page, 'inventory');
    const links = await page.evaluate(() => ({
      links: Talven360.state.p.inventory[0].links.map((l) => [l.module, l.id, l.revision]),
      record: Talven360.state.p.health.exposures.map((r) => [r.uid, r.nome]),
      reviews: Talven360.state.p.reviewLog.length,
    }));
    assert.equal(links.record.length, 1);
    assert.deepEqual(links.record[0][1], 'Acetone tecnico');
    assert.deepEqual(links.links, [['safety', starter, 1], ['health', links.record[0][0], 1]]);
    assert.equal(links.reviews, 2);
    await page.click('#content [data-action="deriveInventory"]');
    await toast(page, '0 voci proposte senza fusione per somiglianza del nome.');
    assert.equal(await page.evaluate(() => Talven360.state.p.inventory.length), 1, 'no duplicate of the prepared product');
  } finally {
    await app.close();
  }
});

test('a cross-cutting action joins the engines\' actions, and an incomplete verification is refused', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    await loadExample(page);
    await show(page, 'actions');
    const rows = page.locator('#content .tln-actions tbody tr');
    const joined = await page.evaluate(() => Talven360.combinedActions().length);
    assert.equal(await rows.count(), joined);

    await page.click('#content [data-action="actionAdd"]');
    await page.locator('#dialogTitle', { hasText: 'Intervento trasversale' }).waitFor();
    const dialog = page.locator('#dialogBody');
    assert.deepEqual(await Promise.all(['scope', 'priority', 'status'].map((n) => dialog.locator('[name="' + n + '"]').inputValue())),
      ['Salute e sicurezza', 'Alta', 'Pianificata']);
    await dialog.locator('[name="title"]').fill('Verifica annuale delle cappe');
    await dialog.locator('[name="owner"]').fill('RSPP di stabilimento');
    await dialog.locator('[name="status"]').fill(' VERIFICATA');
    await dialog.locator('[name="evidence"]').fill('Misura della velocità di cattura');
    await dialog.locator('[name="verifier"]').fill('Ing. Verdi');
    await dialog.getByRole('button', { name: 'Conserva intervento' }).click();
    await dialog.getByText('Per verificare l’efficacia occorrono evidenza, verificatore e data.').waitFor();
    assert.equal(await page.evaluate(() => document.getElementById('dialog').open), true, 'the dialog stays open');
    assert.equal(await page.evaluate(() => Talven360.state.p.actions.length), 1);

    await dialog.locator('[name="verifiedDate"]').fill('2026-03-01');
    await dialog.getByRole('button', { name: 'Conserva intervento' }).click();
    await page.waitForFunction(() => !document.getElementById('dialog').open);
    assert.equal(await rows.count(), joined + 1);
    const origins = await rows.locator('td:first-child strong').allTextContents();
    assert.ok(origins.includes('Salute') && origins.includes('Sicurezza'), 'the engines\' actions stay in the plan');
    const added = rows.filter({ hasText: 'Verifica annuale delle cappe' });
    assert.match(await added.textContent(), /^Integrata/);
    assert.match(await added.textContent(), /RSPP di stabilimento/);

    await added.getByRole('button', { name: 'Modifica' }).click();
    await dialog.locator('[name="priority"]').fill('Media');
    await dialog.getByRole('button', { name: 'Conserva intervento' }).click();
    await page.waitForFunction(() => !document.getElementById('dialog').open);
    assert.equal(await rows.count(), joined + 1);
    assert.equal(await page.evaluate(() => Talven360.state.p.actions.at(-1).priority), 'Media');
  } finally {
    await app.close();
  }
});
