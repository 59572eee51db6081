/* Agent editor of the activity model on the page: code picker, score of the typed codes, adding,
   editing and removing agents, the agent table with its hidden summary, the process-P preview
   and the emission advisory. The rules live in mv-agents.js; the agent list is the page's
   editing state (MVPage.state.agents). Publishes the page-global agent editor functions. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const A = root.MVAgents;
  const Pg = root.MVPage;
  const { byId, val, setVal } = Pg;
  const esc = U.escapeHtml;
  let editingAgent = -1;

  function afterChange() {
    mvRenderProcessAgents();
    mvUpdateProcessPPreview();
    if (typeof root.mvUpdateFormValidation === 'function') root.mvUpdateFormValidation();
    Pg.renderPreview();
  }

  function mvPopulateProcessHazardSelect() {
    const select = byId('a_agent_code_pick');
    if (!select) return;
    const current = select.value;
    const options = A.codeOptions(val('a_agent_type'));
    select.innerHTML = '<option value="">— scegli un codice per precompilare —</option>'
      + options.map((o) => '<option value="' + esc(o.code) + '">' + esc(o.label) + '</option>').join('');
    select.value = options.some((o) => o.code === current) ? current : '';
    mvSyncAgentScore();
  }

  /** The read-only score follows the typed codes. */
  function mvSyncAgentScore() {
    const scored = root.mvScoreFromCodes(val('a_agent_codes'));
    setVal('a_agent_score', scored.score === null ? '' : scored.score.toFixed(2));
  }

  function editorFields() {
    return {
      name: val('a_agent_name'), chemicalType: val('a_agent_type'), codes: val('a_agent_codes'), route: val('a_agent_route'),
      cmr: val('a_agent_cmr'), source: val('a_agent_source'), notes: val('a_agent_notes'),
    };
  }

  /** The agent of the editor, or nothing after an alert. */
  function mvReadProcessAgentEditor() {
    const list = Pg.state.agents;
    const id = editingAgent >= 0 && list[editingAgent] ? list[editingAgent].id : U.uuid('mv-');
    try {
      return A.readAgent(editorFields(), id);
    } catch (err) {
      root.alert(err.message);
      return null;
    }
  }

  function mvResetProcessAgentEditor() {
    for (const id of ['a_agent_name', 'a_agent_type', 'a_agent_codes', 'a_agent_score', 'a_agent_route', 'a_agent_cmr', 'a_agent_source', 'a_agent_notes']) setVal(id, '');
    editingAgent = -1;
    const button = byId('a_agent_add');
    if (button) button.textContent = 'Aggiungi agente';
    mvPopulateProcessHazardSelect();
  }

  function mvAddProcessAgent() {
    const agent = mvReadProcessAgentEditor();
    if (!agent) return;
    const list = Pg.state.agents;
    if (editingAgent >= 0 && editingAgent < list.length) list[editingAgent] = agent; else list.push(agent);
    mvResetProcessAgentEditor();
    afterChange();
  }

  function mvEditProcessAgent(index) {
    const agent = Pg.state.agents[index];
    if (!agent) return;
    editingAgent = index;
    setVal('a_agent_name', agent.name);
    setVal('a_agent_type', agent.chemicalType);
    mvPopulateProcessHazardSelect();
    setVal('a_agent_codes', agent.codes);
    setVal('a_agent_route', agent.route);
    setVal('a_agent_cmr', agent.cmr);
    setVal('a_agent_source', agent.source);
    setVal('a_agent_notes', agent.notes);
    mvSyncAgentScore();
    const button = byId('a_agent_add');
    if (button) button.textContent = 'Aggiorna agente';
  }

  function mvRemoveProcessAgent(index) {
    if (!Pg.state.agents[index] || !root.confirm('Rimuovere l\'agente selezionato?')) return;
    Pg.state.agents.splice(index, 1);
    if (editingAgent === index) mvResetProcessAgentEditor();
    afterChange();
  }

  function mvRenderProcessAgents() {
    const list = Pg.state.agents;
    setVal('a_agenti', A.summary(list));
    const table = byId('a_agents_table');
    if (!table) return;
    const rows = list.length ? list.map((a, i) => '<tr><td>' + (i + 1) + '</td><td>' + esc(a.name) + '</td><td>' + esc(a.codes) + '</td><td>'
      + esc(U.isNum(a.score) ? U.formatNumber(a.score, 2) : U.MISSING) + '</td><td>' + esc(A.routeLabel(a.route)) + '</td><td>'
      + esc(A.cmrLabel(a.cmr)) + '</td><td>' + esc(a.source) + '</td><td class="text-nowrap">'
      + '<button type="button" class="btn btn-sm btn-outline-secondary" data-agent-edit="' + i + '">Modifica</button> '
      + '<button type="button" class="btn btn-sm btn-outline-danger" data-agent-remove="' + i + '">Rimuovi</button></td></tr>').join('')
      : '<tr><td colspan="8" class="text-muted">Nessun agente inserito.</td></tr>';
    table.innerHTML = '<thead><tr><th>#</th><th>Agente</th><th>H/EUH</th><th>Score</th><th>Pertinenza</th><th>CMR/R</th><th>Fonte</th><th></th></tr></thead><tbody>' + rows + '</tbody>';
  }

  function box(level, title, lines) {
    const cls = { ok: 'alert-success', stop: 'alert-danger', warn: 'alert-warning', info: 'alert-secondary' }[level] || 'alert-secondary';
    return '<div class="alert ' + cls + ' py-2 mb-0"><strong>' + esc(title) + '</strong> ' + lines.map(esc).join('<br>') + '</div>';
  }

  /** The process P of the agents being edited, shown in the form; outside the activity model, the Standard note. */
  function mvUpdateProcessPPreview() {
    const out = byId('a_process_p_out');
    if (val('model_mode') !== 'attivita') {
      if (out) out.innerHTML = box('info', 'P Standard:', ['determinato dal Wizard P e mantenuto nel modulo sostanza/miscela.']);
      return { status: 'not_applicable' };
    }
    const preview = A.processPreview(Pg.state.agents, val('a_emission'));
    setVal('s_h', preview.h);
    setVal('s_p', preview.p);
    if (preview.note !== null) Pg.setText('p_source_note', preview.note);
    if (out) out.innerHTML = box(preview.box.level, preview.box.title, preview.box.lines);
    return preview.result;
  }

  function mvUpdateEmissionAdvisory() {
    const out = byId('a_emission_advisory');
    if (!out) return;
    const advisory = A.emissionAdvisory(val('a_process_type'), val('a_temp_operativa'), val('a_emission'));
    out.innerHTML = box(advisory.level, advisory.title, [advisory.text]);
  }

  function init() {
    const block = byId('mvActivityBlock');
    if (!block) return;
    byId('a_agent_type').addEventListener('change', mvPopulateProcessHazardSelect);
    byId('a_agent_code_pick').addEventListener('change', () => {
      const code = val('a_agent_code_pick');
      if (!code) return;
      setVal('a_agent_codes', code);
      mvSyncAgentScore();
    });
    byId('a_agent_codes').addEventListener('input', mvSyncAgentScore);
    byId('a_agent_add').addEventListener('click', mvAddProcessAgent);
    byId('a_agent_reset').addEventListener('click', mvResetProcessAgentEditor);
    byId('a_agents_table').addEventListener('click', (event) => {
      const target = event.target.closest('button');
      if (!target) return;
      if (target.dataset.agentEdit !== undefined) mvEditProcessAgent(Number(target.dataset.agentEdit));
      if (target.dataset.agentRemove !== undefined) mvRemoveProcessAgent(Number(target.dataset.agentRemove));
    });
    for (const id of ['a_process_type', 'a_temp_operativa', 'a_emission']) {
      byId(id).addEventListener('input', () => { mvUpdateEmissionAdvisory(); mvUpdateProcessPPreview(); });
      byId(id).addEventListener('change', () => { mvUpdateEmissionAdvisory(); mvUpdateProcessPPreview(); });
    }
    root.document.addEventListener('mv:draft-restored', () => { mvResetProcessAgentEditor(); mvRenderProcessAgents(); mvUpdateProcessPPreview(); mvUpdateEmissionAdvisory(); });
    mvPopulateProcessHazardSelect();
    mvRenderProcessAgents();
    mvUpdateEmissionAdvisory();
    mvUpdateProcessPPreview();
  }

  Object.assign(root, {
    mvReadProcessAgentEditor, mvAddProcessAgent, mvEditProcessAgent, mvRemoveProcessAgent, mvResetProcessAgentEditor,
    mvRenderProcessAgents, mvPopulateProcessHazardSelect, mvSyncAgentScore, mvUpdateProcessPPreview, mvUpdateEmissionAdvisory,
  });
  init();
})(globalThis);
