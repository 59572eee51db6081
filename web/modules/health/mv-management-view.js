/* Management part of the health page, shown in the `actions` view: the comparison of alternative
   scenarios (hypothetical computed copies of a record; the record itself never changes) and the
   plan of improvement actions, each with its dialog. The rules live in mv-synthesis.js.
   Publishes MVManagementView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const S = root.MVSynthesis;
  const P = root.MVProfessional;
  const D = root.MVData;
  const { byId, val, setVal } = root.MVPage;
  const esc = U.escapeHtml;
  const doc = root.document;

  const EMISSIONS = [['', 'Invariata'], ['high', 'Elevata'], ['low', 'Bassa']];
  const PRIORITIES = ['Programmata', 'Alta', 'Urgente'];
  const STATUSES = ['Da attuare', 'In corso', 'Attuata', 'Verificata'];
  /* Action fields edited as plain inputs: field, label, input type. */
  const ACTION_INPUTS = [
    ['title', 'Intervento', 'text'], ['owner', 'Responsabile', 'text'], ['due', 'Termine', 'date'],
    ['verified', 'Verificato il', 'date'], ['validator', 'Verificatore efficacia', 'text'],
    ['hierarchy', 'Gerarchia misura', 'text'], ['resources', 'Risorse', 'text'],
    ['indicator', 'Indicatore di efficacia', 'text'],
  ];
  const ACTION_TEXTS = [['evidence', 'Evidenze della verifica'], ['notes', 'Note']];

  let editingAction = null;

  function pro() {
    return P.state.pro;
  }
  function options(pairs, selected) {
    return pairs.map(([value, label]) => '<option value="' + esc(value) + '"' + (value === selected ? ' selected' : '') + '>' + esc(label) + '</option>').join('');
  }
  function field(id, label, control, width) {
    return '<div class="' + (width || 'col-md-6') + '"><label class="form-label" for="' + id + '">' + esc(label) + '</label>' + control + '</div>';
  }
  function input(id, type) {
    return '<input id="' + id + '" type="' + type + '" class="form-control">';
  }
  function open(dialog) {
    if (typeof dialog.showModal === 'function') dialog.showModal(); else dialog.setAttribute('open', '');
  }
  function close(dialog) {
    if (typeof dialog.close === 'function') dialog.close(); else dialog.removeAttribute('open');
  }
  function shown(value) {
    if (value === null || value === undefined || value === '') return U.MISSING;
    return typeof value === 'number' ? U.formatNumber(value, 2) : String(value);
  }
  function td(value) {
    return '<td>' + esc(value) + '</td>';
  }

  /* ---- skeleton: two cards and their dialogs, built once ---- */

  function skeleton(box) {
    box.innerHTML = '<div class="card mb-3"><div class="card-header fw-semibold d-flex align-items-center gap-2">Confronto degli scenari'
      + '<button type="button" id="mvScenarioNew" class="btn btn-sm btn-outline-primary ms-auto">Nuovo confronto</button></div>'
      + '<div class="card-body" id="mvScenarioList"></div></div>'
      + '<div class="card mb-3"><div class="card-header fw-semibold d-flex align-items-center gap-2">Piano interventi'
      + '<button type="button" id="mvActionNew" class="btn btn-sm btn-outline-primary ms-auto">Nuovo intervento</button></div>'
      + '<div class="card-body" id="mvActionList"></div></div>'
      + '<dialog id="mvScenarioDialog" class="mv-notice"><h3 class="h6">Nuovo scenario alternativo</h3>'
      + '<p class="small">Il coefficiente P resta legato ai pericoli. Per i processi cambia solo se viene motivata una diversa entità emissiva. Nessun aggiornamento della scheda originale.</p>'
      + '<div class="row g-2">'
      + field('sc_name', 'Nome del confronto', input('sc_name', 'text'), 'col-12')
      + field('sc_source', 'Scheda sorgente', '<select id="sc_source" class="form-select"></select>', 'col-12')
      + field('sc_time', 'Tempo alternativo (min/giorno)', '<input id="sc_time" class="form-control" inputmode="decimal">', 'col-md-4')
      + field('sc_distance', 'Distanza alternativa (m)', '<input id="sc_distance" class="form-control" inputmode="decimal">', 'col-md-4')
      + field('sc_qty', 'Quantità alternativa (kg/giorno)', '<input id="sc_qty" class="form-control" inputmode="decimal">', 'col-md-4')
      + field('sc_ctrl', 'Controllo alternativo', '<select id="sc_ctrl" class="form-select">'
        + options([['', 'Invariato']].concat(D.PARAMS.ctrlBis.map((o) => [o.value, o.label])), '') + '</select>')
      + field('sc_emission', 'Emissione (solo processi)', '<select id="sc_emission" class="form-select">' + options(EMISSIONS, '') + '</select>')
      + field('sc_notes', 'Motivazione e condizioni di efficacia', '<textarea id="sc_notes" class="form-control" rows="3"></textarea>', 'col-12')
      + '</div><div class="d-flex gap-2 mt-3"><button type="button" id="sc_save" class="btn btn-primary btn-sm">Crea confronto</button>'
      + '<button type="button" id="sc_cancel" class="btn btn-outline-secondary btn-sm">Annulla</button></div></dialog>'
      + '<dialog id="mvScenarioDetail" class="mv-notice"><h3 class="h6" id="mvScenarioDetailTitle"></h3><div id="mvScenarioDetailBody"></div>'
      + '<button type="button" id="mvScenarioDetailOk" class="btn btn-primary btn-sm">Chiudi</button></dialog>'
      + '<dialog id="mvActionDialog" class="mv-notice"><h3 class="h6" id="mvActionDialogTitle"></h3><div class="row g-2">'
      + ACTION_INPUTS.slice(0, 1).map(([f, label, type]) => field('ac_' + f, label, input('ac_' + f, type), 'col-12')).join('')
      + field('ac_recordId', 'Ambito', '<select id="ac_recordId" class="form-select"></select>', 'col-12')
      + field('ac_priority', 'Priorità', '<select id="ac_priority" class="form-select"></select>')
      + field('ac_status', 'Stato', '<select id="ac_status" class="form-select"></select>')
      + ACTION_INPUTS.slice(1).map(([f, label, type]) => field('ac_' + f, label, input('ac_' + f, type))).join('')
      + ACTION_TEXTS.map(([f, label]) => field('ac_' + f, label, '<textarea id="ac_' + f + '" class="form-control" rows="2"></textarea>', 'col-12')).join('')
      + '</div><div class="d-flex gap-2 mt-3"><button type="button" id="ac_save" class="btn btn-primary btn-sm">Salva intervento</button>'
      + '<button type="button" id="ac_cancel" class="btn btn-outline-secondary btn-sm">Annulla</button></div></dialog>';
    byId('mvScenarioNew').addEventListener('click', openScenarioDialog);
    byId('sc_save').addEventListener('click', saveScenario);
    byId('sc_cancel').addEventListener('click', () => close(byId('mvScenarioDialog')));
    byId('mvScenarioDetailOk').addEventListener('click', () => close(byId('mvScenarioDetail')));
    byId('mvActionNew').addEventListener('click', () => openActionDialog(null));
    byId('ac_save').addEventListener('click', saveActionForm);
    byId('ac_cancel').addEventListener('click', () => close(byId('mvActionDialog')));
    byId('mvScenarioList').addEventListener('click', onScenarioCommand);
    byId('mvActionList').addEventListener('click', onActionCommand);
  }

  /* ---- alternative scenarios ---- */

  function openScenarioDialog() {
    const sources = S.scenarioSources(P.exposures);
    if (!sources.length) { root.alert('Serve almeno una scheda individuale completa e numericamente applicabile.'); return; }
    byId('sc_source').innerHTML = options(sources.map((r) => [String(P.recordId(r)), (r.nome || U.NOT_REGISTERED) + ' — R=' + root.mv32Format(r.Rcum)]), '');
    for (const id of ['sc_name', 'sc_time', 'sc_distance', 'sc_qty', 'sc_ctrl', 'sc_emission', 'sc_notes']) setVal(id, '');
    open(byId('mvScenarioDialog'));
  }

  function saveScenario() {
    let scenario;
    try {
      scenario = S.buildScenario(P.exposures, {
        name: val('sc_name'), sourceId: val('sc_source'), time: val('sc_time'), distance: val('sc_distance'),
        qty: val('sc_qty'), ctrl: val('sc_ctrl'), emission: val('sc_emission'), notes: val('sc_notes'),
      }, { id: U.uuid('sc-'), now: U.nowIso() });
    } catch (err) {
      root.alert(err.message);
      return;
    }
    pro().scenarios.push(scenario);
    close(byId('mvScenarioDialog'));
    P.changed();
  }

  function sourceName(scenario) {
    const record = P.exposures.find((r) => String(P.recordId(r)) === String(scenario.sourceId));
    return record ? record.nome || U.NOT_REGISTERED : (scenario.before && scenario.before.nome) || U.MISSING;
  }

  function renderScenarios() {
    const list = pro().scenarios;
    if (!list.length) { byId('mvScenarioList').innerHTML = '<p class="text-muted mb-0">Nessuno scenario alternativo.</p>'; return; }
    byId('mvScenarioList').innerHTML = '<table class="table table-sm align-middle"><thead><tr><th>Scenario</th><th>Fonte</th><th>R iniziale</th>'
      + '<th>R alternativo</th><th>ΔR</th><th>Azioni</th></tr></thead><tbody>'
      + list.map((s, i) => {
        const before = (s.before || {}).Rcum;
        const after = (s.after || {}).Rcum;
        const delta = U.isNum(before) && U.isNum(after) ? U.formatNumber(after - before, 2) : U.MISSING;
        return '<tr>' + '<td>' + esc(s.name || U.NOT_REGISTERED) + '<div class="small text-muted">' + esc(s.status || '') + '</div></td>'
          + td(sourceName(s)) + td(root.mv32Format(before)) + td(root.mv32Format(after)) + td(delta)
          + '<td class="text-nowrap"><button type="button" class="btn btn-sm btn-outline-secondary" data-scenario-detail="' + i + '">Dettaglio</button> '
          + '<button type="button" class="btn btn-sm btn-outline-danger" data-scenario-delete="' + i + '">Elimina</button></td></tr>';
      }).join('') + '</tbody></table>';
  }

  function showScenario(scenario) {
    byId('mvScenarioDetailTitle').textContent = scenario.name || U.NOT_REGISTERED;
    byId('mvScenarioDetailBody').innerHTML = '<p class="small">' + esc(scenario.notes || '') + '</p>'
      + '<table class="table table-sm"><thead><tr><th>Parametro</th><th>Iniziale</th><th>Alternativo</th></tr></thead><tbody>'
      + S.scenarioDetail(scenario).map((row) => '<tr>' + td(row.field) + td(shown(row.before)) + td(shown(row.after)) + '</tr>').join('')
      + '</tbody></table>';
    open(byId('mvScenarioDetail'));
  }

  function onScenarioCommand(event) {
    const button = event.target.closest('button');
    if (!button) return;
    const list = pro().scenarios;
    if (button.dataset.scenarioDetail !== undefined) {
      const scenario = list[Number(button.dataset.scenarioDetail)];
      if (scenario) showScenario(scenario);
    } else if (button.dataset.scenarioDelete !== undefined) {
      const index = Number(button.dataset.scenarioDelete);
      if (!list[index] || !root.confirm('Eliminare questo confronto?')) return;
      list.splice(index, 1);
      P.changed();
    }
  }

  /* ---- improvement actions ---- */

  function listed(values, current) {
    const pairs = values.map((v) => [v, v]);
    return current && !values.includes(current) ? pairs.concat([[current, current]]) : pairs;
  }

  function openActionDialog(index) {
    const action = index === null ? null : pro().actions[index];
    editingAction = action ? index : null;
    const a = action || { priority: 'Programmata', status: 'Da attuare' };
    byId('mvActionDialogTitle').textContent = action ? 'Modifica intervento' : 'Nuovo intervento';
    const scopes = [['', 'Generale del progetto']].concat(P.exposures.map((r) => [String(P.recordId(r)), r.nome || U.NOT_REGISTERED]));
    if (a.recordId && !scopes.some(([id]) => id === a.recordId)) scopes.push([a.recordId, 'Collegamento orfano']);
    byId('ac_recordId').innerHTML = options(scopes, a.recordId || '');
    byId('ac_priority').innerHTML = options(listed(PRIORITIES, a.priority), a.priority || '');
    byId('ac_status').innerHTML = options(listed(STATUSES, a.status), a.status || '');
    for (const [f] of ACTION_INPUTS.concat(ACTION_TEXTS)) setVal('ac_' + f, a[f] === undefined || a[f] === null ? '' : String(a[f]));
    open(byId('mvActionDialog'));
  }

  function saveActionForm() {
    const actions = pro().actions;
    const form = {};
    for (const [f] of ACTION_INPUTS.concat(ACTION_TEXTS)) form[f] = val('ac_' + f);
    for (const f of ['recordId', 'priority', 'status']) form[f] = val('ac_' + f);
    let saved;
    try {
      saved = S.saveAction(editingAction === null ? null : actions[editingAction], form, U.uuid('ac-'));
    } catch (err) {
      root.alert(err.message);
      return;
    }
    if (editingAction === null) actions.push(saved); else actions[editingAction] = saved;
    editingAction = null;
    close(byId('mvActionDialog'));
    P.changed();
  }

  function renderActionList() {
    const list = pro().actions;
    if (!list.length) { byId('mvActionList').innerHTML = '<p class="text-muted mb-0">Nessun intervento registrato.</p>'; return; }
    byId('mvActionList').innerHTML = '<table class="table table-sm align-middle"><thead><tr><th>Intervento / ambito</th><th>Responsabile</th>'
      + '<th>Termine</th><th>Stato</th><th>Priorità</th><th>Comandi</th></tr></thead><tbody>'
      + list.map((a, i) => '<tr><td>' + esc(a.title || U.NOT_REGISTERED) + '<div class="small text-muted">' + esc(S.actionScope(a, P.exposures)) + '</div></td>'
        + td(a.owner || U.MISSING) + td(U.formatDate(a.due, U.MISSING)) + td(a.status || U.MISSING) + td(a.priority || U.MISSING)
        + '<td class="text-nowrap"><button type="button" class="btn btn-sm btn-outline-secondary" data-action-edit="' + i + '">Modifica</button> '
        + '<button type="button" class="btn btn-sm btn-outline-danger" data-action-delete="' + i + '">Elimina</button></td></tr>').join('')
      + '</tbody></table>';
  }

  function onActionCommand(event) {
    const button = event.target.closest('button');
    if (!button) return;
    const list = pro().actions;
    if (button.dataset.actionEdit !== undefined) {
      if (list[Number(button.dataset.actionEdit)]) openActionDialog(Number(button.dataset.actionEdit));
    } else if (button.dataset.actionDelete !== undefined) {
      const index = Number(button.dataset.actionDelete);
      if (!list[index] || !root.confirm('Eliminare questo intervento?')) return;
      list.splice(index, 1);
      P.changed();
    }
  }

  /** Draws the scenario comparison and the action plan of the open project. */
  function render() {
    const box = byId('mvActionsView');
    if (!box) return;
    if (!byId('mvScenarioList')) skeleton(box);
    renderScenarios();
    renderActionList();
  }

  root.MVManagementView = Object.freeze({ render });
  if (doc) render();
})(globalThis);
