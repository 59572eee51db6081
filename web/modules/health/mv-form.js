/* The health evaluation form, pure part. Everything reads a plain form object
     { ctx, values, agents, basis }
   where `values` holds the controls by id (texts; booleans for check boxes), `agents` the agent
   list being edited and `basis` the pending P basis. It answers the completeness state, the
   control an issue leads to, the record a registration stores (or the refusal to alert), the
   form values of a stored record, the list's summary and the method note. Publishes MVForm. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const F = root.MVFormData;
  const A = root.MVAgents;
  const MIN_TEXT = 15;
  const MAX_MINUTES = 1440;
  const METHOD_VERSION = '28/02/2026';
  const CALCULATION_VERSION = '3.2.0';

  function text(value) {
    return value === null || value === undefined ? '' : String(value).trim();
  }
  function short(value) {
    return text(value).length < MIN_TEXT;
  }
  function num(value) {
    return U.toNumber(value);
  }
  function isActivity(values) {
    return values.model_mode === 'attivita';
  }
  function unresolvedAgents(agents) {
    return agents.filter((a) => !a.cmr || a.cmr === 'unknown');
  }
  function effectiveControl(values) {
    return isActivity(values) ? values.a_ctrl : values.s_ctrl;
  }
  function lowEmissionNeedsOverride(values) {
    return values.a_emission === 'low' && A.emissionIndicators(values.a_process_type, values.a_temp_operativa).length > 0
      && !values.a_emission_override;
  }

  // ---- context -----------------------------------------------------------------------------

  /** Prerequisites of the context card, in order. */
  function contextIssues(ctx) {
    const c = ctx || {};
    const issues = [];
    if (!text(c.mans)) issues.push('indicare lavoratore/mansione');
    if (!text(c.sito)) issues.push('indicare reparto/sito');
    if (!text(c.data)) issues.push('indicare la data della valutazione');
    if (!c.generalMeasures) issues.push('confermare l’attuazione preliminare delle misure generali');
    if (short(c.generalEvidence)) issues.push('documentare le misure generali preliminari');
    if (!c.substitutionStatus) issues.push('indicare l’esito della verifica di eliminazione/sostituzione');
    if (c.substitutionStatus === 'pending') issues.push('concludere la verifica di eliminazione/sostituzione');
    if (short(c.substitutionEvidence)) issues.push('documentare la verifica di eliminazione/sostituzione');
    return issues;
  }

  function contextRefusal(ctx) {
    const issues = contextIssues(ctx);
    return issues.length
      ? 'Completa i prerequisiti metodologici nel Contesto generale:\n\n' + issues.map((i) => '• ' + i).join('\n')
      : null;
  }

  // ---- completeness state --------------------------------------------------------------------

  function controlIssues(values) {
    const issues = [];
    const control = effectiveControl(values);
    if (short(values.ctrl_basis)) issues.push('documentare l’efficacia e l’adeguatezza del controllo selezionato');
    if (control === 'contenimento' && !values.ctrl_closed_confirm) issues.push('confermare la tenuta completa e l’assenza di rilasci ordinari');
    if (control === 'aspirazione') {
      if (!values.ctrl_lev_source) issues.push('confermare la captazione LEV alla sorgente');
      if (!values.ctrl_lev_effective) issues.push('confermare l’efficacia verificata della LEV');
      if (!values.ctrl_lev_maintenance) issues.push('confermare manutenzione e controlli periodici della LEV');
    }
    if (control === 'manipolazione' && !values.ctrl_direct_confirm) {
      issues.push('confermare l’analisi delle alternative e le misure procedurali/DPI per la manipolazione diretta');
    }
    return issues;
  }

  function commonIssues(values) {
    const issues = [];
    const minutes = num(values.s_time_minutes);
    if (!(minutes > 0 && minutes <= MAX_MINUTES)) issues.push('inserire il tempo effettivo complessivo tra 0 e 1440 minuti/giorno');
    const metres = num(values.s_distance_m);
    if (!(metres !== null && metres >= 0)) issues.push('inserire la distanza effettiva dalla sorgente in metri');
    if (short(values.s_reference_scenario)) issues.push('descrivere la giornata/scenario di maggiore esposizione');
    return issues;
  }

  /** Returns 'exclusion' when the activity path stops before the numeric checks. */
  function activityIssues(values, agents, issues) {
    if (!values.a_model_applicable) issues.push('indicare l’applicabilità del modello al processo');
    if (short(values.a_applicability_reason)) issues.push('motivare puntualmente applicabilità/non applicabilità');
    if (!text(values.a_materiale)) issues.push('indicare il materiale di partenza');
    if (short(values.a_process_description)) issues.push('descrivere processo e condizioni di formazione degli agenti');
    if (!values.a_process_type) issues.push('selezionare la tipologia di processo');
    if (values.a_process_type === 'thermal' && num(values.a_temp_operativa) === null) {
      issues.push('indicare la temperatura operativa del processo termico');
    }
    if (values.a_model_applicable === 'no' || values.a_model_applicable === 'uncertain') return 'exclusion';
    if (!agents.length) issues.push('inserire almeno un agente chimico plausibilmente sviluppato');
    const unresolved = unresolvedAgents(agents);
    if (unresolved.length) issues.push('risolvere lo screening C/M/R per: ' + unresolved.map((a) => a.name).join(', '));
    if (agents.some((a) => A.isCmr(a.cmr))) return 'exclusion';
    if (!values.a_emission) issues.push('selezionare emissione elevata o bassa');
    if (!values.a_emission_basis) issues.push('selezionare il criterio/fonte dell’emissione');
    if (short(values.a_emission_reason)) issues.push('motivare e documentare l’attribuzione dell’emissione');
    if (lowEmissionNeedsOverride(values)) {
      issues.push('confermare e motivare l’eccezione per l’emissione bassa nonostante l’indicatore cautelativo');
    }
    if (agents.length && !unresolved.length && values.a_emission) {
      const status = root.mvDeriveProcessP(agents, values.a_emission).status;
      if (status !== 'ok') issues.push('rendere determinabile il P di processo (' + status + ')');
    }
    if (!(num(values.a_qty_value) > 0)) issues.push('inserire la quantità giornaliera del materiale di partenza');
    if (!values.a_ctrl) issues.push('selezionare la tipologia di controllo del processo');
    else issues.push(...controlIssues(values));
    return null;
  }

  function standardIssues(values, basis, issues) {
    if (short(values.s_sds_ref)) issues.push('indicare SDS/classificazione, revisione e sezioni consultate');
    if (!values.s_cmr) issues.push('completare lo screening C/M/R 1A–1B');
    if (values.s_cmr === 'unknown') issues.push('risolvere il dubbio C/M/R prima della conclusione');
    if (values.s_cmr === 'yes') {
      if (short(values.s_cmr_details)) issues.push('descrivere l’agente C/M/R e il percorso valutativo separato');
      return 'exclusion';
    }
    const h = text(values.s_h);
    const relevance = values.s_skin_relevance;
    const contact = values.s_skin_contact_possible;
    if (!(num(values.s_p) > 0)) issues.push('determinare P mediante il wizard');
    if (!h) issues.push('registrare H/EUH o scenario P');
    issues.push(...root.mv32BasisIssues(basis, num(values.s_p), h));
    if (!values.s_eval) issues.push('selezionare la modalità inalatoria/cutanea');
    if (!relevance) issues.push('verificare l’obbligatorietà della via cutanea');
    if (contact !== 'yes' && contact !== 'no') issues.push('documentare la possibilità di contatto diretto (nota 6)');
    if (short(values.s_skin_basis)) issues.push('motivare la pertinenza o l’esclusione della via cutanea');
    if (contact === 'yes' && h && root.mvCutaneousCodePresent(h) && relevance === 'none') {
      issues.push('riesaminare la via cutanea: sono presenti indicazioni di pericolo cutanee');
    }
    if (contact === 'yes' && relevance && relevance !== 'none' && values.s_eval !== 'einail_ecute') {
      issues.push('attivare la valutazione inalatoria + cutanea');
    }
    if (contact === 'no' && values.s_eval === 'einail_ecute') {
      issues.push('via cutanea non coerente con l’assenza documentata di possibilità di contatto');
    }
    if (!values.s_props) issues.push('selezionare le proprietà chimico-fisiche');
    if (!(num(values.s_qty_value) > 0)) issues.push('inserire la quantità giornaliera in uso');
    if (!values.s_uso) issues.push('selezionare la tipologia d’uso');
    if (!values.s_ctrl) issues.push('selezionare la tipologia di controllo');
    else issues.push(...controlIssues(values));
    if (values.s_eval === 'einail_ecute' && !values.s_contact) issues.push('selezionare il livello di contatto cutaneo');
    return null;
  }

  /** { issues, status: 'draft' | 'exclusion' | 'numeric' } of the form. */
  function formState(form) {
    const values = form.values || {};
    const agents = form.agents || [];
    const issues = contextIssues(form.ctx);
    if (!values.model_mode) {
      issues.push('selezionare il modello Standard oppure Attività lavorative');
      return { issues, status: 'draft' };
    }
    if (!text(values.s_nome)) issues.push(isActivity(values) ? 'indicare l’attività/processo' : 'indicare la sostanza o miscela');
    const stop = isActivity(values) ? activityIssues(values, agents, issues) : standardIssues(values, form.basis, issues);
    if (stop) return { issues, status: stop };
    issues.push(...commonIssues(values));
    return { issues, status: 'numeric' };
  }

  /** A forced registration may leave open only the documentary issues. */
  function overrideEligible(issues) {
    return issues.length > 0 && issues.every((issue) => F.DOCUMENTARY_ISSUES.includes(issue));
  }

  /** The control an issue leads to. */
  function issueTarget(issue, model) {
    const lower = text(issue).toLowerCase();
    for (const [needles, target, alternatives] of F.ISSUE_TARGETS) {
      if (!needles.some((needle) => lower.includes(needle))) continue;
      if (alternatives && alternatives.withQty && lower.includes('quantità')) return alternatives.withQty;
      if (alternatives && alternatives.activity && model === 'attivita') return alternatives.activity;
      return target;
    }
    return F.ISSUE_FALLBACK;
  }

  // ---- reading the form into a record --------------------------------------------------------

  function refuse(message) {
    throw new Error(message);
  }

  function contextSnapshot(ctx) {
    const c = ctx || {};
    return {
      mans: text(c.mans), sito: text(c.sito), data: c.data || '', generalMeasures: !!c.generalMeasures,
      generalEvidence: text(c.generalEvidence), substitutionStatus: c.substitutionStatus || '',
      substitutionEvidence: text(c.substitutionEvidence), appVersion: c.appVersion || '2026.4',
    };
  }

  function numericCommon(values, record, override) {
    const minutes = num(values.s_time_minutes);
    const metres = num(values.s_distance_m);
    if (!(minutes > 0)) refuse('Inserisci il tempo effettivo complessivo in minuti/giorno.');
    if (!(metres !== null && metres >= 0)) refuse('Inserisci la distanza effettiva dalla sorgente in metri.');
    if (!override && short(values.s_reference_scenario)) refuse('Descrivi la giornata/scenario di esposizione a rischio più elevato.');
    record.timeMinutes = minutes;
    record.time = root.mvTimeClass(minutes);
    record.distanceMeters = metres;
    record.dist = root.mvDistanceClass(metres);
    const control = effectiveControl(values);
    if (!override && !text(values.ctrl_basis)) refuse("Descrivi e documenta l'efficacia della tipologia di controllo selezionata.");
    if (!override && control === 'contenimento' && !values.ctrl_closed_confirm) {
      refuse("Per utilizzare 'Contenimento completo' devi confermare tenuta e assenza di rilasci ordinari in tutte le parti del sistema.");
    }
    if (control === 'aspirazione' && !(values.ctrl_lev_source && values.ctrl_lev_effective && values.ctrl_lev_maintenance)) {
      refuse("Per utilizzare 'Aspirazione localizzata' devi confermare captazione alla sorgente, efficacia verificata e manutenzione/controlli periodici.");
    }
    if (control === 'manipolazione' && !values.ctrl_direct_confirm) {
      refuse("Per utilizzare 'Manipolazione diretta' devi confermare l'analisi delle alternative e le misure procedurali/DPI.");
    }
    record.controlValidation = {
      basis: text(values.ctrl_basis), closed: !!values.ctrl_closed_confirm, levSource: !!values.ctrl_lev_source,
      levEffective: !!values.ctrl_lev_effective, levMaintenance: !!values.ctrl_lev_maintenance, direct: !!values.ctrl_direct_confirm,
    };
  }

  function readActivity(values, agents, record, override) {
    if (!values.a_model_applicable) refuse("Indica l'applicabilità del modello al processo.");
    if (short(values.a_applicability_reason)) refuse("Motiva in modo puntuale l'applicabilità o la non applicabilità del modello.");
    if (!text(values.a_materiale)) refuse('Inserisci il materiale di partenza.');
    if (short(values.a_process_description)) refuse('Descrivi il processo e le condizioni di formazione degli agenti.');
    if (!values.a_process_type) refuse('Seleziona la tipologia di processo.');
    const temperature = num(values.a_temp_operativa);
    if (values.a_process_type === 'thermal' && temperature === null) refuse('Per un processo termico inserisci la temperatura operativa.');
    const reason = text(values.a_applicability_reason);
    Object.assign(record, {
      cas: '', evalMode: 'einail', material: text(values.a_materiale), processDescription: text(values.a_process_description),
      agents: A.summary(agents), agentsList: U.deepCopy(agents), processType: values.a_process_type,
      operatingTemperature: temperature, applicabilityReason: reason,
    });
    if (values.a_model_applicable === 'no' || values.a_model_applicable === 'uncertain') {
      return Object.assign(record, {
        applicability: 'not_applicable', p: null, qtyBis: null, ctrlBis: null,
        exclusionReason: (values.a_model_applicable === 'uncertain' ? 'Dati tecnici insufficienti / applicabilità da verificare. ' : '') + reason,
      });
    }
    if (!agents.length) refuse('Inserisci almeno un agente chimico plausibilmente sviluppato.');
    const unresolved = unresolvedAgents(agents);
    if (unresolved.length) refuse('Risolvi lo screening C/M/R degli agenti: ' + unresolved.map((a) => a.name).join(', '));
    const cmr = agents.filter((a) => A.isCmr(a.cmr));
    if (cmr.length) {
      return Object.assign(record, {
        applicability: 'excluded_cmr', p: null, qtyBis: null, ctrlBis: null,
        exclusionReason: 'Agenti C/M/R 1A–1B identificati: ' + cmr.map((a) => a.name + ' (' + A.cmrLabel(a.cmr) + ')').join(', ')
          + ". Il criterio di rischio irrilevante non è applicabile; eseguire la valutazione dell'esposizione e il percorso specifico.",
      });
    }
    if (!values.a_emission || !values.a_emission_basis || short(values.a_emission_reason)) {
      refuse("Completa entità, criterio e motivazione documentata dell'emissione.");
    }
    if (lowEmissionNeedsOverride(values)) {
      refuse('La scelta di emissione bassa contrasta con un indicatore cautelativo. Conferma espressamente l\'eccezione e documentala.');
    }
    const derived = root.mvDeriveProcessP(agents, values.a_emission);
    if (derived.status !== 'ok') refuse('Impossibile determinare P di processo: ' + derived.status);
    const qty = num(values.a_qty_value);
    if (!(qty > 0)) refuse('Inserisci la quantità giornaliera del materiale di partenza.');
    if (!values.a_ctrl) refuse('Seleziona la tipologia di controllo del processo.');
    numericCommon(values, record, override);
    return Object.assign(record, {
      emissionLevel: values.a_emission, emissionBasis: values.a_emission_basis, emissionReason: text(values.a_emission_reason),
      emissionOverride: !!values.a_emission_override, qtyValue: qty, qtyBis: root.mvQtyClassProcess(qty), ctrlBis: values.a_ctrl,
      p: derived.p, intrinsicScoreMax: derived.intrinsicScoreMax, determiningAgent: derived.determiningAgent.name,
      processPBand: derived.band,
    });
  }

  function readStandard(values, basis, record, override) {
    if (!override && short(values.s_sds_ref)) refuse('Indica la SDS/classificazione utilizzata, con data o revisione e sezioni consultate.');
    if (!values.s_cmr) refuse('Completa lo screening C/M/R 1A–1B.');
    if (values.s_cmr === 'unknown') refuse('Risolvi il dubbio C/M/R prima di procedere.');
    if (values.s_cmr === 'yes') {
      if (short(values.s_cmr_details)) refuse("Descrivi l'agente C/M/R e il percorso valutativo separato.");
      return Object.assign(record, {
        applicability: 'excluded_cmr', exclusionReason: text(values.s_cmr_details), cmrStatus: 'yes',
        cmrDetails: text(values.s_cmr_details), sdsReference: text(values.s_sds_ref), cas: text(values.s_cas), p: null,
      });
    }
    const p = num(values.s_p);
    const h = text(values.s_h);
    const relevance = values.s_skin_relevance;
    const possible = values.s_skin_contact_possible === 'yes';
    if (!(p > 0)) refuse('Calcola e applica P mediante il wizard.');
    if (!h) refuse('Mancano le indicazioni H/EUH o lo scenario P selezionato.');
    const basisIssues = root.mv32BasisIssues(basis, p, h);
    if (basisIssues.length) refuse(basisIssues.join('\n'));
    if (!values.s_eval) refuse('Seleziona il tipo di valutazione inalatoria/cutanea.');
    if (!relevance) refuse("Completa la verifica dell'obbligatorietà della via cutanea.");
    if (possible && root.mvCutaneousCodePresent(h) && relevance === 'none') {
      refuse("Le indicazioni selezionate comprendono un pericolo cutaneo: riesaminare l'obbligatorietà della valutazione cutanea.");
    }
    if (possible && relevance !== 'none' && values.s_eval !== 'einail_ecute') refuse("La via cutanea è obbligatoria: seleziona 'Inalazione + Cute'.");
    if (!values.s_props) refuse('Seleziona le proprietà chimico-fisiche.');
    const qty = num(values.s_qty_value);
    if (!(qty > 0) || !root.mvQtyClassStandard(qty)) refuse('Inserisci la quantità giornaliera in uso.');
    if (!values.s_uso) refuse("Seleziona la tipologia d'uso.");
    if (!values.s_ctrl) refuse('Seleziona la tipologia di controllo.');
    if (values.s_eval === 'einail_ecute' && !values.s_contact) refuse('Seleziona il livello di contatto cutaneo.');
    numericCommon(values, record, override);
    return Object.assign(record, {
      cas: text(values.s_cas), h, p, sdsReference: text(values.s_sds_ref), cmrStatus: values.s_cmr,
      cmrDetails: text(values.s_cmr_details), skinRelevance: relevance, evalMode: values.s_eval, props: values.s_props,
      qtyValue: qty, qty: root.mvQtyClassStandard(qty), uso: values.s_uso, ctrl: values.s_ctrl, usoCute: values.s_uso,
      contact: values.s_eval === 'einail' ? 'nessuno' : values.s_contact, pSource: text(values.p_source_note) || 'Wizard P',
    });
  }

  /**
   * The record the form holds, without results; throws the refusal to alert. `override` lets a
   * forced registration pass the documentary checks; `uid` is the new record's identity.
   */
  function readInputs(form, options) {
    const values = form.values || {};
    const agents = form.agents || [];
    const opts = options || {};
    if (!values.model_mode) refuse('Seleziona il modello di valutazione.');
    const context = contextRefusal(form.ctx);
    if (context) refuse(context);
    const activity = isActivity(values);
    if (!text(values.s_nome)) refuse(activity ? "Inserisci il nome dell'attività/processo." : 'Inserisci il nome della sostanza/miscela.');
    const basis = activity ? null : form.basis || null;
    const minutes = num(values.s_time_minutes);
    const metres = num(values.s_distance_m);
    const record = {
      uid: opts.uid, recordType: 'individual', applicability: 'applicable', model: values.model_mode,
      nome: text(values.s_nome), methodVersion: METHOD_VERSION, calculationVersion: CALCULATION_VERSION,
      h: activity ? A.codesUnion(agents) : text(values.s_h),
      pBasis32: basis ? U.deepCopy(basis) : null, chemicalType: basis ? basis.type : null,
      skinContactPossible: values.s_skin_contact_possible || '', skinBasis: text(values.s_skin_basis),
      timeMinutes: minutes, time: root.mvTimeClass(minutes), distanceMeters: metres, dist: root.mvDistanceClass(metres),
      referenceScenario: text(values.s_reference_scenario), contextSnapshot: contextSnapshot(form.ctx),
    };
    return activity ? readActivity(values, agents, record, !!opts.override) : readStandard(values, basis, record, !!opts.override);
  }

  /**
   * Registration of the form: { record, forced, needsExclusionConfirm } with the record's results
   * computed, or a thrown refusal. A blocked form throws an Error carrying `issues` and `target`.
   * options: { force (the user's tick), uid (new identity), editingUid, now (ISO time) }.
   */
  function register(form, options) {
    const state = formState(form);
    const forced = state.issues.length > 0 && overrideEligible(state.issues) && !!options.force;
    if (state.issues.length && !forced) {
      const err = new Error('La valutazione presenta campi obbligatori o verifiche non completate. Usa i pulsanti nella card di completezza per raggiungere le sezioni mancanti.');
      err.issues = state.issues;
      err.target = issueTarget(state.issues[0], (form.values || {}).model_mode);
      throw err;
    }
    const record = readInputs(form, { uid: options.editingUid || options.uid, override: forced });
    if (forced) {
      Object.assign(record, {
        forcedRegistration: true, forcedIssues: state.issues.slice(), forcedAcknowledgedAt: options.now,
        documentationStatus: 'Registrazione forzata con documentazione incompleta da integrare',
      });
      record.controlValidation = Object.assign({}, record.controlValidation, { overrideAcknowledged: true, overrideIssues: state.issues.slice() });
    }
    let results;
    try {
      results = root.computeRecord(U.deepCopy(record));
    } catch (err) {
      throw new Error('Calcolo non completabile: ' + err.message);
    }
    Object.assign(record, results);
    if (record.model !== 'attivita' && record.pBasis32) {
      record.chemicalType = record.pBasis32.type;
      record.pBasis3 = { type: record.pBasis32.type, source: record.pSource, capturedAt: options.now };
    }
    return { record, forced, needsExclusionConfirm: record.applicability !== 'applicable' };
  }

  // ---- opening a record for editing ----------------------------------------------------------

  function numberText(value) {
    return U.isNum(value) ? String(value) : '';
  }
  function storedOr(value, approx) {
    return U.isNum(value) ? String(value) : numberText(approx);
  }

  /** The form object of a stored record; syntheses cannot be edited (throws). */
  function valuesOf(record) {
    if (record.recordType === 'combination' || record.recordType === 'additive') {
      refuse('Le righe di sintesi non si modificano manualmente: rigenerarle dalla sezione dedicata.');
    }
    const cv = record.controlValidation || {};
    const model = record.model || 'standard';
    const values = {
      model_mode: model, s_nome: text(record.nome), s_cas: text(record.cas), s_h: text(record.h),
      s_p: U.isNum(record.p) ? record.p.toFixed(2) : '', p_source_note: text(record.pSource),
      s_skin_contact_possible: record.skinContactPossible || '', s_skin_basis: text(record.skinBasis),
      s_time_minutes: storedOr(record.timeMinutes, root.mvApproxMinutes(record.time)),
      s_distance_m: storedOr(record.distanceMeters, root.mvApproxDistance(String(record.dist))),
      s_reference_scenario: text(record.referenceScenario),
      ctrl_basis: text(cv.basis), ctrl_closed_confirm: !!cv.closed, ctrl_lev_source: !!cv.levSource,
      ctrl_lev_effective: !!cv.levEffective, ctrl_lev_maintenance: !!cv.levMaintenance, ctrl_direct_confirm: !!cv.direct,
    };
    if (model === 'attivita') {
      Object.assign(values, {
        a_model_applicable: record.applicability === 'not_applicable' ? 'no' : 'yes',
        a_applicability_reason: text(record.applicabilityReason || record.exclusionReason),
        a_materiale: text(record.material), a_process_description: text(record.processDescription),
        a_process_type: record.processType || '', a_temp_operativa: numberText(record.operatingTemperature),
        a_emission: record.emissionLevel || '', a_emission_basis: record.emissionBasis || '',
        a_emission_reason: text(record.emissionReason), a_emission_override: !!record.emissionOverride,
        a_qty_value: storedOr(record.qtyValue, root.mvApproxQtyProcess(record.qtyBis)), a_ctrl: record.ctrlBis || '',
      });
    } else {
      Object.assign(values, {
        s_sds_ref: text(record.sdsReference),
        s_cmr: record.applicability === 'excluded_cmr' ? 'yes' : record.cmrStatus || 'no',
        s_cmr_details: text(record.cmrDetails || record.exclusionReason),
        s_eval: record.evalMode || '', s_skin_relevance: record.skinRelevance || 'none', s_props: record.props || '',
        s_qty_value: storedOr(record.qtyValue, root.mvApproxQtyStandard(record.qty)), s_uso: record.uso || '',
        s_ctrl: record.ctrl || '', s_contact: record.contact || '',
      });
    }
    return {
      values,
      agents: model === 'attivita' ? U.deepCopy(Array.isArray(record.agentsList) ? record.agentsList : []) : [],
      basis: record.pBasis32 ? U.deepCopy(record.pBasis32) : null,
    };
  }

  // ---- record list ---------------------------------------------------------------------------

  function listNumeric(record) {
    return record.applicability === 'applicable' && U.isNum(record.Rcum);
  }

  /** Figures of the summary line: totals and the worst applicable record (first of equals). */
  function listSummary(records) {
    const list = records || [];
    const numeric = list.filter(listNumeric);
    let worst = null;
    for (const r of numeric) if (!worst || r.Rcum > worst.Rcum) worst = r;
    return {
      total: list.length,
      numeric: numeric.length,
      excluded: list.filter((r) => r.applicability !== 'applicable').length,
      forced: list.filter((r) => r.forcedRegistration).length,
      worst,
    };
  }

  /** Lines of the method note; empty without records. */
  function methodNote(records) {
    const list = records || [];
    if (!list.length) return [];
    const lines = [];
    const individual = list.filter((r) => (!r.recordType || r.recordType === 'individual') && r.applicability === 'applicable');
    if (individual.length > 1) {
      lines.push('Il riepilogo numerico usa il valore massimo tra le righe applicabili; la funzione di combinazione è separata e applica P massimo con il tempo complessivo soltanto quando tutti i singoli risultati sono irrilevanti.');
    }
    if (list.some((r) => r.recordType === 'combination')) {
      lines.push('È presente una valutazione di combinazione: variabili dell\'agente a P più elevato e tempo complessivo de-duplicato, inserito e motivato dall’utente per la giornata di riferimento.');
    }
    if (list.some((r) => r.recordType === 'additive')) {
      lines.push('È presente un risultato additivo, ammesso esclusivamente per una esposizione diretta e una contemporanea esposizione indebita a una seconda sorgente posta a distanza.');
    }
    const excluded = list.filter((r) => r.applicability !== 'applicable').length;
    if (excluded) {
      lines.push(excluded + ' record sono esclusi dal calcolo numerico (C/M/R 1A–1B, non applicabilità o record legacy da riesaminare) e non concorrono alla classificazione di rischio irrilevante.');
    }
    const forced = list.filter((r) => r.forcedRegistration).length;
    if (forced) {
      lines.push(forced + ' record numerici sono stati registrati con documentazione incompleta mediante conferma espressa dell’utente. I relativi valori restano calcolati, ma SDS/classificazione, evidenza del controllo, tenuta del contenimento o scenario più gravoso devono essere integrati prima della chiusura del DVR.');
    }
    lines.push('Il modello è uno strumento di supporto semiquantitativo: richiede analisi del ciclo, misure generali già attuate, criteri conservativi e approfondimenti/misurazioni quando i dati non sono sufficienti o il risultato è vicino alle soglie.');
    return lines;
  }

  root.MVForm = Object.freeze({
    contextIssues, contextRefusal, controlIssues, formState, overrideEligible, issueTarget,
    readInputs, register, valuesOf, listSummary, methodNote,
  });
})(globalThis);
