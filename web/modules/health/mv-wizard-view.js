/* The "Wizard P" of the health page: chemical type, hazard codes kept in the order of first
   selection across filtering, the Note 9 ingredient panel, the non-classified scenarios, "Calcola
   P" and "Usa P nel modulo sottostante". The P itself comes from mv32PResult. Publishes MVWizard
   and the page-global mv32CurrentBasis, wizardCalc, wizardApplyToForm. */
(function (root) {
  'use strict';

  const D = root.MVData;
  const U = root.TLNUtil;
  const Pg = root.MVPage;
  const { byId, val, setVal, setText } = Pg;

  const MSG = {
    changed: 'Selezione modificata: calcolare/applicare nuovamente P.',
    note9Changed: 'Ricalcolare P dopo la verifica degli ingredienti.',
    noModel: 'Seleziona prima il modello nel modulo sottostante.',
    processScenario: 'Lo scenario selezionato riguarda agenti generati da impiego/tecnologia. Utilizzare il modello ‘Attività lavorative’, identificare gli agenti sviluppati e applicare P di processo con le matrici 1/bis e 2/bis.',
    activityScenario: "Nel modello ‘Attività lavorative’ uno scenario per sostanze/miscele non classificate non sostituisce l'identificazione degli agenti sviluppati. Seleziona nel wizard le effettive indicazioni H/EUH/VLEP dell'agente, oppure inseriscile direttamente nell'elenco strutturato, quindi documenta emissione elevata/bassa.",
    activityNote9: "La regola della miscela con ingrediente score ≥8 determina il P della miscela nel percorso Standard, ma non costituisce la classificazione dell'agente sviluppato. Identificare l'agente effettivo e le sue H/EUH.",
    activityNoScore: 'Nessuna indicazione H/EUH/VLEP valida da trasferire all\'agente sviluppato.',
    activityDone: 'Le indicazioni H/EUH e lo score intrinseco sono stati trasferiti nell\'editor dell\'agente sviluppato. Inserisci nome, pertinenza, screening C/M/R e fonte, quindi aggiungi l\'agente. Il P finale sarà convertito automaticamente in funzione dell\'emissione.',
    standardDone: 'P e indicazioni H/scenario trasferiti al modulo Standard.',
    sourceNote: 'P determinato dal wizard MoVaRisCh 2026.',
  };
  const HAZARD_NOTE = {
    '': 'Selezionare prima la tipologia chimica.',
    pericolosa_sostanza: '<strong>Nota applicativa 10 — MoVaRisCh 2026:</strong> i tredici codici EUH della nota 10 si applicano solo alle miscele classificate pericolose e per una sostanza non sono quindi proposti.',
    pericolosa_miscela: '<strong>Nota applicativa 10 — MoVaRisCh 2026:</strong> i codici EUH della nota 10 si applicano alla miscela classificata pericolosa quando sono presenti nella SDS.',
  };
  const SCORE = new Map(D.H_SCORES.map((r) => [r.code, r.score]));

  /** Selected codes in order of first selection; they survive re-filtering. */
  const wizard = { selected: [], type: '', lastP: 0, lastCodes: [] };

  function two(n) {
    return U.formatNumber(n, 2);
  }
  function notifyEditing() {
    if (root.TLNEngineBridge) root.TLNEngineBridge.notify('editing');
  }
  function invalidate(message) {
    wizard.lastP = 0;
    wizard.lastCodes = [];
    setText('w_out', message || '');
  }

  function renderCodeTable() {
    const body = byId('w_tblH') && byId('w_tblH').tBodies[0];
    if (!body) return;
    const filter = val('w_search').trim().toLowerCase();
    const rows = D.H_SCORES.filter((r) => root.isHScoreAllowedForWizard(r.code, wizard.type))
      .filter((r) => !filter || (r.code + ' ' + r.desc).toLowerCase().includes(filter));
    body.innerHTML = rows.map((r) => '<tr><td><input type="checkbox" class="form-check-input" data-code="' + U.escapeHtml(r.code) + '"'
      + (wizard.selected.includes(r.code) ? ' checked' : '') + ' aria-label="' + U.escapeHtml(r.code) + '"></td><td>' + U.escapeHtml(r.code)
      + '</td><td>' + U.escapeHtml(r.desc) + '</td><td>' + two(r.score) + '</td></tr>').join('')
      || '<tr><td colspan="4" class="text-body-secondary" role="status" id="w_search_notice">'
        + U.escapeHtml(root.mvWizardFilterNotice(filter, wizard.type)) + '</td></tr>';
  }

  function renderScenarioTable(selectedId) {
    const body = byId('w_tblNC') && byId('w_tblNC').tBodies[0];
    if (!body) return;
    body.innerHTML = D.NC_OPTIONS.map((r, i) => '<tr><td><input type="radio" class="form-check-input" name="w_nc_choice" id="w_nc_' + i
      + '" value="' + U.escapeHtml(r.id) + '"' + (r.id === selectedId ? ' checked' : '') + '></td><td><label for="w_nc_' + i + '">'
      + U.escapeHtml(r.text) + '</label></td><td>' + two(r.score) + '</td></tr>').join('');
  }

  function selectedScenario() {
    const el = root.document.querySelector('input[name="w_nc_choice"]:checked');
    return el ? el.value : null;
  }
  function selectedIngredients() {
    const el = byId('w_mix_ingredients');
    return el ? Array.from(el.selectedOptions).map((o) => o.value) : [];
  }

  function showPanels() {
    const t = wizard.type;
    byId('w_pericolosa').hidden = !(t === 'pericolosa_sostanza' || t === 'pericolosa_miscela');
    byId('w_nonclass').hidden = t !== 'non_classificata';
    byId('w_hazard_note').innerHTML = HAZARD_NOTE[t] || HAZARD_NOTE[''];
  }

  function clearNote9() {
    setVal('w_mix_has_score8', '');
    for (const o of byId('w_mix_ingredients').options) o.selected = false;
  }

  function onTypeChange() {
    wizard.type = val('w_tipo');
    wizard.selected = [];
    clearNote9();
    byId('w_mix_low_screen').hidden = true;
    showPanels();
    renderCodeTable();
    renderScenarioTable(null);
    invalidate('');
  }

  /** The P basis of the wizard's current state; shows or hides the Note 9 panel on the way. */
  function mv32CurrentBasis() {
    const type = val('w_tipo');
    const highest = Math.max(0, ...wizard.selected.map((c) => SCORE.get(c) || 0));
    byId('w_mix_low_screen').hidden = !(type === 'pericolosa_miscela' && highest > 0 && highest < D.NOTE9_THRESHOLD);
    return root.mv32PResult(type, wizard.selected, selectedScenario(), val('w_mix_has_score8'), selectedIngredients());
  }

  function wizardCalc() {
    try {
      const basis = mv32CurrentBasis();
      wizard.lastP = basis.p;
      wizard.lastCodes = basis.exportCodes.slice();
      setText('w_out', 'P = ' + two(basis.p) + ' · ' + basis.exportCodes.join(', '));
      root.alert('P calcolato: ' + two(basis.p));
    } catch (err) {
      setText('w_out', 'Calcolo non confermato: ' + err.message);
      root.alert(err.message);
    }
  }

  function applyToAgentEditor(basis) {
    if (basis.note9 === 'yes') { root.alert(MSG.activityNote9); return false; }
    const scored = root.mvScoreFromCodes(basis.exportCodes.join(', '));
    if (scored.score === null) { root.alert(MSG.activityNoScore); return false; }
    setVal('a_agent_type', basis.type);
    if (typeof root.mvPopulateProcessHazardSelect === 'function') root.mvPopulateProcessHazardSelect();
    const known = scored.codes.filter((c) => !scored.unknown.includes(c));
    setVal('a_agent_codes', known.join(', '));
    setVal('a_agent_score', two(scored.score));
    root.alert(MSG.activityDone);
    return true;
  }

  function applyToStandard(basis) {
    Pg.state.basis = U.deepCopy(basis);
    setVal('s_p', two(basis.p));
    setVal('s_h', basis.exportCodes.join(', '));
    setText('p_source_note', MSG.sourceNote);
    root.alert(MSG.standardDone);
    return true;
  }

  /** "Usa P nel modulo sottostante": always rebuilt from the wizard's current state. */
  function wizardApplyToForm() {
    let basis;
    try {
      basis = mv32CurrentBasis();
    } catch (err) {
      root.alert(err.message);
      return;
    }
    const model = val('model_mode');
    if (!model) { root.alert(MSG.noModel); return; }
    const scenario = basis.type === 'non_classificata';
    if (model === 'attivita' && scenario) { root.alert(MSG.activityScenario); return; }
    if (model !== 'attivita' && scenario && root.mvNcScenarioIsProcess(basis.scenarioId)) { root.alert(MSG.processScenario); return; }
    const name = val('w_prod').trim() || val('w_nc_nome').trim();
    if (name) setVal('s_nome', name);
    const done = model === 'attivita' ? applyToAgentEditor(basis) : applyToStandard(basis);
    if (!done) return;
    Pg.renderPreview();
    notifyEditing();
    const form = byId('moduloSostanza');
    U.reveal(form);
  }

  function init() {
    Pg.fillSelect('w_tipo', D.CHEMICAL_TYPES);
    const answers = byId('w_mix_has_score8');
    if (answers && !answers.options.length) answers.innerHTML = Pg.optionsHtml(D.NOTE9_ANSWERS.slice(1), D.NOTE9_ANSWERS[0].label);
    const ingredients = byId('w_mix_ingredients');
    if (ingredients && !ingredients.options.length) {
      ingredients.innerHTML = D.MV32_TABLE3.map((c) => '<option value="' + U.escapeHtml(c) + '">' + U.escapeHtml(c + ' · ' + two(SCORE.get(c))) + '</option>').join('');
    }
    byId('w_tipo').addEventListener('change', onTypeChange);
    byId('w_search').addEventListener('input', renderCodeTable);
    byId('w_tblH').addEventListener('change', (event) => {
      const code = event.target && event.target.dataset ? event.target.dataset.code : null;
      if (!code) return;
      wizard.selected = wizard.selected.filter((c) => c !== code);
      if (event.target.checked) wizard.selected.push(code);
      invalidate(MSG.changed);
    });
    byId('w_tblNC').addEventListener('change', () => invalidate(MSG.changed));
    byId('w_mix_has_score8').addEventListener('change', () => invalidate(MSG.note9Changed));
    byId('w_mix_ingredients').addEventListener('change', () => invalidate(MSG.changed));
    byId('btnWizardCalc').addEventListener('click', wizardCalc);
    byId('btnWizardApply').addEventListener('click', wizardApplyToForm);
    showPanels();
    renderCodeTable();
    renderScenarioTable(null);
  }

  /** Wizard part of the editor draft. */
  function draftState() {
    return { wizardCodes: wizard.lastCodes.slice(), wizardP: wizard.lastP, hSelected: wizard.selected.slice(), hType: wizard.type };
  }

  /** Restores the wizard after its controls got their draft values. */
  function restore(draft) {
    const d = draft || {};
    wizard.type = val('w_tipo');
    wizard.selected = wizard.type && d.hType === wizard.type && Array.isArray(d.hSelected) ? d.hSelected.map(String) : [];
    wizard.lastCodes = Array.isArray(d.wizardCodes) ? d.wizardCodes.map(String) : [];
    wizard.lastP = U.isNum(d.wizardP) ? d.wizardP : 0;
    showPanels();
    renderCodeTable();
    renderScenarioTable(null);
    setText('w_out', '');
  }

  init();
  Object.assign(root, { mv32CurrentBasis, wizardCalc, wizardApplyToForm });
  root.MVWizard = Object.freeze({ draftState, restore });
})(globalThis);
