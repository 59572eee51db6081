/* Exposure indices and risk of the health engine: value-set indices, classes from measured
   numbers, `computeRecord` for the additive, excluded, activity and Standard branches, the five
   R bands (`classify`), the result format (`mv32Format`) and the preview arithmetic of the
   form being edited. Pure and exact: nothing is rounded. Publishes page-global functions. */
(function (root) {
  'use strict';

  const D = root.MVData;
  const U = root.TLNUtil;
  const FACTORS = D.PARAMS.dist.map((o) => Number(o.value));

  function indexIn(set) {
    const values = D.PARAMS[set].map((o) => o.value);
    return (value) => {
      const i = values.indexOf(value);
      return i < 0 ? undefined : i;
    };
  }
  const idxProps = indexIn('props');
  const idxQty = indexIn('qty');
  const idxQtyBis = indexIn('qtyBis');
  const colUso = indexIn('uso');
  const colCtrl = indexIn('ctrl');
  const colCtrlBis = indexIn('ctrlBis');
  const colTime = indexIn('time');
  const colCute = indexIn('contact');

  /* Classes of measured numbers; '' when no class can be derived. */
  function mvQtyClassStandard(value) {
    const n = U.toNumber(value);
    if (n === null || n <= 0) return '';
    if (n < 0.1) return '<0.1';
    if (n < 1) return '0.1–1';
    if (n < 10) return '1–10';
    return n <= 100 ? '10–100' : '>100';
  }
  function mvQtyClassProcess(value) {
    const n = U.toNumber(value);
    if (n === null || n <= 0) return '';
    if (n < 10) return '<10';
    return n <= 100 ? '10-100' : '>100';
  }
  function mvTimeClass(value) {
    const n = U.toNumber(value);
    if (n === null || n <= 0) return '';
    if (n < 15) return '<15';
    if (n < 120) return '15–120';
    if (n < 240) return '120–240';
    return n <= 360 ? '240–360' : '>360';
  }
  function mvDistanceClass(value) {
    const n = U.toNumber(value);
    if (n === null || n < 0) return '';
    if (n < 1) return '1';
    if (n < 3) return '0.75';
    if (n < 5) return '0.5';
    return n < 10 ? '0.25' : '0.1';
  }

  function representative(set) {
    return (cls) => (Object.prototype.hasOwnProperty.call(D.REPRESENTATIVE[set], cls) ? D.REPRESENTATIVE[set][cls] : null);
  }
  const mvApproxQtyStandard = representative('qty');
  const mvApproxQtyProcess = representative('qtyBis');
  const mvApproxMinutes = representative('time');
  const mvApproxDistance = representative('dist');

  /** The distance factor d of a stored `dist` (text or number), or null. */
  function distanceFactor(dist) {
    if (typeof dist !== 'number' && typeof dist !== 'string') return null;
    const n = U.toNumber(dist);
    return n !== null && FACTORS.includes(n) ? n : null;
  }

  /** The method's band of R; "—" for anything below 0.1 or not a number. */
  function classify(value) {
    const r = typeof value === 'number' && Number.isFinite(value) ? value : NaN;
    let band = D.R_NONE;
    if (r >= 0.1 && r < 15) band = D.R_BANDS[0];
    else if (r >= 15 && r < 21) band = D.R_BANDS[1];
    else if (r >= 21 && r <= 40) band = D.R_BANDS[2];
    else if (r > 40 && r <= 80) band = D.R_BANDS[3];
    else if (r > 80) band = D.R_BANDS[4];
    return { lab: band.lab, cls: band.cls, full: band.full };
  }

  /** Result text: two decimals, more only just beside a threshold; "—" when missing. */
  function mv32Format(value) {
    let n = NaN;
    if (typeof value === 'number') n = value;
    else if (typeof value === 'string' && value.trim() !== '') n = U.toNumber(value) ?? NaN;
    if (!Number.isFinite(n)) return U.MISSING;
    const near = D.R_THRESHOLDS.find((t) => n !== t && Math.abs(n - t) <= 0.01);
    if (near === undefined) return U.formatNumber(n, 2);
    // Round away from the threshold, so that a value beside it never reads as the threshold.
    return (n < near ? NEAR_BELOW : NEAR_ABOVE).format(n);
  }
  const NEAR_BELOW = new Intl.NumberFormat('it-IT', { minimumFractionDigits: 2, maximumFractionDigits: 8, roundingMode: 'trunc' });
  const NEAR_ABOVE = new Intl.NumberFormat('it-IT', { minimumFractionDigits: 2, maximumFractionDigits: 8, roundingMode: 'expand' });

  function need(value, message) {
    if (value === undefined || value === null) throw new Error(message);
    return value;
  }

  function processFailure(derived) {
    switch (derived.status) {
      case 'excluded_cmr': return 'Agente C/M/R 1A–1B presente: la valutazione resta fuori dal calcolo numerico.';
      case 'unknown_cmr': return 'Completare lo screening C/M/R 1A–1B di tutti gli agenti.';
      case 'missing_emission': return 'Entità di emissione non definita.';
      case 'error': return derived.errors.join('; ');
      default: return 'Nessun agente inalatorio/sistemico con score valido per il P di processo.';
    }
  }

  const EMPTY_INDICES = { D: null, U: null, C: null, I: null, Einal: null, Ecute: null };

  function additive(rec) {
    // A missing source R gives no result, never a sum that reads it as 0.
    const direct = U.toNumber(rec.directR);
    const indirect = U.toNumber(rec.indirectR);
    const r = direct !== null && indirect !== null ? direct + indirect : null;
    return Object.assign({}, EMPTY_INDICES, { Rinal: r, Rcute: 0, Rcum: r, klass: classify(r) });
  }

  function excluded(rec) {
    const a = rec.applicability;
    const lab = a === 'excluded_cmr' ? D.CMR_EXCLUSION_LABEL : a === 'legacy_review' ? D.LEGACY_LABEL : D.NOT_APPLICABLE_LABEL;
    const reason = typeof rec.exclusionReason === 'string' ? rec.exclusionReason.trim() : '';
    return Object.assign({}, EMPTY_INDICES, {
      Rinal: null, Rcute: null, Rcum: null,
      klass: { lab, cls: a === 'legacy_review' ? 'status-review' : 'status-excluded', full: reason || lab, excluded: true },
    });
  }

  function factorOf(rec) {
    return need(distanceFactor(rec.dist), 'Fattore distanza d non valido.');
  }
  function timeIndex(rec) {
    return need(colTime(rec.time), 'Classe di tempo di esposizione non valida.');
  }

  function activity(rec) {
    const derived = root.mvDeriveProcessP(rec.agentsList, rec.emissionLevel);
    if (derived.status !== 'ok') throw new Error(processFailure(derived));
    const p = derived.p;
    const d = factorOf(rec);
    const q = need(idxQtyBis(rec.qtyBis), 'Classe di quantità del materiale di partenza non valida.');
    const c = need(colCtrlBis(rec.ctrlBis), 'Tipologia di controllo non valida.');
    const t = timeIndex(rec);
    const C = D.MAT_C_BIS[q][c];
    const I = D.MAT_I[C - 1][t];
    const Einal = I * d;
    const Rinal = p * Einal;
    return { p, D: null, U: null, C, I, Einal, Ecute: 0, Rinal, Rcute: 0, Rcum: Rinal, klass: classify(Rinal) };
  }

  function standard(rec) {
    const p = U.toNumber(rec.p);
    if (p === null || !(p > 0)) throw new Error('P non valido: determinare P con il wizard.');
    const d = factorOf(rec);
    const pr = need(idxProps(rec.props), 'Proprietà chimico-fisiche non valide.');
    const q = need(idxQty(rec.qty), 'Classe di quantità non valida.');
    const u = need(colUso(rec.uso), 'Tipologia d’uso non valida.');
    const c = need(colCtrl(rec.ctrl), 'Tipologia di controllo non valida.');
    const t = timeIndex(rec);
    if (rec.evalMode !== 'einail' && rec.evalMode !== 'einail_ecute') throw new Error('Vie di esposizione da valutare non indicate.');
    const Dv = D.MAT_D[pr][q];
    const Uv = D.MAT_U[Dv - 1][u];
    const C = D.MAT_C[Uv - 1][c];
    const I = D.MAT_I[C - 1][t];
    const Einal = I * d;
    let Ecute = 0;
    if (rec.evalMode === 'einail_ecute') {
      const us = need(colUso(rec.usoCute || rec.uso), 'Tipologia d’uso per la via cutanea non valida.');
      const ct = need(colCute(rec.contact || 'nessuno'), 'Livello di contatto cutaneo non valido.');
      Ecute = D.CUTE_MAP[D.MAT_CUTE_Q[us][ct]];
    }
    const Rinal = p * Einal;
    const Rcute = p * Ecute;
    const Rcum = Ecute > 0 ? Math.sqrt(Rinal * Rinal + Rcute * Rcute) : Rinal;
    return { p, D: Dv, U: Uv, C, I, Einal, Ecute, Rinal, Rcute, Rcum, klass: classify(Rcum) };
  }

  /** Results of a record (to be merged over it); throws with the problem when inputs are invalid. */
  function computeRecord(rec) {
    if (!rec || typeof rec !== 'object') throw new Error('Dati della valutazione mancanti.');
    if (rec.recordType === 'additive') return additive(rec);
    if (rec.applicability !== undefined && rec.applicability !== null && rec.applicability !== '' && rec.applicability !== 'applicable') {
      return excluded(rec);
    }
    return rec.model === 'attivita' ? activity(rec) : standard(rec);
  }

  /**
   * Preview of the form being edited, from its plain values: { model, p, props, qty, uso, ctrl,
   * contact, evalMode, qtyBis, ctrlBis, time, dist, agents, emission }. Never throws.
   */
  function mvPreviewFromValues(values) {
    const v = values || {};
    const d = distanceFactor(v.dist);
    const preview = {
      model: v.model || '', hasP: false, P: 0, d: d === null ? 0 : d, time: v.time || '',
      qty: v.qty || '', qtyBis: v.qtyBis || '', dist: v.dist || '',
      D: null, U: null, C: null, I: null, Einal: 0, Ecute: 0, Rinal: 0, Rcute: 0, Rcum: 0, klass: classify(0), message: '',
    };
    const fail = (message) => Object.assign(preview, { message });
    if (!v.model) return fail('Selezionare il modello.');
    if (d === null || !v.time) return fail('Completare tempo e distanza.');
    let rec;
    let message;
    if (v.model === 'attivita') {
      const derived = root.mvDeriveProcessP(v.agents, v.emission);
      if (derived.status !== 'ok' || !v.qtyBis || !v.ctrlBis) return fail('Completare P di processo, quantità e controllo.');
      rec = { model: 'attivita', agentsList: v.agents, emissionLevel: v.emission, qtyBis: v.qtyBis, ctrlBis: v.ctrlBis,
        time: v.time, dist: v.dist, p: derived.p, applicability: 'applicable' };
      message = 'P di processo calcolato secondo emissione/score.';
    } else {
      const p = U.toNumber(v.p);
      if (p === null || !(p > 0) || !v.props || !v.qty || !v.uso || !v.ctrl || !v.evalMode) {
        return fail('Completare P e parametri Standard.');
      }
      rec = { model: v.model, p, props: v.props, qty: v.qty, uso: v.uso, usoCute: v.uso, ctrl: v.ctrl,
        contact: v.contact || 'nessuno', evalMode: v.evalMode, time: v.time, dist: v.dist };
      message = 'Anteprima calcolata.';
    }
    try {
      const r = computeRecord(rec);
      return Object.assign(preview, {
        hasP: true, P: r.p, D: r.D, U: r.U, C: r.C, I: r.I, Einal: r.Einal, Ecute: r.Ecute,
        Rinal: r.Rinal, Rcute: r.Rcute, Rcum: r.Rcum, klass: r.klass, message,
      });
    } catch (err) {
      return fail(err.message);
    }
  }

  Object.assign(root, {
    MAT_D: D.MAT_D, MAT_U: D.MAT_U, MAT_C: D.MAT_C, MAT_I: D.MAT_I, MAT_C_BIS: D.MAT_C_BIS,
    MAT_CUTE_Q: D.MAT_CUTE_Q, CUTE_MAP: D.CUTE_MAP,
    idxProps, idxQty, idxQtyBis, colUso, colCtrl, colCtrlBis, colTime, colCute,
    mvQtyClassStandard, mvQtyClassProcess, mvTimeClass, mvDistanceClass,
    mvApproxQtyStandard, mvApproxQtyProcess, mvApproxMinutes, mvApproxDistance,
    mvDistanceFactor: distanceFactor, computeRecord, classify, mv32Format, mvPreviewFromValues,
  });
})(globalThis);
