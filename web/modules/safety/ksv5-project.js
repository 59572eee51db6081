/* The safety dossier block (app "KSV5Project", schema 1): new blocks and scenarios, the
   normalisation applied on loading, the scenario operations and the dossier checks.
   Pure: time and randomness come from the `env` argument ({ now(): ms, random(): [0,1) }).
   Publishes KSV5Block. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const D = root.KSV5Data;

  const APP = 'KSV5Project';
  const SCHEMA = 1;
  const VERSION = '5.0.0';
  const MAX_SCENARIOS = 300;
  const STATE_APP = 'RoriduvEzadorePremium';
  const STATE_VERSION = 5;

  const MSG_INVALID = 'Il file non contiene un fascicolo sicurezza valido in formato KSV5Project.';
  const MSG_TOO_MANY = 'Il fascicolo supera 300 scenari: suddividerlo per sito o campagna.';
  const MSG_FULL = 'Il fascicolo contiene già 300 scenari: suddividerlo per sito o campagna.';
  const MSG_LAST = 'Il fascicolo deve contenere almeno uno scenario.';
  const MSG_MISSING = 'Scenario non più disponibile.';

  const PNG_DATA_URL = /^data:image\/png;base64,[A-Za-z0-9+/]+={0,2}$/;

  const STATE_TEXT_FIELDS = ['companyName', 'job', 'chemical', 'evaluationDate', 'documentCode', 'revision',
    'evaluator', 'scenarioNotes', 'le', 'lc', 'leRationale', 'lcRationale', 'postLe', 'postLc',
    'postLeRationale', 'postLcRationale', 'extra44Input', 'q44Severity'];

  const defaultEnv = { now: () => Date.now(), random: () => Math.random() };

  function envOf(env) {
    return Object.assign({}, defaultEnv, env || {});
  }

  function isObject(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
  }

  function text(value) {
    return typeof value === 'string' ? value : (U.isNum(value) ? String(value) : '');
  }

  function blank(value) {
    return text(value).trim() === '';
  }

  /** Scenario identifier: time in base 36, "-", seven random base-36 characters. */
  function sceneId(env) {
    const e = envOf(env);
    let tail = '';
    while (tail.length < 7) tail += Math.floor(e.random() * 36).toString(36);
    return Math.floor(e.now()).toString(36) + '-' + tail;
  }

  function iso(env) {
    return U.nowIso(envOf(env).now);
  }

  /** The editor state of a new scenario (answers pre-filled, no codes, nothing calculated). */
  function newState(name, env) {
    const now = iso(env);
    const answers = {};
    for (let q = 1; q <= 43; q += 1) answers[q] = 'si';
    answers[44] = 'no';
    return {
      app: STATE_APP, version: STATE_VERSION, id: null, name: name || '', createdAt: now, updatedAt: now, currentStep: 0,
      form: {
        fields: {
          companyName: '', job: '', chemical: '', evaluationDate: now.slice(0, 10), documentCode: '', revision: '00',
          evaluator: '', scenarioNotes: '', le: '1', lc: '10', leRationale: '', lcRationale: '',
          postLe: '1', postLc: '10', postLeRationale: '', postLcRationale: '', extra44Input: '', q44Severity: 'Migliorabile',
        },
        answers,
        selectedH: [],
      },
      plan: {},
      calculated: false,
      postEnabled: false,
      residualCalculated: false,
      migration: null,
    };
  }

  function emptyPost() {
    return { date: '', verifier: '', confirmed: false, snapshot: null };
  }

  function newReview() {
    const fields = {};
    for (const [key] of D.REVIEW_FIELDS) fields[key] = '';
    return { questions: {}, fields, post: emptyPost() };
  }

  /** A new scenario with a new state and an empty review (not yet part of any block). */
  function newScenario(name, env) {
    const label = blank(name) ? 'Nuovo scenario' : String(name).trim();
    return { id: sceneId(env), name: label, state: newState(label, env), review: newReview(), attachments: [] };
  }

  function defaultChecklist() {
    return D.CHECKLIST.map((t) => ({ text: t, status: 'Da verificare', evidence: '' }));
  }

  /** A new block with one scenario "Nuovo scenario". */
  function newBlock(env) {
    const now = iso(env);
    const scene = newScenario('Nuovo scenario', env);
    return {
      app: APP, schema: SCHEMA, version: VERSION, id: null, name: 'Nuovo fascicolo',
      company: {},
      document: { date: now.slice(0, 10), revision: '00', status: 'BOZZA' },
      checklist: defaultChecklist(),
      scenarios: [scene],
      activeId: scene.id,
      createdAt: now, updatedAt: now,
      history: [],
      attachments: [],
    };
  }

  function isPngDataUrl(value) {
    return typeof value === 'string' && PNG_DATA_URL.test(value);
  }

  function normalizeAttachments(list) {
    if (!Array.isArray(list)) return [];
    return list.filter(isObject).map((a) => Object.assign({}, a, { title: text(a.title), ref: text(a.ref), date: text(a.date) }));
  }

  function normalizeChecklist(list) {
    const stored = Array.isArray(list) ? list : [];
    return D.CHECKLIST.map((t, i) => {
      const item = isObject(stored[i]) ? stored[i] : {};
      return {
        text: t,
        status: D.CHECKLIST_STATUSES.includes(item.status) ? item.status : 'Da verificare',
        evidence: text(item.evidence),
      };
    });
  }

  function normalizeReviewQuestion(value) {
    const q = isObject(value) ? value : {};
    const manual = ['Migliorabile', 'Carente', 'MoltoCarente'].includes(q.manual) ? q.manual : '';
    return { verified: q.verified === true, evidence: text(q.evidence), manual };
  }

  function normalizeReview(value) {
    const r = isObject(value) ? value : {};
    const questions = {};
    const storedQuestions = isObject(r.questions) ? r.questions : {};
    for (let q = 1; q <= 44; q += 1) {
      if (storedQuestions[q] !== undefined) questions[q] = normalizeReviewQuestion(storedQuestions[q]);
    }
    const fields = {};
    const storedFields = isObject(r.fields) ? r.fields : {};
    for (const [key] of D.REVIEW_FIELDS) fields[key] = text(storedFields[key]);
    const p = isObject(r.post) ? r.post : {};
    const post = {
      date: text(p.date), verifier: text(p.verifier), confirmed: p.confirmed === true,
      snapshot: isObject(p.snapshot) ? p.snapshot : null,
    };
    return { questions, fields, post };
  }

  function normalizeState(value, name, env) {
    if (!isObject(value)) return newState(name, env);
    const state = value;
    const form = isObject(state.form) ? state.form : {};
    const fields = isObject(form.fields) ? form.fields : {};
    for (const key of STATE_TEXT_FIELDS) {
      if (fields[key] !== undefined) fields[key] = text(fields[key]);
    }
    state.form = {
      fields,
      answers: isObject(form.answers) ? form.answers : {},
      selectedH: Array.isArray(form.selectedH) ? form.selectedH.map(text) : [],
    };
    state.plan = isObject(state.plan) ? state.plan : {};
    state.calculated = state.calculated === true;
    state.postEnabled = state.postEnabled === true;
    state.residualCalculated = state.residualCalculated === true;
    return state;
  }

  function normalizeScenario(value, seen, env) {
    const s = isObject(value) ? value : {};
    let id = blank(s.id) ? '' : text(s.id);
    while (!id || seen.has(id)) id = sceneId(env);
    seen.add(id);
    const stateName = isObject(s.state) ? text(s.state.name).trim() : '';
    const job = isObject(s.state) && isObject(s.state.form) && isObject(s.state.form.fields) ? text(s.state.form.fields.job).trim() : '';
    const name = text(s.name).trim() || stateName || job || 'Scenario importato';
    return Object.assign({}, s, {
      id, name,
      state: normalizeState(s.state, name, env),
      review: normalizeReview(s.review),
      attachments: normalizeAttachments(s.attachments),
    });
  }

  /**
   * Checks a value offered as a safety block and returns a normalised copy; throws the
   * refusal message for anything else. The value itself is never changed.
   */
  function normalizeBlock(value, env) {
    if (!isObject(value) || value.app !== APP || !Array.isArray(value.scenarios) || value.scenarios.length === 0) {
      throw new Error(MSG_INVALID);
    }
    if (value.scenarios.length > MAX_SCENARIOS) throw new Error(MSG_TOO_MANY);
    const block = U.deepCopy(value);
    const now = iso(env);
    const company = isObject(block.company) ? block.company : {};
    if (company.logo !== undefined && !isPngDataUrl(company.logo)) delete company.logo;
    const doc = isObject(block.document) ? block.document : {};
    const document = Object.assign({ date: now.slice(0, 10), revision: '00' }, doc);
    if (!D.DOCUMENT_STATUSES.includes(document.status)) document.status = 'BOZZA';
    const seen = new Set();
    const scenarios = block.scenarios.map((s) => normalizeScenario(s, seen, env));
    const activeId = scenarios.some((s) => s.id === block.activeId) ? block.activeId : scenarios[0].id;
    return Object.assign(block, {
      schema: SCHEMA,
      version: VERSION,
      id: blank(block.id) ? null : text(block.id),
      name: blank(block.name) ? 'Nuovo fascicolo' : text(block.name),
      company,
      document,
      checklist: normalizeChecklist(block.checklist),
      scenarios,
      activeId,
      createdAt: text(block.createdAt) || now,
      updatedAt: text(block.updatedAt) || now,
      history: Array.isArray(block.history) ? block.history : [],
      attachments: normalizeAttachments(block.attachments),
    });
  }

  function findScenario(block, id) {
    return block.scenarios.find((s) => s.id === id) || null;
  }

  function requireScenario(block, id) {
    const scene = findScenario(block, id);
    if (!scene) throw new Error(MSG_MISSING);
    return scene;
  }

  function checkRoom(block) {
    if (block.scenarios.length >= MAX_SCENARIOS) throw new Error(MSG_FULL);
  }

  /** Appends a new scenario to the block and returns it. */
  function addScenario(block, name, env) {
    checkRoom(block);
    const scene = newScenario(name, env);
    block.scenarios.push(scene);
    return scene;
  }

  /** Appends a copy of a scenario without its post-intervention verification; returns it. */
  function duplicateScenario(block, id, env) {
    checkRoom(block);
    const copy = U.deepCopy(requireScenario(block, id));
    const seen = new Set(block.scenarios.map((s) => s.id));
    do copy.id = sceneId(env); while (seen.has(copy.id));
    copy.name = copy.name + ' — copia';
    copy.state.name = copy.name;
    copy.state.postEnabled = false;
    copy.state.residualCalculated = false;
    copy.review.post = emptyPost();
    block.scenarios.push(copy);
    return copy;
  }

  /** Renames a scenario; a blank name changes nothing. Returns true when renamed. */
  function renameScenario(block, id, name) {
    const scene = requireScenario(block, id);
    if (blank(name)) return false;
    scene.name = String(name).trim();
    scene.state.name = scene.name;
    return true;
  }

  /** Fields the dossier writes into every scenario (company data) or that start dated: no sign of work. */
  const SETUP_FIELDS = ['companyName', 'documentCode', 'revision', 'evaluationDate'];

  /**
   * True for a scenario nobody has worked on: its starting name, answers and fields, no code,
   * never calculated, no plan, an empty review and no attachment.
   */
  function isUntouched(scene) {
    if (!isObject(scene)) return false;
    const fresh = newScenario('');
    const state = isObject(scene.state) ? scene.state : {};
    const form = isObject(state.form) ? state.form : {};
    const fields = isObject(form.fields) ? form.fields : {};
    const review = normalizeReview(scene.review);
    return scene.name === fresh.name && state.calculated !== true && state.postEnabled !== true
      && !(isObject(state.plan) && Object.keys(state.plan).length)
      && !(Array.isArray(form.selectedH) && form.selectedH.length)
      && U.stableStringify(form.answers) === U.stableStringify(fresh.state.form.answers)
      && STATE_TEXT_FIELDS.every((key) => SETUP_FIELDS.includes(key) || text(fields[key]) === fresh.state.form.fields[key])
      && Object.values(review.questions).every((q) => !q.verified && !q.evidence && !q.manual)
      && Object.values(review.fields).every(blank)
      && U.stableStringify(review.post) === U.stableStringify(fresh.review.post)
      && !(Array.isArray(scene.attachments) && scene.attachments.length);
  }

  /** Removes a scenario (never the last one); an active one passes the turn to the first left. */
  function removeScenario(block, id) {
    requireScenario(block, id);
    if (block.scenarios.length <= 1) throw new Error(MSG_LAST);
    block.scenarios = block.scenarios.filter((s) => s.id !== id);
    if (block.activeId === id) block.activeId = block.scenarios[0].id;
  }

  /** Dossier checks, in order, as fixed sentences. */
  function projectIssues(block) {
    const company = isObject(block.company) ? block.company : {};
    const doc = isObject(block.document) ? block.document : {};
    const out = [];
    if (blank(company.name)) out.push('Ragione sociale mancante.');
    if (blank(company.site)) out.push('Sito non registrato.');
    if (blank(doc.author)) out.push('Redattore non registrato.');
    if (blank(doc.code)) out.push('Codice documento mancante.');
    if (blank(doc.conclusions)) out.push('Conclusioni aziendali da completare.');
    if (blank(doc.lawCheck)) out.push('Verifica normativa alla data di emissione da registrare.');
    (Array.isArray(block.checklist) ? block.checklist : []).forEach((item, i) => {
      const status = isObject(item) && D.CHECKLIST_STATUSES.includes(item.status) ? item.status : 'Da verificare';
      if (status !== 'Sì' && status !== 'N.P.') out.push('Checklist documentale ' + (i + 1) + ': ' + status);
      else if (blank(item.evidence)) out.push('Checklist ' + (i + 1) + ': evidenza/motivazione mancante.');
    });
    return out;
  }

  root.KSV5Block = Object.freeze({
    APP, SCHEMA, VERSION, MAX_SCENARIOS, STATE_APP,
    sceneId, newState, newReview, emptyPost, newScenario, newBlock, isPngDataUrl, normalizeBlock,
    normalizeReview, findScenario, addScenario, isUntouched, duplicateScenario, renameScenario, removeScenario, projectIssues,
    blank,
  });
})(globalThis);
