'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const F = require('./health-form-fixtures');

const g = F.engine();
const M = g.MVForm;
const plain = (value) => JSON.parse(JSON.stringify(value));

const LONG = 'Testo documentale di almeno quindici caratteri.';

function standardForm(change = {}, codes = ['H319', 'H336']) {
  const basis = g.mv32PResult('pericolosa_sostanza', codes, null, null, []);
  const values = Object.assign({
    model_mode: 'standard', s_nome: 'Solvente di pulizia', s_cas: '67-64-1', s_h: basis.exportCodes.join(', '),
    s_p: basis.p.toFixed(2), p_source_note: 'P determinato dal wizard MoVaRisCh 2026.', s_eval: 'einail',
    s_skin_relevance: 'none', s_skin_contact_possible: 'no', s_skin_basis: LONG, s_sds_ref: 'SDS rev. 4 2025 sez. 2-3-8',
    s_cmr: 'no', s_cmr_details: '', s_props: 'midHigh', s_qty_value: '2', s_uso: 'controllato', s_ctrl: 'aspirazione',
    s_contact: '', ctrl_basis: LONG, ctrl_closed_confirm: false, ctrl_lev_source: true, ctrl_lev_effective: true,
    ctrl_lev_maintenance: true, ctrl_direct_confirm: false, s_time_minutes: '60', s_distance_m: '0.5', s_reference_scenario: LONG,
  }, change);
  return { ctx: F.clone(F.CONTEXT), values, agents: [], basis };
}

function activityForm(change = {}, agents = [F.agent()]) {
  const values = Object.assign({
    model_mode: 'attivita', s_nome: 'Saldatura di carpenteria', a_model_applicable: 'yes', a_applicability_reason: LONG,
    a_materiale: 'Filo di acciaio', a_process_description: LONG, a_process_type: 'mechanical', a_temp_operativa: '',
    a_emission: 'high', a_emission_basis: 'literature', a_emission_reason: LONG, a_emission_override: false,
    a_qty_value: '25', a_ctrl: 'aspirazione', ctrl_basis: LONG, ctrl_lev_source: true, ctrl_lev_effective: true,
    ctrl_lev_maintenance: true, s_time_minutes: '180', s_distance_m: '0.5', s_reference_scenario: LONG,
  }, change);
  return { ctx: F.clone(F.CONTEXT), values, agents, basis: null };
}

const NUMERIC = { status: 'numeric', issues: [] };
const EXCLUSION = { status: 'exclusion', issues: [] };
const issue = (text) => ({ status: 'numeric', issues: [text] });

