/* What goes beyond one substance in one form: the Note 5 combination and the Note 7 additive
   synthesis with their checks, the fingerprint that ties a synthesis or a scenario to its
   sources, the alternative scenarios (computed copies: the source record never changes) and the
   improvement actions of the management part. Pure: ids and times are passed in.
   Publishes MVSynthesis and mv32Fingerprint. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;

  const FINGERPRINT_KEYS = [
    'uid', 'model', 'recordType', 'applicability', 'nome', 'h', 'p', 'chemicalType', 'pBasis32', 'props', 'qty',
    'qtyValue', 'qtyBis', 'uso', 'ctrl', 'ctrlBis', 'time', 'timeMinutes', 'dist', 'distanceMeters', 'evalMode',
    'contact', 'skinRelevance', 'skinContactPossible', 'skinBasis', 'agentsList', 'emissionLevel', 'contextSnapshot',
    'controlValidation', 'cmrStatus', 'sdsReference', 'referenceScenario', 'material', 'processType',
    'processDescription', 'operatingTemperature', 'emissionReason', 'applicabilityReason', 'Rcum',
  ];
  const MIN_TEXT = 15;
  const SCENARIO_STATUS = 'Ipotetico · da verificare';
  const ADDITIVE_H = 'Caso additivo specifico: esposizione diretta + sorgente a distanza';

  function text(value) {
    return value === null || value === undefined ? '' : String(value).trim();
  }
  function idOf(record) {
    return record ? record.uid || record.id || null : null;
  }
  function ctxOf(record) {
    return (record && record.contextSnapshot) || {};
  }
  function sameContext(records) {
    const first = ctxOf(records[0]);
    return records.every((r) => {
      const c = ctxOf(r);
      return text(c.mans) === text(first.mans) && text(c.sito) === text(first.sito) && text(c.data) === text(first.data);
    });
  }
  function withResults(record) {
    return Object.assign(record, root.computeRecord(U.deepCopy(record)));
  }

  /** JSON of [key, value] pairs in a fixed key order; compared as text to detect changed sources. */
  function fingerprint(record) {
    const r = record && typeof record === 'object' ? record : {};
    return JSON.stringify(FINGERPRINT_KEYS.map((key) => [key, r[key] === undefined ? null : r[key]]));
  }
  function fingerprints(sources) {
    return sources.map((s) => ({ uid: idOf(s), fingerprint: fingerprint(s) }));
  }

  /** Individual records that are applicable with a finite R, in list order. */
  function eligibleIndividuals(records) {
    return (records || []).filter((r) => r && (!r.recordType || r.recordType === 'individual')
      && r.applicability === 'applicable' && U.isNum(r.Rcum));
  }

  // ---- Note 5 combination ----------------------------------------------------------------

  /**
   * First refusal of a combination request, or null. `sources` are the ticked records,
   * `total` the total de-duplicated minutes, `confirmed` the completeness confirmation.
   */
  function combinationIssue(sources, total, confirmed, reason) {
    const picked = eligibleIndividuals(sources);
    if (picked.length < 2 || picked.length !== sources.length) return 'Seleziona almeno due valutazioni individuali applicabili.';
    if (picked.some((r) => !(r.Rcum < 15))) {
      return 'La combinazione secondo il metodo è richiesta quando tutti i singoli agenti selezionati risultano irrilevanti (R < 15).';
    }
    if (!sameContext(picked)) {
      return 'Le righe selezionate non appartengono allo stesso lavoratore/mansione, reparto/sito e data di valutazione. Uniformare il contesto prima della combinazione.';
    }
    const minutes = U.toNumber(total);
    if (!(minutes > 0)) return 'Inserisci il tempo complessivo effettivo e de-duplicato della combinazione.';
    // A source without its own time cannot be compared with the total: never compare with a missing number.
    const untimed = picked.filter((r) => !(U.isNum(r.timeMinutes) && r.timeMinutes > 0));
    if (untimed.length) {
      return 'Tempo effettivo individuale non registrato per: ' + untimed.map((r) => text(r.nome)).join(', ') + '. Completare le schede sorgente prima della combinazione.';
    }
    if (minutes < Math.max(...picked.map((r) => r.timeMinutes))) return 'Il tempo complessivo non può essere inferiore al maggiore tempo individuale.';
    if (minutes > 1440) return 'Il tempo complessivo non può superare 1440 minuti/giorno.';
    if (!confirmed) {
      return 'Conferma che le righe costituiscono l’insieme completo degli agenti pertinenti nella stessa giornata/scenario e che il tempo non duplica fasi simultanee.';
    }
    if (text(reason).length < MIN_TEXT) return 'Documenta le fasi comprese e il criterio con cui è stato ricavato il tempo complessivo.';
    return null;
  }

  /** The question to confirm when the total exceeds the sum of the individual minutes, or null. */
  function combinationSumQuestion(sources, total) {
    const sum = sources.reduce((acc, r) => acc + r.timeMinutes, 0);
    return sum > 0 && U.toNumber(total) > sum
      ? 'Il tempo complessivo supera la somma dei tempi individuali registrati. Confermare solo se il dato è documentato.'
      : null;
  }

  /**
   * The combination record of the engine's own command, built by the Note 5 computation: the
   * determining source's parameters at the total time.
   */
  function buildCombination(sources, total, reason, uid) {
    const plan = root.mvNote5Combination(sources, U.toNumber(total));
    return root.mvCombinationRecord(sources, plan, { uid, reason: text(reason), confirmed: true, fingerprint });
  }

  // ---- Note 7 additive -------------------------------------------------------------------

  /** First refusal of an additive request, or null. */
  function additiveIssue(direct, indirect, confirmed, reason) {
    if (!direct || !indirect || idOf(direct) === idOf(indirect)) return 'Seleziona due valutazioni distinte.';
    if (!confirmed) return 'Conferma la simultaneità e la natura diretta/indiretta delle esposizioni.';
    if (text(reason).length < MIN_TEXT) return 'Descrivi e motiva puntualmente la simultaneità.';
    if (eligibleIndividuals([direct, indirect]).length !== 2) return 'Sorgenti non valide.';
    if (Number(direct.dist) !== 1) return 'La riga indicata come esposizione diretta deve avere d=1 (<1 m dalla propria sorgente).';
    if (!(Number(indirect.dist) < 1)) return 'La sorgente indiretta deve essere valutata a distanza (d<1).';
    if (Number(indirect.Ecute) > 0) {
      return 'La sorgente indiretta a distanza deve rappresentare un\'esposizione inalatoria: selezionare una riga con Ecute = 0 oppure effettuare una valutazione separata.';
    }
    if (!sameContext([direct, indirect])) {
      return 'Le due sorgenti non appartengono allo stesso lavoratore/mansione, reparto/sito e data di valutazione.';
    }
    return null;
  }

  function buildAdditive(direct, indirect, reason, uid) {
    const why = text(reason);
    return withResults({
      uid,
      recordType: 'additive',
      applicability: 'applicable',
      model: 'sintesi',
      nome: 'Additività — ' + text(direct.nome) + ' + ' + text(indirect.nome),
      h: ADDITIVE_H,
      p: null,
      directUid: idOf(direct),
      directName: text(direct.nome),
      directR: direct.Rcum,
      indirectUid: idOf(indirect),
      indirectName: text(indirect.nome),
      indirectR: indirect.Rcum,
      additiveR: direct.Rcum + indirect.Rcum,
      additiveReason: why,
      additiveKey: idOf(direct) + '|' + idOf(indirect),
      contextSnapshot: U.deepCopy(ctxOf(direct)),
      referenceScenario: why,
      sourceFingerprints32: fingerprints([direct, indirect]),
      simultaneousConfirmed: true,
      calculationVersion: '3.2.0',
    });
  }

  /**
   * The record list with `record` in place of the synthesis of the same key (combinationKey or
   * additiveKey), or appended. Returns { records, replaced }.
   */
  function upsertSynthesis(records, record) {
    const keyField = record.recordType === 'additive' ? 'additiveKey' : 'combinationKey';
    const at = records.findIndex((r) => r && r.recordType === record.recordType && r[keyField] === record[keyField]);
    const next = records.slice();
    if (at >= 0) next[at] = record; else next.push(record);
    return { records: next, replaced: at >= 0 };
  }

  // ---- alternative scenarios -------------------------------------------------------------

  /** Individual numeric records, the only ones a scenario may compare. */
  function scenarioSources(records) {
    return (records || []).filter((r) => r && (!r.recordType || r.recordType === 'individual')
      && r.applicability === 'applicable' && !r.legacyReview && U.isNum(r.Rcum) && r.Rcum >= 0.1);
  }

  function given(value) {
    return text(value) !== '';
  }

  /**
   * A scenario from the dialog's values { name, sourceId, time, distance, qty, ctrl, emission,
   * notes } (texts; empty = unchanged). Throws the refusal as an Error.
   */
  function buildScenario(records, input, options) {
    const sources = scenarioSources(records);
    if (!sources.length) throw new Error('Serve almeno una scheda individuale completa e numericamente applicabile.');
    if (!given(input.name)) throw new Error('Indica il nome del confronto.');
    const source = sources.find((r) => idOf(r) === input.sourceId);
    if (!source) throw new Error('Seleziona la scheda sorgente.');
    const notes = text(input.notes);
    if (notes.length < MIN_TEXT) throw new Error('Descrivi motivazione e condizioni di efficacia (almeno 15 caratteri).');
    const before = U.deepCopy(source);
    const after = U.deepCopy(before);
    const processModel = after.model === 'attivita';
    if (given(input.time)) {
      const minutes = U.toNumber(input.time);
      if (!(minutes > 0 && minutes <= 1440)) throw new Error('Tempo non valido.');
      after.timeMinutes = minutes;
      after.time = root.mvTimeClass(minutes);
    }
    if (given(input.distance)) {
      const metres = U.toNumber(input.distance);
      if (!(metres !== null && metres >= 0)) throw new Error('Distanza non valida.');
      after.distanceMeters = metres;
      after.dist = Number(root.mvDistanceClass(metres));
    }
    if (given(input.qty)) {
      const kg = U.toNumber(input.qty);
      if (!(kg > 0)) throw new Error('Quantità non valida.');
      after.qtyValue = kg;
      if (processModel) after.qtyBis = root.mvQtyClassProcess(kg); else after.qty = root.mvQtyClassStandard(kg);
    }
    if (given(input.ctrl)) {
      if (processModel) after.ctrlBis = input.ctrl; else after.ctrl = input.ctrl;
    }
    if (processModel && given(input.emission)) {
      after.emissionLevel = input.emission;
      after.emissionReason = notes;
    }
    after.controlValidation = Object.assign({}, after.controlValidation, { basis: notes });
    after.referenceScenario = 'SCENARIO IPOTETICO: ' + notes;
    let computed;
    try {
      computed = root.computeRecord(U.deepCopy(after));
    } catch (_) {
      computed = null;
    }
    if (!computed || !(U.isNum(computed.Rcum) && computed.Rcum >= 0.1)) {
      throw new Error('Le condizioni non producono un risultato applicabile: verifica il metodo.');
    }
    return {
      id: options.id,
      sourceId: idOf(source),
      name: text(input.name),
      status: SCENARIO_STATUS,
      notes,
      before,
      after: Object.assign(after, computed),
      createdAt: options.now,
    };
  }

  /** Rows of the scenario detail: parameter, initial value, alternative value. */
  const SCENARIO_DETAIL_FIELDS = ['nome', 'model', 'p', 'timeMinutes', 'distanceMeters', 'qtyValue', 'ctrl', 'ctrlBis', 'emissionLevel', 'C', 'I', 'Einal', 'Rcute', 'Rcum'];
  function scenarioDetail(scenario) {
    return SCENARIO_DETAIL_FIELDS.map((field) => ({ field, before: (scenario.before || {})[field], after: (scenario.after || {})[field] }));
  }

  // ---- improvement actions ---------------------------------------------------------------

  const ACTION_FIELDS = ['title', 'recordId', 'owner', 'priority', 'due', 'status', 'verified', 'evidence', 'validator', 'hierarchy', 'resources', 'indicator', 'notes'];

  /** The action `form` merged over `action` (a new one gets `id`). Throws the refusal as an Error. */
  function saveAction(action, form, id) {
    const merged = Object.assign({}, action || {});
    for (const field of ACTION_FIELDS) if (form[field] !== undefined) merged[field] = text(form[field]);
    if (!merged.id) merged.id = id;
    if (!merged.title) throw new Error('Inserisci il titolo dell’intervento.');
    if (merged.status === 'Verificata' && (!merged.evidence || !merged.validator || !merged.verified)) {
      throw new Error('Per verificare l’efficacia servono evidenza, verificatore e data.');
    }
    return merged;
  }

  /** The name shown for an action's scope: the record's name, an orphan link, or the whole project. */
  function actionScope(action, records) {
    if (!action.recordId) return 'Generale del progetto';
    const record = (records || []).find((r) => idOf(r) === action.recordId);
    return record ? text(record.nome) : 'Collegamento orfano';
  }

  root.MVSynthesis = Object.freeze({
    FINGERPRINT_KEYS,
    fingerprint, eligibleIndividuals,
    combinationIssue, combinationSumQuestion, buildCombination,
    additiveIssue, buildAdditive, upsertSynthesis,
    scenarioSources, buildScenario, scenarioDetail,
    saveAction, actionScope,
  });
  root.mv32Fingerprint = fingerprint;
})(globalThis);
