/* Improvement-plan view of the safety page: figures and one card per action, with its fields
   bound to the plan item of the same question. Publishes KSPlanView and the page global
   renderPlan. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const P = root.KSPlan;
  const E = root.KSEditor;
  const esc = root.TLNUtil.escapeHtml;
  const doc = root.document;
  const $ = (sel) => doc.querySelector(sel);

  const TEXT_FIELDS = Object.freeze(['action', 'notes', 'responsible', 'deadline', 'verifier', 'verifiedDate']);

  const options = (list, current) => list.map((v) => '<option' + (v === current ? ' selected' : '') + '>' + esc(v) + '</option>').join('');
  const fieldAttr = (n, field) => ' data-plan-q="' + n + '" data-plan-field="' + field + '"';

  function cardHtml(item) {
    const n = item.qNum;
    const codes = item.matchedCodes && item.matchedCodes.length
      ? '<span class="ks-muted">Codici determinanti:</span> ' + item.matchedCodes.map((c) => '<span class="ks-chip">' + esc(c) + '</span>').join(' ') : '';
    const priorities = item.priority === 'Da definire' || item.qualification === 'DaQualificare' ? C.PRIORITIES : C.PRIORITIES.slice(0, 4);
    return '<article class="ks-plan-card" data-plan-card="' + n + '"><header><strong>Domanda ' + n + '</strong> ' + codes + '</header>'
      + '<dl><dt>Carenza</dt><dd>' + esc(item.deficiency) + '</dd>'
      + '<dt>Qualifica / priorità</dt><dd><span class="ks-badge ks-tone-' + (C.QUAL_TONE[item.qualification] || 'neutral') + '">'
      + esc(C.QUAL_LABEL[item.qualification] || item.qualification) + '</span> <select aria-label="Priorità domanda ' + n + '"' + fieldAttr(n, 'priority') + '>'
      + options(priorities.includes(item.priority) ? priorities : priorities.concat(item.priority), item.priority) + '</select></dd>'
      + '<dt>Misura proposta</dt><dd><textarea rows="3" aria-label="Misura domanda ' + n + '"' + fieldAttr(n, 'action') + '>' + esc(item.action) + '</textarea>'
      + '<textarea rows="2" placeholder="Note, evidenze o riferimenti"' + fieldAttr(n, 'notes') + '>' + esc(item.notes) + '</textarea></dd>'
      + '<dt>Responsabile / scadenza</dt><dd><input type="text" placeholder="Responsabile" value="' + esc(item.responsible) + '"' + fieldAttr(n, 'responsible') + '>'
      + '<input type="date" aria-label="Scadenza domanda ' + n + '" value="' + esc(item.deadline) + '"' + fieldAttr(n, 'deadline') + '></dd>'
      + '<dt>Stato / verifica</dt><dd><select aria-label="Stato domanda ' + n + '"' + fieldAttr(n, 'status') + '>' + options(C.PLAN_STATUSES, item.status) + '</select>'
      + '<label class="ks-option"><input type="checkbox"' + (item.verified === true ? ' checked' : '') + fieldAttr(n, 'verified') + '> Efficacia verificata</label></dd>'
      + '<dt>Verifica tecnica di efficacia</dt><dd><input type="text" placeholder="Verificatore" aria-label="Verificatore domanda ' + n + '" value="'
      + esc(item.verifier) + '"' + fieldAttr(n, 'verifier') + '><input type="date" aria-label="Data verifica domanda ' + n + '" value="'
      + esc(item.verifiedDate) + '"' + fieldAttr(n, 'verifiedDate') + '></dd></dl></article>';
  }

  function planHtml() {
    const s = E.state;
    if (!s.initial && s.suspended) return '<p class="ks-notice ks-warn">Il piano resta sospeso finché i dati necessari al calcolo non sono nuovamente completi.</p>';
    if (!s.initial) return '<p class="ks-muted">Il piano sarà creato dopo il primo calcolo.</p>';
    if (s.initial.notApplicable) return '<p class="ks-notice ks-warn">Valutazione non applicabile: non viene generato un piano di miglioramento collegato al questionario.</p>';
    const items = P.planItems(s.plan);
    if (!items.length) return '<p class="ks-notice ks-good">Non risultano risposte negative. Mantieni le misure in essere e programma verifiche periodiche.</p>';
    const f = P.planFigures(s.plan);
    const figures = [['Azioni totali', f.total], ['Priorità urgente', f.urgent], ['Completate', f.completed], ['Completate e verificate', f.completedVerified]];
    return '<div class="ks-counts">' + figures.map(([label, n]) => '<div class="ks-count"><strong>' + n + '</strong><span>' + esc(label) + '</span></div>').join('') + '</div>'
      + '<p class="ks-notice">La verifica post-intervento è facoltativa: solo con il modulo attivato le azioni con stato “Completata” ed efficacia verificata possono essere considerate conformi nel calcolo residuo.</p>'
      + items.map(cardHtml).join('');
  }

  function renderPlan() {
    $('#ks-plan').innerHTML = planHtml();
  }

  function update(el, redraw) {
    const item = E.state.plan[el.dataset.planQ];
    if (!item) return;
    const field = el.dataset.planField;
    item[field] = field === 'verified' ? el.checked : el.value;
    E.changed({ kind: 'plan', qNum: item.qNum, field });
    if (redraw) renderPlan();
  }

  function init() {
    const box = $('#ks-plan');
    box.addEventListener('input', (event) => {
      if (event.target.dataset.planField && TEXT_FIELDS.includes(event.target.dataset.planField)) update(event.target, false);
    });
    box.addEventListener('change', (event) => {
      if (event.target.dataset.planField) update(event.target, true);
    });
  }

  root.KSPlanView = Object.freeze({ init, render: renderPlan });
  root.renderPlan = renderPlan;
})(globalThis);