test('Standard form state: one change from a complete form per row', () => {
  const rows = [
    ['complete', {}, NUMERIC],
    ['0 minutes', { s_time_minutes: '0' }, issue('inserire il tempo effettivo complessivo tra 0 e 1440 minuti/giorno')],
    ['1440 minutes', { s_time_minutes: '1440' }, NUMERIC],
    ['1441 minutes', { s_time_minutes: '1441' }, issue('inserire il tempo effettivo complessivo tra 0 e 1440 minuti/giorno')],
    ['distance −1', { s_distance_m: '-1' }, issue('inserire la distanza effettiva dalla sorgente in metri')],
    ['distance 0', { s_distance_m: '0' }, NUMERIC],
    ['SDS 14 characters', { s_sds_ref: 'SDS rev. 4 202' }, issue('indicare SDS/classificazione, revisione e sezioni consultate')],
    ['SDS 15 characters', { s_sds_ref: 'SDS rev. 4 2025' }, NUMERIC],
    ['C/M/R documented', { s_cmr: 'yes', s_cmr_details: 'Agente cancerogeno 1B' }, EXCLUSION],
    ['C/M/R details short', { s_cmr: 'yes', s_cmr_details: 'Cancerogeno' }, { status: 'exclusion', issues: ['descrivere l’agente C/M/R e il percorso valutativo separato'] }],
    ['C/M/R unknown', { s_cmr: 'unknown' }, issue('risolvere il dubbio C/M/R prima della conclusione')],
    ['no screening', { s_cmr: '' }, issue('completare lo screening C/M/R 1A–1B')],
    ['contact not verified', { s_skin_contact_possible: '' }, issue('documentare la possibilità di contatto diretto (nota 6)')],
    ['short skin basis', { s_skin_basis: 'breve' }, issue('motivare la pertinenza o l’esclusione della via cutanea')],
    ['skin relevance without skin route', { s_skin_contact_possible: 'yes', s_skin_relevance: 'sds' }, issue('attivare la valutazione inalatoria + cutanea')],
    ['skin route with contact excluded', { s_eval: 'einail_ecute', s_contact: 'accidentale' }, issue('via cutanea non coerente con l’assenza documentata di possibilità di contatto')],
    ['skin route without contact level', { s_eval: 'einail_ecute', s_skin_contact_possible: 'yes', s_skin_relevance: 'sds' }, issue('selezionare il livello di contatto cutaneo')],
    ['containment not confirmed', { s_ctrl: 'contenimento' }, issue('confermare la tenuta completa e l’assenza di rilasci ordinari')],
    ['LEV not at the source', { ctrl_lev_source: false }, issue('confermare la captazione LEV alla sorgente')],
    ['direct handling', { s_ctrl: 'manipolazione' }, issue('confermare l’analisi delle alternative e le misure procedurali/DPI per la manipolazione diretta')],
    ['P not applied', { s_p: '' }, { status: 'numeric', issues: ['determinare P mediante il wizard', 'P non corrisponde alla classificazione/scenario e alla verifica della nota 9.'] }],
    ['P changed after the wizard', { s_p: '4.00' }, issue('P non corrisponde alla classificazione/scenario e alla verifica della nota 9.')],
    ['quantity 0', { s_qty_value: '0' }, issue('inserire la quantità giornaliera in uso')],
  ];
  for (const [name, change, expected] of rows) assert.deepEqual(plain(M.formState(standardForm(change))), expected, name);

  const skinCode = standardForm({ s_skin_contact_possible: 'yes' }, ['H315', 'H336']);
  assert.deepEqual(plain(M.formState(skinCode)).issues, ['riesaminare la via cutanea: sono presenti indicazioni di pericolo cutanee']);
  const skinCodeNoContact = standardForm({}, ['H315', 'H336']);
  assert.deepEqual(plain(M.formState(skinCodeNoContact)), NUMERIC, 'contact excluded: the skin code needs no skin route');
  const noBasis = Object.assign(standardForm(), { basis: null });
  assert.deepEqual(plain(M.formState(noBasis)).issues, ['Riesaminare P nel wizard e applicarlo: manca la tracciabilità metodologica 3.2.']);
});

test('activity form state: one change from a complete form per row', () => {
  const rows = [
    ['complete', {}, [F.agent()], NUMERIC],
    ['applicability uncertain', { a_model_applicable: 'uncertain' }, [], EXCLUSION],
    ['agent c1a', {}, [F.agent(), F.agent({ id: 'ag-2', name: 'Cromo esavalente', codes: 'H350', score: null, cmr: 'c1a' })], EXCLUSION],
    ['agent not screened', {}, [F.agent({ cmr: 'unknown' })], issue('risolvere lo screening C/M/R per: Fumi di saldatura')],
    ['no agents', {}, [], issue('inserire almeno un agente chimico plausibilmente sviluppato')],
    ['arc welding, low emission', { a_process_type: 'welding_arc', a_emission: 'low' }, [F.agent()],
      issue('confermare e motivare l’eccezione per l’emissione bassa nonostante l’indicatore cautelativo')],
    ['arc welding, low emission confirmed', { a_process_type: 'welding_arc', a_emission: 'low', a_emission_override: true }, [F.agent()], NUMERIC],
    ['180 °C, low emission', { a_process_type: 'thermal', a_temp_operativa: '180', a_emission: 'low' }, [F.agent()],
      issue('confermare e motivare l’eccezione per l’emissione bassa nonostante l’indicatore cautelativo')],
    ['179 °C, low emission', { a_process_type: 'thermal', a_temp_operativa: '179', a_emission: 'low' }, [F.agent()], NUMERIC],
    ['thermal without temperature', { a_process_type: 'thermal' }, [F.agent()], issue('indicare la temperatura operativa del processo termico')],
    ['no emission criterion', { a_emission_basis: '' }, [F.agent()], issue('selezionare il criterio/fonte dell’emissione')],
    ['inhalation agent below 3.00', {}, [F.agent({ codes: 'H315', score: 2.5, route: 'inhalation' })], issue('rendere determinabile il P di processo (error)')],
    ['only a skin agent', {}, [F.agent({ codes: 'H315', score: 2.5, route: 'noninhalation' })], issue('rendere determinabile il P di processo (no_eligible)')],
    ['no quantity', { a_qty_value: '' }, [F.agent()], issue('inserire la quantità giornaliera del materiale di partenza')],
    ['1441 minutes', { s_time_minutes: '1441' }, [F.agent()], issue('inserire il tempo effettivo complessivo tra 0 e 1440 minuti/giorno')],
  ];
  for (const [name, change, agents, expected] of rows) assert.deepEqual(plain(M.formState(activityForm(change, agents))), expected, name);
});

