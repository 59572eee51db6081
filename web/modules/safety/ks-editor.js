/* The scenario editor of the safety page: its state as plain data (form fields, answers,
   selected codes, plan, initial and residual results), the calculations that the buttons and
   the live recalculation start, the state's serialisation in and out, and change notices for
   the layers built on top. Drawing is left to the view files (KSFormView, KSResultView,
   KSPlanView), reached through their globals.
   Publishes KSEditor and the page globals calculateInitial, calculateResidual,
   buildResidualAnswers, syncPlanWithResult, scheduleLiveRecalculation, serializeApp,
   applySerialized, getAnswer, setAnswer, selectedH, validateBeforeCalculation,
   buildPlainSummary, copySummary. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const Q = root.KSQualify;
  const S = root.KSSynthesis;
  const P = root.KSPlan;
  const U = root.TLNUtil;

  const FIELD_NAMES = Object.freeze(['companyName', 'job', 'chemical', 'evaluationDate', 'documentCode', 'revision',
    'evaluator', 'scenarioNotes', 'le', 'lc', 'leRationale', 'lcRationale', 'postLe', 'postLc', 'postLeRationale',
    'postLcRationale', 'extra44Input', 'q44Severity']);
  /** Fields that feed the initial calculation (the others are documentation or post inputs). */
  const INPUT_FIELDS = Object.freeze(['le', 'lc', 'q44Severity', 'extra44Input']);
  const POST_FIELDS = Object.freeze(['postLe', 'postLc', 'postLeRationale', 'postLcRationale']);
  const DELAY_DEFAULT = 35;
  const DELAY_EXTRA44 = 180;

  const env = { now: () => Date.now() };
  const listeners = new Set();
  const hooks = {
    /** Review records of the open scenario (question → { manual, evidence, verified }). */
    planReviews: () => ({}),
  };
  let liveTimer = null;

  function newFields() {
    return {
      companyName: '', job: '', chemical: '', evaluationDate: U.todayIso(env.now), documentCode: '', revision: '00',
      evaluator: '', scenarioNotes: '', le: '1', lc: '10', leRationale: '', lcRationale: '', postLe: '1', postLc: '10',
      postLeRationale: '', postLcRationale: '', extra44Input: '', q44Severity: 'Migliorabile',
    };
  }

  function newAnswers() {
    const answers = {};
    C.QUESTIONS.forEach((q) => { answers[q.number] = q.number === 44 ? 'no' : 'si'; });
    return answers;
  }

  function newState() {
    const now = U.nowIso(env.now);
    return {
      id: U.uuid('ks-'), name: 'Nuova valutazione', createdAt: now, updatedAt: now, currentStep: 0, migration: null,
      fields: newFields(), answers: newAnswers(), selectedH: [], plan: {},
      initial: null, residual: null, postEnabled: false, hasCalculated: false, dirty: false, lastChanged: null,
      loading: false, lastSaved: null, suspended: false,
    };
  }

  const state = newState();

  function emit(event) {
    listeners.forEach((fn) => {
      try { fn(event); } catch (err) { console.error(err); }
    });
  }

  function on(fn) {
    listeners.add(fn);
    return () => listeners.delete(fn);
  }

  function view(name) {
    return root[name] || null;
  }

  function redraw(parts) {
    const form = view('KSFormView');
    const result = view('KSResultView');
    const plan = view('KSPlanView');
    if (form && parts.includes('form')) form.render();
    if (result && parts.includes('result')) result.render();
    if (plan && parts.includes('plan')) plan.render();
    if (result) result.renderStatus();
  }

  function notify(message, kind) {
    const form = view('KSFormView');
    if (form) form.notify(message, kind);
  }

  /* ---- reading and writing the questionnaire ---- */

  /** The answer of question n; "np" when none is selected. */
  function getAnswer(n) {
    const value = state.answers[n];
    return C.ANSWERS.includes(value) ? value : 'np';
  }

  /** Selects `value` for question n when it is one of the options; returns whether it did. */
  function setAnswer(n, value) {
    if (!C.ANSWERS.includes(value) || !C.QUESTIONS[n - 1]) return false;
    state.answers[n] = value;
    return true;
  }

  /** The ticked codes, normalised, in catalogue order. */
  function selectedH() {
    return Q.operativeCodes(state.selectedH);
  }

  function evaluationInput(answers, le, lc) {
    return {
      answers, LE: le, LC: lc, selectedCodes: selectedH(),
      q44Severity: state.fields.q44Severity, extra44: state.fields.extra44Input,
    };
  }

  /* ---- changes ---- */

  /**
   * Records a change. change: { kind: 'answer' | 'codes' | 'field' | 'plan' | 'post', qNum?,
   * field?, delay? }. Calculation inputs mark the evaluation changed and start the live
   * recalculation; every change clears a residual result that no longer matches its inputs.
   */
  function changed(change) {
    const input = change.kind === 'answer' || change.kind === 'codes'
      || (change.kind === 'field' && INPUT_FIELDS.includes(change.field));
    if (change.kind === 'answer') state.lastChanged = change.qNum;
    if (input) state.dirty = true;
    if (input || change.kind === 'plan' || change.kind === 'post' || POST_FIELDS.includes(change.field)) state.residual = null;
    if (input) {
      const delay = change.delay !== undefined ? change.delay : (change.field === 'extra44Input' ? DELAY_EXTRA44 : 0);
      scheduleLiveRecalculation({ delay });
    }
    emit(Object.assign({ type: 'change', input }, change));
    redraw([]);
  }

  /* ---- calculations ---- */

  /** Why an applicable scenario cannot be calculated live (empty when it can). */
  function liveProblems() {
    if (state.answers[1] !== 'si') return S.evaluationProblems({ answers: state.answers });
    const problems = S.evaluationProblems(evaluationInput(state.answers, state.fields.le, state.fields.lc));
    if (!selectedH().length) problems.unshift('Selezionare almeno una frase H/EUH presente.');
    return problems;
  }

  function scheduleLiveRecalculation(options) {
    if (!state.hasCalculated) return;
    const delay = options && typeof options.delay === 'number' ? options.delay : DELAY_DEFAULT;
    if (liveTimer) clearTimeout(liveTimer);
    liveTimer = setTimeout(() => {
      liveTimer = null;
      if (!state.loading) recalculateLive();
    }, delay);
  }

  function cancelLiveRecalculation() {
    if (liveTimer) clearTimeout(liveTimer);
    liveTimer = null;
  }

  function recalculateLive() {
    if (liveProblems().length) suspend();
    else calculateInitial({ silent: true, skipValidation: true, keepPostValues: true });
  }

  /** Inputs incomplete after a calculation: no result stays on screen; plan entries are kept. */
  function suspend() {
    state.initial = null;
    state.residual = null;
    state.dirty = true;
    state.suspended = true;
    emit({ type: 'suspended' });
    redraw(['form', 'result', 'plan']);
  }

  /** Input check before an explicit calculation: list of { field?, fieldMessage?, step, message }. */
  function validationFailures() {
    const f = state.fields;
    const blank = (v) => !(typeof v === 'string' && v.trim());
    const applicable = state.answers[1] === 'si';
    const out = [];
    if (blank(f.companyName)) out.push({ field: 'companyName', fieldMessage: 'Campo obbligatorio.', step: 0, message: 'Inserire il nome dell’azienda.' });
    if (blank(f.job)) out.push({ field: 'job', fieldMessage: 'Campo obbligatorio.', step: 0, message: 'Inserire la mansione.' });
    if (applicable && blank(f.chemical)) {
      out.push({ field: 'chemical', fieldMessage: 'Campo obbligatorio quando la valutazione è applicabile.', step: 0, message: 'Inserire il nome della sostanza o del prodotto.' });
    }
    if (applicable && !selectedH().length) out.push({ step: 1, message: 'Selezionare almeno una frase H/EUH presente.' });
    if (applicable && state.answers[44] === 'si' && blank(f.extra44Input)) {
      out.push({ field: 'extra44Input', fieldMessage: 'Descrivere la carenza.', step: 2, message: 'Completare il dettaglio della domanda 44.' });
    }
    if (applicable && state.answers[44] === 'si' && !Q.q44Rating(f.q44Severity)) {
      out.push({ field: 'q44Severity', fieldMessage: 'Selezionare la gravità.', step: 2, message: 'Valutare la carenza indicata alla domanda 44.' });
    }
    const missing = S.invalidAnswers(state.answers, applicable ? C.QUESTIONS.map((q) => q.number) : [1]);
    if (missing.length) out.push({ step: 2, message: S.unansweredMessage(missing) });
    const invalidScale = (kind) => applicable && S.scaleValue(kind, f[kind]) === null;
    ['le', 'lc'].filter(invalidScale).forEach((kind) => {
      out.push({ field: kind, fieldMessage: 'Selezionare un valore della scala.', step: 3, message: S.PARAMETER_MESSAGES[kind] });
    });
    return out;
  }

  /** Runs the input check, shows its messages and moves to the first failing step. */
  function validateBeforeCalculation() {
    const failures = validationFailures();
    const form = view('KSFormView');
    if (form) form.showFieldErrors(failures);
    if (failures.length) {
      if (form) form.goToStep(failures[0].step);
      notify(failures[0].message, 'error');
    }
    return failures.length === 0;
  }

  /**
   * Evaluates the scenario from the form and stores the initial result. options: silent (no
   * notice, no step change), skipValidation, keepPostValues. Returns the result, or null when
   * the inputs were refused.
   */
  function calculateInitial(options) {
    const opts = options || {};
    if (!opts.skipValidation && !validateBeforeCalculation()) return null;
    let result;
    try {
      result = S.calculateEvaluation(evaluationInput(state.answers, state.fields.le, state.fields.lc));
    } catch (err) {
      if (opts.silent) {
        if (state.hasCalculated) suspend();
        return null;
      }
      notify(err.message, 'error');
      return null;
    }
    state.initial = result;
    state.residual = null;
    state.hasCalculated = true;
    state.dirty = false;
    state.suspended = false;
    if (!opts.keepPostValues) {
      state.fields.postLe = state.fields.le;
      state.fields.postLc = state.fields.lc;
    }
    syncPlanWithResult({ quiet: true });
    emit({ type: 'calculated', silent: !!opts.silent });
    redraw(['form', 'result', 'plan']);
    if (!opts.silent) {
      const form = view('KSFormView');
      if (form) form.goToStep(4);
      notify(result.notApplicable ? 'Valutazione non applicabile: nessuna classe di rischio attribuita.'
        : 'Valutazione calcolata: LR ' + result.LR + ', classe ' + result.riskClass.number + '.', 'ok');
    }
    return result;
  }

  /** Shows a result computed elsewhere (e.g. a stored assessment) as the initial result. */
  function showInitialResult(result) {
    state.initial = result || null;
    state.hasCalculated = !!result;
    state.dirty = false;
    state.suspended = false;
    syncPlanWithResult({ quiet: true });
    redraw(['form', 'result', 'plan']);
  }

  function syncPlanWithResult(options) {
    if (state.initial) state.plan = P.buildPlanFromResult(state.initial, state.plan, { reviews: hooks.planReviews() || {} });
    if (!(options && options.quiet)) redraw(['plan']);
    return state.plan;
  }

  function buildResidualAnswers() {
    return S.residualAnswersFrom(state.answers, state.plan);
  }

  /** The post-intervention evaluation, stored apart from the initial result. */
  function calculateResidual(options) {
    const opts = options || {};
    if (!state.postEnabled) {
      state.residual = null;
      if (!opts.silentDisabled) notify('Attiva prima il modulo facoltativo post-intervento.', 'warn');
      redraw(['result']);
      return null;
    }
    if (!state.initial) {
      notify('Calcolare prima la valutazione iniziale.', 'warn');
      return null;
    }
    try {
      state.residual = S.calculateEvaluation(evaluationInput(buildResidualAnswers(), state.fields.postLe, state.fields.postLc), { post: true });
    } catch (err) {
      state.residual = null;
      notify(err.message, 'error');
      redraw(['result']);
      return null;
    }
    emit({ type: 'residual' });
    redraw(['result']);
    return state.residual;
  }

  function setPostEnabled(enabled, options) {
    state.postEnabled = !!enabled;
    state.residual = null;
    if (!(options && options.quiet)) {
      notify(enabled ? 'Verifica post-intervento attivata.' : 'Verifica post-intervento disattivata: il calcolo iniziale resta invariato.', 'ok');
    }
    emit({ type: 'change', kind: 'post', input: false });
    redraw(['form', 'result']);
  }

  /* ---- serialisation ---- */

  function serializeApp() {
    return U.deepCopy({
      app: 'RoriduvEzadorePremium', version: 5, id: state.id, name: state.name, createdAt: state.createdAt,
      updatedAt: U.nowIso(env.now), currentStep: state.currentStep,
      form: {
        fields: state.fields,
        answers: Object.fromEntries(Object.entries(state.answers).filter(([, v]) => C.ANSWERS.includes(v))),
        selectedH: selectedH(),
      },
      plan: state.plan,
      calculated: !!state.initial,
      postEnabled: state.postEnabled,
      residualCalculated: state.postEnabled && !!state.residual,
      migration: state.migration || null,
    });
  }

  /**
   * Loads an editor state as new content. A stored answer that is not si/no/np stays
   * unanswered (and blocks the calculation). options.recalculate (default true): recalculate
   * silently when the state was stored calculated, and the residual result when it had one.
   */
  function applySerialized(data, options) {
    const opts = Object.assign({ recalculate: true }, options);
    const src = data && typeof data === 'object' ? data : {};
    const form = src.form && typeof src.form === 'object' ? src.form : {};
    cancelLiveRecalculation();
    const fresh = newState();
    Object.keys(fresh).forEach((key) => { state[key] = fresh[key]; });
    state.loading = true;
    ['id', 'name', 'createdAt', 'updatedAt'].forEach((key) => { if (typeof src[key] === 'string' && src[key]) state[key] = src[key]; });
    if (Number.isInteger(src.currentStep) && src.currentStep >= 0 && src.currentStep <= 6) state.currentStep = src.currentStep;
    const fields = form.fields && typeof form.fields === 'object' ? form.fields : {};
    FIELD_NAMES.forEach((name) => {
      if (fields[name] !== undefined && fields[name] !== null) state.fields[name] = String(fields[name]);
    });
    const answers = form.answers && typeof form.answers === 'object' ? form.answers : {};
    C.QUESTIONS.forEach((q) => {
      const value = answers[q.number];
      if (C.ANSWERS.includes(value)) state.answers[q.number] = value;
      else delete state.answers[q.number];
    });
    state.selectedH = Q.operativeCodes(Array.isArray(form.selectedH) ? form.selectedH : []);
    state.plan = src.plan && typeof src.plan === 'object' ? U.deepCopy(src.plan) : {};
    state.postEnabled = src.postEnabled === true;
    state.migration = src.migration || null;
    state.loading = false;
    if (opts.recalculate && src.calculated === true) {
      calculateInitial({ silent: true, skipValidation: true, keepPostValues: true });
      if (src.residualCalculated === true && state.postEnabled && state.initial) calculateResidual({ silentDisabled: true });
    }
    emit({ type: 'loaded' });
    redraw(['form', 'result', 'plan']);
  }

  function resetEditor() {
    applySerialized(null, { recalculate: false });
  }

  /* ---- summary ---- */

  function statusInput() {
    return {
      fields: state.fields, answers: state.answers, selectedH: selectedH(), initial: state.initial,
      residual: state.residual, postEnabled: state.postEnabled, plan: state.plan, dirty: state.dirty,
    };
  }

  function buildPlainSummary() {
    return root.KSStatus.plainSummary(statusInput());
  }

  async function copySummary() {
    if (!state.initial) {
      notify('Calcolare prima la valutazione.', 'warn');
      return false;
    }
    const text = buildPlainSummary();
    const html = '<pre style="font-family: Arial, Helvetica, sans-serif; white-space: pre-wrap">' + U.escapeHtml(text) + '</pre>';
    const clipboard = root.navigator && root.navigator.clipboard;
    let done = false;
    try {
      if (clipboard && clipboard.write && root.ClipboardItem) {
        await clipboard.write([new root.ClipboardItem({
          'text/plain': new Blob([text], { type: 'text/plain' }), 'text/html': new Blob([html], { type: 'text/html' }),
        })]);
        done = true;
      }
    } catch (err) { done = false; }
    if (!done) {
      try {
        if (clipboard && clipboard.writeText) { await clipboard.writeText(text); done = true; }
      } catch (err) { done = false; }
    }
    if (!done && root.document) {
      const area = root.document.createElement('textarea');
      area.value = text;
      area.style.position = 'fixed';
      area.style.opacity = '0';
      root.document.body.appendChild(area);
      area.select();
      try { done = root.document.execCommand('copy'); } catch (err) { done = false; }
      area.remove();
    }
    notify(done ? 'Riepilogo copiato negli appunti.' : 'Copia non riuscita: selezionare e copiare il testo manualmente.', done ? 'ok' : 'error');
    return done;
  }

  const KSEditor = {
    FIELD_NAMES, env, hooks, state, on, emit, changed, newState, liveProblems, validationFailures,
    showInitialResult, setPostEnabled, cancelLiveRecalculation, resetEditor, statusInput,
  };
  root.KSEditor = KSEditor;
  Object.assign(root, {
    calculateInitial, calculateResidual, buildResidualAnswers, syncPlanWithResult, scheduleLiveRecalculation,
    serializeApp, applySerialized, getAnswer, setAnswer, selectedH, validateBeforeCalculation, buildPlainSummary,
    copySummary,
  });
})(globalThis);
