'use strict';
// The evaluation form in the page's DOM: the completeness panel and its jumps, the forced
// registration box, registration of a Standard and an activity record, editing, the list and
// the synthesis guard.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadDom, WEB } = require('./harness');

const HTML = fs.readFileSync(path.join(WEB, 'modules/health/index.html'), 'utf8');
const SCRIPTS = [...HTML.matchAll(/<script src="([^"]+)"><\/script>/g)].map((m) => path.posix.join('modules/health', m[1]))
  .filter((file) => !/engine-bridge|page-flow/.test(file));
const LONG = 'Testo documentale di almeno quindici caratteri.';

function page() {
  const alerts = [];
  const confirms = [];
  const { window, document } = loadDom(SCRIPTS, {
    html: HTML, url: 'http://127.0.0.1:8000/modules/health/index.html',
    globals: { alert: (m) => alerts.push(String(m)), confirm: (m) => { confirms.push(String(m)); return true; } },
  });
  const $ = (id) => document.getElementById(id);
  const set = (id, value) => {
    const el = $(id);
    if (el.type === 'checkbox') el.checked = value; else el.value = value;
    el.dispatchEvent(new window.Event('change', { bubbles: true }));
  };
  const fill = (values) => Object.entries(values).forEach(([id, value]) => set(id, value));
  const panel = () => $('form_validation_status');
  const issues = () => [...panel().querySelectorAll('[data-jump]')].map((b) => [b.textContent, b.dataset.jump]);
  return { window, document, $, set, fill, panel, issues, alerts, confirms, P: window.MVProfessional };
}

const CONTEXT = {
  ctxMansione: 'Operatore di linea', ctxSito: 'Reparto verniciatura', ctxData: '2026-03-02', ctx_general_measures: true,
  ctx_general_evidence: LONG, ctx_substitution_status: 'not_available', ctx_substitution_evidence: LONG,
};

function standardThroughWizard(p, sds) {
  p.fill(CONTEXT);
  p.set('model_mode', 'standard');
  p.fill({
    s_nome: 'Solvente di pulizia', s_sds_ref: sds, s_cmr: 'no', s_skin_relevance: 'none', s_skin_contact_possible: 'no',
    s_skin_basis: LONG, s_eval: 'einail', s_props: 'midHigh', s_qty_value: '2', s_uso: 'controllato', s_ctrl: 'aspirazione',
    ctrl_basis: LONG, ctrl_lev_source: true, ctrl_lev_effective: true, ctrl_lev_maintenance: true,
    s_time_minutes: '60', s_distance_m: '0.5', s_reference_scenario: LONG,
  });
  // P comes last: the panel must follow the wizard's transfer by itself.
  p.set('w_tipo', 'pericolosa_sostanza');
  p.document.querySelector('#w_tblH input[data-code="H319"]').click();
  p.document.querySelector('#w_tblH input[data-code="H336"]').click();
  p.$('btnWizardApply').click();
}

test('the panel lists the empty form’s issues at start, each leading to its control', () => {
  const p = page();
  assert.ok(p.panel().classList.contains('validation-bad'));
  assert.match(p.panel().textContent, /^Valutazione non ancora registrabile\./);
  assert.deepEqual(p.issues()[0], ['indicare lavoratore/mansione', 'ctxMansione']);
  assert.deepEqual(p.issues().at(-1), ['selezionare il modello Standard oppure Attività lavorative', 'model_mode']);
  assert.equal(p.$('force_incomplete_registration'), null);
});

test('a Standard record with a short SDS reference is registered only when forced', () => {
  const p = page();
  standardThroughWizard(p, 'SDS rev. 4');
  assert.deepEqual(p.issues(), [['indicare SDS/classificazione, revisione e sezioni consultate', 's_sds_ref']]);
  p.$('btnAdd').click();
  assert.equal(p.P.exposures.length, 0);
  assert.match(p.alerts.at(-1), /^La valutazione presenta campi obbligatori/);
  p.set('force_incomplete_registration', true);
  assert.ok(p.panel().classList.contains('validation-warn'));
  p.$('btnAdd').click();
  assert.equal(p.P.exposures.length, 1);
  const record = p.P.exposures[0];
  assert.equal(record.forcedRegistration, true);
  assert.equal(record.Rcum, 10.5);
  assert.equal(record.h, 'H319, H336');
  assert.equal(p.$('mvNoticeText').textContent || p.alerts.at(-1), 'Valutazione registrata con documentazione incompleta da integrare.');
  assert.match(p.$('mvRecordList').textContent, /⚠ documentazione incompleta/);
  assert.match(p.$('mvRecordSummary').textContent, /Attenzione:/);
  assert.equal(p.$('model_mode').value, 'standard', 'the reset keeps the model');
  assert.equal(p.$('s_nome').value, '');
});

