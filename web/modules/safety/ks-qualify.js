/* Qualification of one questionnaire answer by the method's rules: question 1 (applicability),
   question 44 (inverse logic, rated by the assessor), question 20 (corrosive products), the
   fixed rules and the correlation table against the selected hazard statements.
   Also code normalisation, code scope and the display texts of answers and qualifications.
   Pure; publishes KSQualify and its functions as page globals. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const { QUAL_VALUE, QUAL_LABEL, ANSWER_LABEL } = C;

  /** Upper case, every white space removed; empty input gives "". */
  function normalizeCode(code) {
    if (code === null || code === undefined) return '';
    return String(code).toUpperCase().replace(/\s+/g, '');
  }

  const SCOPE_LABEL = Object.freeze({
    safety: 'Sicurezza', health: 'Salute · tabella sorgente', environment: 'Ambiente', other: 'Da verificare',
  });

  function methodCodeScope(code) {
    const c = normalizeCode(code);
    if (/^H2\d\d$/.test(c) || C.METHOD_SAFETY_EUH.includes(c)) return 'safety';
    if (/^H3\d\d[A-Z]*$/.test(c) || c === 'EUH070') return 'health';
    if (/^H4\d\d$/.test(c)) return 'environment';
    return 'other';
  }

  function methodCodeScopeLabel(scope) {
    return SCOPE_LABEL[scope] || SCOPE_LABEL.other;
  }

  const UNLISTED = Object.freeze({
    health: ' è un pericolo per la salute: lo valuta il modulo Salute (MoVaRisCh), non il questionario di sicurezza.',
    environment: ' è un pericolo per l’ambiente: non rientra nella valutazione dei rischi per la sicurezza.',
    safety: ' non è nel catalogo delle frasi H/EUH: verificare il codice nella SDS.',
    other: ' non è un pericolo fisico: il questionario di sicurezza considera le frasi H2xx e le EUH di sicurezza.',
    text: 'Nessuna frase corrisponde alla ricerca.',
  });

  /**
   * Why a search of the hazard-statement picker shows no row: a code outside the operative
   * catalogue is named with the assessment it belongs to; any other text gets the plain notice.
   */
  function unlistedCodeNotice(query) {
    const match = /^((?:EU)?H)\s*(\d{3}[A-Z]{0,2})(?![A-Z])/.exec(String(query === null || query === undefined ? '' : query).trim().toUpperCase());
    if (!match) return UNLISTED.text;
    const code = match[1] + match[2];
    return code + UNLISTED[methodCodeScope(code)];
  }

  /** Qualification key of a "No" to a fixed-rule question, or null. */
  function fixedRuleOf(n) {
    return Object.keys(C.FIXED_RULES).find((key) => C.FIXED_RULES[key].includes(n)) || null;
  }

  /** The operative selection's codes out of any list, normalised, unique, in catalogue order. */
  function operativeCodes(codes) {
    const picked = new Set((codes || []).map(normalizeCode));
    return C.H_PHRASES.map((p) => p.code).filter((code) => picked.has(code));
  }

  function record(qualification, matchedCodes, rule) {
    return {
      qualification,
      value: qualification ? QUAL_VALUE[qualification] : null,
      matchedCodes: matchedCodes || [],
      rule,
    };
  }

  const EXCLUDED = 'Domanda esclusa come non pertinente.';

  /**
   * Qualification record { qualification, value, matchedCodes, rule } of question `n` answered
   * `answer` with the normalised `codes` selected; options.q44Severity is the assessor's rating
   * of question 44. Never fails: any answer other than si/np counts as "No" (as "Sì" for 44),
   * and a rating that is not a deficiency level counts as not given.
   */
  function qualifyQuestion(n, answer, codes, options) {
    const selected = new Set((codes || []).map(normalizeCode));
    if (n === 1) {
      return answer === 'si'
        ? record('Accettabile', [], 'Domanda di applicabilità: risposta positiva.')
        : record(null, [], 'Domanda di applicabilità: questionario sospeso.');
    }
    if (n === 44) {
      if (answer === 'np') return record(null, [], EXCLUDED);
      if (answer === 'no') return record('Accettabile', [], 'Non sono state dichiarate ulteriori carenze.');
      const severity = q44Rating((options || {}).q44Severity) || 'Migliorabile';
      return record(severity, [], 'Carenza aggiuntiva valutata dall’utente come ' + QUAL_LABEL[severity] + '.');
    }
    if (answer === 'np') return record(null, [], EXCLUDED);
    if (answer === 'si') return record('Accettabile', [], 'Risposta conforme.');
    if (n === 20) {
      const corrosive = C.CORROSIVE_CODES.filter((code) => selected.has(code));
      return corrosive.length
        ? record('MoltoCarente', corrosive, 'Risposta negativa relativa a prodotti corrosivi; applicata la qualifica più cautelativa prevista dalla metodologia.')
        : record('Carente', [], 'Risposta negativa; in assenza di frasi corrosive selezionate la voce dovrebbe essere verificata come pertinente o non pertinente.');
    }
    const fixed = fixedRuleOf(n);
    if (fixed) return record(fixed, [], 'Risposta negativa con qualifica fissa: ' + QUAL_LABEL[fixed] + '.');
    const row = C.TABLE_RULES[n];
    if (row) {
      for (const level of C.TABLE_LEVELS) {
        const matched = [...new Set(row[level].map(normalizeCode))].filter((code) => selected.has(code));
        if (matched.length) {
          return record(level, matched, 'Tabella di correlazione: ' + matched.join(', ') + ' determina “' + QUAL_LABEL[level]
            + '”. In caso di sovrapposizione è applicata la qualifica più cautelativa.');
        }
      }
      return record('Accettabile', [], 'Nessuna delle frasi H/EUH selezionate è richiamata dalla riga metodologica per questa domanda.');
    }
    return record('Accettabile', [], 'Nessuna regola peggiorativa specifica configurata per la risposta negativa.');
  }

  /** The assessor's rating of question 44 when it is a deficiency level; null otherwise. */
  function q44Rating(value) {
    return ['Migliorabile', 'Carente', 'MoltoCarente'].includes(value) ? value : null;
  }

  function answerDisplay(answer) {
    if (answer === null || answer === undefined || answer === '') return '—';
    return Object.prototype.hasOwnProperty.call(ANSWER_LABEL, answer) ? ANSWER_LABEL[answer] : String(answer);
  }

  function qualificationDisplay(qualification) {
    return qualification ? QUAL_LABEL[qualification] || String(qualification) : 'Non applicabile';
  }

  function traceQualificationDisplay(row) {
    if (row && row.qualification) return qualificationDisplay(row.qualification);
    return row && row.answer === 'np' ? 'Non pertinente' : 'Non applicabile';
  }

  const KSQualify = Object.freeze({
    normalizeCode, methodCodeScope, methodCodeScopeLabel, unlistedCodeNotice, operativeCodes, fixedRuleOf, q44Rating,
    qualifyQuestion, answerDisplay, qualificationDisplay, traceQualificationDisplay,
  });
  root.KSQualify = KSQualify;
  Object.assign(root, KSQualify);
})(globalThis);
