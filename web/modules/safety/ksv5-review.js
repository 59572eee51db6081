/* The review layer of a stored scenario: its assessment (historical result, result
   integrated with the assessor's confirmed qualifications, blocking and open checks,
   status), the input signature and the post-intervention verification.
   Pure; built on the method's published core (KSCatalogue, KSQualify, KSSynthesis, KSPlan).
   Publishes KSV5Review. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const B = root.KSV5Block;

  const C = root.KSCatalogue;
  const Q = root.KSQualify;
  const S = root.KSSynthesis;
  const P = root.KSPlan;

  const TOTAL = 44;

  const STATUS_READY = 'Pronto per riesame professionale';
  const STATUS_HARD = 'Dati non calcolabili';
  const STATUS_NOT_CALCULATED = 'Non calcolato';
  const STATUS_OPEN = 'Calcolato · verifiche aperte';
  const STATUS_NOT_APPLICABLE_OPEN = 'Non applicabile · verifiche aperte';

  const blank = B.blank;

  function fieldsOf(scene) {
    return (scene.state && scene.state.form && scene.state.form.fields) || {};
  }

  function answersOf(scene) {
    return (scene.state && scene.state.form && scene.state.form.answers) || {};
  }

  function reviewOf(scene, q) {
    const r = scene.review && scene.review.questions && scene.review.questions[q];
    return r || { verified: false, evidence: '', manual: '' };
  }

  /** The stored answer of a question, or null when missing or not one of si / no / np. */
  function answer(scene, q) {
    const a = answersOf(scene)[q];
    return C.ANSWERS.includes(a) ? a : null;
  }

  /** Every answer as stored, a missing or unknown one read as "Non pertinente". */
  function answersFor(scene) {
    const answers = {};
    for (let q = 1; q <= TOTAL; q += 1) answers[q] = answer(scene, q) || 'np';
    return answers;
  }

  function selectedCodes(scene) {
    const list = (scene.state && scene.state.form && scene.state.form.selectedH) || [];
    return [...new Set(list.map(Q.normalizeCode).filter(Boolean))];
  }

  /** Input signature: stable JSON of the inputs a post-intervention result depends on. */
  function signature(scene) {
    const state = scene.state || {};
    const review = scene.review || {};
    const post = review.post || {};
    return U.stableStringify([state.form, state.plan, review.questions, review.fields, post.date, post.verifier, post.confirmed]);
  }

  /** Questions 2–43 answered "No" that the correlation table left Accettabile. */
  function unmatchedOf(result) {
    if (!result || result.notApplicable || !Array.isArray(result.trace)) return [];
    return result.trace.filter(P.isUnmatched).map((row) => row.qNum);
  }

  /**
   * `result` with every unmatched question whose review holds a confirmed manual
   * qualification qualified that way (and marked `manual`); LPO, LR, class and counts
   * recomputed. Without such questions the result itself is returned.
   */
  function integrate(result, scene) {
    const manual = unmatchedOf(result).filter((q) => P.confirmedManual(reviewOf(scene, q)));
    if (manual.length === 0) return result;
    const trace = U.deepCopy(result.trace);
    for (const row of trace) {
      if (!manual.includes(row.qNum)) continue;
      const key = P.confirmedManual(reviewOf(scene, row.qNum));
      Object.assign(row, { qualification: key, value: C.QUAL_VALUE[key], manual: key });
    }
    return Object.assign(U.deepCopy(result), S.resultFromTrace(trace, result.LE, result.LC, result.selectedH));
  }

  function evaluationInput(scene, answers, le, lc) {
    const f = fieldsOf(scene);
    return {
      answers, LE: le, LC: lc, selectedCodes: selectedCodes(scene),
      q44Severity: f.q44Severity, extra44: f.extra44Input || '',
    };
  }

  /** Blocking checks: what keeps the stored scenario from any numeric result. */
  function hardChecks(scene, applicable) {
    const f = fieldsOf(scene);
    const hard = [];
    const codes = selectedCodes(scene);
    if (applicable) {
      if (blank(f.chemical)) hard.push('Prodotto/agente non identificato.');
      if (codes.length === 0) hard.push('Nessuna indicazione H/EUH operativa selezionata.');
      const operative = Q.operativeCodes(codes);
      const outside = codes.filter((c) => !operative.includes(c));
      if (outside.length) hard.push('Indicazioni non comprese nella selezione operativa: ' + outside.join(', ') + '.');
    }
    const stored = answersOf(scene);
    return hard.concat(S.evaluationProblems(evaluationInput(scene, stored, f.le, f.lc)));
  }

  /** Questions whose answer needs a written evidence: "No" (1–43), "Non pertinente", a question 44 deficiency. */
  function needsEvidence(q, a) {
    return a === 'np' || (a === 'no' && q < TOTAL) || (a === 'si' && q === TOTAL);
  }

  function pendingChecks(scene, applicable, raw, calculable) {
    const f = fieldsOf(scene);
    const fields = (scene.review && scene.review.fields) || {};
    const asked = applicable ? TOTAL : 1;
    const pending = [];
    if (blank(f.job)) pending.push('Mansione non registrata.');
    if (blank(fields.applicability)) pending.push('Motivazione di applicabilità/non applicabilità mancante.');
    const open = [];
    const noEvidence = [];
    for (let q = 1; q <= asked; q += 1) {
      const r = reviewOf(scene, q);
      if (r.verified !== true) open.push(q);
      if (needsEvidence(q, answer(scene, q)) && blank(r.evidence)) noEvidence.push(q);
    }
    if (open.length) pending.push('Controlli non confermati: ' + open.join(', '));
    if (applicable) {
      if (blank(f.leRationale)) pending.push('Motivazione LE mancante.');
      if (blank(f.lcRationale)) pending.push('Motivazione LC mancante.');
    }
    if (blank(fields.sds)) pending.push('Riferimento SDS non registrato.');
    if (blank(fields.reviewer) || blank(fields.reviewDate)) pending.push('Verificatore o data di verifica non registrati.');
    if (noEvidence.length) pending.push('Evidenza o motivazione mancante per le domande: ' + noEvidence.join(', ') + '.');
    const toQualify = unmatchedOf(raw).filter((q) => !P.confirmedManual(reviewOf(scene, q)));
    if (toQualify.length) pending.push('Carenze senza correlazione da qualificare: ' + toQualify.join(', ') + '.');
    if (calculable && !raw) pending.push('Valutazione non ancora calcolata: usare «Calcola e genera piano».');
    return pending;
  }

  function postOf(scene) {
    const post = scene.review && scene.review.post;
    if (!scene.state || scene.state.postEnabled !== true || !post || !post.snapshot) return null;
    return post.snapshot.signature === signature(scene) ? post.snapshot.result || null : null;
  }

  /**
   * Assessment of a stored scenario. A scenario stored without a calculation gets no
   * result: it is reported as not calculated, never computed from its defaults.
   */
  function assess(scene) {
    const applicable = answer(scene, 1) === 'si';
    const hard = hardChecks(scene, applicable);
    const calculable = hard.length === 0;
    const calculated = !!(scene.state && scene.state.calculated === true);
    let raw = null;
    if (calculable && calculated) {
      const f = fieldsOf(scene);
      raw = S.calculateEvaluation(evaluationInput(scene, answersFor(scene), f.le, f.lc));
    }
    const result = raw ? integrate(raw, scene) : null;
    const pending = pendingChecks(scene, applicable, raw, calculable);
    const ready = hard.length === 0 && pending.length === 0;
    let reviewed = 0;
    for (let q = 1; q <= TOTAL; q += 1) if (reviewOf(scene, q).verified === true) reviewed += 1;
    let status;
    if (!calculable) status = STATUS_HARD;
    else if (ready) status = STATUS_READY;
    else if (!raw) status = STATUS_NOT_CALCULATED;
    else status = raw.notApplicable ? STATUS_NOT_APPLICABLE_OPEN : STATUS_OPEN;
    return {
      raw, result, hard, pending, unmatched: unmatchedOf(raw), ready,
      post: postOf(scene), applicable, reviewed, total: TOTAL, status,
    };
  }

  /** A plan item counts as effective only when completed, verified and evidenced. */
  function effectiveItem(item) {
    return S.isActionEffective(item) && !blank(item.notes) && !blank(item.verifier) && !blank(item.verifiedDate);
  }

  /** Answers after the effective actions: their deficiencies become compliant. */
  function residualAnswers(scene) {
    return S.residualAnswersFrom(answersFor(scene), (scene.state && scene.state.plan) || {}, effectiveItem);
  }

  /** Unmet preconditions of the post-intervention verification, as sentences. */
  function postProblems(scene, assessment) {
    const a = assessment || assess(scene);
    const f = fieldsOf(scene);
    const post = (scene.review && scene.review.post) || {};
    if (!scene.state || scene.state.postEnabled !== true) return ['Attiva prima il modulo facoltativo post-intervento.'];
    if (!a.raw) return ['Calcolare prima la valutazione iniziale.'];
    const out = [];
    if (a.raw.notApplicable) out.push('Valutazione non applicabile: nessuna verifica post-intervento.');
    if (!a.ready) out.push('La valutazione iniziale deve essere pronta per il riesame professionale.');
    if (post.confirmed !== true) out.push('Confermare la nuova verifica delle condizioni e delle azioni considerate efficaci.');
    if (blank(post.date) || blank(post.verifier)) out.push('Registrare data e verificatore della nuova verifica.');
    out.push(...S.parameterProblems(f.postLe, f.postLc, true));
    if (blank(f.postLeRationale) || blank(f.postLcRationale)) out.push('Motivare LE e LC post-intervento.');
    return out;
  }

  /**
   * The post-intervention result of a stored scenario and the signature of its inputs,
   * ready to be kept in review.post.snapshot. Only effective actions make a deficiency
   * compliant; every other deficiency keeps the qualification the initial integrated
   * result gave it, manual ones included. Throws the unmet preconditions.
   */
  function computePost(scene, env) {
    const problems = postProblems(scene);
    if (problems.length) throw new Error(problems.join(' '));
    const f = fieldsOf(scene);
    const raw = S.calculateEvaluation(evaluationInput(scene, residualAnswers(scene), f.postLe, f.postLc), { post: true });
    return { result: integrate(raw, scene), signature: signature(scene), computedAt: U.nowIso(env && env.now) };
  }

  root.KSV5Review = Object.freeze({
    TOTAL, STATUS_READY, STATUS_HARD,
    signature, assess, integrate, unmatchedOf, effectiveItem, residualAnswers,
    postProblems, computePost, needsEvidence,
  });
})(globalThis);
