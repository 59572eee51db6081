/* Generated agents of the activity model, pure part: reading and checking one agent from the
   editor's values, the agents' summary text, the code picker's list, the process-P preview and
   the emission advisory. Publishes MVAgents. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const F = root.MVFormData;
  const HOT_PROCESS_CELSIUS = 180;

  function text(value) {
    return value === null || value === undefined ? '' : String(value).trim();
  }
  function isCmr(value) {
    return root.MV_CMR_VALUES.includes(value);
  }
  function labelOf(set, value, short) {
    const found = F.OPTIONS[set].find((o) => o.value === value);
    if (!found) return text(value);
    return short ? found.short : found.label;
  }
  const routeLabel = (value) => labelOf('a_agent_route', value, true);
  const cmrLabel = (value) => labelOf('a_agent_cmr', value, true);
  const score2 = (score) => (U.isNum(score) ? U.formatNumber(score, 2) : U.MISSING);

  /**
   * The agent of the editor's values { name, chemicalType, codes, route, cmr, source, notes }.
   * Throws the refusal (one message per line) as an Error.
   */
  function readAgent(fields, id) {
    const f = fields || {};
    const name = text(f.name);
    const codes = text(f.codes);
    if (!name) throw new Error("Inserisci il nome dell'agente sviluppato.");
    if (!codes) throw new Error('Inserisci almeno un codice H/EUH oppure VLEP.');
    if (!f.route) throw new Error("Indica la pertinenza dell'agente per la via inalatoria.");
    if (!f.cmr) throw new Error("Completa lo screening C/M/R 1A–1B dell'agente.");
    if (!text(f.source)) throw new Error("Indica la fonte dell'identificazione e della classificazione.");
    const scored = root.mvScoreFromCodes(codes);
    // A C/M/R 1A/1B agent leaves the numeric method: its codes need no score.
    if (!isCmr(f.cmr)) {
      if (scored.unknown.length) {
        throw new Error('Codici non riconosciuti nella tabella 2026: ' + scored.unknown.join(', ') + '. Correggere i codici o indicare una classificazione C/M/R 1A–1B.');
      }
      if (scored.score === null) throw new Error('Impossibile determinare lo score intrinseco.');
      if ((f.route === 'inhalation' || f.route === 'systemic') && scored.score < 3) {
        throw new Error("Lo score dell'agente pertinente alla via inalatoria è inferiore a 3,00 e non rientra nelle fasce del P di processo. Riesaminare classificazione e applicabilità.");
      }
    }
    if (!f.chemicalType) throw new Error('Indicare la natura dell’agente sviluppato (sostanza o miscela classificata pericolosa).');
    const agent = {
      id, name, codes: scored.codes.join(', '), score: scored.score, route: f.route, cmr: f.cmr,
      source: text(f.source), notes: text(f.notes), chemicalType: f.chemicalType,
    };
    const issues = root.mv32AgentIssues(agent);
    if (issues.length) throw new Error(issues.join('\n'));
    return agent;
  }

  /** One line per agent, stored as the record's `agents`. */
  function summary(agents) {
    return (agents || []).map((a) => a.name + ': ' + a.codes + ' (score ' + score2(a.score) + '; ' + routeLabel(a.route)
      + '; ' + cmrLabel(a.cmr) + ') — Fonte: ' + a.source).join('\n');
  }

  /** Every agent's codes, in order of first appearance. */
  function codesUnion(agents) {
    const seen = [];
    for (const a of agents || []) for (const code of root.mvParseCodes(a.codes)) if (!seen.includes(code)) seen.push(code);
    return seen.join(', ');
  }

  const collator = new Intl.Collator('it');
  /** The code picker's rows for an agent's nature: Note 10 codes only for a classified mixture. */
  function codeOptions(nature) {
    const note10 = root.NOTE10_MIXTURE_ONLY_CODES;
    const rows = root.H_SCORES.filter((row) => nature === 'pericolosa_miscela' || !note10.includes(row.code))
      .concat([{ code: 'VLEP', desc: 'Sostanza con valore limite professionale', score: 3 }]);
    return rows.slice().sort((a, b) => collator.compare(a.code, b.code))
      .map((row) => ({ code: row.code, score: row.score, label: row.code + ' — ' + row.desc + ' (score ' + U.formatNumber(row.score, 2) + ')' }));
  }

  /** Precautionary indicators of a possibly high emission. */
  function emissionIndicators(processType, temperature) {
    const found = [];
    const t = U.toNumber(temperature);
    if (t !== null && t >= HOT_PROCESS_CELSIUS) found.push('temperatura operativa ≥180 °C');
    if (processType === 'welding_arc') found.push('saldatura ad arco');
    return found;
  }

  /** The advisory under the emission choice: { level: 'warn' | 'info', title, text }. */
  function emissionAdvisory(processType, temperature, emission) {
    const indicators = emissionIndicators(processType, temperature).join(' e ');
    if (indicators && emission === 'low') {
      return { level: 'warn', title: 'Attenzione:', text: indicators + ' costituisce un indicatore cautelativo di possibile emissione elevata. Per mantenere “bassa” è necessaria conferma espressa e motivazione tecnica documentata.' };
    }
    if (indicators) return { level: 'info', title: '', text: 'Indicatore cautelativo rilevato: ' + indicators + '. Verificare la scelta elevata/bassa.' };
    return { level: 'info', title: '', text: 'La scelta elevata/bassa deve essere documentata; 180 °C è un riferimento del metodo per distinguere processi termici a possibile elevata emissione.' };
  }

  /**
   * The process-P preview of the activity model: { result, p, h, note, box: { level, title, lines } }.
   * `p` and `note` are the texts of the P field and of the provenance note ('' clears them).
   */
  function processPreview(agents, emission) {
    const result = root.mvDeriveProcessP(agents, emission);
    const h = codesUnion(agents);
    switch (result.status) {
      case 'ok': {
        const name = result.determiningAgent.name;
        return {
          result, h, p: result.p.toFixed(2),
          note: 'P di processo calcolato automaticamente: ' + result.band + '; agente determinante ' + name + '.',
          box: { level: 'ok', title: 'P di processo = ' + U.formatNumber(result.p, 2),
            lines: ['Agente determinante: ' + name + ' · score intrinseco ' + score2(result.intrinsicScoreMax) + ' · ' + result.band + '.'] },
        };
      }
      case 'excluded_cmr':
        return { result, h, p: '', note: '', box: { level: 'stop', title: 'Fuori dal criterio di rischio irrilevante:',
          lines: ['è presente almeno un agente C/M/R 1A–1B. La riga potrà essere registrata solo come esclusione metodologica, senza R numerico.'] } };
      case 'unknown_cmr':
        return { result, h, p: '', note: null, box: { level: 'warn', title: 'Calcolo bloccato:', lines: ['completare lo screening C/M/R 1A–1B di tutti gli agenti.'] } };
      case 'error':
        return { result, h, p: '', note: null, box: { level: 'stop', title: 'Calcolo non completabile:', lines: result.errors.slice() } };
      default:
        return { result, h, p: '', note: null, box: { level: 'info', title: 'P di processo:', lines: ['definire emissione e almeno un agente inalatorio/sistemico con score valido.'] } };
    }
  }

  root.MVAgents = Object.freeze({
    isCmr, routeLabel, cmrLabel, readAgent, summary, codesUnion, codeOptions, emissionIndicators, emissionAdvisory, processPreview,
  });
})(globalThis);
