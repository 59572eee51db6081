/* Review layer inside the editor: under each question card the confirmation, the evidence
   and, for a deficiency without correspondence, the manual qualification with its badge;
   the review banner above the result; the scenario context fields; the post-intervention
   fields and the review layer's residual view. Publishes KSV5ReviewView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const D = root.KSV5Data;
  const C = root.KSCatalogue;
  const P = root.KSPlan;
  const E = root.KSEditor;
  const esc = U.escapeHtml;
  const doc = root.document;

  const $ = (sel) => doc.querySelector(sel);
  const $$ = (sel) => Array.from(doc.querySelectorAll(sel));
  const K = () => root.KSV5;

  const EVIDENCE_LABEL = 'Evidenza o motivazione (obbligatoria per No / N.P. / carenza 44)';

  /** Unmatched deficiencies of the editor's current initial result. */
  function unmatchedNow() {
    const initial = E.state.initial;
    if (!initial || initial.notApplicable) return [];
    return initial.trace.filter(P.isUnmatched).map((row) => row.qNum);
  }

  function reviewOf(n) {
    const scene = K().active();
    return (scene && scene.review.questions[n]) || { verified: false, evidence: '', manual: '' };
  }

  function badgeHtml(r) {
    const confirmed = P.confirmedManual(r);
    const text = confirmed ? C.QUAL_LABEL[confirmed] + ' · tecnica' : 'Da qualificare';
    const tone = r.manual ? C.QUAL_TONE[r.manual] : C.QUAL_TONE.DaQualificare;
    return '<span class="ks-badge ks-tone-' + esc(tone) + '" data-ksv5-badge="' + esc(r.n) + '">' + esc(text) + '</span>';
  }

  function unmatchedHtml(n) {
    const r = Object.assign({ n }, reviewOf(n));
    const options = D.MANUAL_QUALIFICATIONS.map(([value, label]) => '<option value="' + esc(value) + '"' + (r.manual === value ? ' selected' : '')
      + '>' + esc(label) + '</option>').join('');
    return '<label class="ksv5-manual">Carenza senza correlazione: <select data-ksv5-manual="' + n + '">' + options + '</select></label>'
      + ' <span class="ks-muted">— integrazione esplicita, non coefficiente normativo.</span> ' + badgeHtml(r);
  }

  function slotHtml(n) {
    const r = reviewOf(n);
    return '<div class="ksv5-review"><label class="ks-option"><input type="checkbox" data-ksv5-verified="' + n + '"' + (r.verified ? ' checked' : '')
      + '> Controllo verificato</label>'
      + '<label class="ksv5-evidence">' + esc(EVIDENCE_LABEL) + '<textarea rows="2" data-ksv5-evidence="' + n + '">' + esc(r.evidence) + '</textarea></label>'
      + '<div data-ksv5-unmatched="' + n + '"></div></div>';
  }

  function renderUnmatched() {
    const open = unmatchedNow();
    $$('[data-ksv5-unmatched]').forEach((el) => {
      const n = Number(el.dataset.ksv5Unmatched);
      const html = open.includes(n) ? unmatchedHtml(n) : '';
      if (el.innerHTML !== html) el.innerHTML = html;
    });
  }

  function bannerHtml(a) {
    const tone = a.hard.length ? 'ks-error' : (a.ready ? 'ks-ok' : 'ks-warn');
    let text = '<strong>' + esc(a.status) + '.</strong> ' + a.reviewed + '/' + a.total + ' controlli confermati. ';
    if (a.raw && !a.raw.notApplicable) {
      text += 'Risultato storico LR ' + esc(a.raw.LR) + '; ';
      if (a.result.LR !== a.raw.LR) text += 'con integrazione del valutatore LR ' + esc(a.result.LR) + '. ';
    }
    if (!a.ready) text += 'La classe numerica non è una conclusione validata.';
    const checks = a.hard.concat(a.pending);
    const list = checks.length ? '<details class="ksv5-checks"><summary>' + checks.length + ' verifiche aperte</summary><ul>'
      + checks.map((c) => '<li>' + esc(c) + '</li>').join('') + '</ul></details>' : '';
    return '<div class="ks-notice ' + tone + '" id="ksv5-banner">' + text + list + '</div>';
  }

  function contextHtml() {
    const fields = K().active().review.fields;
    return '<h3>Contesto ed evidenze dello scenario</h3><div class="ksv5-grid">' + D.REVIEW_FIELDS.map(([key, label, kind]) => {
      const id = 'ksv5-ctx-' + key;
      const control = kind === 'area'
        ? '<textarea id="' + id + '" rows="2" data-ksv5-context="' + key + '">' + esc(fields[key]) + '</textarea>'
        : '<input id="' + id + '" type="' + (kind === 'date' ? 'date' : 'text') + '" data-ksv5-context="' + key + '" value="' + esc(fields[key]) + '">';
      return '<div class="ks-field"><label for="' + id + '">' + esc(label) + '</label>' + control + '</div>';
    }).join('') + '</div>';
  }

  function postHtml() {
    const post = K().active().review.post;
    return '<div class="ks-notice ks-warn">Il post-intervento richiede una nuova verifica sul campo: lo stato “Completata” non basta. '
      + 'Ogni azione considerata efficace deve avere nel piano evidenza, data e verificatore.</div><div class="ksv5-grid">'
      + '<div class="ks-field"><label for="ksv5-post-date">Data nuova verifica</label><input id="ksv5-post-date" type="date" data-ksv5-post="date" value="' + esc(post.date) + '"></div>'
      + '<div class="ks-field"><label for="ksv5-post-verifier">Verificatore post</label><input id="ksv5-post-verifier" type="text" data-ksv5-post="verifier" value="' + esc(post.verifier) + '"></div></div>'
      + '<label class="ks-option"><input type="checkbox" data-ksv5-post="confirmed"' + (post.confirmed ? ' checked' : '')
      + '> Confermo la nuova verifica delle condizioni e delle azioni considerate efficaci.</label>';
  }

  function side(title, r) {
    return '<div class="ks-side"><h4>' + esc(title) + '</h4><p class="ks-side-lr">LR ' + esc(r.LR) + '</p><p>Classe numerica ' + esc(r.riskClass.number)
      + ' — ' + esc(r.riskClass.description) + '</p></div>';
  }

  function residualHtml(a) {
    const scene = K().active();
    if (!scene.state.postEnabled) return '<p class="ks-muted">Verifica post non attivata. Nessun rischio residuo è attribuito.</p>';
    if (!a.post || !a.result || a.result.notApplicable || a.post.notApplicable) {
      return '<p class="ks-muted">Post non calcolato o invalidato da modifiche successive. Verificare evidenze e avviare nuovamente il calcolo.</p>';
    }
    const post = scene.review.post;
    return '<div class="ks-compare">' + side('Situazione iniziale', a.result) + '<div class="ks-arrow">→</div>' + side('Post documentato', a.post) + '</div>'
      + '<p>' + esc(post.verifier) + ' · ' + esc(U.formatDate(post.date)) + '</p>'
      + '<p class="ks-muted">Non si tratta di probabilità reali né di percentuali di riduzione del danno.</p>';
  }

  function residualBox() {
    let box = $('#ksv5-residual');
    const theirs = $('#ks-residual');
    if (!box && theirs) {
      box = doc.createElement('div');
      box.id = 'ksv5-residual';
      theirs.insertAdjacentElement('afterend', box);
    }
    if (theirs) theirs.hidden = true;
    return box;
  }

  /** Banner, badges of unmatched questions and residual view: cheap, keeps the focus. */
  function renderStatus() {
    if (!K() || !K().state.ready) return;
    const a = K().assessActive();
    const banner = $('#ks-review-banner');
    if (banner) banner.innerHTML = bannerHtml(a);
    renderUnmatched();
    const box = residualBox();
    if (box) box.innerHTML = residualHtml(a);
  }

  /** Everything of the open scenario (after loading it or changing an answer). */
  function render() {
    if (!K() || !K().state.ready || !K().active()) return;
    $$('[data-review-slot]').forEach((slot) => { slot.innerHTML = slotHtml(Number(slot.dataset.reviewSlot)); });
    const ctx = $('#ks-scenario-extra');
    if (ctx) ctx.innerHTML = contextHtml();
    const post = $('#ks-post-review');
    if (post) post.innerHTML = postHtml();
    renderStatus();
  }

  function onInput(event) {
    const el = event.target;
    const d = el.dataset;
    if (d.ksv5Evidence) K().setQuestionReview(Number(d.ksv5Evidence), { evidence: el.value });
    else if (d.ksv5Context) K().setContextField(d.ksv5Context, el.value);
    else if (d.ksv5Post && d.ksv5Post !== 'confirmed') K().setPostField(d.ksv5Post, el.value);
  }

  function onChange(event) {
    const el = event.target;
    const d = el.dataset;
    if (d.ksv5Verified) K().setQuestionReview(Number(d.ksv5Verified), { verified: el.checked });
    else if (d.ksv5Manual) K().setQuestionReview(Number(d.ksv5Manual), { manual: el.value });
    else if (d.ksv5Post === 'confirmed') K().setPostField('confirmed', el.checked);
  }

  const app = $('#ks-app');
  if (app) {
    app.addEventListener('input', onInput);
    app.addEventListener('change', onChange);
  }

  root.KSV5ReviewView = Object.freeze({ render, renderStatus });
})(globalThis);