test('context prerequisites come first; no model stops at draft', () => {
  const form = standardForm({ model_mode: '' });
  form.ctx.substitutionStatus = 'pending';
  form.ctx.generalEvidence = '';
  assert.deepEqual(plain(M.formState(form)), { status: 'draft', issues: [
    'documentare le misure generali preliminari', 'concludere la verifica di eliminazione/sostituzione',
    'selezionare il modello Standard oppure Attività lavorative'] });
  assert.equal(M.contextRefusal(form.ctx), 'Completa i prerequisiti metodologici nel Contesto generale:\n\n• documentare le misure generali preliminari\n• concludere la verifica di eliminazione/sostituzione');
});

test('forcing is allowed only when every open issue is documentary', () => {
  const noCtx = standardForm({ s_sds_ref: 'SDS' });
  noCtx.ctx.mans = '';
  const rows = [
    ['SDS only', standardForm({ s_sds_ref: 'SDS' }), true],
    ['SDS and scenario and evidence', standardForm({ s_sds_ref: 'SDS', s_reference_scenario: '', ctrl_basis: '' }), true],
    ['SDS and a LEV confirmation', standardForm({ s_sds_ref: 'SDS', ctrl_lev_effective: false }), false],
    ['context issue and SDS', noCtx, false],
    ['nothing open', standardForm(), false],
  ];
  for (const [name, form, expected] of rows) assert.equal(M.overrideEligible(M.formState(form).issues), expected, name);
});

