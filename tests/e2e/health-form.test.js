'use strict';
// The health evaluation form in Chromium, served by the real executable: a Standard record from
// the wizard and an activity record from the agent editor, the list, editing, a forced
// registration with a short SDS reference, and the project checks showing its finding.
const test = require('node:test');
const assert = require('node:assert/strict');

const { launch } = require('./launch');
const { openHealthPage } = require('./health-page');

const LONG = 'Testo documentale di almeno quindici caratteri.';

test('register, list, edit and force health records through the form', { timeout: 120000 }, async () => {
  const app = await launch();
  try {
    const { page, dialogs } = await openHealthPage(app);

    const status = page.locator('#form_validation_status');
    await assert.doesNotReject(status.getByText('Valutazione non ancora registrabile.').waitFor());

    await page.fill('#ctxMansione', 'Operatore di linea');
    await page.fill('#ctxSito', 'Reparto verniciatura');
    await page.fill('#ctxData', '2026-03-02');
    await page.check('#ctx_general_measures');
    await page.fill('#ctx_general_evidence', LONG);
    await page.selectOption('#ctx_substitution_status', 'not_available');
    await page.fill('#ctx_substitution_evidence', LONG);

    async function standard(name, sds, minutes) {
      await page.selectOption('#model_mode', 'standard');
      await page.selectOption('#w_tipo', 'pericolosa_sostanza');
      await page.check('#w_tblH input[data-code="H319"]');
      await page.check('#w_tblH input[data-code="H336"]');
      await page.click('#btnWizardApply');
      await page.fill('#s_nome', name);
      await page.fill('#s_sds_ref', sds);
      await page.selectOption('#s_cmr', 'no');
      await page.selectOption('#s_skin_relevance', 'none');
      await page.selectOption('#s_skin_contact_possible', 'no');
      await page.fill('#s_skin_basis', LONG);
      await page.selectOption('#s_eval', 'einail');
      await page.selectOption('#s_props', 'midHigh');
      await page.fill('#s_qty_value', '2');
      await page.selectOption('#s_uso', 'controllato');
      await page.selectOption('#s_ctrl', 'aspirazione');
      await page.fill('#ctrl_basis', LONG);
      await page.check('#ctrl_lev_source');
      await page.check('#ctrl_lev_effective');
      await page.check('#ctrl_lev_maintenance');
      await page.fill('#s_time_minutes', minutes);
      await page.fill('#s_distance_m', '0.5');
      await page.fill('#s_reference_scenario', LONG);
    }
    async function register() {
      await page.click('#btnAdd');
      const notice = page.locator('#mvNotice');
      if (await notice.isVisible()) await page.click('#mvNoticeOk');
    }
    const rows = page.locator('#mvRecordList tbody tr');

    await standard('Solvente di pulizia', 'SDS rev. 4 del 2025, sezioni 2, 3 e 8', '60');
    await status.getByText('Controlli di completezza superati.').waitFor();
    await register();
    await assert.doesNotReject(rows.first().getByText('Solvente di pulizia').waitFor());
    assert.match(await rows.first().textContent(), /10,50/);

    await page.selectOption('#model_mode', 'attivita');
    await page.fill('#s_nome', 'Saldatura ad arco');
    await page.selectOption('#a_model_applicable', 'yes');
    await page.fill('#a_applicability_reason', LONG);
    await page.fill('#a_materiale', 'Filo di acciaio');
    await page.fill('#a_process_description', LONG);
    await page.selectOption('#a_process_type', 'welding_arc');
    await page.fill('#a_agent_name', 'Fumi di saldatura');
    await page.selectOption('#a_agent_type', 'pericolosa_sostanza');
    await page.selectOption('#a_agent_code_pick', 'H372');
    await page.selectOption('#a_agent_route', 'systemic');
    await page.selectOption('#a_agent_cmr', 'none');
    await page.fill('#a_agent_source', 'Letteratura tecnica sui fumi');
    await page.click('#a_agent_add');
    await page.selectOption('#a_emission', 'high');
    await page.selectOption('#a_emission_basis', 'method_example');
    await page.fill('#a_emission_reason', LONG);
    await page.fill('#a_qty_value', '25');
    await page.selectOption('#a_ctrl', 'aspirazione');
    await page.fill('#ctrl_basis', LONG);
    await page.check('#ctrl_lev_source');
    await page.check('#ctrl_lev_effective');
    await page.check('#ctrl_lev_maintenance');
    await page.fill('#s_time_minutes', '180');
    await page.fill('#s_distance_m', '0.5');
    await page.fill('#s_reference_scenario', LONG);
    assert.equal(await page.inputValue('#s_p'), '5.00');
    await register();
    await rows.nth(1).getByText('Saldatura ad arco').waitFor();
    assert.match(await rows.nth(1).textContent(), /35,00/);

    await rows.nth(1).getByRole('button', { name: 'Modifica' }).click();
    assert.equal(await page.textContent('#btnAdd'), 'Aggiorna valutazione');
    await page.fill('#s_time_minutes', '10');
    await register();
    assert.equal(await rows.count(), 2);
    assert.match(await rows.nth(1).textContent(), /5,00/);

    await standard('Diluente', 'SDS rev. 1', '60');
    await status.getByText('indicare SDS/classificazione, revisione e sezioni consultate').waitFor();
    await page.check('#force_incomplete_registration');
    await status.getByText('Registrazione forzata abilitata con documentazione incompleta.').waitFor();
    await register();
    await rows.nth(2).getByText('⚠ documentazione incompleta').waitFor();
    assert.ok(dialogs.concat(await page.locator('#mvNoticeText').allTextContents()).some((m) => m === 'Valutazione registrata con documentazione incompleta da integrare.'));

    await page.click('[data-view-button="quality"]');
    const checks = page.locator('#mvQualityView');
    await checks.getByText('Registrazione forzata: indicare SDS/classificazione, revisione e sezioni consultate').waitFor();
    assert.match(await checks.textContent(), /Più agenti individualmente irrilevanti nello stesso contesto/);
  } finally {
    await app.close();
  }
});
