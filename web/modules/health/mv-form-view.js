/* The evaluation form on the page: reading and writing its controls, adapting it to the model,
   the completeness panel with its jump buttons and the forced-registration box, registration,
   editing, deleting and resetting, the record list with its summary line and method note.
   The rules live in mv-form.js; records live in MVProfessional.exposures.
   Publishes the page-global form functions (mvFormState, addOrUpdate, editRow, renderList, …). */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const D = root.MVData;
  const M = root.MVForm;
  const FD = root.MVFormData;
  const P = root.MVProfessional;
  const Pg = root.MVPage;
  const { byId, val, setVal, setText } = Pg;
  const esc = U.escapeHtml;
  const doc = root.document;
  const flags = { forced: false };

  const TEXT_CONTROLS = P.EDITOR_CONTROLS.filter((id) => !id.startsWith('w_') && !id.startsWith('a_agent_'));
  /** Controls emptied by a reset: every field of the form except the model. */
  const RESET_CONTROLS = TEXT_CONTROLS.filter((id) => id !== 'model_mode');

  // ---- reading and writing the form ----------------------------------------------------------

  /** The form as the pure rules read it. */
  function readForm() {
    const values = {};
    for (const id of TEXT_CONTROLS) {
      const el = byId(id);
      if (!el) continue;
      values[id] = el.type === 'checkbox' ? el.checked : String(el.value);
    }
    const note = byId('p_source_note');
    values.p_source_note = note ? note.textContent.trim() : '';
    return { ctx: root.mvCurrentContext(), values, agents: Pg.state.agents, basis: Pg.state.basis };
  }

  function writeValues(values) {
    for (const [id, value] of Object.entries(values)) {
      if (id === 'p_source_note') { setText(id, value); continue; }
      const el = byId(id);
      if (!el) continue;
      if (el.type === 'checkbox') el.checked = value === true; else el.value = value === null || value === undefined ? '' : String(value);
    }
  }

  function model() {
    return val('model_mode');
  }

  // ---- model and panels ----------------------------------------------------------------------

  function refreshControlPanels() {
    const control = model() === 'attivita' ? val('a_ctrl') : val('s_ctrl');
    const show = (id, on) => { const el = byId(id); if (el) el.hidden = !on; };
    show('ctrl_closed_panel', control === 'contenimento');
    show('ctrl_lev_panel', control === 'aspirazione');
    show('ctrl_direct_panel', control === 'manipolazione');
  }

  function refreshAll() {
    Pg.refreshClasses();
    refreshControlPanels();
    if (typeof root.mvUpdateEmissionAdvisory === 'function') root.mvUpdateEmissionAdvisory();
    if (typeof root.mvUpdateProcessPPreview === 'function') root.mvUpdateProcessPPreview();
    mvUpdateFormValidation();
    Pg.renderPreview();
  }

  /** Adapts the form to the chosen model. */
  function applyModelUI() {
    const m = model();
    Pg.applyModelLabels();
    for (const el of doc.querySelectorAll('.mv-activity')) el.hidden = m !== 'attivita';
    setText('lbl_descr', m === 'attivita' ? 'Descrizione dell’attività/processo' : 'Descrizione sostanza/miscela');
    if (m === 'attivita') setVal('s_eval', 'einail');
    if (!m) { setVal('s_p', ''); setVal('s_h', ''); }
    refreshAll();
  }

  // ---- completeness panel --------------------------------------------------------------------

  function mvFormState() {
    return M.formState(readForm());
  }

  function mvContextIssues() {
    return M.contextIssues(root.mvCurrentContext());
  }

  function mvRequireContext() {
    const refusal = M.contextRefusal(root.mvCurrentContext());
    if (refusal) root.alert(refusal);
    return !refusal;
  }

  function mvIssueTarget(issue) {
    return M.issueTarget(issue, model());
  }

  /** Scrolls the control's field block to the centre, then focuses and highlights it. */
  function mvJumpToIncomplete(id) {
    const el = byId(id) || (id === 'wizard-p' ? byId('wizardCard') : null) || byId(FD.ISSUE_FALLBACK);
    if (!el) return;
    const block = el.closest('.mv-field') || el;
    U.reveal(block, 'center');
    root.setTimeout(() => {
      if (typeof el.focus === 'function') el.focus();
      block.classList.add('mv-highlight');
      root.setTimeout(() => block.classList.remove('mv-highlight'), 1900);
    }, 350);
  }

  const FORCE_NOTE = 'Disponibile solo quando le sole carenze riguardano SDS/classificazione, documentazione del controllo, tenuta del contenimento o descrizione della giornata più gravosa. Record, riepiloghi, misure ed esportazioni riporteranno la documentazione incompleta da integrare.';

  function mvUpdateFormValidation() {
    const state = mvFormState();
    const overrideEligible = M.overrideEligible(state.issues);
    if (!overrideEligible) flags.forced = false;
    const panel = byId('form_validation_status');
    if (panel) {
      const list = '<ul class="mb-1">' + state.issues.map((issue) => '<li><button type="button" class="btn btn-link btn-sm p-0 text-start" data-jump="'
        + esc(mvIssueTarget(issue)) + '">' + esc(issue) + '</button></li>').join('') + '</ul>';
      let cls;
      let html;
      if (state.issues.length) {
        cls = flags.forced ? 'validation-warn' : 'validation-bad';
        html = '<strong>' + (flags.forced ? 'Registrazione forzata abilitata con documentazione incompleta.' : 'Valutazione non ancora registrabile.') + '</strong>' + list;
        if (overrideEligible) {
          html += '<div class="form-check"><input type="checkbox" class="form-check-input" id="force_incomplete_registration"' + (flags.forced ? ' checked' : '')
            + '><label class="form-check-label" for="force_incomplete_registration">Procedi comunque con l\'inserimento</label></div>'
            + '<div class="form-text">' + esc(FORCE_NOTE) + '</div>';
        }
      } else if (state.status === 'exclusion') {
        cls = 'validation-warn';
        html = '<strong>Dati completi per una registrazione di esclusione/non applicabilità.</strong> Il record sarà archiviato senza R numerico e senza classificazione di rischio irrilevante.';
      } else {
        cls = 'validation-ok';
        html = '<strong>Controlli di completezza superati.</strong> La valutazione è pronta per il calcolo e la registrazione; verificare comunque la correttezza tecnica dei dati inseriti.';
      }
      panel.className = 'mv-validation ' + cls;
      panel.innerHTML = html;
    }
    return Object.assign({}, state, { overrideEligible, forced: flags.forced });
  }

  // ---- registration, editing, deleting, reset -----------------------------------------------

  function setEditing(index) {
    Pg.state.editing = index;
    setText('btnAdd', index >= 0 ? 'Aggiorna valutazione' : 'Aggiungi alla valutazione');
  }

  function notify(message) {
    const dialog = byId('mvNotice');
    if (!dialog || typeof dialog.showModal !== 'function') { root.alert(message); return; }
    setText('mvNoticeText', message);
    dialog.showModal();
  }

  function addOrUpdate() {
    const editing = Pg.state.editing;
    const list = P.exposures;
    const edited = editing >= 0 ? list[editing] : null;
    let outcome;
    try {
      outcome = M.register(readForm(), {
        force: flags.forced, uid: U.uuid('mv-'), editingUid: edited ? P.recordId(edited) : null, now: U.nowIso(),
      });
    } catch (err) {
      if (err.issues) {
        mvUpdateFormValidation();
        mvJumpToIncomplete(err.target);
      }
      root.alert(err.message);
      return null;
    }
    if (outcome.needsExclusionConfirm && !root.confirm('Il record non produrrà un valore R né una classificazione di rischio irrilevante. Vuoi registrarlo come esclusione/nota metodologica?')) {
      return null;
    }
    if (edited) list[editing] = outcome.record; else list.push(outcome.record);
    if (!edited && Pg.state.preparedFor) Pg.state.prepared.push(Object.assign({ id: P.recordId(outcome.record) }, Pg.state.preparedFor));
    renderList();
    clearForm();
    if (typeof P.changed === 'function') P.changed();
    notify(outcome.forced
      ? (edited ? 'Valutazione aggiornata con documentazione incompleta.' : 'Valutazione registrata con documentazione incompleta da integrare.')
      : (edited ? 'Valutazione aggiornata.' : 'Valutazione aggiunta.'));
    return outcome.record;
  }

  function editRow(index) {
    const record = P.exposures[index];
    if (!record) return;
    flags.forced = false;
    let form;
    try {
      form = M.valuesOf(record);
    } catch (err) {
      root.alert(err.message);
      return;
    }
    emptyControls();
    Pg.state.preparedFor = null;
    writeValues(form.values);
    Pg.state.basis = form.basis;
    Pg.state.agents.splice(0, Pg.state.agents.length, ...form.agents);
    setEditing(index);
    applyModelUI();
    if (typeof root.mvRenderProcessAgents === 'function') root.mvRenderProcessAgents();
    const card = byId('moduloSostanza');
    U.reveal(card);
    if (root.TLNEngineBridge) root.TLNEngineBridge.notify('editing');
  }

  function delRow(index) {
    if (!P.exposures[index] || !root.confirm('Eliminare questa riga?')) return;
    P.exposures.splice(index, 1);
    if (Pg.state.editing === index) setEditing(-1); else if (Pg.state.editing > index) setEditing(Pg.state.editing - 1);
    renderList();
    if (typeof P.changed === 'function') P.changed();
  }

  function emptyControls() {
    for (const id of RESET_CONTROLS) {
      const el = byId(id);
      if (!el) continue;
      if (el.type === 'checkbox') el.checked = false; else el.value = '';
    }
    setText('p_source_note', '');
  }

  /** Empties the form (the model stays) and returns it to a new record. */
  function clearForm() {
    Pg.state.basis = null;
    Pg.state.preparedFor = null;
    flags.forced = false;
    emptyControls();
    Pg.state.agents.splice(0, Pg.state.agents.length);
    if (typeof root.mvResetProcessAgentEditor === 'function') root.mvResetProcessAgentEditor();
    if (typeof root.mvRenderProcessAgents === 'function') root.mvRenderProcessAgents();
    setEditing(-1);
    applyModelUI();
  }

  // ---- record list ---------------------------------------------------------------------------

  function badge(record) {
    const klass = record.klass || {};
    return '<span class="badge mv-badge ' + esc(klass.cls || 'none') + '">' + esc(klass.lab || U.MISSING) + '</span>';
  }

  function row(record, index) {
    const synthesis = record.recordType === 'combination' || record.recordType === 'additive';
    const num = (v) => esc(root.mv32Format(v));
    const forced = record.forcedRegistration;
    return '<tr data-record="' + esc(P.recordId(record)) + '"><td>' + (index + 1) + '</td><td>' + esc(record.nome || U.NOT_REGISTERED)
      + '<div class="small text-muted">' + esc(P.modelText(record)) + ' · ' + esc(P.typeText(record)) + '</div>'
      + (forced ? '<div class="small text-warning">⚠ documentazione incompleta</div>' : '') + '</td>'
      + '<td>' + esc(record.model === 'attivita' ? record.material || '' : record.cas || '') + '</td>'
      + '<td>' + esc(record.h || U.MISSING) + '</td><td>' + num(record.p) + '</td><td>' + num(record.Einal) + '</td><td>' + num(record.Ecute)
      + '</td><td>' + num(record.Rinal) + '</td><td>' + num(record.Rcute) + '</td><td>' + num(record.Rcum) + '</td><td>' + badge(record)
      + (forced ? ' <span class="small">da integrare</span>' : '') + '</td><td class="text-nowrap">'
      + '<button type="button" class="btn btn-sm btn-outline-secondary" data-row-detail="' + index + '">Dettaglio</button> '
      + (synthesis ? '' : '<button type="button" class="btn btn-sm btn-outline-primary" data-row-edit="' + index + '">Modifica</button> ')
      + '<button type="button" class="btn btn-sm btn-outline-danger" data-row-delete="' + index + '">Elimina</button></td></tr>';
  }

  function summaryHtml(records) {
    if (!records.length) return '<p class="text-muted mb-1">Nessuna valutazione aggiunta.</p>';
    const s = M.listSummary(records);
    const counts = 'Valutazioni: ' + s.total + ' · escluse dal calcolo numerico: ' + s.excluded
      + (s.forced ? ' · con documentazione incompleta: ' + s.forced : '');
    let html = '<p class="mb-1">' + esc(counts) + '</p>';
    html += s.worst
      ? '<p class="mb-1">Valore peggiore applicabile R = <strong>' + esc(root.mv32Format(s.worst.Rcum)) + '</strong> ' + esc(s.worst.nome || '') + ' ' + badge(s.worst) + '</p>'
      : '<p class="mb-1">Nessuna conclusione numerica disponibile.</p>';
    if (s.forced) {
      html += '<div class="alert alert-warning py-2"><strong>Attenzione:</strong> sono presenti valutazioni registrate con documentazione incompleta. Completare le carenze indicate prima della chiusura del DVR.</div>';
    }
    const note = M.methodNote(records);
    html += '<div class="mv-method-note"><h3 class="h6">Nota metodologica di sintesi</h3>' + note.map((line) => '<p class="small mb-1">' + esc(line) + '</p>').join('') + '</div>';
    return html;
  }

  function renderList() {
    const records = P.exposures;
    const table = byId('mvRecordList');
    if (table) {
      table.innerHTML = '<thead><tr><th>#</th><th>Voce</th><th>CAS/Materiale</th><th>H</th><th>P</th><th>E<sub>inal</sub></th><th>E<sub>cute</sub></th>'
        + '<th>R<sub>inal</sub></th><th>R<sub>cute</sub></th><th>R<sub>cum</sub></th><th>Classe</th><th>Azioni</th></tr></thead><tbody>'
        + records.map(row).join('') + '</tbody>';
    }
    const summary = byId('mvRecordSummary');
    if (summary) summary.innerHTML = summaryHtml(records);
    if (typeof root.mvRefreshSynthesisUI === 'function') root.mvRefreshSynthesisUI();
  }

  // ---- wiring ------------------------------------------------------------------------------

  function onFieldChange(event) {
    const id = event.target && event.target.id;
    if (id === 'force_incomplete_registration') { flags.forced = event.target.checked; mvUpdateFormValidation(); return; }
    if (id === 'model_mode') { applyModelUI(); return; }
    if (id === 's_skin_contact_possible' && val(id) === 'no') setVal('s_eval', 'einail');
    if (id === 's_skin_relevance' && val(id) && val(id) !== 'none') setVal('s_eval', 'einail_ecute');
    refreshAll();
  }

  function init() {
    const O = FD.OPTIONS;
    for (const id of ['s_skin_relevance', 's_cmr', 'a_model_applicable', 'a_process_type', 'a_emission', 'a_emission_basis',
      'a_agent_type', 'a_agent_route', 'a_agent_cmr']) Pg.fillSelect(id, O[id]);
    Pg.fillSelect('s_skin_contact_possible', O.s_skin_contact_possible, '— da verificare —');
    Pg.fillSelect('a_ctrl', D.PARAMS.ctrlBis);
    for (const id of ['ctxCard', 'moduloSostanza', 'mvRegistration']) {
      const el = byId(id);
      if (!el) continue;
      el.addEventListener('input', onFieldChange);
      el.addEventListener('change', onFieldChange);
    }
    const panel = byId('form_validation_status');
    if (panel) {
      panel.addEventListener('click', (event) => {
        const button = event.target.closest('[data-jump]');
        if (button) mvJumpToIncomplete(button.dataset.jump);
      });
    }
    // The wizard writes P and its codes without input events: refresh after its transfer.
    const wizardApply = byId('btnWizardApply');
    if (wizardApply) wizardApply.addEventListener('click', refreshAll);
    byId('btnAdd').addEventListener('click', addOrUpdate);
    byId('btnReset').addEventListener('click', () => { if (root.confirm('Confermi il reset dei campi?')) clearForm(); });
    byId('mvRecordList').addEventListener('click', (event) => {
      const b = event.target.closest('button');
      if (!b) return;
      if (b.dataset.rowDetail !== undefined) root.mvOpenDetail(Number(b.dataset.rowDetail));
      if (b.dataset.rowEdit !== undefined) editRow(Number(b.dataset.rowEdit));
      if (b.dataset.rowDelete !== undefined) delRow(Number(b.dataset.rowDelete));
    });
    const notice = byId('mvNotice');
    if (notice) {
      byId('mvNoticeOk').addEventListener('click', () => {
        notice.close();
        const list = byId('mvRecordList');
        U.reveal(list);
      });
    }
    doc.addEventListener('mv:draft-restored', () => { flags.forced = false; setEditing(Pg.state.editing); applyModelUI(); });
    applyModelUI();
    renderList();
  }

  Object.assign(root, {
    mvFormState, mvUpdateFormValidation, mvContextIssues, mvRequireContext, mvIssueTarget, mvJumpToIncomplete,
    readInputs: () => {
      try {
        return M.readInputs(readForm(), { uid: U.uuid('mv-'), override: false });
      } catch (err) {
        root.alert(err.message);
        return null;
      }
    },
    addOrUpdate, editRow, delRow, clearForm, applyModelUI, renderList,
  });
  init();
})(globalThis);
