/* Note 5 combination: the agents of one working day are re-evaluated at the total,
   de-duplicated time; the highest P decides and, on equal P, the candidate with the highest R at
   that time (list order on equal R). Pure. Publishes `mvNote5Combination` (the computation),
   `mvCombinationRecord` (the combination record built from it) and `mvAnalysisCombination`
   (the answer given to the group analysis). */
(function (root) {
  'use strict';

  const D = root.MVData;
  const U = root.TLNUtil;
  const P = root.MVProfessional;

  const TIE_RULE = 'Parità di P: ricalcolo di tutti i candidati con lo stesso tempo complessivo e scelta del risultato maggiore; criterio cautelativo software dichiarato, non un nuovo score.';
  const MAX_MINUTES = 1440;

  function name(rec) {
    return rec.nome || P.recordId(rec) || 'valutazione';
  }

  /**
   * The combination of `sources` at `total` minutes/day:
   * { pmax, total, timeClass, candidates: [{ source, result }] (P = pmax, highest R first), determining }.
   */
  function mvNote5Combination(sources, total) {
    const list = Array.isArray(sources) ? sources.filter((s) => s && typeof s === 'object') : [];
    if (list.length < 2) throw new Error('Servono almeno due valutazioni per la combinazione.');
    const minutes = U.toNumber(total);
    if (minutes === null || minutes <= 0 || minutes > MAX_MINUTES) {
      throw new Error('Tempo complessivo non valido: indicare i minuti/giorno (oltre 0 e fino a 1440).');
    }
    const pOf = list.map((s) => {
      const p = U.toNumber(s.p);
      if (p === null || p <= 0) throw new Error('P non numerico per la valutazione: ' + name(s));
      return p;
    });
    const pmax = Math.max(...pOf);
    const timeClass = root.mvTimeClass(minutes);
    const candidates = list.filter((s, i) => pOf[i] === pmax).map((source) => {
      let result;
      try {
        result = root.computeRecord(Object.assign(P.clone(source), { timeMinutes: minutes, time: timeClass }));
      } catch (err) {
        throw new Error(name(source) + ': ' + err.message);
      }
      if (!U.isNum(result.Rcum)) throw new Error('Valutazione senza risultato numerico: ' + name(source));
      return { source, result };
    });
    candidates.sort((a, b) => b.result.Rcum - a.result.Rcum); // stable: list order on equal R
    return { pmax, total: minutes, timeClass, candidates, determining: candidates[0].source };
  }

  /**
   * The combination record: a copy of the determining source without its results, with the
   * combination fields, then computed. options: { uid, nome, reason, confirmed, fingerprint }.
   */
  function mvCombinationRecord(sources, plan, options) {
    const o = options || {};
    const det = plan.determining;
    const rec = P.clone(det);
    for (const field of P.RESULT_FIELDS.concat(['id'])) delete rec[field];
    const uids = sources.map((s) => String(P.recordId(s)));
    Object.assign(rec, {
      uid: o.uid || U.uuid('mv-'),
      recordType: 'combination',
      nome: o.nome || 'Combinazione — agente determinante: ' + det.nome,
      timeMinutes: plan.total,
      time: plan.timeClass,
      combinationKey: uids.slice().sort().join('|'),
      combinationReason: o.reason || '',
      combinationSourceUids: uids,
      combinationSourceNames: sources.map((s) => s.nome),
      combinationDeterminingUid: P.recordId(det),
      combinationDeterminingName: det.nome,
      contextSnapshot: P.clone(det.contextSnapshot),
      referenceScenario: o.reason || '',
      sourceFingerprints32: sources.map((s) => ({ uid: P.recordId(s), fingerprint: o.fingerprint(s) })),
      combinationConfirmed: o.confirmed !== undefined ? o.confirmed : true,
      calculationVersion: D.VERSIONS.calculation,
    });
    return Object.assign(rec, root.computeRecord(rec));
  }

  /**
   * Answer to the group analysis: args { sources, total, reason, scopeId, confirmed, id }.
   * `fingerprint` is the record fingerprint of the synthesis checks. The project is not touched.
   */
  function mvAnalysisCombination(args, fingerprint) {
    const a = args || {};
    if (!a.id) throw new Error('Identificativo della combinazione mancante.');
    const sources = Array.isArray(a.sources) ? a.sources.filter((s) => s && typeof s === 'object') : [];
    const plan = mvNote5Combination(sources, a.total);
    const reason = typeof a.reason === 'string' ? a.reason : '';
    const record = mvCombinationRecord(sources, plan, {
      uid: String(a.id), nome: 'Combinazione Nota 5 — ' + plan.determining.nome, reason, confirmed: a.confirmed === true, fingerprint,
    });
    Object.assign(record, { id: record.uid, tlnScopeId: a.scopeId, tlnAnalysisVersion: D.VERSIONS.analysis });
    const stored = sources.map((s) => s.Rcum).filter(U.isNum);
    return {
      pmax: plan.pmax,
      total: plan.total,
      timeClass: plan.timeClass,
      sourceMax: stored.length ? Math.max(...stored) : null,
      candidates: plan.candidates.map(({ source, result }) => ({
        id: P.recordId(source), name: source.nome, p: plan.pmax,
        oldR: U.isNum(source.Rcum) ? source.Rcum : null, oldTime: source.timeMinutes ?? null, oldI: source.I ?? null,
        newR: result.Rcum, C: result.C, I: result.I, Einal: result.Einal, Ecute: result.Ecute, Rinal: result.Rinal, Rcute: result.Rcute,
      })),
      tieRule: TIE_RULE,
      record,
    };
  }

  Object.assign(root, { mvNote5Combination, mvCombinationRecord, mvAnalysisCombination });
})(globalThis);