test('activity record through the agent editor, then edited under the same uid', () => {
  const p = page();
  p.fill(CONTEXT);
  p.set('model_mode', 'attivita');
  assert.equal(p.$('mvActivityBlock').hidden, false);
  p.fill({ s_nome: 'Saldatura ad arco', a_model_applicable: 'yes', a_applicability_reason: LONG, a_materiale: 'Filo di acciaio',
    a_process_description: LONG, a_process_type: 'welding_arc', a_agent_name: 'Fumi di saldatura', a_agent_type: 'pericolosa_sostanza',
    a_agent_code_pick: 'H372', a_agent_route: 'systemic', a_agent_cmr: 'none', a_agent_source: 'Letteratura tecnica' });
  assert.equal(p.$('a_agent_codes').value, 'H372');
  assert.equal(p.$('a_agent_score').value, '8.00');
  p.$('a_agent_add').click();
  assert.match(p.$('a_agents_table').textContent, /Fumi di saldatura/);
  p.fill({ a_emission: 'low' });
  assert.match(p.$('a_emission_advisory').textContent, /^Attenzione: saldatura ad arco costituisce/);
  assert.equal(p.$('s_p').value, '2.50');
  p.fill({ a_emission: 'high', a_emission_basis: 'method_example', a_emission_reason: LONG, a_qty_value: '25', a_ctrl: 'aspirazione',
    ctrl_basis: LONG, ctrl_lev_source: true, ctrl_lev_effective: true, ctrl_lev_maintenance: true,
    s_time_minutes: '180', s_distance_m: '0.5', s_reference_scenario: LONG });
  assert.ok(p.panel().classList.contains('validation-ok'), p.panel().textContent);
  p.$('btnAdd').click();
  const uid = p.P.exposures[0].uid;
  assert.deepEqual([p.P.exposures[0].p, p.P.exposures[0].Rcum], [5, 35]);

  p.document.querySelector('[data-row-edit="0"]').click();
  assert.equal(p.$('btnAdd').textContent, 'Aggiorna valutazione');
  assert.equal(p.$('s_nome').value, 'Saldatura ad arco');
  p.set('s_time_minutes', '60');
  p.$('btnAdd').click();
  assert.equal(p.P.exposures.length, 1);
  assert.equal(p.P.exposures[0].uid, uid);
  assert.deepEqual([p.P.exposures[0].I, p.P.exposures[0].Rcum], [3, 15]);
  assert.equal(p.$('btnAdd').textContent, 'Aggiungi alla valutazione');
});

test('the synthesis guard lists the sources’ errors before any combination', () => {
  const p = page();
  standardThroughWizard(p, 'SDS rev. 4 del 2025, sezioni 2-3-8');
  p.$('btnAdd').click();
  standardThroughWizard(p, 'SDS rev. 4 del 2025, sezioni 2-3-8');
  p.set('s_time_minutes', '10');
  p.$('btnAdd').click();
  assert.equal(p.P.exposures.length, 2);
  p.P.exposures[1].Rcum = 9; // a stored value the engine no longer gives
  p.window.renderList();
  for (const box of p.document.querySelectorAll('#combinationSources input')) box.click();
  p.fill({ combinationTotalMinutes: '70', combinationReason: LONG, combinationConfirm: true });
  p.$('btnCombination').click();
  assert.equal(p.alerts.at(-1), 'Riesaminare prima le schede sorgente:\nIl valore registrato Rcum non coincide con il motore corrente. Ricalcolo non applicato.');
  assert.equal(p.P.exposures.length, 2);
  p.P.exposures[1].Rcum = 3.5;
  p.P.exposures[1].klass = p.window.classify(3.5);
  p.$('btnCombination').click();
  assert.equal(p.alerts.at(-1), 'Valutazione di combinazione generata/aggiornata.');
  assert.equal(p.P.exposures.length, 3);
  assert.equal(p.P.exposures[2].recordType, 'combination');
});

test('a record registered from a form prepared for an inventory item is handed over once; a reset form forgets the item', () => {
  const p = page();
  const { prepareItem, takePrepared } = p.window.TLN_ENGINE.methods;
  const json = (v) => JSON.parse(JSON.stringify(v));
  assert.deepEqual(json(prepareItem({ id: 'inv-1', name: 'Solvente di pulizia', cas: '67-64-1', sds: 'SDS', revision: 3 })), { prepared: true });
  standardThroughWizard(p, 'SDS rev. 4 del 2025, sezioni 2-3-8');
  p.$('btnAdd').click();
  assert.equal(p.P.exposures.length, 1);
  assert.deepEqual(json(takePrepared()), [{ id: p.P.exposures[0].uid, item: 'inv-1', revision: 3 }]);
  assert.deepEqual(json(takePrepared()), [], 'handed over once');

  standardThroughWizard(p, 'SDS rev. 4 del 2025, sezioni 2-3-8');
  p.$('btnAdd').click();
  assert.deepEqual(json(takePrepared()), [], 'the form after a registration is not prepared any more');

  prepareItem({ id: 'inv-2', name: 'Detergente', revision: 1 });
  p.$('btnReset').click();
  standardThroughWizard(p, 'SDS rev. 4 del 2025, sezioni 2-3-8');
  p.$('btnAdd').click();
  assert.equal(p.P.exposures.length, 3);
  assert.deepEqual(json(takePrepared()), [], 'a reset form belongs to no item');
});
