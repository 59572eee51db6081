'use strict';
// The management view of the health page in Chromium, served by the real executable: an
// alternative scenario computed from a loaded record (which stays as it was), the refusals of the
// scenario and action dialogs, an action saved once its verification is documented, deletion.
const test = require('node:test');
const assert = require('node:assert/strict');
const { launch } = require('./launch');
const { openHealthPage } = require('./health-page');

const LONG = 'Aspirazione localizzata potenziata e tempo ridotto per turno.';

/** A block with one complete Standard record (R 10,50 at 60 min, d 1), computed by the page itself. */
function loadBlock() {
  const basis = window.mv32PResult('pericolosa_sostanza', ['H319', 'H336'], null, 'no', []);
  const record = {
    uid: 'rec-1', recordType: 'individual', applicability: 'applicable', model: 'standard',
    nome: 'Solvente <b>di pulizia</b>', methodVersion: '28/02/2026', calculationVersion: '3.2.0',
    contextSnapshot: { mans: 'Operatore di linea', sito: 'Reparto verniciatura', data: '2026-03-02' },
    referenceScenario: 'Pulizia delle linee a fine turno, giornata tipo.', sdsReference: 'SDS rev. 4 del 2025, sezioni 2, 3 e 8',
    cmrStatus: 'no', h: basis.exportCodes.join(', '), p: basis.p, pBasis32: basis, chemicalType: 'pericolosa_sostanza',
    evalMode: 'einail', skinRelevance: 'none', skinContactPossible: 'no', skinBasis: 'Contatto diretto escluso.',
    props: 'midHigh', qtyValue: 2, qty: '1–10', uso: 'controllato', usoCute: 'controllato', ctrl: 'aspirazione',
    contact: 'nessuno', timeMinutes: 60, time: '15–120', distanceMeters: 0.5, dist: '1',
  };
  Object.assign(record, window.computeRecord(JSON.parse(JSON.stringify(record))));
  const block = window.TLN_ENGINE.methods.fresh();
  block.exposures = [record];
  window.TLN_ENGINE.methods.load(block);
  window.TLN_ENGINE.methods.view('actions');
  return JSON.stringify(record);
}

test('scenarios and improvement actions in the management view', { timeout: 120000 }, async () => {
  const app = await launch();
  try {
    const { page, dialogs } = await openHealthPage(app);
    const recordBefore = await page.evaluate(loadBlock);
    const rBefore = JSON.parse(recordBefore).Rcum;
    assert.equal(rBefore, 10.5);

    // Scenario: a too-short motivation is refused, then a halved time is compared.
    await page.click('#mvScenarioNew');
    assert.match(await page.textContent('#mvScenarioDialog'), /Nessun aggiornamento della scheda originale\./);
    assert.equal(await page.locator('#sc_ctrl option').count(), 5);
    await page.fill('#sc_name', 'Tempo dimezzato');
    await page.fill('#sc_time', '10');
    await page.fill('#sc_notes', 'Troppo breve');
    await page.click('#sc_save');
    assert.equal(dialogs.at(-1), 'Descrivi motivazione e condizioni di efficacia (almeno 15 caratteri).');
    assert.equal(await page.evaluate(() => window.TLN_ENGINE.methods.snapshot().project.pro3.scenarios.length), 0);
    await page.fill('#sc_notes', LONG);
    await page.click('#sc_save');
    const row = page.locator('#mvScenarioList tbody tr');
    await row.first().waitFor();
    const cells = await row.first().locator('td').allTextContents();
    assert.match(cells[0], /Tempo dimezzato.*Ipotetico · da verificare/);
    assert.equal(cells[1], 'Solvente <b>di pulizia</b>', 'the record name is shown as text');
    assert.equal(cells[2], '10,50');
    const stored = await page.evaluate(() => window.TLN_ENGINE.methods.snapshot().project);
    const scenario = stored.pro3.scenarios[0];
    assert.equal(scenario.after.timeMinutes, 10);
    assert.ok(scenario.after.Rcum < rBefore, 'a shorter time lowers R');
    assert.equal(cells[3], await page.evaluate((r) => window.mv32Format(r), scenario.after.Rcum));
    assert.equal(JSON.stringify(stored.exposures[0]), recordBefore, 'the source record is unchanged');
    assert.equal(await page.evaluate(() => window.MVProfessional.state.dirty), true);

    await row.first().getByText('Dettaglio').click();
    const detail = page.locator('#mvScenarioDetail');
    assert.match(await detail.textContent(), /Aspirazione localizzata potenziata/);
    const timeRow = await detail.locator('tr', { hasText: 'timeMinutes' }).locator('td').allTextContents();
    assert.deepEqual(timeRow, ['timeMinutes', '60,00', '10,00']);
    await page.click('#mvScenarioDetailOk');

    // Action: "Verificata" needs evidence, validator and date.
    await page.click('#mvActionNew');
    assert.equal(await page.textContent('#mvActionDialogTitle'), 'Nuovo intervento');
    assert.deepEqual(await page.locator('#ac_recordId option').allTextContents(), ['Generale del progetto', 'Solvente <b>di pulizia</b>']);
    await page.fill('#ac_title', 'Potenziare la captazione');
    await page.fill('#ac_owner', 'Ufficio tecnico');
    await page.selectOption('#ac_status', 'Verificata');
    await page.click('#ac_save');
    assert.equal(dialogs.at(-1), 'Per verificare l’efficacia servono evidenza, verificatore e data.');
    assert.equal(await page.evaluate(() => window.TLN_ENGINE.methods.snapshot().project.pro3.actions.length), 0);
    await page.fill('#ac_evidence', 'Misure anemometriche del 2026-04-10.');
    await page.fill('#ac_validator', 'RSPP');
    await page.fill('#ac_verified', '2026-04-10');
    await page.click('#ac_save');
    const action = page.locator('#mvActionList tbody tr');
    await action.first().waitFor();
    const actionCells = await action.first().locator('td').allTextContents();
    assert.deepEqual(actionCells.slice(0, 5), ['Potenziare la captazioneGenerale del progetto', 'Ufficio tecnico', '—', 'Verificata', 'Programmata']);

    // Editing keeps the id; the scope then names the record.
    const id = await page.evaluate(() => window.TLN_ENGINE.methods.snapshot().project.pro3.actions[0].id);
    await action.first().getByText('Modifica').click();
    assert.equal(await page.textContent('#mvActionDialogTitle'), 'Modifica intervento');
    await page.selectOption('#ac_recordId', 'rec-1');
    await page.click('#ac_save');
    await action.first().getByText('Solvente <b>di pulizia</b>').waitFor();
    const actions = await page.evaluate(() => window.TLN_ENGINE.methods.snapshot().project.pro3.actions);
    assert.deepEqual(actions.map((a) => [a.id, a.recordId, a.evidence]), [[id, 'rec-1', 'Misure anemometriche del 2026-04-10.']]);

    // Deleting asks first.
    await action.first().getByText('Elimina').click();
    assert.equal(dialogs.at(-1), 'Eliminare questo intervento?');
    await row.first().getByText('Elimina').click();
    assert.equal(dialogs.at(-1), 'Eliminare questo confronto?');
    await page.locator('#mvActionList', { hasText: 'Nessun intervento registrato.' }).waitFor();
    await page.locator('#mvScenarioList', { hasText: 'Nessuno scenario alternativo.' }).waitFor();
    const emptied = await page.evaluate(() => window.TLN_ENGINE.methods.snapshot().project.pro3);
    assert.deepEqual([emptied.scenarios.length, emptied.actions.length], [0, 0]);
  } finally {
    await app.close();
  }
});