test('every issue leads to its control', () => {
  const rows = [
    ['indicare lavoratore/mansione', 'ctxMansione'], ['indicare reparto/sito', 'ctxSito'],
    ['indicare la data della valutazione', 'ctxData'],
    ['confermare l’attuazione preliminare delle misure generali', 'ctx_general_measures'],
    ['documentare le misure generali preliminari', 'ctx_general_evidence'],
    ['indicare l’esito della verifica di eliminazione/sostituzione', 'ctx_substitution_status'],
    ['concludere la verifica di eliminazione/sostituzione', 'ctx_substitution_status'],
    ['documentare la verifica di eliminazione/sostituzione', 'ctx_substitution_evidence'],
    ['selezionare il modello Standard oppure Attività lavorative', 'model_mode'],
    ['indicare l’attività/processo', 's_nome'], ['indicare la sostanza o miscela', 's_nome'],
    ['indicare l’applicabilità del modello al processo', 'a_model_applicable'],
    ['motivare puntualmente applicabilità/non applicabilità', 'a_applicability_reason'],
    ['indicare il materiale di partenza', 'a_materiale'],
    ['descrivere processo e condizioni di formazione degli agenti', 'a_process_description'],
    ['selezionare la tipologia di processo', 'a_process_type'],
    ['indicare la temperatura operativa del processo termico', 'a_temp_operativa'],
    ['inserire almeno un agente chimico plausibilmente sviluppato', 'a_agent_name'],
    ['risolvere lo screening C/M/R per: Fumi, Ozono', 'a_agent_cmr'],
    ['selezionare emissione elevata o bassa', 'a_emission'],
    ['selezionare il criterio/fonte dell’emissione', 'a_emission_basis'],
    ['motivare e documentare l’attribuzione dell’emissione', 'a_emission_reason'],
    ['confermare e motivare l’eccezione per l’emissione bassa nonostante l’indicatore cautelativo', 'a_emission_override'],
    ['rendere determinabile il P di processo (error)', 'a_agents_table'],
    ['inserire la quantità giornaliera del materiale di partenza', 'a_qty_value'],
    ['selezionare la tipologia di controllo del processo', 'a_ctrl'],
    ['indicare SDS/classificazione, revisione e sezioni consultate', 's_sds_ref'],
    ['completare lo screening C/M/R 1A–1B', 's_cmr'],
    ['risolvere il dubbio C/M/R prima della conclusione', 's_cmr'],
    ['descrivere l’agente C/M/R e il percorso valutativo separato', 's_cmr_details'],
    ['determinare P mediante il wizard', 'wizard-p'], ['registrare H/EUH o scenario P', 'wizard-p'],
    ['selezionare la modalità inalatoria/cutanea', 's_eval'],
    ['verificare l’obbligatorietà della via cutanea', 's_skin_relevance'],
    ['riesaminare la via cutanea: sono presenti indicazioni di pericolo cutanee', 's_skin_relevance'],
    ['attivare la valutazione inalatoria + cutanea', 's_eval'],
    ['documentare la possibilità di contatto diretto (nota 6)', 's_skin_contact_possible'],
    ['motivare la pertinenza o l’esclusione della via cutanea', 's_skin_basis'],
    ['via cutanea non coerente con l’assenza documentata di possibilità di contatto', 's_skin_contact_possible'],
    ['selezionare le proprietà chimico-fisiche', 's_props'],
    ['inserire la quantità giornaliera in uso', 's_qty_value'],
    ['selezionare la tipologia d’uso', 's_uso'],
    ['selezionare la tipologia di controllo', 's_ctrl'],
    ['documentare l’efficacia e l’adeguatezza del controllo selezionato', 'ctrl_basis'],
    ['confermare la tenuta completa e l’assenza di rilasci ordinari', 'ctrl_closed_confirm'],
    ['confermare la captazione LEV alla sorgente', 'ctrl_lev_source'],
    ['confermare l’efficacia verificata della LEV', 'ctrl_lev_effective'],
    ['confermare manutenzione e controlli periodici della LEV', 'ctrl_lev_maintenance'],
    ['confermare l’analisi delle alternative e le misure procedurali/DPI per la manipolazione diretta', 'ctrl_direct_confirm'],
    ['selezionare il livello di contatto cutaneo', 's_contact'],
    ['inserire il tempo effettivo complessivo tra 0 e 1440 minuti/giorno', 's_time_minutes'],
    ['inserire la distanza effettiva dalla sorgente in metri', 's_distance_m'],
    ['descrivere la giornata/scenario di maggiore esposizione', 's_reference_scenario'],
    ['Riesaminare P nel wizard e applicarlo: manca la tracciabilità metodologica 3.2.', 'moduloSostanza'],
    // Straight apostrophes and hyphens are other texts: they must not reach the typographic rows.
    ["selezionare il criterio/fonte dell'emissione", 'moduloSostanza'],
    ['completare lo screening C/M/R 1A-1B', 'moduloSostanza'],
  ];
  for (const [text, target] of rows) assert.equal(M.issueTarget(text, 'standard'), target, text);
  assert.equal(M.issueTarget('selezionare la tipologia di controllo', 'attivita'), 'a_ctrl');
  // Every issue the form can raise has its own control, except the P basis sentences of the wizard.
  const raised = new Set();
  const forms = [standardForm({ model_mode: '' }), Object.assign(standardForm({ s_nome: '', s_sds_ref: '', s_cmr: '', s_p: '', s_h: '', s_eval: '', s_skin_relevance: '', s_skin_contact_possible: '', s_skin_basis: '', s_props: '', s_qty_value: '', s_uso: '', s_ctrl: '', s_time_minutes: '', s_distance_m: '', s_reference_scenario: '' }), { ctx: {} }),
    activityForm({ s_nome: '', a_model_applicable: '', a_applicability_reason: '', a_materiale: '', a_process_description: '', a_process_type: 'thermal', a_emission: '', a_emission_basis: '', a_emission_reason: '', a_qty_value: '', a_ctrl: '' }, [F.agent({ cmr: '' })])];
  for (const form of forms) for (const text of M.formState(form).issues) raised.add(text);
  for (const text of raised) {
    if (/^[A-Z]/.test(text)) continue;
    assert.notEqual(M.issueTarget(text, 'standard'), 'moduloSostanza', text);
  }
});

