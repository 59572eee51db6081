/* Health records and the health block as the rest of the system reads them: record kinds,
   the numeric test, display labels, the loading rules for stored records (`hydrateExposures`,
   which never recomputes a stored result), the decorated view, the project signature and the
   empty block of a new dossier. Pure. Publishes `MVProfessional` (completed by the page's
   project layer and by the project checks) and the page-global `hydrateExposures`. */
(function (root) {
  'use strict';

  const D = root.MVData;
  const U = root.TLNUtil;

  const RESULT_FIELDS = ['D', 'U', 'C', 'I', 'Einal', 'Ecute', 'Rinal', 'Rcute', 'Rcum', 'klass'];

  /** Controls whose state travels in `tlnEditorDraft.values`, keyed by control id. */
  const EDITOR_CONTROLS = [
    'w_tipo', 'w_prod', 'w_search', 'w_mix_has_score8', 'w_mix_ingredients', 'w_nc_nome', 'w_nc_az',
    'model_mode', 's_eval', 's_skin_relevance', 's_nome', 's_cas', 's_h', 's_skin_contact_possible', 's_skin_basis',
    's_sds_ref', 's_cmr', 's_cmr_details', 's_p', 's_props', 's_qty_value', 's_qty', 's_uso', 's_ctrl', 's_contact',
    'a_model_applicable', 'a_applicability_reason', 'a_materiale', 'a_process_description', 'a_process_type',
    'a_temp_operativa', 'a_emission', 'a_emission_basis', 'a_emission_reason', 'a_emission_override', 'a_agent_name',
    'a_agent_type', 'a_agent_code_pick', 'a_agent_codes', 'a_agent_score', 'a_agent_route', 'a_agent_cmr',
    'a_agent_source', 'a_agent_notes', 'a_agenti', 'a_qty_value', 'a_qty', 'a_ctrl',
    'ctrl_basis', 'ctrl_closed_confirm', 'ctrl_lev_source', 'ctrl_lev_effective', 'ctrl_lev_maintenance',
    'ctrl_direct_confirm', 's_reference_scenario', 's_time_minutes', 's_time', 's_distance_m', 's_dist',
  ];
  const EDITOR_CHECKBOXES = ['a_emission_override', 'ctrl_closed_confirm', 'ctrl_lev_source', 'ctrl_lev_effective',
    'ctrl_lev_maintenance', 'ctrl_direct_confirm'];

  const LEGACY = {
    noApplicability: 'campo di applicabilità non registrato',
    process: 'agenti/emissione del processo incompleti',
    sds: 'SDS non registrata',
  };

  function clone(value) {
    return U.deepCopy(value);
  }

  function text(value) {
    return value === null || value === undefined ? '' : String(value).trim();
  }

  /** Present, not empty text and a finite number. */
  function valid(value) {
    if (typeof value === 'number') return Number.isFinite(value);
    return typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value));
  }

  function kind(rec) {
    const r = rec || {};
    if (r.recordType === 'combination') return 'combination';
    if (r.recordType === 'additive') return 'additive';
    if (r.applicability && r.applicability !== 'applicable') return 'excluded';
    return r.model === 'attivita' ? 'process' : 'standard';
  }

  /** Only a numeric record counts as a result. */
  function numeric(rec) {
    const r = rec || {};
    return typeof r.Rcum === 'number' && Number.isFinite(r.Rcum) && r.Rcum >= 0.1 && r.applicability === 'applicable' && !r.legacyReview;
  }

  function labelValue(group, value) {
    if (value === null || value === undefined || value === '') return U.NOT_REGISTERED;
    const labels = D.LABELS[group];
    return labels && Object.prototype.hasOwnProperty.call(labels, value) ? labels[value] : String(value);
  }

  /** Record type as the engine's own tables read it. */
  function typeText(rec) {
    const k = kind(rec);
    if (k === 'combination') return 'Combinazione';
    if (k === 'additive') return 'Additività';
    return k === 'excluded' ? 'Esclusione' : 'Individuale';
  }

  /** Model as the engine's own tables read it. */
  function modelText(rec) {
    const r = rec || {};
    if (r.recordType === 'additive') return 'Sintesi additiva';
    const base = r.model === 'attivita' ? 'Attività lavorative' : 'Standard';
    return r.recordType === 'combination' ? 'Combinazione — ' + base : base;
  }

  function recordId(rec) {
    return rec ? rec.uid || rec.id : undefined;
  }

  function legacyGaps(rec) {
    const gaps = [];
    if (!rec.applicability) gaps.push(LEGACY.noApplicability);
    if (rec.recordType === 'individual' && (!rec.applicability || rec.applicability === 'applicable')) {
      if (rec.model === 'attivita') {
        if (!Array.isArray(rec.agentsList) || !rec.agentsList.length || !rec.emissionLevel) gaps.push(LEGACY.process);
      } else if (!text(rec.sdsReference)) {
        gaps.push(LEGACY.sds);
      }
    }
    return gaps;
  }

  /** Loading rules of one stored record; the stored results are kept as they are. */
  function hydrateRecord(found) {
    const rec = clone(found);
    // A record known only by `id` keeps that identity, so references to it still resolve.
    if (!rec.uid) rec.uid = rec.id ? String(rec.id) : U.uuid('mv-');
    if (!rec.recordType) rec.recordType = 'individual';
    const gaps = legacyGaps(rec);
    if (gaps.length) {
      if (!rec.legacyOriginal) rec.legacyOriginal = clone(found);
      rec.legacyReview = true;
      rec.applicability = 'legacy_review';
      rec.exclusionReason = 'Riesame necessario: ' + gaps.join('; ') + '. Risultati storici conservati, non ricalcolati.';
    }
    if (rec.legacyReview) {
      rec.klass = { lab: D.LEGACY_LABEL, cls: 'status-review', full: rec.exclusionReason || D.LEGACY_LABEL };
    } else if (!rec.klass || typeof rec.klass !== 'object') {
      rec.klass = valid(rec.Rcum) ? root.classify(Number(rec.Rcum))
        : { lab: 'NON DISPONIBILE', cls: 'status-review', full: 'Risultato non registrato' };
    }
    return rec;
  }

  /** Stored records as the engine holds them; entries that are not records are left out. */
  function hydrateExposures(list) {
    return (Array.isArray(list) ? list : []).filter((r) => r && typeof r === 'object' && !Array.isArray(r)).map(hydrateRecord);
  }

  function managementPart(block) {
    const source = block.pro3 && typeof block.pro3 === 'object' ? block.pro3 : block.pro && typeof block.pro === 'object' ? block.pro : {};
    const pro = Object.assign({ actions: [], scenarios: [] }, clone(source));
    if (!Array.isArray(pro.actions)) pro.actions = [];
    if (!Array.isArray(pro.scenarios)) pro.scenarios = [];
    return pro;
  }

  function withReadingAids(rec) {
    const snap = rec.contextSnapshot || {};
    return Object.assign(rec, {
      id: recordId(rec),
      route: rec.model === 'attivita' ? 'activity' : rec.model || 'standard',
      mansione: snap.mans,
      department: snap.sito,
      sds: { reference: rec.sdsReference },
      rationale: rec.referenceScenario,
      evidence: rec.controlValidation ? rec.controlValidation.basis : undefined,
    });
  }

  /** The decorated view read by documents, workbooks and checks; the block is not touched. */
  function decorate(block) {
    const b = clone(block && typeof block === 'object' ? block : {});
    b.exposures = hydrateExposures(b.exposures).map(withReadingAids);
    b.pro = managementPart(b);
    b.meta = { revision: b.pro.revision || 0, reviewDate: b.pro.reviewDate || '', demonstration: b.pro.demonstration === true };
    b.ctx = b.ctx && typeof b.ctx === 'object' ? b.ctx : {};
    if (!b.ctx.azienda) b.ctx.azienda = b.pro.company || '';
    if (!b.ctx.unita) b.ctx.unita = b.pro.unit || '';
    return b;
  }

  /** Equal signatures mean nothing to save: name, context, records and management part. */
  function signature(block) {
    const b = block || {};
    return U.stableStringify([b.name, b.ctx, b.exposures, b.pro3 || b.pro]);
  }

  function emptyContext() {
    return {
      mans: '', sito: '', data: '', generalMeasures: false, generalEvidence: '', substitutionStatus: '',
      substitutionEvidence: '', appVersion: D.VERSIONS.app, azienda: '', unita: '',
    };
  }

  function emptyManagement() {
    return {
      company: '', unit: '', revision: 0, actions: [], scenarios: [], comment: '', reviewDate: '', demonstration: false,
    };
  }

  function emptyEditorDraft() {
    const values = {};
    for (const id of EDITOR_CONTROLS) values[id] = { value: '', checked: EDITOR_CHECKBOXES.includes(id) ? false : null };
    return { values, agents: [], basis: null, editing: -1, wizardCodes: [], wizardP: 0, hSelected: [], hType: '' };
  }

  /** The empty health block of a new dossier. */
  function emptyBlock(userId) {
    return {
      id: null, name: 'Nuovo progetto', userId: userId || 'default', ctx: emptyContext(), exposures: [],
      pro3: emptyManagement(), tlnEditorDraft: emptyEditorDraft(),
    };
  }

  root.hydrateExposures = hydrateExposures;
  // Extended at load time by the page's project layer and by the project checks.
  root.MVProfessional = {
    version: D.VERSIONS.app,
    clone, esc: U.escapeHtml, valid, kind, numeric, labelValue, typeText, modelText, recordId,
    hydrateExposures, decorate, signature, emptyBlock, emptyContext, emptyManagement, emptyEditorDraft,
    EDITOR_CONTROLS, EDITOR_CHECKBOXES, RESULT_FIELDS,
  };
})(globalThis);
