/* Hazard scores and P of the health engine: code parsing and scoring, the P of a Standard
   selection with Notes 9 and 10 (`mv32PResult`), the re-check of a stored P basis, the process
   P of the activity model and the checks of a generated agent. Pure: reads MVData only.
   Publishes the engine functions on the page's global scope, MVRules and MVCompliance32. */
(function (root) {
  'use strict';

  const D = root.MVData;
  const TOLERANCE = 1e-10;

  const MSG = {
    type: 'Selezionare la tipologia chimica.',
    scenario: 'Selezionare uno scenario non classificato valido.',
    noCodes: 'Selezionare almeno una indicazione H/EUH con score.',
    noScore: 'Indicazione priva di score nel PDF: ',
    note9Answer: 'Nota 9: completare la verifica degli ingredienti nella sezione 3 SDS.',
    note9Ingredients: 'Nota 9: selezionare almeno una indicazione dell’ingrediente nella Tabella 3 (EUH380 incluso; EUH207 escluso).',
    noBasis: 'Riesaminare P nel wizard e applicarlo: manca la tracciabilità metodologica 3.2.',
    pMismatch: 'P non corrisponde alla classificazione/scenario e alla verifica della nota 9.',
    hMismatch: 'H/EUH e provenienza di P non corrispondono: applicare nuovamente il wizard.',
    processScenario: 'Lo scenario di emissione richiede il percorso Attività lavorative.',
    scoreRange: 'Score intrinseco non valido (campo ammesso 1–10).',
    noBand: "Lo score non rientra nelle fasce inalatorie del P di processo (score minimo 3,00) oppure l'entità di emissione non è definita.",
    cmrConflict: 'Classificazione C/M/R 1A–1B incompatibile con lo screening negativo.',
  };

  function unique(list) {
    return Array.from(new Set((Array.isArray(list) ? list : []).map((c) => String(c))));
  }

  function round2(value) {
    return Math.round(value * 100) / 100;
  }

  /** Matching key of a free-text code: upper case, letters and digits only. */
  function mvHazardKey(code) {
    return String(code === null || code === undefined ? '' : code).toUpperCase().replace(/[^A-Z0-9]/g, '');
  }

  const MV_HAZARD_SCORE_MAP = Object.freeze(Object.fromEntries(
    D.H_SCORES.concat([D.VLEP_ENTRY]).map((entry) => [mvHazardKey(entry.code), entry])));
  const TABLE_BY_CODE = new Map(D.H_SCORES.map((entry) => [entry.code, entry]));
  const NOTE10 = new Set(D.NOTE10_MIXTURE_ONLY_CODES);
  const TABLE3 = new Set(D.MV32_TABLE3);

  /** Splits on commas, semicolons and line breaks; trims; drops empties and repeats. */
  function mvParseCodes(text) {
    const parts = String(text === null || text === undefined ? '' : text).split(/[,;\r\n]+/);
    return unique(parts.map((p) => p.trim()).filter(Boolean));
  }

  /** Highest score of a free-text code list; unknown codes are reported, not fatal. */
  function mvScoreFromCodes(text) {
    const codes = mvParseCodes(text);
    const unknown = [];
    let determining = null;
    for (const code of codes) {
      const entry = MV_HAZARD_SCORE_MAP[mvHazardKey(code)];
      if (!entry) unknown.push(code);
      else if (!determining || entry.score > determining.score) determining = entry;
    }
    return { codes, score: determining ? round2(determining.score) : null, determining, unknown };
  }

  /** Note 10 rows are not offered for a single substance. */
  function isHScoreAllowedForWizard(code, type) {
    return !(type === 'pericolosa_sostanza' && NOTE10.has(code));
  }

  const FILTER_MISS = Object.freeze({
    physical: ' è un pericolo fisico: lo valuta il modulo Sicurezza (44 controlli), non il Wizard P.',
    environment: ' è un pericolo per l’ambiente: non attribuisce P nel metodo MoVaRisCh.',
    cmr: ' è un cancerogeno, mutageno o tossico per la riproduzione di categoria 1A/1B: non ha score ed esclude la scheda dal calcolo numerico; indicarlo nello screening C/M/R 1A–1B.',
    note10: ' si applica solo alle miscele classificate pericolose (nota applicativa 10): per una sostanza non attribuisce P.',
    unscored: ' non ha score nella tabella MoVaRisCh 2026: non attribuisce P.',
    text: 'Nessuna indicazione corrisponde al filtro.',
  });

  /**
   * Why the wizard's filter `query` lists no row for the chemical `type`: a code the table does
   * not score is named with the reason; any other text gets the plain notice.
   */
  function mvWizardFilterNotice(query, type) {
    const match = /^(?:EUH|H)\d{3}/.exec(mvHazardKey(query));
    if (!match) return FILTER_MISS.text;
    const code = match[0];
    const rows = D.H_SCORES.filter((r) => mvHazardKey(r.code).startsWith(code));
    if (rows.length) return rows.some((r) => isHScoreAllowedForWizard(r.code, type)) ? FILTER_MISS.text : code + FILTER_MISS.note10;
    if (/^H2/.test(code)) return code + FILTER_MISS.physical;
    if (/^H4/.test(code)) return code + FILTER_MISS.environment;
    if (/^H3[456]0/.test(code)) return code + FILTER_MISS.cmr;
    return code + FILTER_MISS.unscored;
  }

  function mvNcScenarioIsProcess(value) {
    const text = String(value === null || value === undefined ? '' : value).trim().replace(/^SCENARIO:\s*/i, '').toLowerCase();
    return text.startsWith('elevata emissione') || text.startsWith('bassa emissione');
  }

  /** The P basis of a Standard selection; throws with the user's message when incomplete. */
  function mv32PResult(type, codes, scenarioId, note9, ingredients) {
    if (!D.CHEMICAL_TYPES.some((t) => t.value === type)) throw new Error(MSG.type);
    const basis = { version: D.VERSIONS.basis, type };
    if (type === 'non_classificata') {
      const row = D.NC_OPTIONS.find((r) => r.id === scenarioId);
      if (!row) throw new Error(MSG.scenario);
      return Object.assign(basis, {
        codes: [], scenarioId: row.id, scenarioText: row.text, ownScore: row.score, p: row.score,
        note9: 'not_applicable', ingredients: [], exportCodes: ['SCENARIO: ' + row.id],
      });
    }
    const selected = unique(codes);
    if (!selected.length) throw new Error(MSG.noCodes);
    for (const code of selected) {
      const entry = TABLE_BY_CODE.get(code);
      if (!entry || !(entry.score > 0)) throw new Error(MSG.noScore + code);
    }
    const mixtureOnly = selected.filter((c) => NOTE10.has(c));
    if (type !== 'pericolosa_miscela' && mixtureOnly.length) {
      throw new Error('Nota 10: score ' + mixtureOnly.join(', ') + ' applicabili solo a miscele classificate pericolose.');
    }
    const ownScore = Math.max(...selected.map((c) => TABLE_BY_CODE.get(c).score));
    Object.assign(basis, { codes: selected, scenarioId: null, ownScore, p: ownScore, note9: 'not_applicable', ingredients: [] });
    if (type === 'pericolosa_miscela' && ownScore < D.NOTE9_THRESHOLD) {
      if (note9 !== 'yes' && note9 !== 'no') throw new Error(MSG.note9Answer);
      basis.note9 = note9;
      if (note9 === 'yes') {
        const declared = unique(ingredients);
        if (!declared.length || !declared.every((c) => TABLE3.has(c))) throw new Error(MSG.note9Ingredients);
        basis.p = D.NOTE9_P;
        basis.ingredients = declared;
      }
    }
    basis.exportCodes = basis.note9 === 'yes' ? selected.concat([D.NOTE9_EXPORT_TEXT]) : selected.slice();
    return basis;
  }

  /** Messages when a stored P and `h` no longer follow from their basis; empty when they do. */
  function mv32BasisIssues(basis, p, h) {
    if (!basis || typeof basis !== 'object') return [MSG.noBasis];
    let result;
    try {
      result = mv32PResult(basis.type, basis.codes, basis.scenarioId, basis.note9, basis.ingredients);
    } catch (err) {
      return [err.message];
    }
    if (!(Math.abs(result.p - Number(p)) <= TOLERANCE)) return [MSG.pMismatch];
    if (result.exportCodes.join(', ') !== String(h === null || h === undefined ? '' : h).trim()) return [MSG.hMismatch];
    if (result.type === 'non_classificata' && mvNcScenarioIsProcess(result.scenarioId)) return [MSG.processScenario];
    return [];
  }

  /** True when any code is a skin-hazard statement (Note 6 checks). */
  function mvCutaneousCodePresent(text) {
    return mvParseCodes(text).some((code) => {
      const key = mvHazardKey(code);
      return D.CUTANEOUS_PREFIXES.some((prefix) => key.startsWith(prefix));
    });
  }

  function scoreNumber(score) {
    return score === null || score === undefined || score === '' ? 0 : Number(score);
  }

  function processBand(score, emission) {
    const s = scoreNumber(score);
    if (!Number.isFinite(s) || s < 1 || s > 10) return null;
    return D.PROCESS_BANDS.find((b) => b.emission === emission && s >= b.min) || null;
  }

  /** Process P of an intrinsic score at an emission level. */
  function getProcessP(score, emission) {
    const s = scoreNumber(score);
    if (!Number.isFinite(s) || s < 1 || s > 10) throw new Error(MSG.scoreRange);
    const band = processBand(s, emission);
    if (!band) throw new Error(MSG.noBand);
    return band.p;
  }

  function mvProcessBand(score, emission) {
    const band = processBand(score, emission);
    return band ? band.band : D.NO_BAND;
  }

  function isCmr(value) {
    return D.CMR_VALUES.includes(value);
  }

  /** Consistency of one generated agent: codes, screening, Note 10 and score. */
  function mv32AgentIssues(agent) {
    const a = agent || {};
    const codes = mvParseCodes(a.codes);
    if (!codes.length) return ['Classificazione H/EUH/VLEP non registrata per ' + (a.name || 'agente')];
    const issues = [];
    const cmr = isCmr(a.cmr);
    if (!cmr && codes.some((c) => D.CMR_CODE_PREFIXES.some((prefix) => c.toUpperCase().startsWith(prefix)))) {
      issues.push(MSG.cmrConflict);
    }
    const mixtureOnly = codes.filter((c) => NOTE10.has(c.toUpperCase()));
    if (mixtureOnly.length && a.chemicalType !== 'pericolosa_miscela') {
      issues.push('Nota 10: ' + mixtureOnly.join(', ') + ' richiede che l’agente sviluppato sia una miscela classificata pericolosa, non il solo materiale di partenza.');
    }
    if (!cmr && a.cmr !== 'unknown') {
      const scored = mvScoreFromCodes(a.codes);
      if (scored.unknown.length || scored.score === null) {
        issues.push('Indicazioni senza score nella tabella 2026: ' + scored.unknown.join(', '));
      } else if (!(Math.abs(Number(a.score) - scored.score) <= TOLERANCE)) {
        issues.push('Score intrinseco non corrispondente alle indicazioni dell’agente ' + (a.name || ''));
      }
    }
    return issues;
  }

  /** Process P of an agent list at an emission level; reports failures through `status`. */
  function mvDeriveProcessP(agents, emission) {
    const list = Array.isArray(agents) ? agents.filter((a) => a && typeof a === 'object') : [];
    const cmr = list.filter((a) => isCmr(a.cmr));
    if (cmr.length) return { status: 'excluded_cmr', cmr };
    const unknownCmr = list.filter((a) => !a.cmr || a.cmr === 'unknown');
    if (unknownCmr.length) return { status: 'unknown_cmr', unknownCmr };
    if (!emission) return { status: 'missing_emission' };
    const errors = [];
    const eligible = [];
    for (const agent of list) {
      if (mvParseCodes(agent.codes).length) {
        const issues = mv32AgentIssues(agent);
        if (issues.length) { errors.push(...issues); continue; }
      }
      if (agent.route !== 'inhalation' && agent.route !== 'systemic') continue;
      try {
        eligible.push(Object.assign({}, agent, { processP: getProcessP(agent.score, emission) }));
      } catch (err) {
        errors.push((agent.name || 'agente') + ': ' + err.message);
      }
    }
    if (errors.length) return { status: 'error', errors };
    if (!eligible.length) return { status: 'no_eligible' };
    eligible.sort((a, b) => (b.processP - a.processP) || (scoreNumber(b.score) - scoreNumber(a.score)));
    const first = eligible[0];
    return {
      status: 'ok', p: round2(first.processP), intrinsicScoreMax: first.score, determiningAgent: first,
      band: mvProcessBand(first.score, emission), eligible,
    };
  }

  Object.assign(root, {
    mvHazardKey, MV_HAZARD_SCORE_MAP, MV_CMR_VALUES: D.CMR_VALUES, NOTE10_MIXTURE_ONLY_CODES: D.NOTE10_MIXTURE_ONLY_CODES,
    MV32_TABLE3: D.MV32_TABLE3, H_SCORES: D.H_SCORES, NC_OPTIONS: D.NC_OPTIONS,
    mvParseCodes, mvScoreFromCodes, isHScoreAllowedForWizard, mvWizardFilterNotice, mvNcScenarioIsProcess, mv32PResult, mv32BasisIssues,
    mvCutaneousCodePresent, getProcessP, mvProcessBand, mvDeriveProcessP, mv32AgentIssues,
  });
  // Left extensible: the project checks add their own members at load time.
  root.MVRules = {
    note10: D.NOTE10_MIXTURE_ONLY_CODES,
    hs: () => D.H_SCORES,
    nc: () => D.NC_OPTIONS,
    table3: D.MV32_TABLE3,
  };
  root.MVCompliance32 = { pResult: mv32PResult, agentIssues: mv32AgentIssues, basisIssues: mv32BasisIssues };
})(globalThis);
