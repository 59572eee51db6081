/* Synthesis of the 44 qualifications into LPO, risk level LR = LPO × LE × LC and its class,
   the evaluation result of one scenario, the answers of the post-intervention evaluation and
   the guided proposals for LE and LC.
   Pure; publishes KSSynthesis and its functions as page globals. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const Q = root.KSQualify;
  const { QUAL_VALUE } = C;

  const LE_VALUES = C.LE_SCALE.map((s) => s.value);
  const LC_VALUES = C.LC_SCALE.map((s) => s.value);

  /** Products LPO × LE that the discrete scales can give, in ascending order. */
  const REACHABLE_PRODUCTS = Object.freeze([...new Set(
    C.QUAL_KEYS.flatMap((k) => LE_VALUES.map((le) => QUAL_VALUE[k] * le)),
  )].sort((a, b) => a - b));

  /** LE or LC as a number of its scale (from a number or its text); null when empty or off scale. */
  function scaleValue(kind, raw) {
    const text = typeof raw === 'number' ? String(raw) : String(raw === null || raw === undefined ? '' : raw).trim();
    if (!/^\d+$/.test(text)) return null;
    const n = Number(text);
    return (kind === 'le' ? LE_VALUES : LC_VALUES).includes(n) ? n : null;
  }

  const PARAMETER_MESSAGES = Object.freeze({
    le: 'Valore LE mancante o non valido: selezionare un livello da 1 a 4.',
    lc: 'Valore LC mancante o non valido: selezionare 10, 25, 60 o 100.',
    postLe: 'Valore LE post-intervento mancante o non valido: selezionare un livello da 1 a 4.',
    postLc: 'Valore LC post-intervento mancante o non valido: selezionare 10, 25, 60 o 100.',
  });

  /** Messages for an LE and LC that cannot enter the arithmetic; `post` names the residual pair. */
  function parameterProblems(le, lc, post) {
    const out = [];
    if (scaleValue('le', le) === null) out.push(PARAMETER_MESSAGES[post ? 'postLe' : 'le']);
    if (scaleValue('lc', lc) === null) out.push(PARAMETER_MESSAGES[post ? 'postLc' : 'lc']);
    return out;
  }

  function answerOf(answers, n) {
    const value = answers ? answers[n] : undefined;
    return C.ANSWERS.includes(value) ? value : null;
  }

  /** Question numbers (of `numbers`) whose answer is missing or not one of si/no/np. */
  function invalidAnswers(answers, numbers) {
    return numbers.filter((n) => answerOf(answers, n) === null);
  }

  function unansweredMessage(numbers) {
    return 'Risposte mancanti o non valide alle domande: ' + numbers.join(', ') + '. Selezionare Sì, No o Non pertinente.';
  }

  const ALL_NUMBERS = C.QUESTIONS.map((q) => q.number);

  /**
   * Why the inputs cannot be evaluated (list of sentences; empty when they can). An applicable
   * scenario needs every answer and an LE and LC of their scales; a not-applicable one only
   * needs question 1.
   */
  function evaluationProblems(input, post) {
    const answers = input.answers || {};
    const q1 = answerOf(answers, 1);
    if (q1 === null) return [unansweredMessage([1])];
    if (q1 !== 'si') return [];
    const out = [];
    const missing = invalidAnswers(answers, ALL_NUMBERS);
    if (missing.length) out.push(unansweredMessage(missing));
    return out.concat(parameterProblems(input.LE, input.LC, post));
  }

  function traceRow(n, answer, codes, q44Severity) {
    const question = C.QUESTIONS[n - 1];
    return Object.assign(
      { qNum: n, question: question.text, answer, answerDisplay: Q.answerDisplay(answer) },
      Q.qualifyQuestion(n, answer, codes, { q44Severity }),
    );
  }

  const SYNTHESIS_RULES = [
    (s) => s.T === 0 && ['Accettabile', 'Nessuna domanda applicabile con qualifica peggiorativa.'],
    (s) => s.MC > 0 && ['MoltoCarente', 'Presente almeno una domanda “Molto carente” (' + s.MC + ').'],
    (s) => s.C > s.T / 2 && ['MoltoCarente', 'Oltre il 50% delle domande applicabili è “Carente” (' + s.C + '/' + s.T + ').'],
    (s) => s.C > 0 && ['Carente', 'Presente almeno una domanda “Carente” (' + s.C + ').'],
    (s) => s.M > s.T / 2 && ['Carente', 'Oltre il 50% delle domande applicabili è “Migliorabile” (' + s.M + '/' + s.T + ').'],
    (s) => s.M > 0 && ['Migliorabile', 'Presente almeno una domanda “Migliorabile” (' + s.M + ').'],
    () => ['Accettabile', 'Tutte le domande applicabili risultano accettabili.'],
  ];

  /** LPO of a trace: { qualification, value, rule } by the first synthesis rule that holds. */
  function synthesizeOverall(trace) {
    const valid = (trace || []).filter((row) => row.qNum >= 2 && row.qNum <= 44 && row.qualification);
    const count = (key) => valid.filter((row) => row.qualification === key).length;
    const s = { T: valid.length, MC: count('MoltoCarente'), C: count('Carente'), M: count('Migliorabile') };
    for (const rule of SYNTHESIS_RULES) {
      const hit = rule(s);
      if (hit) return { qualification: hit[0], value: QUAL_VALUE[hit[0]], rule: hit[1] };
    }
    return null;
  }

  /** Risk class record { number, description, action } of an LR. */
  function classifyRisk(lr) {
    const row = C.RISK_CLASSES.find((r) => r.test(lr));
    return { number: row.number, description: row.description, action: row.action };
  }

  /** Class number by bands: 1 below 50, 2 below 150, 3 below 600, 4 from 600. */
  function methodRiskClassNumber(lr) {
    if (lr < 50) return 1;
    if (lr < 150) return 2;
    if (lr < 600) return 3;
    return 4;
  }

  function countsOf(trace) {
    const counts = { Accettabile: 0, Migliorabile: 0, Carente: 0, MoltoCarente: 0, NonPertinente: 0 };
    trace.filter((row) => row.qNum >= 2).forEach((row) => {
      counts[row.qualification || 'NonPertinente'] += 1;
    });
    return counts;
  }

  /** LPO, LR, class and counts of an applicable trace (also used on a re-qualified trace). */
  function resultFromTrace(trace, LE, LC, selectedH) {
    const overall = synthesizeOverall(trace);
    const LR = overall.value * LE * LC;
    return {
      notApplicable: false, trace, selectedH, overall, LE, LC, LR,
      riskClass: classifyRisk(LR), counts: countsOf(trace),
    };
  }

  /**
   * Evaluation result of one scenario. input: { answers, LE, LC, selectedCodes, q44Severity,
   * extra44 }. Throws an Error with the Italian reason when the inputs cannot be evaluated
   * (a missing answer or parameter is never read as a value).
   */
  function calculateEvaluation(input, options) {
    const problems = evaluationProblems(input || {}, options && options.post);
    if (problems.length) throw new Error(problems.join(' '));
    const answers = input.answers;
    const selectedH = [...new Set((input.selectedCodes || []).map(Q.normalizeCode).filter(Boolean))];
    const severity = Q.q44Rating(input.q44Severity);
    const row1 = traceRow(1, answers[1], selectedH, severity);
    if (answers[1] !== 'si') {
      return {
        notApplicable: true,
        reason: 'La domanda 1 non è “Sì”: nello scenario non risultano agenti chimici pericolosi per la sicurezza.',
        trace: [row1], selectedH, extra44: input.extra44 || '',
      };
    }
    const trace = ALL_NUMBERS.map((n) => (n === 1 ? row1 : traceRow(n, answers[n], selectedH, severity)));
    const result = resultFromTrace(trace, scaleValue('le', input.LE), scaleValue('lc', input.LC), selectedH);
    result.extra44 = input.extra44 || '';
    return result;
  }

  /** An improvement action counts as effective when completed and verified (exactly true). */
  function isActionEffective(item) {
    return !!item && item.status === 'Completata' && item.verified === true;
  }

  /**
   * Answers of the post-intervention evaluation: every effective action makes its question
   * compliant ("No" → "Sì"; for question 44 "Sì" → "No"). `isEffective` may narrow the rule.
   */
  function residualAnswersFrom(answers, plan, isEffective) {
    const effective = isEffective || isActionEffective;
    const out = Object.assign({}, answers);
    Object.values(plan || {}).filter(effective).forEach((item) => {
      const n = Number(item.qNum);
      if (n === 44 && out[44] === 'si') out[44] = 'no';
      else if (n !== 44 && out[n] === 'no') out[n] = 'si';
    });
    return out;
  }

  /** LE proposal: the more cautious of frequency and duration, one level up for anomalies. */
  function proposeLe(frequency, duration, anomaly) {
    const value = Math.min(4, Math.max(frequency, duration) + anomaly);
    const rationale = 'Assistente LE: frequenza livello ' + frequency + '; durata livello ' + duration + '; '
      + (anomaly === 1 ? 'condizioni anomale prevedibili considerate' : 'nessun incremento per anomalie')
      + '. Proposta LE = ' + value + '.';
    return { value, rationale };
  }

  /** LC proposal: base damage level, one level up when any amplifying factor is present. */
  function proposeLc(base, persons, quantity, propagation) {
    const modifiers = persons + quantity + propagation;
    const value = LC_VALUES[Math.min(3, modifiers > 0 ? base + 1 : base)];
    const rationale = 'Assistente LC: danno base livello ' + (base + 1) + '; ' + modifiers
      + ' fattore/i di amplificazione rilevato/i. Proposta LC = ' + value + '.';
    return { value, rationale };
  }

  const KSSynthesis = Object.freeze({
    REACHABLE_PRODUCTS, PARAMETER_MESSAGES, scaleValue, parameterProblems, evaluationProblems, invalidAnswers,
    unansweredMessage,
    synthesizeOverall, classifyRisk, methodRiskClassNumber, resultFromTrace, calculateEvaluation,
    isActionEffective, residualAnswersFrom, proposeLe, proposeLc,
  });
  root.KSSynthesis = KSSynthesis;
  Object.assign(root, KSSynthesis);
})(globalThis);