test('registration: numeric, forced, exclusion and blocked forms', () => {
  const now = '2026-03-02T10:00:00.000Z';
  const ok = M.register(standardForm(), { uid: 'u1', now });
  assert.equal(ok.forced, false);
  assert.equal(ok.needsExclusionConfirm, false);
  assert.equal(ok.record.Rcum, 10.5);
  assert.equal(ok.record.uid, 'u1');
  assert.deepEqual(plain(ok.record.pBasis3), { type: 'pericolosa_sostanza', source: 'P determinato dal wizard MoVaRisCh 2026.', capturedAt: now });
  assert.equal(ok.record.qty, '1–10');
  assert.equal(ok.record.dist, '1');
  assert.equal(ok.record.contact, 'nessuno');
  assert.equal(g.MVProfessional.quality({ ctx: F.CONTEXT, exposures: [ok.record] }).errors, 0, 'a registered record passes the checks');

  assert.throws(() => M.register(standardForm({ s_sds_ref: 'SDS rev. 4' }), { uid: 'u2', now }), (err) => {
    assert.equal(err.message, 'La valutazione presenta campi obbligatori o verifiche non completate. Usa i pulsanti nella card di completezza per raggiungere le sezioni mancanti.');
    assert.equal(err.target, 's_sds_ref');
    return true;
  });
  const forced = M.register(standardForm({ s_sds_ref: 'SDS rev. 4' }), { uid: 'u2', now, force: true });
  assert.equal(forced.forced, true);
  assert.equal(forced.record.forcedRegistration, true);
  assert.deepEqual(plain(forced.record.forcedIssues), ['indicare SDS/classificazione, revisione e sezioni consultate']);
  assert.equal(forced.record.controlValidation.overrideAcknowledged, true);
  assert.equal(forced.record.forcedAcknowledgedAt, now);
  assert.equal(forced.record.Rcum, 10.5);
  assert.throws(() => M.register(standardForm({ s_sds_ref: 'SDS', ctrl_lev_effective: false }), { uid: 'u3', now, force: true }), /campi obbligatori/);

  const cmr = M.register(standardForm({ s_cmr: 'yes', s_cmr_details: 'Agente cancerogeno 1B: percorso dedicato' }), { uid: 'u4', now });
  assert.equal(cmr.needsExclusionConfirm, true);
  assert.equal(cmr.record.applicability, 'excluded_cmr');
  assert.equal(cmr.record.exclusionReason, 'Agente cancerogeno 1B: percorso dedicato');
  assert.equal(cmr.record.Rcum, null);
  assert.equal(cmr.record.p, null);
  assert.equal(cmr.record.klass.excluded, true);

  const uncertain = M.register(activityForm({ a_model_applicable: 'uncertain' }, []), { uid: 'u5', now });
  assert.equal(uncertain.record.applicability, 'not_applicable');
  assert.equal(uncertain.record.exclusionReason, 'Dati tecnici insufficienti / applicabilità da verificare. ' + LONG);

  const welding = M.register(activityForm(), { uid: 'u6', now });
  assert.deepEqual([welding.record.p, welding.record.C, welding.record.I, welding.record.Rcum], [5, 2, 7, 35]);
  assert.equal(welding.record.determiningAgent, 'Fumi di saldatura');
  assert.equal(welding.record.h, 'H372');
  assert.equal(welding.record.agents, 'Fumi di saldatura: H372 (score 8,00; Sistemica compatibile con inalazione; Nessuna C/M/R 1A–1B) — Fonte: Letteratura tecnica sui fumi di saldatura');
  assert.equal(welding.record.pBasis32, null);

  const chromium = F.agent({ id: 'ag-2', name: 'Cromo esavalente', codes: 'H350', score: null, cmr: 'c1b' });
  const excluded = M.register(activityForm({}, [F.agent(), chromium]), { uid: 'u7', now });
  assert.equal(excluded.record.applicability, 'excluded_cmr');
  assert.equal(excluded.record.exclusionReason, "Agenti C/M/R 1A–1B identificati: Cromo esavalente (Cancerogeno 1B). Il criterio di rischio irrilevante non è applicabile; eseguire la valutazione dell'esposizione e il percorso specifico.");
});

