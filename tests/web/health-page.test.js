'use strict';
// The health page in a DOM: the wizard's selection order and Note 9 panel, "Usa P", the live
// preview, the editor draft and the answers given to the suite.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadDom, WEB } = require('./harness');

const HTML = fs.readFileSync(path.join(WEB, 'modules/health/index.html'), 'utf8');
const CORE = ['assets/tln-util.js', 'modules/health/mv-data.js', 'modules/health/mv-rules.js', 'modules/health/mv-risk.js',
  'modules/health/mv-record.js', 'modules/health/mv-combination.js', 'modules/health/mv-page.js', 'modules/health/mv-wizard-view.js',
  'modules/health/mv-project.js', 'modules/health/mv-synthesis.js', 'modules/health/mv-engine.js'];
const json = (v) => JSON.parse(JSON.stringify(v));

function page() {
  const alerts = [];
  const { window, document } = loadDom(CORE, { html: HTML, url: 'http://127.0.0.1:8000/modules/health/index.html', globals: { alert: (m) => alerts.push(String(m)) } });
  const $ = (id) => document.getElementById(id);
  const set = (id, value) => {
    $(id).value = value;
    $(id).dispatchEvent(new window.Event(/^(INPUT|TEXTAREA)$/.test($(id).tagName) && $(id).type !== 'checkbox' ? 'input' : 'change', { bubbles: true }));
  };
  const tick = (code) => document.querySelector('#w_tblH input[data-code="' + code + '"]').click();
  const click = (id) => $(id).click();
  return { window, document, $, set, tick, click, alerts, E: window.TLN_ENGINE.methods };
}

test('wizard keeps the order of selection across filtering and computes P', () => {
  const p = page();
  p.set('w_tipo', 'pericolosa_sostanza');
  assert.equal(p.document.querySelector('#w_tblH input[data-code="EUH204"]'), null, 'Note 10 rows hidden for a substance');
  p.set('w_search', 'H225');
  assert.equal(p.$('w_search_notice').textContent,
    'H225 è un pericolo fisico: lo valuta il modulo Sicurezza (44 controlli), non il Wizard P.');
  assert.equal(p.$('w_search').value, 'H225', 'the entered text stays');
  p.set('w_search', 'H336');
  assert.equal(p.$('w_search_notice'), null);
  p.tick('H336');
  assert.equal(p.$('w_out').textContent, 'Selezione modificata: calcolare/applicare nuovamente P.');
  p.set('w_search', 'irritazione oculare');
  p.tick('H319');
  p.set('w_search', '');
  assert.equal(p.document.querySelectorAll('#w_tblH input:checked').length, 2);
  p.click('btnWizardCalc');
  assert.equal(p.$('w_out').textContent, 'P = 3,50 · H336, H319');
  assert.equal(p.alerts.pop(), 'P calcolato: 3,50');
  p.set('w_tipo', 'pericolosa_miscela');
  assert.equal(p.document.querySelectorAll('#w_tblH input:checked').length, 0, 'changing the type empties the selection');
  assert.ok(p.document.querySelector('#w_tblH input[data-code="EUH204"]'), 'Note 10 rows listed for a mixture');
});

test('Note 9 panel appears on the first calculation of a low-scored mixture', () => {
  const p = page();
  p.set('w_tipo', 'pericolosa_miscela');
  p.tick('H319');
  assert.equal(p.$('w_mix_low_screen').hidden, true);
  p.click('btnWizardCalc');
  assert.equal(p.$('w_mix_low_screen').hidden, false);
  assert.equal(p.$('w_out').textContent, 'Calcolo non confermato: Nota 9: completare la verifica degli ingredienti nella sezione 3 SDS.');
  p.set('w_mix_has_score8', 'yes');
  assert.equal(p.$('w_out').textContent, 'Ricalcolare P dopo la verifica degli ingredienti.');
  p.$('w_mix_ingredients').querySelector('option[value="H372"]').selected = true;
  p.click('btnWizardCalc');
  assert.equal(p.$('w_out').textContent, 'P = 5,50 · H319, INGREDIENTE SCORE≥8 → P 5,50');
  p.tick('EUH208');
  p.click('btnWizardCalc');
  assert.equal(p.$('w_mix_low_screen').hidden, true, 'highest score 4.00: no screening');
  assert.equal(p.$('w_out').textContent, 'P = 4,00 · H319, EUH208');
});

