/* Improvement plan of a scenario: one item per deficiency of the initial result, rebuilt from
   the previous plan so that the assessor's entries survive, plus the figures derived from it
   (open, overdue, completed and verified actions, completeness).
   Pure; publishes KSPlan and its functions as page globals. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const MANUAL_LEVELS = Object.freeze(['Migliorabile', 'Carente', 'MoltoCarente']);

  function defaultPriority(qualification) {
    return { MoltoCarente: 'Urgente', Carente: 'Alta', Migliorabile: 'Media', Accettabile: 'Bassa' }[qualification] || 'Bassa';
  }

  function suggestionFor(n) {
    return C.PLAN_SUGGESTIONS[n] || C.DEFAULT_SUGGESTION;
  }

  /** A trace row that becomes an action: 44 answered "Sì", or 2–43 answered "No". */
  function isDeficiency(row) {
    if (row.qNum === 44) return row.answer === 'si';
    return row.qNum >= 2 && row.qNum <= 43 && row.answer === 'no';
  }

  /** A "No" that the rules could not correlate with any selected code. */
  function isUnmatched(row) {
    return row.qNum >= 2 && row.qNum <= 43 && row.answer === 'no' && row.qualification === 'Accettabile';
  }

  /** The assessor's confirmed qualification of an unmatched "No", or null. */
  function confirmedManual(review) {
    if (!review || !MANUAL_LEVELS.includes(review.manual)) return null;
    const evidence = typeof review.evidence === 'string' ? review.evidence.trim() : '';
    return evidence && review.verified === true ? review.manual : null;
  }

  const text = (value) => (typeof value === 'string' ? value : '');

  /**
   * New plan for `result` carrying over the user's entries of `previous` (both maps keyed by
   * question number). options.reviews: question number → { manual, evidence, verified }.
   */
  function buildPlanFromResult(result, previous, options) {
    const plan = {};
    if (!result || result.notApplicable || !Array.isArray(result.trace)) return plan;
    const reviews = (options && options.reviews) || {};
    const before = previous || {};
    result.trace.filter(isDeficiency).forEach((row) => {
      const prev = before[row.qNum] || before[String(row.qNum)] || {};
      const item = {
        qNum: row.qNum,
        deficiency: row.question,
        qualification: row.qualification || 'Accettabile',
        matchedCodes: (row.matchedCodes || []).slice(),
        action: text(prev.action) || suggestionFor(row.qNum),
        priority: text(prev.priority) || defaultPriority(row.qualification || 'Accettabile'),
        responsible: text(prev.responsible),
        deadline: text(prev.deadline),
        status: C.PLAN_STATUSES.includes(prev.status) ? prev.status : 'Da pianificare',
        verified: prev.verified === true,
        notes: text(prev.notes),
        verifier: text(prev.verifier),
        verifiedDate: text(prev.verifiedDate),
      };
      if (isUnmatched(row)) {
        const manual = confirmedManual(reviews[row.qNum] || reviews[String(row.qNum)]);
        const prevPriority = text(prev.priority);
        if (manual) {
          item.qualification = manual;
          if (!prevPriority || prevPriority === 'Da definire') item.priority = defaultPriority(manual);
        } else {
          item.qualification = 'DaQualificare';
          if (!prevPriority || prevPriority === 'Bassa') item.priority = 'Da definire';
        }
      }
      plan[String(row.qNum)] = item;
    });
    return plan;
  }

  /** Plan items in question order. */
  function planItems(plan) {
    return Object.values(plan || {}).filter((item) => item && typeof item === 'object')
      .sort((a, b) => Number(a.qNum) - Number(b.qNum));
  }

  const isOpen = (item) => item.status !== 'Completata';

  /** Open actions whose deadline (ISO date) is earlier than `today` (ISO date). */
  function overdueItems(plan, today) {
    return planItems(plan).filter((item) => isOpen(item) && item.deadline && item.deadline < today);
  }

  function planFigures(plan) {
    const items = planItems(plan);
    const completed = items.filter((item) => item.status === 'Completata');
    return {
      total: items.length,
      urgent: items.filter((item) => item.priority === 'Urgente').length,
      completed: completed.length,
      completedVerified: completed.filter((item) => item.verified === true).length,
      open: items.filter(isOpen).length,
    };
  }

  const filled = (value) => typeof value === 'string' && value.trim() !== '';

  /** Every item has a measure, a responsible, a deadline and a status beyond "Da pianificare". */
  function isPlanComplete(plan) {
    return planItems(plan).every((item) => filled(item.action) && filled(item.responsible)
      && filled(item.deadline) && item.status !== 'Da pianificare');
  }

  /** Every item is completed with its effectiveness verified. */
  function isPlanVerified(plan) {
    return planItems(plan).every((item) => item.status === 'Completata' && item.verified === true);
  }

  const KSPlan = Object.freeze({
    defaultPriority, suggestionFor, isDeficiency, isUnmatched, confirmedManual, buildPlanFromResult,
    planItems, overdueItems, planFigures, isPlanComplete, isPlanVerified,
  });
  root.KSPlan = KSPlan;
  Object.assign(root, KSPlan);
})(globalThis);