test('readInputs refuses in order, and the override passes only documentary checks', () => {
  const rows = [
    [standardForm({ model_mode: '' }), 'Seleziona il modello di valutazione.'],
    [standardForm({ s_nome: ' ' }), 'Inserisci il nome della sostanza/miscela.'],
    [activityForm({ s_nome: '' }), "Inserisci il nome dell'attività/processo."],
    [standardForm({ s_sds_ref: 'breve' }), 'Indica la SDS/classificazione utilizzata, con data o revisione e sezioni consultate.'],
    [standardForm({ s_skin_contact_possible: 'yes' }, ['H315']), "Le indicazioni selezionate comprendono un pericolo cutaneo: riesaminare l'obbligatorietà della valutazione cutanea."],
    [standardForm({ s_time_minutes: '' }), 'Inserisci il tempo effettivo complessivo in minuti/giorno.'],
    [standardForm({ ctrl_lev_source: false }), "Per utilizzare 'Aspirazione localizzata' devi confermare captazione alla sorgente, efficacia verificata e manutenzione/controlli periodici."],
    [activityForm({ a_process_type: 'welding_arc', a_emission: 'low' }), "La scelta di emissione bassa contrasta con un indicatore cautelativo. Conferma espressamente l'eccezione e documentala."],
    [activityForm({}, [F.agent({ cmr: 'unknown' })]), 'Risolvi lo screening C/M/R degli agenti: Fumi di saldatura'],
  ];
  for (const [form, message] of rows) assert.throws(() => M.readInputs(form, { uid: 'x' }), { message });
  const record = M.readInputs(standardForm({ s_sds_ref: '', s_reference_scenario: '', ctrl_basis: '' }), { uid: 'x', override: true });
  assert.equal(record.sdsReference, '');
  assert.throws(() => M.readInputs(standardForm({ s_sds_ref: '', ctrl_lev_maintenance: false }), { uid: 'x', override: true }), /Aspirazione localizzata/);
});

test('editing: class-only records open with representative values; re-registration keeps the uid', () => {
  const stored = F.standard(g, { uid: 'legacy-1', legacyOriginal: { old: true }, comment: 'campo estraneo' });
  delete stored.timeMinutes;
  delete stored.distanceMeters;
  delete stored.qtyValue;
  const form = M.valuesOf(stored);
  assert.equal(form.values.s_time_minutes, '119');
  assert.equal(form.values.s_distance_m, '0.5');
  assert.equal(form.values.s_qty_value, '5');
  assert.equal(form.values.s_p, '3.50');
  assert.deepEqual(plain(form.basis), plain(stored.pBasis32));
  form.ctx = F.clone(F.CONTEXT);
  const again = M.register(form, { uid: 'new', editingUid: 'legacy-1', now: '2026-03-02T10:00:00.000Z' });
  assert.equal(again.record.uid, 'legacy-1');
  assert.equal(again.record.legacyOriginal, undefined);
  assert.equal(again.record.comment, undefined);
  assert.equal(again.record.timeMinutes, 119);

  const activity = M.valuesOf(F.activity(g));
  assert.equal(activity.values.a_model_applicable, 'yes');
  assert.equal(activity.agents.length, 1);
  const excluded = M.valuesOf({ model: 'standard', applicability: 'excluded_cmr', exclusionReason: 'Cancerogeno 1B documentato' });
  assert.equal(excluded.values.s_cmr, 'yes');
  assert.equal(excluded.values.s_cmr_details, 'Cancerogeno 1B documentato');
  assert.throws(() => M.valuesOf({ recordType: 'combination' }), { message: 'Le righe di sintesi non si modificano manualmente: rigenerarle dalla sezione dedicata.' });
});

test('list summary names the first worst record; the method note follows the records', () => {
  const a = F.standard(g, { uid: 'a', nome: 'Primo' });
  const b = F.standard(g, { uid: 'b', nome: 'Secondo' });
  const excluded = { uid: 'x', applicability: 'excluded_cmr', Rcum: null };
  const forced = Object.assign(F.standard(g, { uid: 'f' }), { forcedRegistration: true });
  const summary = M.listSummary([a, excluded, b, forced]);
  assert.equal(summary.worst.nome, 'Primo');
  assert.deepEqual([summary.total, summary.numeric, summary.excluded, summary.forced], [4, 3, 1, 1]);
  assert.equal(M.listSummary([excluded]).worst, null);
  assert.deepEqual(plain(M.methodNote([])), []);
  const lines = M.methodNote([a, excluded, b, forced, { recordType: 'additive', applicability: 'applicable' }]);
  assert.equal(lines.length, 5);
  assert.ok(lines[0].startsWith('Il riepilogo numerico usa il valore massimo'));
  assert.ok(lines[1].startsWith('È presente un risultato additivo'));
  assert.ok(lines[2].startsWith('1 record sono esclusi'));
  assert.ok(lines[3].startsWith('1 record numerici sono stati registrati'));
  assert.ok(lines[4].startsWith('Il modello è uno strumento di supporto semiquantitativo'));
});