test('"Usa P" fills the Standard form and the preview shows R', () => {
  const p = page();
  p.set('w_tipo', 'pericolosa_sostanza');
  p.set('w_prod', 'Solvente X');
  p.tick('H334 cat.1A');
  p.click('btnWizardApply');
  assert.equal(p.alerts.pop(), 'Seleziona prima il modello nel modulo sottostante.');
  assert.equal(p.$('s_p').value, '');
  p.set('model_mode', 'standard');
  p.click('btnWizardApply');
  assert.equal(p.alerts.pop(), 'P e indicazioni H/scenario trasferiti al modulo Standard.');
  assert.deepEqual([p.$('s_p').value, p.$('s_h').value, p.$('s_nome').value, p.$('p_source_note').textContent],
    ['9,00', 'H334 cat.1A', 'Solvente X', 'P determinato dal wizard MoVaRisCh 2026.']);
  for (const [id, value] of [['s_eval', 'einail_ecute'], ['s_props', 'midHigh'], ['s_qty_value', '0,5'], ['s_uso', 'controllato'],
    ['s_ctrl', 'aspirazione'], ['s_contact', 'accidentale'], ['s_time_minutes', '30'], ['s_distance_m', '0.5']]) p.set(id, value);
  assert.deepEqual([p.$('s_qty').value, p.$('s_time').value, p.$('s_dist').value, p.$('s_time_class').textContent], ['0.1–1', '15–120', '1', '15–120 min']);
  const preview = p.window.mv2026GetPreview();
  assert.equal(preview.Rcum, 38.18376618407357);
  assert.equal(p.$('mvPreviewRcum').textContent, '38,18');
  assert.match(p.$('mvLivePreview').textContent, /RISCHIO SUPERIORE ALL’IRRILEVANTE/);
  p.set('s_distance_m', '');
  assert.equal(p.window.mv2026GetPreview().message, 'Completare tempo e distanza.');
  assert.equal(p.$('mvPreviewRcum').textContent, '—');

  p.set('w_tipo', 'non_classificata');
  p.document.querySelector('#w_tblNC input[value="Elevata emissione inalatoria — score ≥ 6,50"]').click();
  p.click('btnWizardApply');
  assert.match(p.alerts.pop(), /^Lo scenario selezionato riguarda agenti generati da impiego\/tecnologia/);
  p.set('model_mode', 'attivita');
  p.click('btnWizardApply');
  assert.match(p.alerts.pop(), /^Nel modello ‘Attività lavorative’ uno scenario/);
});

const legacy = {
  uid: 'old-1', recordType: 'individual', model: 'standard', nome: 'Storico', p: 8, Rcum: 24,
  klass: { lab: 'RISCHIO SUPERIORE ALL’IRRILEVANTE', cls: 'red', full: '' },
};
const complete = {
  uid: 'r2', recordType: 'individual', applicability: 'applicable', model: 'standard', nome: 'Attuale', sdsReference: 'SDS rev. 2',
  p: 8, props: 'solid', qty: '0.1–1', uso: 'controllato', ctrl: 'aspirazione', time: '15–120', dist: '1', evalMode: 'einail', Rcum: 8,
  contextSnapshot: { mans: 'Addetto', sito: 'Reparto A', data: '2026-03-01' },
};

