/* The group workspace in the suite: the view "Mansioni e gruppi" (`summary`) with its selection,
   search and filter, the dialogs of groups and assignments, scopes, the art. 224 check and the
   details, the Note 5 assistant (gate, prerequisites, verifiable preview, adoption with the
   health engine reloaded), the method help view (`combinationHelp`) and the teaching cases.
   The edits live in TLNAnalysisEdit, the HTML in TLNAnalysisHtml, the analysis in TLNAnalysis.
   Registers its views and actions with the shell. Publishes TLNAnalysisUI. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const A = root.TLNAnalysis;
  const E = root.TLNAnalysisEdit;
  const H = root.TLNAnalysisHtml;
  const LU = root.TLNLessonsUI;

  const NOT_FOUND = 'Perimetro non trovato.';
  const RECORD_MISSING = 'Valutazione non trovata nel fascicolo.';
  const NO_PENDING = 'Nessun calcolo da conservare: ripetere il calcolo della combinazione.';

  /** Selection, search and filter of the view; the rest is read from the dossier on each drawing. */
  const view = { groupId: null, scopeId: null, search: '', filter: 'all', lesson: root.TLNLessons.cases[0].id };
  let api = null;
  let pending = null;
  let lastLesson = null;

  const $ = (id) => root.document.getElementById(id);
  const forms = () => root.TLNForms;

  function project() {
    return api.state.p;
  }

  /** The current analysis report of the open dossier. */
  function report() {
    return A.analyse(project(), api.state.summaries);
  }

  function closeDialog() {
    return api.runAction('closeDialog');
  }

  /* ---------- the view ---------- */

  /** Falls back to the first group and to the first scope of the group when the stored ones are gone. */
  function select(rep) {
    const group = rep.groups.find((g) => String(g.id) === String(view.groupId)) || rep.groups[0] || null;
    view.groupId = group ? group.id : null;
    const scope = group ? group.scopes.find((s) => String(s.id) === String(view.scopeId)) || group.scopes[0] || null : null;
    view.scopeId = scope ? scope.id : null;
    return { group, scope };
  }

  function nameOf(recordId) {
    const record = A.arr(project().health && project().health.exposures).find((r) => r && String(A.id(r)) === String(recordId));
    return record ? H.recordName(record) : null;
  }

  function render(container) {
    const rep = report();
    const { group, scope } = select(rep);
    container.innerHTML = H.view({
      report: rep, groups: A.arr(project().groups), group, scope, view,
      rows: scope ? E.visibleRows(scope.registry, view.search, view.filter) : [], nameOf,
    });
    container.querySelector('[data-analysis="group"]')?.addEventListener('change', (event) => {
      view.groupId = event.target.value;
      view.scopeId = null;
      render(container);
    });
    container.querySelector('[data-analysis="scope"]')?.addEventListener('change', (event) => {
      view.scopeId = event.target.value;
      render(container);
    });
    container.querySelector('[data-analysis="filter"]')?.addEventListener('change', (event) => {
      view.filter = event.target.value;
      render(container);
    });
    const search = container.querySelector('[data-analysis="search"]');
    search?.addEventListener('input', () => {
      const caret = search.selectionStart;
      view.search = search.value;
      render(container);
      const again = container.querySelector('[data-analysis="search"]');
      again.focus();
      again.setSelectionRange(caret, caret);
    });
  }

  function redraw() {
    if (api.state.view === 'summary') render($('content'));
  }

  /* ---------- groups and assignments ---------- */

  /** The unsaved state of the groups dialog: the edited groups and the chosen assignments. */
  function readGroups(body) {
    const groups = [...body.querySelectorAll('tr[data-group]')].map((row) => ({
      id: row.dataset.group,
      name: row.querySelector('[name="name"]').value,
      job: row.querySelector('[name="job"]').value,
      site: row.querySelector('[name="site"]').value,
    }));
    const assignments = {};
    for (const select of body.querySelectorAll('select[data-assign]')) assignments[select.dataset.assign] = select.value;
    return { groups, assignments };
  }

  /** Shows the message as a notification and in the form, and keeps the form open. */
  function refuse(err) {
    api.toast(err.message);
    throw err;
  }

  function openGroups(draft) {
    api.dialog('Mansioni e gruppi omogenei', H.groupsDialog(draft, api.rows()));
    const body = $('dialogBody');
    const p = project();
    forms().bind(body.querySelector('[data-form="groupAdd"]'), (form) => {
      let group;
      try { group = E.addGroup(p, forms().read(form), U.uuid('a2-')); } catch (err) { refuse(err); }
      api.changed('Nuovo gruppo');
      const kept = readGroups(body);
      kept.groups.push(A.cp(group));
      openGroups(kept);
      redraw();
    });
    forms().bind(body.querySelector('[data-form="groupsSave"]'), async () => {
      const { groups, assignments } = readGroups(body);
      try { E.saveGroups(p, groups, assignments); } catch (err) { refuse(err); }
      api.changed('Gruppi e mansioni aggiornati — verificare le sintesi dipendenti');
      await closeDialog();
      redraw();
    });
  }

  /** The dialog "Mansioni e gruppi omogenei" over the engines' current records. */
  async function manageGroups() {
    api.ensureReady();
    await api.sync();
    const p = project();
    openGroups({ groups: A.cp(A.arr(p.groups)), assignments: Object.assign({}, p.groupAssignments) });
  }

  async function deleteGroup(el) {
    api.ensureReady();
    const body = $('dialogBody');
    const draft = readGroups(body);
    const group = E.groupOf(project(), el.dataset.group);
    if (!group) throw new Error('Gruppo non trovato.');
    if (!root.confirm('Eliminare il gruppo «' + group.name + '»? La sua verifica art. 224 sarà eliminata.')) return;
    E.deleteGroup(project(), group.id, Object.values(draft.assignments));
    api.changed('Gruppo eliminato: ' + group.name);
    openGroups({ groups: draft.groups.filter((g) => g.id !== group.id), assignments: draft.assignments });
    redraw();
  }

  /* ---------- scopes ---------- */

  function readScope(form) {
    const values = forms().read(form);
    const checked = (name) => [...form.querySelectorAll('input[name="' + name + '"]:checked')].map((box) => box.value);
    values.healthIds = checked('healthIds');
    values.safetyIds = checked('safetyIds');
    values.additiveIds = checked('additiveIds');
    values.intervals = [...form.querySelectorAll('[data-intervals] [data-interval]')].map((row) => ({
      sourceId: row.querySelector('[name="intervalSource"]').value,
      start: row.querySelector('[name="intervalStart"]').value,
      end: row.querySelector('[name="intervalEnd"]').value,
    }));
    return values;
  }

  /**
   * The scope form: `scopeId` edits that scope, none adds a scope to the selected group (the
   * groups dialog opens instead while there is no group).
   */
  async function scopeForm(scopeId) {
    api.ensureReady();
    await api.sync();
    const p = project();
    if (!A.arr(p.groups).length) return manageGroups();
    let scope;
    if (scopeId) {
      scope = E.scopeOf(p, scopeId);
      if (!scope) throw new Error(NOT_FOUND);
    } else {
      const group = E.groupOf(p, view.groupId) || p.groups[0];
      scope = E.newScope(p, group.id, U.todayIso());
    }
    const group = E.groupOf(p, scope.groupId);
    api.dialog('Giornata / perimetro — ' + (group ? group.name : 'gruppo non disponibile'), H.scopeForm(scope, E.scopeChoices(p, scope)));
    forms().bind($('dialogBody').querySelector('[data-form="scope"]'), async (form) => {
      let saved;
      try {
        saved = E.saveScope(p, scopeId || null, scope.groupId, readScope(form), { at: U.nowIso(), newId: U.uuid('a2-') });
      } catch (err) { refuse(err); }
      view.groupId = saved.groupId;
      view.scopeId = saved.id;
      api.changed('Perimetro e tempi aggiornati');
      await closeDialog();
      redraw();
    });
    return scope;
  }

  function addInterval() {
    const form = $('dialogBody').querySelector('[data-form="scope"]');
    if (!form) return;
    const template = form.querySelector('[data-interval-template]');
    form.querySelector('[data-intervals]').appendChild(template.content.cloneNode(true));
  }

  function removeInterval(el) {
    const row = el.closest('[data-interval]');
    if (row) row.remove();
  }

  async function deleteScope(el) {
    api.ensureReady();
    const p = project();
    if (!E.scopeOf(p, el.dataset.scope)) throw new Error(NOT_FOUND);
    if (!root.confirm('Eliminare questo perimetro? Le schede di origine saranno conservate; le sintesi collegate richiederanno riesame.')) return;
    E.deleteScope(p, el.dataset.scope, U.nowIso());
    view.scopeId = null;
    api.changed('Perimetro eliminato');
    redraw();
  }

  /* ---------- Note 5 assistant ---------- */

  /**
   * The Note 5 assistant for a scope of the open dossier: the engines' data first, then the gate
   * and the prerequisites (no request while one fails), the combination request with the scope
   * signature kept, and the verifiable preview whose button adopts. Returns the answer, or null.
   */
  async function calculate(scopeId) {
    api.ensureReady();
    await api.sync();
    const p = project();
    const scope = E.scopeOf(p, scopeId);
    if (!scope) throw new Error(NOT_FOUND);
    const a = A.assessScope(p, scope, api.state.summaries);
    if (a.gate !== 'required') {
      api.dialog('Nota 5 non attivabile', H.gateDialog(a));
      return null;
    }
    if (a.prerequisites.length) {
      api.dialog('Prima del calcolo: completare le verifiche', H.prerequisitesDialog(a));
      return null;
    }
    const requested = A.signature(p, scope);
    const answer = await api.rpc('health', 'analysis2', A.combinationRequest(a, 'TLN-C-' + U.uuid('a2-')));
    pending = { scopeId: scope.id, answer, requested };
    api.dialog('R combinazione — anteprima verificabile', H.preview(a, answer));
    return answer;
  }

  /**
   * Adopts a combination answer for a scope of the open dossier (refused when the scope changed
   * since `requested`), reloads the health engine with the updated block, brings the engines'
   * data back and signs the scope again over the records as the engine normalised them. The
   * adoption is made on a copy and enters the dossier only once the engine holds the new block,
   * so a failed reload adopts nothing.
   */
  async function adopt(scopeId, answer, requested) {
    api.ensureReady();
    const p = project();
    const next = A.cp(p);
    A.adopt(next, scopeId, answer, { at: U.nowIso(), requested });
    api.state.summaries.health = await api.rpc('health', 'load', next.health);
    Object.assign(p, { health: next.health, analysis2: next.analysis2, groupAssignments: next.groupAssignments });
    pending = null;
    await api.sync();
    const scope = E.scopeOf(project(), scopeId);
    scope.combinationSignature = A.signature(project(), scope);
    api.changed('Nota 5 calcolata e registrata');
    await closeDialog();
    redraw();
    api.toast('R combinazione ' + A.fmt(answer.record.Rcum) + ' conservato. Leggere il risultato e le verifiche aperte.');
    return scope;
  }

  function adoptPending(el) {
    if (!pending || String(pending.scopeId) !== String(el.dataset.scope)) throw new Error(NO_PENDING);
    return adopt(pending.scopeId, pending.answer, pending.requested);
  }

  /* ---------- art. 224 check ---------- */

  function check224(gid) {
    api.ensureReady();
    const p = project();
    const group = E.groupOf(p, gid);
    if (!group) throw new Error('Gruppo non trovato.');
    api.dialog('Art. 224, comma 2 — ' + group.name, H.checkForm(p.analysis2.groupChecks[group.id]));
    forms().bind($('dialogBody').querySelector('[data-form="check224"]'), async (form) => {
      const v = forms().read(form);
      E.saveCheck(p, group.id, {
        measures: A.measureLabels.map((_, i) => ({ status: v['status' + i], evidence: v['evidence' + i] })),
        author: v.author, date: v.date, conclusion: v.conclusion, confirmed: v.confirmed,
      });
      api.changed('Verifica art. 224 aggiornata');
      await closeDialog();
      redraw();
    });
  }

  /* ---------- details ---------- */

  function find(recordKey) {
    const k = U.parseRecordKey(recordKey);
    const p = project();
    if (k && k.module === 'health') {
      const record = A.arr(p.health && p.health.exposures).find((r) => r && String(A.id(r)) === k.id);
      if (record) return { module: 'health', record };
    } else if (k && k.module === 'safety') {
      const scenario = A.arr(p.safety && p.safety.scenarios).find((s) => s && String(s.id) === k.id);
      if (scenario) return { module: 'safety', scenario };
    }
    throw new Error(RECORD_MISSING);
  }

  /** The detail dialog of a health record or safety scenario, by record key. */
  function detail(recordKey) {
    const found = find(recordKey);
    if (found.module === 'health') {
      api.dialog('Scheda Salute · ' + H.recordName(found.record), H.healthDetail(found.record));
      return;
    }
    const assessment = A.arr(api.state.summaries.safety && api.state.summaries.safety.assessments)
      .find((x) => x && String(x.id) === String(found.scenario.id));
    api.dialog('Scenario Sicurezza · ' + H.scenarioName(found.scenario, found.scenario.id), H.safetyDetail(found.scenario, assessment));
  }

  async function openInEngine(recordKey) {
    api.ensureReady();
    const found = find(recordKey);
    await closeDialog();
    if (found.module === 'health') {
      await api.view('health');
      await api.rpc('health', 'analysis2', { action: 'open', id: A.id(found.record) });
      return;
    }
    await api.view('safety');
    const p = project();
    p.safety.activeId = found.scenario.id;
    api.state.summaries.safety = await api.rpc('safety', 'load', p.safety);
  }

  /* ---------- method help and teaching cases ---------- */

  function help(container) {
    container.innerHTML = LU.helpHtml(view.lesson);
    container.querySelector('[data-analysis="lesson"]').addEventListener('change', (event) => { view.lesson = event.target.value; });
  }

  /** The teaching dossier of a case, computed by the engines without touching the open dossier. */
  function buildLesson(code) {
    return LU.build(code, (module, method, args) => api.rpc(module, method, args), U.nowIso());
  }

  /** Opens a teaching case: built, then shown as a preview that can be loaded as a new dossier. */
  async function runLesson(code) {
    api.ensureReady();
    api.toast('Calcolo dell’esempio nei moduli…');
    const built = await buildLesson(code);
    lastLesson = built;
    api.dialog(built.case.title, LU.previewHtml(built));
    return built;
  }

  async function loadLesson(el) {
    api.ensureReady();
    const code = el.dataset.lesson;
    const built = lastLesson && lastLesson.case.id === code ? lastLesson : await buildLesson(code);
    const unsaved = api.state.dirty ? ' Le modifiche non salvate del fascicolo aperto andranno perse.' : '';
    if (!root.confirm('Aprire «' + built.case.title + '» come nuovo fascicolo? Il fascicolo aperto sarà sostituito nella finestra; l’archivio non viene modificato.' + unsaved)) return;
    const dossier = api.mapCompany(A.cp(built.project));
    await closeDialog();
    view.groupId = dossier.groups[0].id;
    view.scopeId = built.assessment.id;
    await api.load(dossier, 'summary');
    api.toast('Esempio didattico caricato: dati fittizi, da non usare come valutazione aziendale.');
  }

  /* ---------- registration ---------- */

  (root.TLNPlugins = root.TLNPlugins || []).push((shell) => {
    api = shell;
    shell.registerView('summary', { label: 'Mansioni e gruppi', render });
    shell.registerView('combinationHelp', { label: 'R combinazione · Help', render: help });
    const actions = {
      groupForm: () => manageGroups(),
      groupDelete: deleteGroup,
      groupSelect: (el) => {
        view.groupId = el.dataset.group;
        view.scopeId = null;
        redraw();
      },
      scopeNew: () => scopeForm(null),
      scopeEdit: (el) => scopeForm(el.dataset.scope),
      scopeDelete: deleteScope,
      scopeCalculate: (el) => calculate(el.dataset.scope),
      combinationAdopt: adoptPending,
      intervalAdd: addInterval,
      intervalRemove: removeInterval,
      check224: (el) => check224(el.dataset.group),
      analysisDetail: (el) => detail(el.dataset.record),
      analysisOpen: (el) => openInEngine(el.dataset.record),
      analysisHelp: async () => {
        await closeDialog();
        await api.view('combinationHelp');
      },
      helpWindow: () => api.dialog('R combinazione — Help metodologico', LU.windowHtml()),
      lessonOpen: () => runLesson(view.lesson),
      lessonLoad: loadLesson,
    };
    for (const [name, run] of Object.entries(actions)) shell.registerAction(name, run);
  });

  root.TLNAnalysisUI = Object.freeze({
    render: (container) => render(container), manageGroups, scopeForm, calculate, adopt, check224, detail,
    help: (container) => help(container), buildLesson, runLesson, state: view, report,
  });
})(globalThis);
