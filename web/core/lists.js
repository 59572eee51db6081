/* Cross-module lists of the suite, computed from the dossier and the engines' summaries:
   record rows, open findings, the joined action plan, the two chart definitions and the
   dashboard figures. Pure: no page, no storage, no timers. Publishes TLNLists. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;

  function list(value) {
    return Array.isArray(value) ? value : [];
  }

  function obj(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {};
  }

  function blank(value) {
    return value === undefined || value === null || String(value).trim() === '';
  }

  /** A health record counts as a result only with a finite Rcum ≥ 0.1, applicable, not historical. */
  function healthNumeric(record) {
    if (!record || typeof record !== 'object') return false;
    const r = record.Rcum;
    return U.isNum(r) && r >= 0.1 && record.applicability === 'applicable' && !record.legacyReview;
  }

  function healthRow(record) {
    const snap = obj(record.contextSnapshot);
    const numeric = healthNumeric(record);
    return {
      id: record.uid || record.id, module: 'health', name: record.nome,
      job: snap.mans || record.mansione || '', site: snap.sito || '',
      numeric, value: numeric ? record.Rcum : null,
      status: obj(record.klass).lab || 'Da verificare', kind: record.recordType || 'individual', raw: record,
    };
  }

  function safetyRow(scenario, assessments) {
    const a = assessments.find((item) => item && item.id === scenario.id) || null;
    const result = a && a.result;
    const numeric = !!(result && !result.notApplicable && U.isNum(result.LR));
    const state = obj(scenario.state);
    return {
      id: scenario.id, module: 'safety', name: scenario.name,
      job: obj(obj(state.form).fields).job || '', site: obj(obj(scenario.review).fields).area || '',
      numeric, value: numeric ? result.LR : null,
      status: (a && a.status) || 'Da verificare', kind: 'scenario', raw: scenario, a,
    };
  }

  /** { health, safety } rows of the dossier `p`, with the safety summary's assessments. */
  function rows(p, summaries) {
    const sums = obj(summaries);
    const health = list(obj(p && p.health).exposures).filter((r) => r && typeof r === 'object').map(healthRow);
    const assessments = list(obj(sums.safety).assessments);
    const safety = list(obj(p && p.safety).scenarios).filter((s) => s && typeof s === 'object')
      .map((s) => safetyRow(s, assessments));
    return { health, safety };
  }

  const COMPANY_CHECKS = [['name', 'Ragione sociale'], ['site', 'Sito']];
  const DOCUMENT_CHECKS = [['code', 'Codice documento'], ['author', 'Valutatore'],
    ['integratedConclusion', 'Giudizio integrato'], ['lawCheck', 'Verifica dei riferimenti']];

  /** True when the record named by `link` ({ module, id }) is in its engine block of `p`. */
  function linkedExists(p, link) {
    if (link.module === 'health') {
      return list(obj(p.health).exposures).some((r) => r && (r.uid || r.id) === link.id);
    }
    if (link.module === 'safety') return list(obj(p.safety).scenarios).some((s) => s && s.id === link.id);
    return false;
  }

  function inventoryFindings(p, out) {
    for (const item of list(p.inventory)) {
      if (!item || typeof item !== 'object') continue;
      const scope = item.name;
      if (!item.verified) out.push({ scope, issue: 'Identificazione / SDS non confermata.' });
      for (const link of list(item.links)) {
        if (!link || typeof link !== 'object') continue;
        if (!linkedExists(p, link)) out.push({ scope, issue: 'Collegamento a valutazione non più presente.' });
        else if (link.revision !== item.revision) {
          out.push({ scope, issue: 'Inventario modificato: riesaminare la valutazione ' + link.module + '.' });
        }
      }
    }
  }

  function analysisFindings(report, out) {
    for (const text of list(report.unassigned)) out.push({ scope: 'Raccordo gruppi', issue: text });
    for (const group of list(report.groups)) {
      const label = group.label;
      for (const text of list(group.issues)) out.push({ scope: 'Gruppo ' + label, issue: text });
      for (const scope of list(group.scopes)) {
        const where = label + ' / ' + scope.label;
        for (const text of new Set([...list(scope.issues), ...list(scope.comboErrors)])) {
          out.push({ scope: 'Salute · ' + where, issue: text });
        }
        for (const text of list(scope.safetyIssues)) out.push({ scope: 'Sicurezza · ' + where, issue: text });
      }
      if (!obj(group.check).confirmed) {
        out.push({ scope: 'Gruppo ' + label, issue: 'Verifica documentata art.224, comma2 e conclusione da compilare.' });
      }
    }
  }

  /**
   * Open findings { scope, issue } in their fixed order: company, document, inventory, import
   * reconciliation, health summary, safety summary, no health records, group analysis
   * (`analysis`: the analysis report, when the group analysis is available).
   */
  function issues(p, summaries, analysis) {
    const out = [];
    if (!p) return out;
    const sums = obj(summaries);
    const company = obj(p.company);
    const documentData = obj(p.document);
    for (const [key, label] of COMPANY_CHECKS) {
      if (blank(company[key])) out.push({ scope: 'Azienda', issue: label + ' mancante.' });
    }
    for (const [key, label] of DOCUMENT_CHECKS) {
      if (blank(documentData[key])) out.push({ scope: 'Documento', issue: label + ' da completare.' });
    }
    inventoryFindings(p, out);
    for (const entry of list(p.reviewLog)) {
      if (entry && !entry.product && entry.resolved !== true) {
        out.push({ scope: 'Importazione / raccordo', issue: entry.note || 'Raccordo dei dati da confermare.' });
      }
    }
    const health = obj(sums.health);
    for (const item of list(obj(health.quality).items)) out.push({ scope: 'Salute', issue: obj(item).message });
    for (const item of list(health.documentary)) out.push({ scope: 'Salute · ' + obj(item).field, issue: obj(item).message });
    const safety = obj(sums.safety);
    for (const text of list(safety.documentary)) out.push({ scope: 'Sicurezza', issue: text });
    for (const a of list(safety.assessments)) {
      for (const text of [...list(obj(a).hard), ...list(obj(a).pending)]) {
        out.push({ scope: 'Sicurezza · ' + a.name, issue: text });
      }
    }
    if (!list(obj(p.health).exposures).length) {
      out.push({ scope: 'Salute', issue: 'Nessuna valutazione registrata: non equivale a rischio irrilevante.' });
    }
    if (analysis && p.analysis2) analysisFindings(analysis, out);
    return out;
  }

  /** The joined action plan: the dossier's own actions, then health, then safety plans. */
  function combinedActions(p) {
    const out = [];
    if (!p) return out;
    for (const a of list(p.actions)) {
      if (!a || typeof a !== 'object') continue;
      out.push({
        id: a.id, title: a.title, scope: a.scope, owner: a.owner, due: a.due, priority: a.priority,
        status: a.status, evidence: a.evidence, verifier: a.verifier, verifiedDate: a.verifiedDate, origin: 'Integrata',
      });
    }
    for (const a of list(obj(obj(p.health).pro3).actions)) {
      if (!a || typeof a !== 'object') continue;
      out.push({
        id: a.id, title: a.title, scope: 'Salute', owner: a.owner, due: a.due, priority: a.priority,
        status: a.status, evidence: a.evidence, verifier: a.validator, verifiedDate: a.verified, origin: 'Salute',
      });
    }
    for (const s of list(obj(p.safety).scenarios)) {
      if (!s || typeof s !== 'object') continue;
      for (const item of Object.values(obj(obj(s.state).plan))) {
        if (!item || typeof item !== 'object') continue;
        out.push({
          id: s.id + ':' + item.qNum, title: item.action, scope: s.name, owner: item.responsible, due: item.deadline,
          priority: item.priority, status: item.status, evidence: item.notes, verifier: item.verifier,
          verifiedDate: item.verifiedDate, origin: 'Sicurezza',
        });
      }
    }
    return out;
  }

  /** The dashboard's two bar charts; health R and safety LR always stay apart. */
  function chartSpecs(rowSet) {
    const health = rowSet.health.filter((r) => r.numeric && r.kind === 'individual');
    const safety = rowSet.safety.filter((r) => r.numeric);
    return [
      {
        title: 'Salute — indici R individuali',
        sub: 'MoVaRisCh · scala propria · escluse le schede non classificabili',
        labels: health.map((r) => r.name), values: health.map((r) => r.value), color: '#087a7e',
      },
      {
        title: 'Sicurezza — indici LR',
        sub: 'LPO × LE × LC · scala propria · anche esiti provvisori segnalati nelle schede',
        labels: safety.map((r) => r.name), values: safety.map((r) => r.value), color: '#286693',
      },
    ];
  }

  /** Largest finite value, or null when there is none (shown as "—", never as 0). */
  function maximum(values) {
    const finite = values.filter(U.isNum);
    return finite.length ? Math.max(...finite) : null;
  }

  /** Chart label as drawn: cut to 39 characters and "…" when longer than 42. */
  function chartLabel(label) {
    const textLabel = label === undefined || label === null ? '' : String(label);
    return textLabel.length > 42 ? textLabel.slice(0, 39) + '…' : textLabel;
  }

  /** Everything the dashboard shows, as plain data. */
  function dashboard(p, summaries, analysis) {
    const rowSet = rows(p, summaries);
    const specs = chartSpecs(rowSet);
    const findings = issues(p, summaries, analysis);
    const actions = combinedActions(p);
    const healthMax = maximum(specs[0].values);
    const safetyMax = maximum(specs[1].values);
    return {
      rows: rowSet, specs, findings, actions, demonstration: !!(p && p.demonstration),
      figures: [
        { label: 'Inventario comune', value: list(p && p.inventory).length, note: 'Prodotti e processi' },
        { label: 'Schede Salute', value: rowSet.health.length, note: 'Standard, Processi e sintesi' },
        { label: 'Scenari Sicurezza', value: rowSet.safety.length, note: 'Questionari distinti' },
        { label: 'Gruppi collegati', value: list(p && p.groups).length, note: 'Associazioni esplicite' },
        { label: 'R massimo individuale', value: U.formatNumber(healthMax), note: 'Scala MoVaRisCh' },
        { label: 'LR massimo', value: U.formatNumber(safetyMax), note: 'Scala Sicurezza' },
        { label: 'Azioni registrate', value: actions.length, note: 'Senza deduplicazioni automatiche' },
        { label: 'Rilievi aperti', value: findings.length, note: 'Dati e documentazione' },
      ],
    };
  }

  root.TLNLists = Object.freeze({
    healthNumeric, rows, linkedExists, issues, combinedActions, chartSpecs, chartLabel, maximum, dashboard,
  });
})(globalThis);