test('load, snapshot and fresh: stored results kept, draft travels with the block', () => {
  const p = page();
  const block = {
    id: 'h1', name: 'Fascicolo · Salute', userId: 'default', ctx: { mans: 'Addetto', sito: 'Reparto A', data: '2026-03-01', azienda: 'Rossi srl', unita: 'Sede' },
    exposures: [legacy, complete], pro3: { actions: [{ id: 'a1', title: 'Cappa', status: 'In corso' }], revision: 2 },
    tlnEditorDraft: { values: { model_mode: { value: 'standard' }, s_props: { value: 'gas' }, s_time_minutes: { value: '200' }, w_tipo: { value: 'pericolosa_sostanza' },
      ctrl_lev_source: { value: 'on', checked: true } }, hSelected: ['H319'], hType: 'pericolosa_sostanza', basis: { p: 3 }, editing: -1, agents: [] },
  };
  const summary = json(p.E.load(block));
  assert.deepEqual(json(p.window.MVProfessional.exposures.map((r) => [r.uid, r.applicability, r.Rcum, r.klass.lab])),
    [['old-1', 'legacy_review', 24, 'DA RIESAMINARE · STORICO'], ['r2', 'applicable', 8, 'RISCHIO IRRILEVANTE']]);
  assert.deepEqual([summary.metrics.n, summary.metrics.max, summary.metrics.blocked, summary.metrics.open, summary.metrics.groups], [2, 8, 1, 1, 1]);
  assert.ok(Array.isArray(summary.quality.items));
  assert.deepEqual(summary.documentary, []);
  assert.equal(p.$('s_props').value, 'gas');
  assert.equal(p.$('s_time').value, '120–240', 'classes re-derived after restoring');
  const lev = p.$('ctrl_lev_source');
  assert.ok(lev === null || lev.checked === true, 'check boxes restored; controls missing from the page skipped');
  assert.equal(p.document.querySelector('#w_tblH input[data-code="H319"]').checked, true);

  const snap = json(p.E.snapshot());
  const proj = snap.project;
  assert.deepEqual([proj.id, proj.name, proj.ctx.azienda, proj.pro3.company, proj.pro3.revision, proj.exposures.length], ['h1', 'Fascicolo · Salute', 'Rossi srl', 'Rossi srl', 2, 2]);
  assert.equal(proj.exposures[0].legacyOriginal.nome, 'Storico');
  assert.equal(proj.exposures[1].route, undefined, 'reading aids never stored');
  assert.deepEqual([proj.tlnEditorDraft.values.s_props.value, proj.tlnEditorDraft.values.s_time_minutes.value, json(proj.tlnEditorDraft.hSelected), proj.tlnEditorDraft.basis.p],
    ['gas', '200', ['H319'], 3]);

  const fresh = json(p.E.fresh());
  assert.deepEqual([fresh.id, fresh.name, fresh.exposures.length, fresh.ctx.appVersion, fresh.pro3.revision], [null, 'Nuovo progetto', 0, '2026.4', 0]);
  p.E.load(fresh);
  assert.equal(p.$('s_props').value, '', 'an empty draft empties the form');
  assert.equal(p.window.MVProfessional.exposures.length, 0);
});

test('views and analysis2 answers', () => {
  const p = page();
  p.E.load({ name: 'X', exposures: [complete] });
  assert.equal(p.E.view('inventory'), true);
  assert.equal(p.document.querySelector('section[data-view="inventory"]').hidden, false);
  assert.equal(p.document.querySelector('section[data-view="assessment"]').hidden, true);
  assert.match(p.$('mvInventory').textContent, /Attuale/);
  assert.throws(() => p.E.view('nowhere'), /Vista del modulo salute non riconosciuta/);
  const row = json(p.E.analysis2({ action: 'row', record: { ...complete, time: '120–240', Rcum: 1 } }));
  assert.deepEqual([row.Rcum, row.I, row.uid], [24, 3, 'r2']);
  assert.equal(p.window.MVProfessional.exposures[0].Rcum, 8, 'the project is not changed');
  assert.throws(() => p.E.analysis2({ action: 'open', id: 'missing' }), /Valutazione non trovata nel modulo salute: missing/);
  assert.throws(() => p.E.analysis2({ action: 'delete' }), /Richiesta di analisi non riconosciuta/);
  const comb = json(p.E.analysis2({ action: 'combination', id: 'c1', total: 60, reason: 'Giornata tipo', scopeId: 's', confirmed: true,
    sources: [complete, { ...complete, uid: 'r3', nome: 'Altro', p: 5 }] }));
  assert.deepEqual([comb.pmax, comb.candidates.length, comb.record.Rcum, comb.record.sourceFingerprints32.length], [8, 1, 8, 2]);
  assert.equal(comb.record.sourceFingerprints32[0].fingerprint, p.window.mv32Fingerprint(complete));
});
