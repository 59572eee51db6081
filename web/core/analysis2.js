/* Group analysis: health records and safety scenarios aggregated by homogeneous group and by
   working day or scenario (scope); the determinant health result by notes 2/4, 5 and 7, the
   highest safety LR, the documentary gates and the art. 224, c. 2 judgement of each group.
   Health R and safety LR stay on separate scales: nothing is summed, averaged or mixed. The
   analysis computes no risk itself: the Note 5 combination comes from the health engine and is
   only checked, adopted and traced here. Pure: no page, no storage, no timers; every reading
   function throws nothing and reports failed conditions as messages. Publishes TLNAnalysis. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;

  const MEASURE_LABELS = Object.freeze([
    'Progettazione e organizzazione dei sistemi di lavoro',
    'Attrezzature idonee e manutenzione',
    'Riduzione del numero di esposti',
    'Riduzione di durata e intensità dell’esposizione',
    'Misure igieniche',
    'Riduzione delle quantità presenti',
    'Metodi sicuri: manipolazione, stoccaggio, trasporto e rifiuti',
  ]);

  const SOURCE_FIELDS = ['uid', 'id', 'recordType', 'applicability', 'legacyReview', 'forcedRegistration', 'forcedIssues',
    'model', 'nome', 'p', 'h', 'pBasis32', 'chemicalType', 'cmrStatus', 'cmrDetails', 'sdsReference', 'referenceScenario',
    'props', 'qty', 'qtyValue', 'qtyBis', 'uso', 'ctrl', 'ctrlBis', 'controlValidation', 'timeMinutes', 'time',
    'distanceMeters', 'dist', 'evalMode', 'usoCute', 'contact', 'skinRelevance', 'skinContactPossible', 'skinBasis',
    'contextSnapshot', 'agentsList', 'material', 'processDescription', 'processType', 'operatingTemperature',
    'emissionLevel', 'emissionBasis', 'emissionReason', 'applicabilityReason', 'D', 'U', 'C', 'I', 'Einal', 'Ecute',
    'Rinal', 'Rcute', 'Rcum'];
  const SIGNED_SCOPE_FIELDS = ['groupId', 'day', 'healthIds', 'dayConfirmed', 'coverageConfirmed', 'homogeneousConfirmed',
    'distinctAgentsConfirmed', 'timeMode', 'totalMinutes', 'intervals', 'reason', 'skinReview', 'author', 'date'];

  const DAY_MINUTES = 1440;
  const MIN_REASON = 15;
  const HISTORY_LIMIT = 30;
  const TOLERANCE = 1e-8;
  const INTERVAL_TOLERANCE = 0.00001;

  const T = Object.freeze({
    interval: 'Intervallo non valido. Usare 00:00–24:00; suddividere i turni che attraversano mezzanotte.',
    timeMissing: 'Tempo individuale mancante o nullo: completare le schede di origine.',
    noIntervals: 'Registrare gli intervalli di esposizione.',
    foreignInterval: 'La cronologia contiene intervalli di schede non incluse.',
    ownMissing: 'Intervalli mancanti: ',
    totalMissing: 'Tempo complessivo non registrato.',
    domain: 'Tempo complessivo fuori dal dominio 0–1440 minuti.',
    belowLongest: 'Il tempo complessivo è inferiore al maggiore tempo individuale.',
    aboveSum: 'Il tempo complessivo supera la somma dei tempi registrati: completare prima le schede individuali.',
    noGroup: 'Gruppo non disponibile.',
    noJob: 'Mansione distinta dal nome del gruppo non registrata.',
    noDay: 'Giornata / scenario di riferimento non identificato.',
    day: 'Giornata più gravosa non confermata.',
    coverage: 'Completezza degli agenti della giornata non confermata.',
    homogeneous: 'Omogeneità del gruppo per il perimetro non confermata.',
    author: 'Autore e data del riesame non registrati.',
    noSources: 'Nessuna scheda Salute collegata.',
    missingSource: 'Una o più schede Salute collegate non esistono più.',
    notIndividual: 'L’elenco degli agenti deve contenere solo schede individuali, non sintesi.',
    invalid: ': fuori campo, dati insufficienti o risultato non utilizzabile.',
    forced: ': registrazione forzata, evidenze da completare.',
    foreignGroup: ': associazione al gruppo non coerente.',
    gateUnknown: 'Dati insufficienti per la verifica della Nota 5.',
    gateUncertain: 'Almeno un R è nell’intervallo di incertezza (15 ≤ R < 21): non è accertata l’irrilevanza di tutti gli agenti. Nota 5 non attivabile; riesaminare la valutazione.',
    gateHigh: 'Almeno un R individuale è non irrilevante: classificazione con il massimo individuale (note 2 e 4). La specifica procedura della Nota 5 non ricorre; resta la valutazione delle esposizioni multiple.',
    gateSingle: 'Una sola scheda di agente: non si genera una combinazione multiagente. Verificare che tutte le fasi e gli altri agenti siano coperti.',
    gateRequired: 'Tutti gli R individuali sono inferiori a 15. Nota 5: nuova valutazione con l’agente a P massimo e il tempo complessivo nella stessa giornata più gravosa.',
    distinct: 'Confermare che le schede rappresentino gli agenti distinti e tutte le fasi pertinenti, senza duplicazioni.',
    context: 'Mansione, sito e data mancanti nelle schede di origine.',
    oneAgent: 'Le schede sono collegate a un solo agente: verificare le fasi individuali, non usare la Nota 5 come combinazione multiagente.',
    contexts: 'Contesti delle schede diversi: mansione, sito e data di valutazione vanno raccordati negli originali prima di combinare.',
    reason: 'Documentare il criterio del tempo totale e le fasi comprese.',
    skin: 'Verifica della via cutanea (Nota 6) non confermata: il calcolo mantiene la via dell’agente determinante, senza azzerare gli altri contributi cutanei.',
    stale: 'R combinazione precedente non aggiornato alle schede, ai tempi o alle conferme correnti.',
    edited: 'La scheda di combinazione differisce dal calcolo registrato: ricalcolare con l’assistente.',
    unusable: 'Scheda di combinazione non valida.',
    otherSources: 'La combinazione non include tutte le schede del perimetro.',
    pending: 'Nota 5: combinazione richiesta non ancora utilizzabile.',
    note7Review: 'Nota 7: pertinenza del caso diretto/indiretto da verificare.',
    note7Reason: 'Motivare la non applicabilità della Nota 7.',
    note7None: 'Nota 7 dichiarata pertinente ma nessun risultato valido selezionato.',
    note7Ignored: 'Sintesi additive non adottate: ',
    noScenario: 'Nessuno scenario Sicurezza collegato: non equivale a rischio basso.',
    scenarioMissing: 'Scenario Sicurezza mancante: ',
    scenarioOpen: ': scenario Sicurezza non verificato o non applicabile.',
    scenarioGroup: 'Associazione gruppo Sicurezza non coerente: ',
    safetyCoverage: 'Copertura degli scenari incidentali della giornata non confermata.',
    interactions: 'Interazioni/incompatibilità e scenari incidentali combinati da esaminare.',
  });

  const STATUS = Object.freeze({
    notApplicable: 'Non applicabile', undeterminable: 'Non determinabile', toCalculate: 'Da calcolare',
    stale: 'Da ricalcolare', edited: 'Risultato modificato', unusable: 'Non utilizzabile', otherSources: 'Fonti diverse',
    adopted: 'Calcolata e tracciata',
  });

  const RULES = Object.freeze({
    notRequired: 'Note 2/4 · massimo individuale',
    single: 'Risultato individuale',
    toComplete: 'Nota 5 da completare',
    combination: 'Nota 5 · combinazione (conservato anche il massimo individuale)',
    individualWins: 'Nota 5 eseguita; prevale il maggiore risultato individuale',
    additive: 'Nota 7 · caso additivo specifico',
  });

  const PENDING = Object.freeze({
    unverified: 'Identificazione/SDS da confermare',
    revision: 'Revisione inventario da riallineare',
    noHealth: 'Salute non collegata',
    noSafety: 'Sicurezza non collegata',
    links: 'Corrispondenza agente/fase da confermare',
    duplicate: 'Scheda Salute collegata a più voci inventario: chiarire l’identità senza duplicazioni',
    healthAlone: 'Agente non collegato all’inventario e alla valutazione Sicurezza',
    safetyAlone: 'Scenario non collegato all’inventario e alla valutazione Salute',
  });

  const G = Object.freeze({
    noScope: 'Nessuna giornata/perimetro documentato.',
    uncoveredH: 'Schede Salute non assegnate a una giornata: ',
    uncoveredS: 'Scenari Sicurezza non assegnati a un perimetro: ',
    registry: 'Raccordo per agente/fase incompleto: verificare le righe analitiche.',
    knownHigh: 'Non ricorre la condizione congiunta: salute non irrilevante e/o sicurezza non bassa nei risultati noti.',
    uncertain: 'Irrilevanza non accertata: intervallo di incertezza. Condizioni art. 224, c. 2 non dimostrate.',
    favourable: 'Condizioni congiunte documentate dal valutatore per il perimetro descritto. Non è un’esenzione automatica né una verifica degli altri rischi.',
    notShown: 'Condizioni non dimostrate — verifiche da completare',
    healthKnownHigh: 'Non irrilevante nei risultati noti; ulteriori verifiche aperte',
    healthOpen: 'Giudizio Salute da approfondire',
    safetyKnownHigh: 'Non basso nei risultati noti; ulteriori verifiche aperte',
    safetyOpen: 'Giudizio Sicurezza da approfondire',
  });

  const HISTORICAL_REASON = 'Sintesi conservata negli originali ma non adottata dall’analisi 2.0: associazione, condizioni, conferme o aggiornamento da verificare.';
  const SCOPE_UNNAMED = 'Perimetro da nominare';
  const ADOPT_NO_SCOPE = 'Perimetro non trovato.';
  const ADOPT_BAD_ANSWER = 'Risposta di combinazione non valida: nessuna scheda da registrare.';
  const ADOPT_CHANGED = 'Schede, tempi o conferme del perimetro sono cambiati dopo la richiesta: ripetere il calcolo della combinazione.';

  /* ---------- small utilities ---------- */

  function arr(value) {
    return Array.isArray(value) ? value : [];
  }

  function obj(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {};
  }

  /** A finite number, also from numeric text; null for anything else (empty text and null included). */
  function num(value) {
    return U.toNumber(value);
  }

  function has(value) {
    return num(value) !== null;
  }

  /** Record identifier: `uid`, else `id`. */
  function id(record) {
    if (!record || typeof record !== 'object') return undefined;
    return record.uid || record.id;
  }

  function key(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  /** Record type, `individual` when absent. */
  function kind(record) {
    return (record && record.recordType) || 'individual';
  }

  const cp = U.deepCopy;
  const stable = U.stableStringify;

  function blank(value) {
    return value === undefined || value === null || String(value).trim() === '';
  }

  function text(value) {
    return value === undefined || value === null ? '' : String(value).trim();
  }

  function nameOf(record) {
    return text(record && record.nome) || key(id(record));
  }

  function scenarioName(scenario, fallback) {
    return text(scenario && scenario.name) || key(fallback);
  }

  /** R of a record (its `Rcum`) as a number, or null. */
  function rOf(record) {
    return record ? num(record.Rcum) : null;
  }

  function maxOf(values) {
    let best = null;
    for (const v of values) if (v !== null && (best === null || v > best)) best = v;
    return best;
  }

  /** List of messages without repetitions, in order of first occurrence. */
  function messages() {
    const list = [];
    const seen = new Set();
    list.add = (message) => {
      if (!seen.has(message)) {
        seen.add(message);
        list.push(message);
      }
    };
    return list;
  }

  function plain(list) {
    return Array.from(list);
  }

  /* ---------- labels and formatting ---------- */

  /** Italian number with at most three decimals; "—" when missing. Numeric text is accepted. */
  function fmt(value) {
    return U.formatUpTo(num(value), 3);
  }

  function classH(value) {
    const r = num(value);
    if (r === null) return 'Non determinato';
    if (r < 15) return 'Irrilevante nel modello';
    if (r < 21) return 'Intervallo di incertezza';
    if (r <= 40) return 'Superiore all’irrilevante';
    if (r <= 80) return 'Elevato';
    return 'Grave';
  }

  function judgmentH(value) {
    const r = num(value);
    if (r === null) return 'Da approfondire';
    if (r < 15) return 'Irrilevante nel modello';
    if (r < 21) return 'Irrilevanza non accertata';
    return 'Non irrilevante';
  }

  function classS(value) {
    const lr = num(value);
    if (lr === null) return 'Non determinato';
    return lr < 50 ? 'Basso nel modello' : 'Non basso';
  }

  /** Numerically usable health record: applicable, not historical, R ≥ 0.1 and P > 0. */
  function valid(record) {
    if (!record || typeof record !== 'object') return false;
    const r = num(record.Rcum);
    const p = num(record.p);
    return record.applicability === 'applicable' && !record.legacyReview && r !== null && r >= 0.1 && p !== null && p > 0;
  }

  function pick(record) {
    const out = {};
    for (const field of SOURCE_FIELDS) if (record[field] !== undefined) out[field] = record[field];
    return out;
  }

  /** The signature fields of a health record (a copy); null for a missing record. */
  function sourceData(record) {
    return record && typeof record === 'object' ? cp(pick(record)) : null;
  }

  /* ---------- clock times ---------- */

  /** Minutes from midnight of "HH:mm" (24 only as "24:00"), a finite number unchanged; else null. */
  function minute(value) {
    if (typeof value === 'number') return Number.isFinite(value) ? value : null;
    if (typeof value !== 'string') return null;
    const m = /^(\d{1,2}):(\d{2})$/.exec(value);
    if (!m) return null;
    const h = Number(m[1]);
    const mm = Number(m[2]);
    if (h > 24 || mm > 59 || (h === 24 && mm !== 0)) return null;
    return h * 60 + mm;
  }

  /** Union of intervals of one day: { total, segments [{ start, end }], error }; overlaps count once. */
  function union(intervals) {
    const spans = arr(intervals).map((i) => [minute(obj(i).start), minute(obj(i).end)]);
    if (spans.some(([s, e]) => s === null || e === null || s < 0 || e > DAY_MINUTES || !(e > s))) {
      return { total: null, segments: [], error: T.interval };
    }
    spans.sort((a, b) => a[0] - b[0]);
    const segments = [];
    for (const [start, end] of spans) {
      const last = segments[segments.length - 1];
      if (last && start <= last.end) last.end = Math.max(last.end, end);
      else segments.push({ start, end });
    }
    const total = segments.reduce((sum, s) => sum + s.end - s.start, 0);
    return { total, segments, error: null };
  }

  /** Total exposure time of a scope over its existing records: { total, segments, errors, mode, sum }. */
  function timeInfo(scope, records) {
    const s = obj(scope);
    const list = arr(records).filter((r) => r && typeof r === 'object');
    const mode = s.timeMode === 'intervals' ? 'intervals' : 'manual';
    const errors = messages();
    const minutesOf = (r) => {
      const m = num(r.timeMinutes);
      return m !== null && m > 0 ? m : null;
    };
    if (list.some((r) => minutesOf(r) === null)) errors.add(T.timeMissing);
    let total = null;
    let segments = [];
    if (mode === 'intervals') {
      const intervals = arr(s.intervals).map(obj);
      const all = union(intervals);
      segments = all.segments;
      if (all.error) errors.add(all.error);
      if (!intervals.length) errors.add(T.noIntervals);
      else total = all.total;
      const ids = new Set(arr(s.healthIds).map(key));
      if (intervals.some((i) => !ids.has(key(i.sourceId)))) errors.add(T.foreignInterval);
      for (const r of list) {
        const name = nameOf(r);
        const own = intervals.filter((i) => key(i.sourceId) === key(id(r)));
        if (!own.length) {
          errors.add(T.ownMissing + name);
          continue;
        }
        const mine = union(own);
        const minutes = minutesOf(r);
        if (mine.error) errors.add(name + ': ' + mine.error);
        else if (minutes !== null && Math.abs(mine.total - minutes) > INTERVAL_TOLERANCE) {
          errors.add('Gli intervalli di ' + name + ' non coincidono con i ' + fmt(minutes)
            + ' minuti della scheda: correggere i dati di origine o la cronologia.');
        }
      }
    } else {
      total = num(s.totalMinutes);
      if (total === null) errors.add(T.totalMissing);
    }
    const times = list.map(minutesOf).filter((m) => m !== null);
    const sum = times.reduce((a, b) => a + b, 0);
    if (total !== null) {
      if (!(total > 0 && total <= DAY_MINUTES)) errors.add(T.domain);
      if (times.length && total < Math.max(...times) - TOLERANCE) errors.add(T.belowLongest);
      if (sum > 0 && total > sum + TOLERANCE) errors.add(T.aboveSum);
    }
    return { total, segments, errors: plain(errors), mode, sum };
  }

  /* ---------- the dossier as read by the analysis ---------- */

  /**
   * One reading of the dossier and the summaries, with the look-ups every step needs. Built
   * once per public call, so a whole analysis reads each list once.
   */
  function reading(p, summaries) {
    const project = obj(p);
    const records = arr(obj(project.health).exposures).filter((r) => r && typeof r === 'object' && !Array.isArray(r));
    const exposures = arr(obj(project.health).exposures);
    const byId = new Map();
    const indexOf = new Map();
    exposures.forEach((r, i) => {
      if (!r || typeof r !== 'object') return;
      indexOf.set(r, i);
      const k = key(id(r));
      if (k && !byId.has(k)) byId.set(k, r);
    });
    const scenarios = arr(obj(project.safety).scenarios).filter((s) => s && typeof s === 'object');
    const scenarioById = new Map();
    for (const s of scenarios) if (!scenarioById.has(key(s.id))) scenarioById.set(key(s.id), s);
    const sums = obj(summaries);
    const errorsByIndex = new Map();
    arr(obj(obj(sums.health).quality).items).forEach((item, order) => {
      const it = obj(item);
      if (it.level !== 'error' || !Number.isInteger(it.index)) return;
      if (!errorsByIndex.has(it.index)) errorsByIndex.set(it.index, []);
      errorsByIndex.get(it.index).push({ order, message: it.message });
    });
    const assessmentById = new Map();
    for (const a of arr(obj(sums.safety).assessments)) {
      if (a && typeof a === 'object' && !assessmentById.has(key(a.id))) assessmentById.set(key(a.id), a);
    }
    const groups = arr(project.groups).filter((g) => g && typeof g === 'object');
    const groupById = new Map();
    for (const g of groups) if (!groupById.has(key(g.id))) groupById.set(key(g.id), g);
    const assignments = obj(project.groupAssignments);
    const assigned = (module, recordId) => key(assignments[module + ':' + key(recordId)]);
    const byGroup = (list, module, ident) => {
      const out = new Map();
      for (const x of list) {
        const gid = assigned(module, ident(x));
        if (!out.has(gid)) out.set(gid, []);
        out.get(gid).push(x);
      }
      return out;
    };
    return Object.assign({
      p: project, records, byId, indexOf, scenarios, scenarioById, errorsByIndex, assessmentById, groups, groupById,
      analysis: obj(project.analysis2), assigned,
      individualsByGroup: byGroup(records.filter((r) => kind(r) === 'individual'), 'health', id),
      scenariosByGroup: byGroup(scenarios, 'safety', (sc) => sc.id),
    }, inventoryIndex(project));
  }

  /**
   * The inventory as the register reads it: the items linked to each record and to each
   * scenario, each item with its health and safety link ids (link order, no repetitions), its
   * position and whether some link revision differs from the item's.
   */
  function inventoryIndex(project) {
    const itemsByHealth = new Map();
    const itemsBySafety = new Map();
    const index = (map, k, entry) => {
      if (!map.has(k)) map.set(k, []);
      map.get(k).push(entry);
    };
    arr(project.inventory).forEach((item, order) => {
      if (!item || typeof item !== 'object') return;
      const links = arr(item.links).map(obj);
      const entry = {
        item, order,
        health: [...new Set(links.filter((l) => l.module === 'health').map((l) => key(l.id)))],
        safety: [...new Set(links.filter((l) => l.module === 'safety').map((l) => key(l.id)))],
        stale: links.some((l) => revisionDiffers(l.revision, item.revision)),
      };
      for (const k of entry.health) index(itemsByHealth, k, entry);
      for (const k of entry.safety) index(itemsBySafety, k, entry);
    });
    return { itemsByHealth, itemsBySafety };
  }

  function sourcesOf(ctx, scope) {
    return arr(obj(scope).healthIds).map((hid) => ctx.byId.get(key(hid)) || null);
  }

  function signatureOf(ctx, scope) {
    const s = obj(scope);
    const g = ctx.groupById.get(key(s.groupId));
    const signed = {};
    for (const field of SIGNED_SCOPE_FIELDS) signed[field] = s[field];
    return stable({
      sources: sourcesOf(ctx, s).map((r) => (r ? pick(r) : null)),
      group: g ? { id: g.id, name: g.name, job: g.job, site: g.site } : null,
      scope: signed,
    });
  }

  /** The health records named by the scope's `healthIds`, null where missing. */
  function sources(p, scope) {
    return sourcesOf(reading(p), scope);
  }

  /** The scope signature: stable text of its sources, its group and its signed fields. */
  function signature(p, scope) {
    return signatureOf(reading(p), scope);
  }

  /* ---------- scope assessment ---------- */

  function contextTriple(record) {
    const c = obj(record.contextSnapshot);
    return [text(c.mans), text(c.sito), text(c.data)];
  }

  function sameContext(records) {
    const first = stable(contextTriple(records[0]));
    return records.every((r) => stable(contextTriple(r)) === first);
  }

  function sortedIds(list) {
    return stable(arr(list).map(key).sort());
  }

  function gateOf(scope, sourceList, healthMax) {
    const complete = sourceList.length > 0 && sourceList.every((r) => r && kind(r) === 'individual' && valid(r));
    if (!complete) return { gate: 'unknown', reason: T.gateUnknown };
    if (healthMax >= 15) return { gate: 'not_required', reason: healthMax < 21 ? T.gateUncertain : T.gateHigh };
    if (sourceList.length === 1) return { gate: 'single', reason: T.gateSingle };
    return { gate: 'required', reason: T.gateRequired };
  }

  function prerequisites(ctx, s, present, times, list) {
    if (!s.distinctAgentsConfirmed) list.add(T.distinct);
    if (present.some((r) => contextTriple(r).some((v) => !v))) list.add(T.context);
    const items = present.map((r) => arr(ctx.itemsByHealth.get(key(id(r)))));
    if (items.length && items.every((found) => found.length === 1 && found[0] === items[0][0])) list.add(T.oneAgent);
    if (present.length && !sameContext(present)) list.add(T.contexts);
    if (text(s.reason).length < MIN_REASON) list.add(T.reason);
    if (!s.skinReview) list.add(T.skin);
    for (const error of times.errors) list.add(error);
  }

  /** First failing check of a stored combination: [status, error], or null when it can be adopted. */
  function combinationCheck(ctx, s, record) {
    if (key(s.combinationSignature) !== signatureOf(ctx, s)) return [STATUS.stale, T.stale];
    const traced = obj(s.combinationTrace).record;
    if (!traced || typeof traced !== 'object' || stable(pick(traced)) !== stable(pick(record))) return [STATUS.edited, T.edited];
    if (!valid(record) || kind(record) !== 'combination') return [STATUS.unusable, T.unusable];
    if (sortedIds(record.combinationSourceUids) !== sortedIds(s.healthIds)) return [STATUS.otherSources, T.otherSources];
    return null;
  }

  function additiveAdoptable(ctx, s, record, present, ids) {
    if (!record || kind(record) !== 'additive' || rOf(record) === null) return false;
    if (!ids.has(key(record.directUid)) || !ids.has(key(record.indirectUid))) return false;
    const direct = present.find((r) => key(id(r)) === key(record.directUid));
    const indirect = present.find((r) => key(id(r)) === key(record.indirectUid));
    if (!direct || !indirect || !valid(direct) || !valid(indirect)) return false;
    if (record.simultaneousConfirmed !== true) return false;
    if (s.note7Status !== 'verified' || text(s.note7Reason).length < MIN_REASON) return false;
    const indirectDist = num(indirect.dist);
    const indirectSkin = num(indirect.Ecute);
    if (num(direct.dist) !== 1 || indirectDist === null || !(indirectDist > 0 && indirectDist < 1)) return false;
    if ((indirectSkin === null ? 0 : indirectSkin) !== 0) return false;
    if (!sameContext([direct, indirect])) return false;
    if (Math.abs(rOf(record) - (rOf(direct) + rOf(indirect))) > TOLERANCE) return false;
    return !ctx.errorsByIndex.has(ctx.indexOf.get(record));
  }

  function note7(ctx, s, present, issues) {
    const ids = new Set(arr(s.healthIds).map(key));
    const addValid = [];
    const addIgnored = [];
    for (const aid of arr(s.additiveIds)) {
      const record = ctx.byId.get(key(aid)) || null;
      if (additiveAdoptable(ctx, s, record, present, ids)) addValid.push(record);
      else addIgnored.push(record ? nameOf(record) : key(aid));
    }
    if (s.note7Status !== 'not_applicable' && s.note7Status !== 'verified') issues.add(T.note7Review);
    if (s.note7Status === 'not_applicable' && blank(s.note7Reason)) issues.add(T.note7Reason);
    if (s.note7Status === 'verified' && !addValid.length) issues.add(T.note7None);
    if (addIgnored.length) issues.add(T.note7Ignored + addIgnored.join('; '));
    return { addValid, addIgnored, additiveMax: maxOf(addValid.map(rOf)) };
  }

  function safetyPart(ctx, s, safetyIssues) {
    const entries = arr(s.safetyIds).map((sid) => {
      const scenario = ctx.scenarioById.get(key(sid)) || null;
      const assessment = ctx.assessmentById.get(key(sid)) || null;
      const result = assessment && assessment.result;
      const value = result && typeof result === 'object' && !result.notApplicable ? num(result.LR) : null;
      return { id: sid, scenario, assessment, value };
    });
    if (!entries.length) safetyIssues.add(T.noScenario);
    for (const e of entries) {
      if (!e.scenario) safetyIssues.add(T.scenarioMissing + key(e.id));
      else if (!e.assessment || e.assessment.ready !== true) safetyIssues.add(scenarioName(e.scenario, e.id) + T.scenarioOpen);
      if (ctx.assigned('safety', e.id) !== key(s.groupId)) safetyIssues.add(T.scenarioGroup + key(e.id));
    }
    if (!s.safetyCoverageConfirmed) safetyIssues.add(T.safetyCoverage);
    if (!s.interactionsReviewed) safetyIssues.add(T.interactions);
    const safetyMax = maxOf(entries.map((e) => e.value));
    const top = entries.find((e) => safetyMax !== null && e.value === safetyMax);
    return { safety: entries, safetyMax, safetySource: top ? scenarioName(top.scenario, top.id) : null };
  }

  function documentaryIssues(ctx, s, g, sourceList, present, issues) {
    const engineErrors = [];
    for (const r of new Set(present)) {
      for (const e of ctx.errorsByIndex.get(ctx.indexOf.get(r)) || []) engineErrors.push({ order: e.order, text: 'Scheda ' + nameOf(r) + ': ' + e.message });
    }
    engineErrors.sort((a, b) => a.order - b.order).forEach((e) => issues.add(e.text));
    if (!g) issues.add(T.noGroup);
    else if (blank(g.job)) issues.add(T.noJob);
    if (blank(s.day)) issues.add(T.noDay);
    if (!s.dayConfirmed) issues.add(T.day);
    if (!s.coverageConfirmed) issues.add(T.coverage);
    if (!s.homogeneousConfirmed) issues.add(T.homogeneous);
    if (blank(s.author) || blank(s.date)) issues.add(T.author);
    if (!sourceList.length) issues.add(T.noSources);
    if (sourceList.some((r) => !r)) issues.add(T.missingSource);
    if (present.some((r) => kind(r) !== 'individual')) issues.add(T.notIndividual);
    for (const r of present) {
      const name = nameOf(r);
      if (!valid(r)) issues.add(name + T.invalid);
      if (r.forcedRegistration) issues.add(name + T.forced);
      if (ctx.assigned('health', id(r)) !== key(s.groupId)) issues.add(name + T.foreignGroup);
    }
  }

  function assess(ctx, scope) {
    const s = obj(scope);
    const g = ctx.groupById.get(key(s.groupId)) || null;
    const sourceList = sourcesOf(ctx, s);
    const present = sourceList.filter(Boolean);
    const individuals = present.filter((r) => kind(r) === 'individual');
    const validIndividuals = individuals.filter(valid);
    const healthMax = maxOf(validIndividuals.map(rOf));
    const maxRecord = validIndividuals.find((r) => rOf(r) === healthMax);
    const healthMaxSource = maxRecord ? nameOf(maxRecord) : null;

    const issues = messages();
    documentaryIssues(ctx, s, g, sourceList, present, issues);
    const { gate, reason } = gateOf(s, sourceList, healthMax);

    const times = timeInfo(s, present);
    const prereq = messages();
    for (const message of issues) prereq.add(message);
    if (gate === 'required') prerequisites(ctx, s, present, times, prereq);
    const comboErrors = messages();
    for (const message of prereq) comboErrors.add(message);

    let comboStatus = gate === 'required' ? STATUS.toCalculate : gate === 'unknown' ? STATUS.undeterminable : STATUS.notApplicable;
    let combo = null;
    const stored = gate === 'required' && !blank(s.combinationUid) ? ctx.byId.get(key(s.combinationUid)) : null;
    if (stored) {
      const failed = combinationCheck(ctx, s, stored);
      if (failed) {
        comboStatus = failed[0];
        comboErrors.add(failed[1]);
      } else if (!comboErrors.length) {
        combo = stored;
        comboStatus = STATUS.adopted;
      }
    }
    if (gate === 'required' && !combo) issues.add(T.pending);

    const additive = note7(ctx, s, present, issues);

    let healthDeterminant = gate === 'unknown' || (gate === 'required' && !combo) ? null : healthMax;
    let healthSource = healthDeterminant === null ? null : healthMaxSource;
    let rule = gate === 'not_required' ? RULES.notRequired : gate === 'single' ? RULES.single : RULES.toComplete;
    if (combo) {
      const comboR = rOf(combo);
      healthDeterminant = maxOf([healthMax, comboR]);
      if (healthMax === null || comboR >= healthMax) {
        healthSource = text(combo.combinationDeterminingName) || nameOf(combo);
        rule = RULES.combination;
      } else {
        rule = RULES.individualWins;
      }
    }
    if (additive.addValid.length && (healthDeterminant === null || additive.additiveMax > healthDeterminant)) {
      healthDeterminant = additive.additiveMax;
      healthSource = nameOf(additive.addValid.find((r) => rOf(r) === additive.additiveMax));
      rule = RULES.additive;
    }

    const safetyIssues = messages();
    const safety = safetyPart(ctx, s, safetyIssues);
    return {
      id: s.id,
      label: text(s.label) || text(s.day) || SCOPE_UNNAMED,
      day: s.day,
      groupId: s.groupId,
      job: g ? key(g.job) : '',
      group: g ? key(g.name) : '',
      site: g ? key(g.site) : '',
      scope,
      individuals,
      healthMax,
      healthMaxSource,
      healthDeterminant,
      healthSource,
      healthClass: classH(healthDeterminant),
      healthJudgment: judgmentH(healthDeterminant),
      rule,
      gate,
      reason,
      combo,
      comboStatus,
      comboErrors: plain(comboErrors),
      prerequisites: plain(prereq),
      times,
      additiveMax: additive.additiveMax,
      addValid: additive.addValid,
      addIgnored: additive.addIgnored,
      safety: safety.safety,
      safetyMax: safety.safetyMax,
      safetySource: safety.safetySource,
      safetyClass: classS(safety.safetyMax),
      issues: plain(issues),
      safetyIssues: plain(safetyIssues),
      complete: !issues.length && !safetyIssues.length,
    };
  }

  /**
   * Assessment of one scope (gate, determinant, combination status, times, Note 7, safety).
   * Besides the members every reader uses, `prerequisites` lists what must be completed before
   * the combination is requested (documentary issues and Note 5 prerequisites, not the status of
   * a stored combination, so that a stale one can be recalculated). The signature to remember
   * with the request is `signature` of the same scope.
   */
  function assessScope(p, scope, summaries) {
    return assess(reading(p, summaries), scope);
  }

  /* ---------- per-agent register ---------- */

  function revisionDiffers(a, b) {
    const x = num(a);
    const y = num(b);
    return x === null || y === null ? key(a) !== key(b) : x !== y;
  }

  function registryOf(ctx, assessment, linksConfirmed) {
    const a = obj(assessment);
    const individuals = arr(a.individuals);
    const entries = arr(a.safety);
    const healthById = new Map(individuals.map((r) => [key(id(r)), r]));
    const safetyById = new Map(entries.map((e) => [key(e.id), e]));
    const linked = new Set();
    for (const k of healthById.keys()) for (const entry of ctx.itemsByHealth.get(k) || []) linked.add(entry);
    for (const k of safetyById.keys()) for (const entry of ctx.itemsBySafety.get(k) || []) linked.add(entry);
    const linkedHealth = new Set();
    const linkedSafety = new Set();
    const rows = [];
    for (const entry of [...linked].sort((x, y) => x.order - y.order)) {
      const item = entry.item;
      const health = entry.health.filter((k) => healthById.has(k)).map((k) => healthById.get(k));
      const safety = entry.safety.filter((k) => safetyById.has(k)).map((k) => safetyById.get(k));
      health.forEach((r) => linkedHealth.add(r));
      safety.forEach((e) => linkedSafety.add(e));
      const pending = [];
      if (!item.verified) pending.push(PENDING.unverified);
      if (entry.stale) pending.push(PENDING.revision);
      if (!health.length) pending.push(PENDING.noHealth);
      if (!safety.length) pending.push(PENDING.noSafety);
      if (!linksConfirmed) pending.push(PENDING.links);
      if (health.some((r) => ctx.itemsByHealth.get(key(id(r))).length > 1)) pending.push(PENDING.duplicate);
      rows.push({
        itemId: item.id, name: item.name, type: text(item.kind) || 'agente', phase: item.conditions, health, safety,
        hmax: maxOf(health.filter(valid).map(rOf)), smax: maxOf(safety.map((e) => e.value)), pending,
      });
    }
    for (const r of individuals) {
      if (linkedHealth.has(r)) continue;
      rows.push({
        itemId: null, name: nameOf(r), type: r.model === 'attivita' ? 'processo' : 'sostanza/miscela',
        phase: r.referenceScenario, health: [r], safety: [], hmax: valid(r) ? rOf(r) : null, smax: null,
        pending: [PENDING.healthAlone],
      });
    }
    for (const e of entries) {
      if (linkedSafety.has(e)) continue;
      const fields = obj(obj(obj(obj(e.scenario).state).form).fields);
      rows.push({
        itemId: null, name: text(fields.chemical) || scenarioName(e.scenario, e.id), type: 'scenario sicurezza',
        phase: fields.scenarioNotes, health: [], safety: [e], hmax: null, smax: e.value, pending: [PENDING.safetyAlone],
      });
    }
    return rows;
  }

  /** The per-agent register of an assessed scope: inventory rows, then unlinked records and scenarios. */
  function registry(p, assessment) {
    return registryOf(reading(p), assessment, !!obj(obj(assessment).scope).linksConfirmed);
  }

  /* ---------- group report ---------- */

  function measuresOk(check) {
    const measures = arr(check.measures);
    return MEASURE_LABELS.every((label, i) => obj(measures[i]).status === 'sufficienti' && !blank(obj(measures[i]).evidence));
  }

  function signed(check) {
    return check.confirmed === true && !blank(check.author) && !blank(check.date) && !blank(check.conclusion);
  }

  function article(r) {
    if (r.knownHighHealth || r.knownHighSafety) return G.knownHigh;
    if (r.determinant !== null && r.determinant >= 15) return G.uncertain;
    if (r.healthComplete && r.safetyComplete && !r.issues.length && r.determinant !== null && r.determinant < 15
      && r.sx !== null && r.sx < 50 && r.measuresOk && r.signed) return G.favourable;
    return G.notShown;
  }

  function groupOf(ctx, g) {
    const gid = key(g.id);
    const scopes = arr(ctx.analysis.scopes).filter((s) => s && typeof s === 'object' && key(s.groupId) === gid).map((s) => {
      const assessment = assess(ctx, s);
      assessment.registry = registryOf(ctx, assessment, !!s.linksConfirmed);
      return assessment;
    });
    const inScopesH = new Set(scopes.flatMap((a) => arr(a.scope.healthIds).map(key)));
    const inScopesS = new Set(scopes.flatMap((a) => arr(a.scope.safetyIds).map(key)));
    const assignedH = ctx.individualsByGroup.get(gid) || [];
    const assignedS = ctx.scenariosByGroup.get(gid) || [];
    const uncoveredH = assignedH.filter((r) => !inScopesH.has(key(id(r)))).map(nameOf);
    const uncoveredS = assignedS.filter((sc) => !inScopesS.has(key(sc.id))).map((sc) => scenarioName(sc, sc.id));
    const knownIndividual = maxOf(assignedH.filter(valid).map(rOf));
    const knownSafety = maxOf(assignedS.map((sc) => {
      const result = obj(ctx.assessmentById.get(key(sc.id))).result;
      return result && typeof result === 'object' && !result.notApplicable ? num(result.LR) : null;
    }));
    const healthComplete = scopes.length > 0 && !uncoveredH.length && scopes.every((a) => !a.issues.length);
    const safetyComplete = scopes.length > 0 && !uncoveredS.length && scopes.every((a) => !a.safetyIssues.length);
    const determinant = maxOf(scopes.map((a) => a.healthDeterminant));
    const sx = maxOf(scopes.map((a) => a.safetyMax));
    const safetyMax = sx !== null ? sx : knownSafety;
    const hScope = scopes.find((a) => determinant !== null && a.healthDeterminant === determinant);
    const sScope = scopes.find((a) => safetyMax !== null && a.safetyMax === safetyMax);

    const issues = [];
    if (!scopes.length) issues.push(G.noScope);
    if (uncoveredH.length) issues.push(G.uncoveredH + uncoveredH.join('; '));
    if (uncoveredS.length) issues.push(G.uncoveredS + uncoveredS.join('; '));
    if (scopes.some((a) => a.registry.some((row) => row.pending.length))) issues.push(G.registry);

    const check = obj(obj(ctx.analysis.groupChecks)[gid]);
    const knownHighHealth = (determinant !== null && determinant >= 21) || (knownIndividual !== null && knownIndividual >= 21);
    const knownHighSafety = safetyMax !== null && safetyMax >= 50;
    const facts = {
      knownHighHealth, knownHighSafety, determinant, healthComplete, safetyComplete, issues, sx,
      measuresOk: measuresOk(check), signed: signed(check),
    };
    return {
      id: g.id, label: g.name, job: g.job, site: g.site, group: g, scopes,
      knownIndividual, knownSafety, determinant,
      healthSource: hScope ? hScope.healthSource : null,
      safetyMax,
      safetySource: sScope ? sScope.safetySource : null,
      hLabel: healthComplete ? judgmentH(determinant) : knownHighHealth ? G.healthKnownHigh : G.healthOpen,
      sLabel: safetyComplete ? classS(sx) : knownHighSafety ? G.safetyKnownHigh : G.safetyOpen,
      article: article(facts),
      check,
      measuresOk: facts.measuresOk,
      signed: facts.signed,
      healthComplete,
      safetyComplete,
      complete: healthComplete && safetyComplete && !issues.length,
      issues,
      uncoveredH,
      uncoveredS,
    };
  }

  /** Report of one group (the entry of `groups`, or its id): scopes, worst known values, art. 224. */
  function group(p, g, summaries) {
    const ctx = reading(p, summaries);
    const found = g && typeof g === 'object' ? g : ctx.groupById.get(key(g));
    return groupOf(ctx, found || { id: g });
  }

  /* ---------- whole analysis ---------- */

  function analyseWith(ctx) {
    const groups = ctx.groups.map((g) => groupOf(ctx, g));
    const known = new Set(ctx.groups.map((g) => key(g.id)));
    const orphans = arr(ctx.analysis.scopes)
      .filter((s) => s && typeof s === 'object' && !known.has(key(s.groupId))).map((s) => assess(ctx, s));
    const scopes = groups.flatMap((g) => g.scopes).concat(orphans);
    const adopted = [];
    for (const a of scopes) {
      for (const r of (a.combo ? [a.combo] : []).concat(a.addValid)) if (!adopted.includes(key(id(r)))) adopted.push(key(id(r)));
    }
    const unassigned = [];
    for (const r of ctx.records) {
      if (kind(r) === 'individual' && !known.has(ctx.assigned('health', id(r)))) unassigned.push('Salute: ' + nameOf(r));
    }
    for (const sc of ctx.scenarios) {
      if (!known.has(ctx.assigned('safety', sc.id))) unassigned.push('Sicurezza: ' + scenarioName(sc, sc.id));
    }
    const historical = ctx.records.filter((r) => kind(r) !== 'individual' && !adopted.includes(key(id(r))))
      .map((r) => ({ id: id(r), name: nameOf(r), type: kind(r), value: rOf(r), reason: HISTORICAL_REASON }));
    return { groups, unassigned, historical, adopted, scopes };
  }

  /**
   * The analysis report of a dossier: group reports in the order of `groups`, unassigned
   * assessments, historical syntheses, adopted synthesis ids and every scope assessment (group
   * after group, then scopes whose group no longer exists).
   */
  function analyse(p, summaries) {
    return analyseWith(reading(p, summaries));
  }

  /**
   * The dossier handed to the document composers with its analysis report. `mode` "group"
   * narrows groups, assignments, scopes, records, scenarios and inventory links to `groupId`;
   * any other mode keeps the whole dossier. Health records keep only individual records and
   * the adopted syntheses. The input is never changed.
   */
  function prepareExport(p, summaries, mode, groupId) {
    const full = analyse(p, summaries);
    const project = cp(obj(p));
    let report = full;
    if (mode === 'group') {
      const gid = key(groupId);
      const chosen = full.groups.filter((g) => key(g.id) === gid);
      const scopes = chosen.flatMap((g) => g.scopes);
      const adopted = full.adopted.filter((aid) => scopes.some((a) => (a.combo && key(id(a.combo)) === aid)
        || a.addValid.some((r) => key(id(r)) === aid)));
      narrow(project, gid);
      const kept = new Set(arr(obj(project.health).exposures).map((r) => key(id(r))));
      report = {
        groups: chosen, unassigned: [], adopted, scopes,
        historical: full.historical.filter((h) => kept.has(key(h.id))),
      };
    }
    if (project.health && typeof project.health === 'object') {
      const adopted = new Set(report.adopted);
      project.health.exposures = arr(project.health.exposures)
        .filter((r) => r && typeof r === 'object' && (kind(r) === 'individual' || adopted.has(key(id(r)))));
    }
    return { project, report };
  }

  function narrow(project, gid) {
    const assignments = obj(project.groupAssignments);
    const mine = (module, recordId) => key(assignments[module + ':' + key(recordId)]) === gid;
    project.groups = arr(project.groups).filter((g) => key(obj(g).id) === gid);
    project.groupAssignments = {};
    for (const [k, v] of Object.entries(assignments)) if (key(v) === gid) project.groupAssignments[k] = v;
    const a = obj(project.analysis2);
    if (project.analysis2) {
      a.scopes = arr(a.scopes).filter((s) => key(obj(s).groupId) === gid);
      a.groupChecks = Object.prototype.hasOwnProperty.call(obj(a.groupChecks), gid) ? { [gid]: a.groupChecks[gid] } : {};
    }
    const health = obj(project.health);
    if (project.health) health.exposures = arr(health.exposures).filter((r) => mine('health', id(r)));
    const safety = obj(project.safety);
    if (project.safety) {
      safety.scenarios = arr(safety.scenarios).filter((s) => mine('safety', obj(s).id));
      if (!safety.scenarios.some((s) => s.id === safety.activeId)) safety.activeId = safety.scenarios.length ? safety.scenarios[0].id : null;
    }
    const keptH = new Set(arr(health.exposures).map((r) => key(id(r))));
    const keptS = new Set(arr(safety.scenarios).map((s) => key(s.id)));
    project.inventory = arr(project.inventory).map((item) => Object.assign(item, {
      links: arr(item.links).filter((l) => (l.module === 'health' ? keptH : keptS).has(key(l.id))),
    })).filter((item) => item.links.length);
  }

  /* ---------- the Note 5 request and its adoption ---------- */

  /**
   * The argument of the health engine's `analysis2` combination request for an assessed scope:
   * its sources in `healthIds` order, its total time, reason and id. `newId` is the identifier of
   * the new record ("TLN-C-" + a new unique identifier). The caller sends it only for a scope
   * whose gate is `required` and whose `prerequisites` list is empty.
   */
  function combinationRequest(assessment, newId) {
    const a = obj(assessment);
    const s = obj(a.scope);
    return {
      action: 'combination', sources: cp(arr(a.individuals)),
      total: obj(a.times).total, reason: s.reason, scopeId: s.id, confirmed: true, id: newId,
    };
  }

  /** Appends a history entry and keeps only the last thirty. */
  function remember(p, entry) {
    const a = p.analysis2;
    a.history = arr(a.history).concat([entry]).slice(-HISTORY_LIMIT);
  }

  /**
   * Adopts a combination response for the scope `scopeId` (in place): history entry for a
   * replaced combination, the scope's earlier combination records removed, the new record
   * appended and assigned to the scope's group, the trace and the time kept, the signature
   * computed after these changes. With `requested` (the scope signature when the request was
   * sent) an answer computed on data changed since is refused. Once the health engine has
   * reloaded the block, the caller stores `signature` again over the records as normalised.
   * options: { at (ISO time), requested }. Returns the scope.
   */
  function adopt(p, scopeId, response, options) {
    const o = obj(options);
    const scope = arr(obj(p.analysis2).scopes).find((s) => s && key(s.id) === key(scopeId));
    if (!scope) throw new Error(ADOPT_NO_SCOPE);
    const record = obj(response).record;
    if (!record || typeof record !== 'object' || blank(id(record))) throw new Error(ADOPT_BAD_ANSWER);
    if (o.requested !== undefined && o.requested !== signature(p, scope)) throw new Error(ADOPT_CHANGED);
    const health = p.health;
    const previous = blank(scope.combinationUid) ? null : reading(p).byId.get(key(scope.combinationUid));
    if (previous) remember(p, { at: o.at, type: 'combination', record: cp(previous), scope: cp(scope) });
    health.exposures = arr(health.exposures)
      .filter((r) => !(r && kind(r) === 'combination' && key(r.tlnScopeId) === key(scope.id)));
    const added = cp(record);
    health.exposures.push(added);
    if (!p.groupAssignments || typeof p.groupAssignments !== 'object') p.groupAssignments = {};
    p.groupAssignments['health:' + key(id(added))] = scope.groupId;
    Object.assign(scope, { combinationUid: id(added), combinationTrace: cp(response), calculatedAt: o.at });
    scope.combinationSignature = signature(p, scope);
    return scope;
  }

  /** Brings a dossier to schema 2 (in place); the same upgrade as the loading normalisation. */
  function upgrade(p) {
    return root.TLNProject.upgrade(p);
  }

  root.TLNAnalysis = Object.freeze({
    upgrade, analyse, group, assessScope, registry, timeInfo, union, minute, sources, signature,
    sourceData, valid, classH, judgmentH, classS, fmt, stable, measureLabels: MEASURE_LABELS, prepareExport,
    combinationRequest, adopt, remember,
    arr, has, num, id, kind, cp,
  });
})(globalThis);
