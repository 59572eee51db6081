/* Synthesis panel of the evaluation page: the combination sources and the direct/indirect
   selectors, refreshed with the record list, and the two commands that generate or regenerate
   a Note 5 combination or a Note 7 additive record after the source check. The rules live in
   mv-synthesis.js and mv-quality.js. Publishes the page-global synthesis functions. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const S = root.MVSynthesis;
  const P = root.MVProfessional;
  const Pg = root.MVPage;
  const { byId, val } = Pg;
  const esc = U.escapeHtml;

  function mvEligibleIndividuals() {
    return S.eligibleIndividuals(P.exposures);
  }

  /** The uids of the ticked combination sources, in list order. */
  function mvSelectedCombinationUids() {
    const box = byId('combinationSources');
    if (!box) return [];
    return Array.from(box.querySelectorAll('input[type=checkbox]:checked')).map((el) => el.value);
  }

  function fillSourceSelect(id, eligible) {
    const select = byId(id);
    if (!select) return;
    const current = select.value;
    select.innerHTML = '<option value="">— selezionare —</option>' + eligible.map((r) => '<option value="' + esc(P.recordId(r)) + '">'
      + esc((r.nome || '') + ' — R=' + root.mv32Format(r.Rcum) + ' — d=' + r.dist) + '</option>').join('');
    select.value = eligible.some((r) => P.recordId(r) === current) ? current : '';
  }

  function mvRefreshSynthesisUI() {
    const eligible = mvEligibleIndividuals();
    fillSourceSelect('addDirect', eligible);
    fillSourceSelect('addIndirect', eligible);
    const box = byId('combinationSources');
    if (box) {
      const ticked = new Set(mvSelectedCombinationUids());
      box.innerHTML = eligible.length ? eligible.map((r) => {
        const id = P.recordId(r);
        return '<div class="form-check"><input class="form-check-input" type="checkbox" value="' + esc(id) + '" id="combo_' + esc(id) + '"'
          + (ticked.has(id) ? ' checked' : '') + '><label class="form-check-label" for="combo_' + esc(id) + '">' + esc(r.nome || '')
          + ' <span class="small text-muted">' + esc('R=' + root.mv32Format(r.Rcum) + '; P=' + root.mv32Format(r.p) + '; tempo='
          + (U.isNum(r.timeMinutes) ? r.timeMinutes : U.MISSING) + ' min; scenario: ' + (r.referenceScenario || U.MISSING)) + '</span></label></div>';
      }).join('') : '<p class="text-muted mb-0">Nessuna valutazione individuale applicabile.</p>';
    }
    Pg.setText('mvSynthesisStatus', eligible.length < 2 ? 'Servono almeno due valutazioni individuali applicabili.'
      : 'Selezionare almeno due righe della stessa giornata/scenario. La combinazione è ammessa solo se tutte le righe selezionate hanno R < 15.');
  }

  function store(record) {
    const next = S.upsertSynthesis(P.exposures, record).records;
    P.exposures.splice(0, P.exposures.length, ...next);
    root.renderList();
    if (typeof P.changed === 'function') P.changed();
  }

  /** Stops the command when the sources themselves have errors. */
  function guarded(sources) {
    const refusal = root.MVQuality.sourceCheck(root.mvCurrentContext(), sources);
    if (refusal) root.alert(refusal);
    return !refusal;
  }

  function mvCreateCombination() {
    const uids = mvSelectedCombinationUids();
    const sources = mvEligibleIndividuals().filter((r) => uids.includes(P.recordId(r)));
    if (!guarded(sources)) return null;
    const total = val('combinationTotalMinutes');
    const reason = val('combinationReason');
    const issue = S.combinationIssue(sources, total, byId('combinationConfirm').checked, reason);
    if (issue) { root.alert(issue); return null; }
    const question = S.combinationSumQuestion(sources, total);
    if (question && !root.confirm(question)) return null;
    let record;
    try {
      record = S.buildCombination(sources, total, reason, U.uuid('mv-'));
    } catch (err) {
      root.alert(err.message);
      return null;
    }
    store(record);
    root.alert('Valutazione di combinazione generata/aggiornata.');
    return record;
  }

  function mvCreateAdditive() {
    const find = (id) => P.exposures.find((r) => id && P.recordId(r) === id) || null;
    const direct = find(val('addDirect'));
    const indirect = find(val('addIndirect'));
    if (!guarded([direct, indirect].filter(Boolean))) return null;
    const reason = val('addReason');
    const issue = S.additiveIssue(direct, indirect, byId('addSimultaneousConfirm').checked, reason);
    if (issue) { root.alert(issue); return null; }
    const record = S.buildAdditive(direct, indirect, reason, U.uuid('mv-'));
    store(record);
    root.alert('Risultato additivo generato/aggiornato.');
    return record;
  }

  function init() {
    const combo = byId('btnCombination');
    if (combo) combo.addEventListener('click', mvCreateCombination);
    const additive = byId('btnAdditive');
    if (additive) additive.addEventListener('click', mvCreateAdditive);
    mvRefreshSynthesisUI();
  }

  Object.assign(root, { mvEligibleIndividuals, mvSelectedCombinationUids, mvRefreshSynthesisUI, mvCreateCombination, mvCreateAdditive });
  init();
})(globalThis);
