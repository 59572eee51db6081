/* Form of the safety page: scenario fields, hazard-statement picker with chips, the 44-question
   questionnaire with its sections and the question 44 block, LE/LC parameters, post-intervention
   inputs, steps and notices. Draws once, then keeps the controls in step with KSEditor.state
   and reports every edit to KSEditor.changed.
   Publishes KSFormView and the page globals updateApplicability, updateQ44Visibility. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const Q = root.KSQualify;
  const E = root.KSEditor;
  const esc = root.TLNUtil.escapeHtml;
  const doc = root.document;

  const STEPS = Object.freeze(['Scenario', 'Frasi H/EUH', 'Questionario', 'Parametri LE/LC', 'Risultato',
    'Piano di miglioramento', 'Verifica post-intervento']);
  const SCENARIO_FIELDS = Object.freeze([
    ['companyName', 'Azienda', 'text'], ['job', 'Mansione / gruppo omogeneo', 'text'],
    ['chemical', 'Sostanza o prodotto', 'text'], ['evaluationDate', 'Data valutazione', 'date'],
    ['documentCode', 'Codice documento', 'text'], ['revision', 'Revisione', 'text'],
    ['evaluator', 'Valutatore', 'text'], ['scenarioNotes', 'Descrizione dello scenario', 'textarea'],
  ]);
  const SUSPENDED_NOTICE = 'Non risultano agenti chimici pericolosi per la sicurezza nello scenario. Le domande 2–44 sono temporaneamente disabilitate e non viene attribuita una classe di rischio.';

  const $ = (sel) => doc.querySelector(sel);
  const $$ = (sel) => Array.from(doc.querySelectorAll(sel));
  const questionText = (q) => q.text.replace(/^\d+\.\s*/, '');

  /* ---- drawing ---- */

  function fieldHtml([name, label, type]) {
    const id = 'ks-f-' + name;
    const control = type === 'textarea'
      ? '<textarea id="' + id + '" data-field="' + name + '" rows="3"></textarea>'
      : '<input id="' + id + '" type="' + type + '" data-field="' + name + '">';
    return '<div class="ks-field' + (type === 'textarea' ? ' ks-wide' : '') + '"><label for="' + id + '">' + esc(label) + '</label>'
      + control + '<div class="ks-field-error" data-error-for="' + name + '"></div></div>';
  }

  function scaleSelect(name, scale, label) {
    const id = 'ks-f-' + name;
    return '<div class="ks-field"><label for="' + id + '">' + esc(label) + '</label><select id="' + id + '" data-field="' + name + '">'
      + '<option value="">— selezionare —</option>'
      + scale.map((s) => '<option value="' + s.value + '">' + esc(s.label) + '</option>').join('')
      + '</select><div class="ks-field-error" data-error-for="' + name + '"></div></div>';
  }

  function rationaleArea(name, label) {
    return '<div class="ks-field ks-wide"><label for="ks-f-' + name + '">' + esc(label) + '</label>'
      + '<textarea id="ks-f-' + name + '" data-field="' + name + '" rows="2"></textarea></div>';
  }

  function parametersHtml(prefix) {
    const le = prefix ? 'postLe' : 'le';
    const lc = prefix ? 'postLc' : 'lc';
    return '<div class="ks-grid">'
      + scaleSelect(le, C.LE_SCALE, prefix ? 'LE post-intervento' : 'LE — livello di esposizione')
      + scaleSelect(lc, C.LC_SCALE, prefix ? 'LC post-intervento' : 'LC — livello delle conseguenze')
      + '<div class="ks-field ks-guide-buttons"><button type="button" class="ks-btn" data-guide="le" data-target="' + le + '">Assistente LE</button>'
      + '<button type="button" class="ks-btn" data-guide="lc" data-target="' + lc + '">Assistente LC</button></div>'
      + rationaleArea(le + 'Rationale', 'Motivazione LE') + rationaleArea(lc + 'Rationale', 'Motivazione LC') + '</div>';
  }

  function questionCard(q) {
    const n = q.number;
    const options = C.ANSWERS.map((value) => '<label class="ks-option"><input type="radio" name="ks-q' + n + '" value="' + value + '" data-answer="' + n + '">'
      + esc(C.ANSWER_LABEL[value]) + '</label>').join('');
    let card = '<article class="ks-qcard" id="ks-q' + n + '" data-q="' + n + '">'
      + '<div class="ks-qhead"><span class="ks-qnum">' + n + '</span><p class="ks-qtext">' + esc(questionText(q)) + '</p>'
      + '<span class="ks-badge" data-badge="' + n + '">Da calcolare</span></div>'
      + '<div class="ks-options" role="radiogroup" aria-label="Risposta domanda ' + n + '">' + options + '</div>'
      + '<div class="ks-q-review" data-review-slot="' + n + '"></div></article>';
    if (n === 44) {
      card += '<div class="ks-q44" id="ks-q44-block" hidden>'
        + '<div class="ks-field ks-wide"><label for="ks-f-extra44Input">Descrizione delle ulteriori carenze</label>'
        + '<textarea id="ks-f-extra44Input" data-field="extra44Input" rows="3" required placeholder="Descrivere la carenza, l’area interessata e le condizioni osservate."></textarea>'
        + '<div class="ks-field-error" data-error-for="extra44Input"></div></div>'
        + '<div class="ks-field"><label for="ks-f-q44Severity">Valutazione della carenza</label>'
        + '<select id="ks-f-q44Severity" data-field="q44Severity" required><option value="">— selezionare —</option>'
        + ['Migliorabile', 'Carente', 'MoltoCarente'].map((k) => '<option value="' + k + '">' + esc(C.QUAL_LABEL[k]) + '</option>').join('')
        + '</select><div class="ks-field-error" data-error-for="q44Severity"></div></div></div>';
    }
    return card;
  }

  function questionnaireHtml() {
    const nav = '<nav class="ks-qnav">' + C.QUESTION_GROUPS.map((g) => '<button type="button" class="ks-btn ks-btn-light" data-goto-group="' + g.id + '">'
      + esc(g.title) + '</button>').join('') + '</nav>';
    const sections = C.QUESTION_GROUPS.map((g) => '<details class="ks-qgroup" id="ks-group-' + g.id + '" open><summary><strong>' + esc(g.title)
      + '</strong> <span class="ks-muted">Domande ' + g.from + '–' + g.to + '</span></summary>'
      + C.QUESTIONS.filter((q) => q.number >= g.from && q.number <= g.to).map(questionCard).join('') + '</details>').join('');
    return '<div class="ks-notice ks-warn" id="ks-applicability" hidden>' + esc(SUSPENDED_NOTICE) + '</div>' + nav + sections;
  }

  function pickerHtml() {
    const groups = C.H_GROUPS.map((title) => '<div class="ks-hgroup" data-hgroup="' + esc(title) + '"><h4>' + esc(title) + '</h4>'
      + C.H_PHRASES.filter((p) => p.group === title).map((p) => '<label class="ks-hrow" data-hrow="' + esc(p.code) + '" data-search="'
        + esc((p.code + ' ' + p.description).toLowerCase()) + '"><input type="checkbox" data-code="' + esc(p.code) + '"> <strong>'
        + esc(p.code) + '</strong> ' + esc(p.description) + '</label>').join('') + '</div>').join('');
    return '<div class="ks-picker-bar"><input type="search" id="ks-h-search" placeholder="Cerca per codice o descrizione…" aria-label="Cerca frasi H/EUH">'
      + '<span class="ks-muted">Selezionate: <strong id="ks-h-count">0</strong></span>'
      + '<button type="button" class="ks-btn ks-btn-light" id="ks-h-clear">Deseleziona tutte</button></div>'
      + '<div class="ks-chips" id="ks-h-chips"></div><div class="ks-hlist" id="ks-h-list">' + groups
      + '<p class="ks-notice" id="ks-h-empty" role="status" hidden></p></div>';
  }

  function drawOnce() {
    $('#ks-scenario-fields').innerHTML = '<div class="ks-grid">' + SCENARIO_FIELDS.map(fieldHtml).join('') + '</div>';
    $('#ks-picker').innerHTML = pickerHtml();
    $('#ks-questionnaire').innerHTML = questionnaireHtml();
    $('#ks-parameters').innerHTML = parametersHtml(false);
    $('#ks-post-parameters').innerHTML = parametersHtml(true);
    $('#ks-steps').innerHTML = STEPS.map((title, i) => '<button type="button" class="ks-step" data-step-button="' + i + '">'
      + '<span class="ks-step-n">' + (i + 1) + '</span> ' + esc(title) + '</button>').join('');
  }

  /* ---- keeping the controls in step with the state ---- */

  function render() {
    const s = E.state;
    $$('[data-field]').forEach((el) => {
      const value = s.fields[el.dataset.field] === undefined ? '' : s.fields[el.dataset.field];
      if (doc.activeElement !== el && el.value !== value) el.value = value;
    });
    $$('[data-answer]').forEach((el) => { el.checked = s.answers[el.dataset.answer] === el.value; });
    $$('.ks-qcard').forEach((card) => {
      card.classList.toggle('ks-unanswered', !C.ANSWERS.includes(s.answers[card.dataset.q]));
    });
    renderPicker();
    updateApplicability();
    updateQ44Visibility();
    $('#ks-post-toggle').checked = s.postEnabled;
    $('#ks-post-state').textContent = s.postEnabled ? 'Attivata' : 'Non attivata';
    $('#ks-post-inputs').hidden = !s.postEnabled;
    goToStep(s.currentStep, { quiet: true });
  }

  function renderPicker() {
    const selected = root.selectedH();
    $$('[data-code]').forEach((el) => { el.checked = selected.includes(el.dataset.code); });
    $('#ks-h-count').textContent = String(selected.length);
    $('#ks-h-chips').innerHTML = selected.length
      ? selected.map((code) => '<span class="ks-chip">' + esc(code) + ' <button type="button" data-remove-code="' + esc(code)
        + '" aria-label="Rimuovi ' + esc(code) + '">×</button></span>').join('')
      : '<span class="ks-muted">Nessuna frase selezionata.</span>';
  }

  function filterPicker() {
    const text = $('#ks-h-search').value;
    const query = text.toLowerCase();
    $$('[data-hrow]').forEach((row) => { row.hidden = !row.dataset.search.includes(query); });
    $$('[data-hgroup]').forEach((group) => { group.hidden = !group.querySelector('[data-hrow]:not([hidden])'); });
    const empty = $('#ks-h-empty');
    empty.hidden = !!$('[data-hrow]:not([hidden])');
    empty.textContent = empty.hidden ? '' : root.unlistedCodeNotice(text);
  }

  /** Question 1 not "Sì": questions 2–44 and the question 44 block are disabled, values kept. */
  function updateApplicability() {
    const suspended = E.state.answers[1] !== 'si';
    $$('.ks-qcard').forEach((card) => {
      if (card.dataset.q === '1') return;
      card.classList.toggle('ks-disabled', suspended);
      card.querySelectorAll('input').forEach((el) => { el.disabled = suspended; });
    });
    $$('#ks-q44-block textarea, #ks-q44-block select').forEach((el) => { el.disabled = suspended; });
    $('#ks-applicability').hidden = !suspended;
  }

  function updateQ44Visibility() {
    $('#ks-q44-block').hidden = !(E.state.answers[44] === 'si' && E.state.answers[1] === 'si');
  }

  function goToStep(step, options) {
    const n = Math.max(0, Math.min(STEPS.length - 1, Number(step) || 0));
    E.state.currentStep = n;
    $$('[data-step]').forEach((panel) => { panel.hidden = Number(panel.dataset.step) !== n; });
    $$('[data-step-button]').forEach((b) => b.classList.toggle('ks-active', Number(b.dataset.stepButton) === n));
    if (!(options && options.quiet) && root.scrollTo) root.scrollTo(0, 0);
  }

  function showFieldErrors(failures) {
    $$('[data-error-for]').forEach((el) => { el.textContent = ''; });
    $$('.ks-invalid').forEach((el) => el.classList.remove('ks-invalid'));
    failures.filter((f) => f.field).forEach((f) => {
      const slot = $('[data-error-for="' + f.field + '"]');
      if (slot) slot.textContent = f.fieldMessage;
      const input = $('[data-field="' + f.field + '"]');
      if (input) input.classList.add('ks-invalid');
    });
  }

  let toastTimer = null;
  function notify(message, kind) {
    const box = $('#ks-toast');
    if (!box) return;
    box.textContent = message;
    box.className = 'ks-toast ks-toast-' + (kind || 'ok');
    box.hidden = false;
    if (toastTimer) clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { box.hidden = true; }, 4500);
  }

  /* ---- edits ---- */

  function setCodes(codes) {
    E.state.selectedH = Q.operativeCodes(codes);
    renderPicker();
    E.changed({ kind: 'codes' });
  }

  function onChange(event) {
    const el = event.target;
    if (el.dataset.answer) {
      const n = Number(el.dataset.answer);
      root.setAnswer(n, el.value);
      $('#ks-q' + n).classList.remove('ks-unanswered');
      if (n === 1) updateApplicability();
      if (n === 1 || n === 44) updateQ44Visibility();
      E.changed({ kind: 'answer', qNum: n });
    } else if (el.dataset.code) {
      const others = root.selectedH().filter((c) => c !== el.dataset.code);
      setCodes(el.checked ? others.concat(el.dataset.code) : others);
    } else if (el.id === 'ks-post-toggle') {
      E.setPostEnabled(el.checked);
    } else if (el.dataset.field && el.tagName === 'SELECT') {
      E.state.fields[el.dataset.field] = el.value;
      E.changed({ kind: 'field', field: el.dataset.field, qNum: el.dataset.field === 'q44Severity' ? 44 : undefined });
    }
  }

  function onInput(event) {
    const el = event.target;
    if (el.id === 'ks-h-search') filterPicker();
    else if (el.dataset.field && el.tagName !== 'SELECT') {
      E.state.fields[el.dataset.field] = el.value;
      E.changed({ kind: 'field', field: el.dataset.field, qNum: el.dataset.field === 'extra44Input' ? 44 : undefined });
    }
  }

  function onClick(event) {
    const el = event.target.closest('button');
    if (!el) return;
    if (el.dataset.removeCode) setCodes(root.selectedH().filter((c) => c !== el.dataset.removeCode));
    else if (el.id === 'ks-h-clear') setCodes([]);
    else if (el.dataset.stepButton !== undefined) goToStep(el.dataset.stepButton);
    else if (el.dataset.gotoGroup) {
      const target = $('#ks-group-' + el.dataset.gotoGroup);
      target.open = true;
      root.TLNUtil.reveal(target);
    } else if (el.dataset.guide) root.openParameterGuide(el.dataset.guide, el.dataset.target);
    else if (el.dataset.action === 'calculate') root.calculateInitial();
    else if (el.dataset.action === 'residual') root.calculateResidual();
    else if (el.dataset.action === 'copy') root.copySummary();
    else if (el.dataset.action === 'next') goToStep(E.state.currentStep + 1);
    else if (el.dataset.action === 'prev') goToStep(E.state.currentStep - 1);
  }

  function init() {
    drawOnce();
    const main = $('#ks-app');
    main.addEventListener('change', onChange);
    main.addEventListener('input', onInput);
    main.addEventListener('click', onClick);
    render();
  }

  root.KSFormView = Object.freeze({ STEPS, init, render, renderPicker, goToStep, showFieldErrors, notify, questionText });
  Object.assign(root, { updateApplicability, updateQ44Visibility });
})(globalThis);
