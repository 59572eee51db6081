/* Earlier generations of the safety engine, read only: the first generation's ("V2") archive
   with its migration into the single-evaluation archive (content fingerprints, log, all or
   nothing), the single-evaluation archive of the previous generation (save, import, export)
   and the conversion of any historical entry into a new dossier copy.
   No DOM; stores are TLNEngineStorage stores, time and identifiers come from `env`.
   Publishes KSV5Legacy. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const B = root.KSV5Block;
  const A = root.KSV5Archive;
  const C = root.KSCatalogue;
  const Q = root.KSQualify;
  const S = root.KSSynthesis;
  const P = root.KSPlan;

  const V2 = A.SOURCE_V2;
  const V2_INDEX = V2 + ':INDEX';
  const V2_ITEM = V2 + ':ITEM:';
  const NS = A.APP_NS;
  const NS_INDEX = NS + ':INDEX';
  const NS_ITEM = NS + ':ITEM:';
  const NS_DRAFT = NS + ':DRAFT';
  const LOG = NS + ':LEGACY_V2_MIGRATION_LOG';
  const NOTICE = NS + ':LEGACY_V2_NOTICE_SIGNATURE';
  const V4 = A.SOURCE_V4 + ':';
  const QUOTA_BYTES = 5 * 1024 * 1024;

  const MSG_UNREADABLE = 'Elemento non leggibile o mancante.';
  const MSG_FORMAT = 'Formato non riconosciuto come salvataggio della versione iniziale.';
  const MSG_GONE = 'Elemento indicizzato ma non più presente nel LocalStorage.';
  const MSG_OUTSIDE = 'Elemento V2 recuperato fuori indice';
  const MSG_CHANGED = 'Il salvataggio V2 risulta modificato dopo una precedente migrazione: è disponibile una nuova importazione controllata.';
  const MSG_DUPLICATE = 'Elemento già migrato con lo stesso contenuto; duplicato evitato.';
  const MSG_Q44 = 'La versione iniziale non memorizzava la gravità della domanda 44: viene proposta “Migliorabile” e deve essere verificata.';
  const MSG_NO_CODE = 'Nessuna frase H/EUH compatibile risulta selezionata: verificare la SDS prima di ricalcolare.';
  const MSG_LE = 'LE assente o non valido: viene impostato il valore 1.';
  const MSG_LC = 'LC assente o non valido: viene impostato il valore 10.';
  const MSG_NOT_RECOGNISED = 'Il file non contiene una valutazione, un backup o un archivio V2 riconosciuti.';
  const MSG_FAILED = 'Migrazione annullata: l’archivio è stato ripristinato come prima dell’importazione. Causa: ';

  const V2_RAW_TYPE = 'RoriduvEzadoreLegacyV2Backup';
  const EVALUATION_TYPE = 'RoriduvEzadoreEvaluation';
  const ARCHIVE_TYPE = 'RoriduvEzadoreBackup';

  function isObject(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
  }

  const text = (value) => (value === undefined || value === null ? '' : String(value));
  const parse = (t) => root.TLNEngineStorage.parseJson(t);

  /** 32-bit FNV-1a over the UTF-16 code units of `t`, in base 36. */
  function legacyHash(t) {
    let h = 2166136261;
    const s = text(t);
    for (let i = 0; i < s.length; i += 1) {
      h ^= s.charCodeAt(i);
      h = Math.imul(h, 16777619) >>> 0;
    }
    return h.toString(36);
  }

  /** Record id (else item id, else "legacy"), ":" and the hash of the raw text (else of when, name, form). */
  function legacyFingerprint(id, item, raw) {
    const owner = text(id) || (isObject(item) && text(item.id)) || 'legacy';
    const source = typeof raw === 'string' ? raw : JSON.stringify({ when: item && item.when, name: item && item.name, form: item && item.form });
    return owner + ':' + legacyHash(source);
  }

  function isV2Item(item) {
    return isObject(item) && isObject(item.form) && item.form.fields === undefined;
  }

  /** Every migration of a log entry, newest first (its history holds the latest one too). */
  function migrationsOf(entry) {
    if (!isObject(entry)) return [];
    const history = Array.isArray(entry.history) ? entry.history.filter(isObject) : [];
    return history.some((m) => m.premiumId === entry.premiumId) ? history : [entry].concat(history);
  }

  /** Codes of a V2 form: a list, or a text separated by ";", "," or "|"; normalised, unique. */
  function legacyCodes(form) {
    const raw = form.hphrases !== undefined ? form.hphrases : form['hphrases[]'] !== undefined ? form['hphrases[]'] : form.selectedH;
    const list = Array.isArray(raw) ? raw : text(raw).split(/[;,|]/);
    return [...new Set(list.map(Q.normalizeCode).filter(Boolean))];
  }

  const YES = ['si', 'sì', 'yes', 'true', '1'];
  const NO = ['no', 'false', '0'];
  const NP = ['np', 'n.p.', 'non pertinente', 'nonpertinente', 'na', 'n/a'];

  /** si / no / np of a V2 answer; null when missing (undefined, null, "") or unrecognised. */
  function normalizeAnswer(value) {
    const t = text(value).trim().toLowerCase();
    if (YES.includes(t)) return 'si';
    if (NO.includes(t)) return 'no';
    if (NP.includes(t)) return 'np';
    return null;
  }

  function missingValue(value) {
    return value === undefined || value === null || text(value).trim() === '';
  }

  /** LE and LC of a V2 form, with the flag telling whether they were valid. */
  function parameters(form) {
    const le = text(form.le).trim();
    const lc = text(form.lc).trim();
    const leOk = ['1', '2', '3', '4'].includes(le);
    const lcOk = ['10', '25', '60', '100'].includes(lc);
    return { le: leOk ? le : '1', lc: lcOk ? lc : '10', leOk, lcOk };
  }

  /**
   * The migration record of one V2 item. source: { id, meta (index entry's meta), indexName,
   * item, raw, error }; log: the migration log.
   */
  function makeLegacyRecord(source, log) {
    const src = source || {};
    const item = src.item;
    const meta = isObject(src.meta) ? src.meta : {};
    const fingerprint = legacyFingerprint(src.id, item, src.raw);
    const entry = isObject(log) ? log[text(src.id)] : null;
    const migrations = migrationsOf(entry);
    const alreadyMigrated = migrations.some((m) => !m.fingerprint || m.fingerprint === fingerprint);
    const warnings = [];
    if (entry && !alreadyMigrated) warnings.push(MSG_CHANGED);
    const rec = {
      id: text(src.id), meta, item: item || null, raw: typeof src.raw === 'string' ? src.raw : null,
      valid: false, error: src.error || '', warnings, alreadyMigrated, migratedInfo: alreadyMigrated ? entry : null,
      name: (isObject(item) && text(item.name).trim()) || text(src.indexName).trim() || 'Valutazione senza nome',
      when: isObject(item) ? text(item.when) : '', company: '', job: '', chemical: '',
      selectedH: [], supportedH: [], unsupportedH: [], missingQuestions: [], unrecognisedAnswers: [], fingerprint,
    };
    if (rec.error) return rec;
    if (!isObject(item)) { rec.error = MSG_UNREADABLE; return rec; }
    if (!isV2Item(item)) { rec.error = MSG_FORMAT; return rec; }
    const form = item.form;
    const itemMeta = isObject(item.meta) ? item.meta : {};
    rec.valid = true;
    rec.company = text(form.companyName).trim() || text(itemMeta.company).trim() || text(meta.company).trim();
    rec.job = text(form.job).trim() || text(itemMeta.job).trim() || text(meta.job).trim();
    rec.chemical = text(form.chemical).trim();
    rec.selectedH = legacyCodes(form);
    rec.supportedH = Q.operativeCodes(rec.selectedH);
    rec.unsupportedH = rec.selectedH.filter((c) => !rec.supportedH.includes(c));
    if (rec.unsupportedH.length) warnings.push('Codici non selezionabili nella versione attuale: ' + rec.unsupportedH.join(', ') + '.');
    // A missing or unrecognised answer is never replaced by a favourable one: the question
    // stays unanswered, which keeps the scenario from any result until it is answered.
    for (const q of C.QUESTIONS) {
      const value = form['q' + q.number];
      if (missingValue(value)) rec.missingQuestions.push(q.number);
      else if (normalizeAnswer(value) === null) rec.unrecognisedAnswers.push({ question: q.number, value: text(value) });
    }
    if (rec.missingQuestions.length) {
      warnings.push('Risposte mancanti, lasciate senza risposta e da completare: ' + rec.missingQuestions.join(', ') + '.');
    }
    if (rec.unrecognisedAnswers.length) {
      warnings.push('Risposte non riconosciute, lasciate senza risposta e da completare: '
        + rec.unrecognisedAnswers.map((u) => u.question + ' («' + u.value + '»)').join(', ') + '.');
    }
    if (normalizeAnswer(form.q44) === 'si') warnings.push(MSG_Q44);
    if (normalizeAnswer(form.q1) === 'si' && rec.supportedH.length === 0) warnings.push(MSG_NO_CODE);
    const par = parameters(form);
    if (!par.leOk) warnings.push(MSG_LE);
    if (!par.lcOk) warnings.push(MSG_LC);
    return rec;
  }

  function validDate(value) {
    const d = new Date(text(value));
    return text(value) && !Number.isNaN(d.getTime()) ? d : null;
  }

  function localDay(d) {
    const pad = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
  }

  function wasCalculated(item) {
    return item.hasResult === true || (typeof item.resultHTML === 'string' && item.resultHTML.trim() !== '');
  }

  /**
   * A valid migration record as a single evaluation (the scenario state format). A calculated
   * V2 item is evaluated again by the current rules (never its stored result); without every
   * answer it stays uncalculated.
   */
  function convertLegacyRecord(rec, env) {
    if (!rec || !rec.valid) throw new Error(rec && rec.error ? rec.error : MSG_UNREADABLE);
    const form = rec.item.form;
    const date = validDate(rec.item.when || rec.when);
    const now = U.nowIso(env && env.now);
    const state = B.newState(rec.name, env);
    const answers = {};
    for (const q of C.QUESTIONS) {
      const a = normalizeAnswer(form['q' + q.number]);
      if (a) answers[q.number] = a;
    }
    const par = parameters(form);
    Object.assign(state.form.fields, {
      companyName: rec.company, job: rec.job, chemical: rec.chemical,
      evaluationDate: date ? localDay(date) : U.todayIso(env && env.now), documentCode: '', revision: '00',
      evaluator: text(form.evaluator), scenarioNotes: text(form.description || form.scenarioNotes),
      le: par.le, lc: par.lc, postLe: par.le, postLc: par.lc,
      extra44Input: text(form['#extra44Input'] !== undefined ? form['#extra44Input'] : form.extra44Input), q44Severity: 'Migliorabile',
    });
    state.form.answers = answers;
    state.form.selectedH = rec.supportedH.slice();
    state.createdAt = date ? date.toISOString() : now;
    state.updatedAt = now;
    let result = null;
    if (wasCalculated(rec.item)) {
      try {
        result = S.calculateEvaluation({ answers, LE: par.le, LC: par.lc, selectedCodes: state.form.selectedH, q44Severity: 'Migliorabile', extra44: state.form.fields.extra44Input });
      } catch (_) {
        result = null;
      }
    }
    state.plan = result ? P.buildPlanFromResult(result, {}) : {};
    state.calculated = !!result;
    state.postEnabled = false;
    state.residualCalculated = false;
    state.migration = {
      source: V2, sourceId: rec.id, sourceVersion: rec.item.version === undefined ? null : rec.item.version,
      migratedAt: now, originalName: rec.name, unsupportedH: rec.unsupportedH.slice(), warnings: rec.warnings.slice(),
    };
    return { state, result };
  }

  /** Name + " — migrata V2", numbered from (2) while the index already holds it (any case). */
  function uniqueMigratedName(name, index) {
    const base = (text(name).trim() || 'Valutazione') + ' — migrata V2';
    const taken = new Set((index || []).map((e) => text(e && e.name).toLowerCase()));
    let candidate = base;
    for (let n = 2; taken.has(candidate.toLowerCase()); n += 1) candidate = base + ' (' + n + ')';
    return candidate;
  }

  async function readJson(store, key, fallback) {
    try {
      const value = await store.get(key);
      return value === null ? fallback : value;
    } catch (_) {
      return fallback;
    }
  }

  /** Every V2 record visible to the store (index first, then items outside it), newest first. */
  async function getLegacyArchiveRecords(store) {
    const log = await readJson(store, LOG, {});
    let index = [];
    const indexError = [];
    try {
      const value = await store.get(V2_INDEX);
      if (Array.isArray(value)) index = value.filter(isObject);
    } catch (err) {
      indexError.push(err.message);
    }
    const sources = index.map((e) => ({ id: text(e.id), indexName: text(e.name), meta: e.meta }));
    const known = new Set(sources.map((s) => s.id));
    for (const key of await store.keys(V2_ITEM)) {
      const id = key.slice(V2_ITEM.length);
      if (!known.has(id)) { sources.push({ id, indexName: MSG_OUTSIDE }); known.add(id); }
    }
    const records = [];
    for (const src of sources) {
      const raw = await store.getText(V2_ITEM + src.id);
      let item = null;
      let error = '';
      if (raw === null) error = MSG_GONE;
      else {
        try { item = parse(raw); } catch (err) { error = 'JSON non leggibile: ' + err.message; }
      }
      records.push(makeLegacyRecord(Object.assign({}, src, { item, raw, error }), log));
    }
    return records.sort((a, b) => (a.when < b.when ? 1 : a.when > b.when ? -1 : 0));
  }

  /** Figures of a list of V2 records: total, ready, migrated, invalid. */
  function legacyArchiveSummary(records) {
    return {
      total: records.length,
      ready: records.filter((r) => r.valid && !r.alreadyMigrated).length,
      migrated: records.filter((r) => r.valid && r.alreadyMigrated).length,
      invalid: records.filter((r) => !r.valid).length,
    };
  }

  /** "Pronto", "Già importato" or "Non leggibile". */
  function legacyStatus(rec) {
    if (!rec.valid) return 'Non leggibile';
    return rec.alreadyMigrated ? 'Già importato' : 'Pronto';
  }

  function legacyNoticeSignature(records) {
    return records.filter((r) => !r.valid || !r.alreadyMigrated)
      .map((r) => (r.valid ? r.fingerprint : 'invalid:' + r.id + ':' + legacyHash(r.raw !== null ? r.raw : r.error)))
      .sort().join('|');
  }

  function indexEntry(state, result, legacy) {
    const f = state.form.fields;
    return {
      id: state.id, name: state.name, createdAt: state.createdAt, updatedAt: state.updatedAt,
      company: f.companyName, job: f.job, chemical: f.chemical,
      riskClass: result && !result.notApplicable ? result.riskClass.number : null,
      lr: result && !result.notApplicable ? result.LR : null, legacy: !!legacy,
    };
  }

  /**
   * Migrates V2 records into the single-evaluation archive, all or nothing: when any write
   * fails, every item written is removed, the index and the log get back their exact previous
   * texts, and the call throws "Migrazione annullata…" with the cause. Resolves to the report
   * { imported: [{ name, id, warnings, result }], failed: [{ name, error }],
   *   skipped: [{ name, reason }], summary }.
   */
  async function importLegacyRecords(store, records, env) {
    const report = { imported: [], failed: [], skipped: [] };
    const before = { index: await store.getText(NS_INDEX), log: await store.getText(LOG) };
    const index = before.index === null ? [] : (() => { try { const v = parse(before.index); return Array.isArray(v) ? v : []; } catch (_) { return []; } })();
    const log = before.log === null ? {} : (() => { try { const v = parse(before.log); return isObject(v) ? v : {}; } catch (_) { return {}; } })();
    const written = [];
    try {
      for (const rec of records) {
        if (!rec.valid) { report.skipped.push({ name: rec.name, reason: rec.error }); continue; }
        if (rec.alreadyMigrated) { report.skipped.push({ name: rec.name, reason: MSG_DUPLICATE }); continue; }
        let converted;
        try {
          converted = convertLegacyRecord(rec, env);
        } catch (err) {
          report.failed.push({ name: rec.name, error: err.message });
          continue;
        }
        const { state, result } = converted;
        state.id = A.newId(env);
        state.name = uniqueMigratedName(rec.name, index);
        state.migration.legacyFingerprint = rec.fingerprint;
        state.migration.originalPreserved = true;
        await store.set(NS_ITEM + state.id, state, true);
        written.push(NS_ITEM + state.id);
        index.unshift(indexEntry(state, result, true));
        const migration = { premiumId: state.id, migratedAt: state.migration.migratedAt, name: state.name, fingerprint: rec.fingerprint, sourceWhen: rec.when };
        const earlier = migrationsOf(log[rec.id]).filter((m) => m.fingerprint && m.fingerprint !== rec.fingerprint)
          .map((m) => ({ premiumId: m.premiumId, migratedAt: m.migratedAt, name: m.name, fingerprint: m.fingerprint, sourceWhen: m.sourceWhen }));
        log[rec.id] = Object.assign({}, migration, { history: [migration].concat(earlier) });
        report.imported.push({ name: state.name, id: state.id, warnings: rec.warnings.slice(), result });
      }
      if (written.length) {
        await store.set(NS_INDEX, index, true);
        await store.set(LOG, log, true);
      }
    } catch (err) {
      await rollback(store, written, before);
      throw Object.assign(new Error(MSG_FAILED + err.message), { name: 'Migrazione' });
    }
    report.summary = {
      Importati: report.imported.length,
      Errori: report.failed.length,
      'Non convertibili': records.filter((r) => !r.valid).length,
      'Avvisi da verificare': report.imported.reduce((n, r) => n + r.warnings.length, 0),
    };
    return report;
  }

  async function restoreText(store, key, t) {
    if (t === null) await store.remove(key, true); else await store.setText(key, t, true);
  }

  /** Undoes an interrupted migration as far as the storage lets it. */
  async function rollback(store, written, before) {
    for (const key of written) {
      try { await store.remove(key, true); } catch (_) { /* already absent or storage gone */ }
    }
    for (const [key, t] of [[NS_INDEX, before.index], [LOG, before.log]]) {
      try { await restoreText(store, key, t); } catch (_) { /* the storage is gone: nothing was kept */ }
    }
  }

  /** The raw copy of the V2 archive, ready to download: { name, value }. */
  async function exportLegacyRawBackup(store, records, env) {
    const indexText = await store.getText(V2_INDEX);
    let index = null;
    try { index = indexText === null ? null : parse(indexText); } catch (_) { index = indexText; }
    const now = U.nowIso(env && env.now);
    return {
      name: 'backup_originale_TLN_S_SOURCEV2_' + now.slice(0, 10) + '.json',
      value: {
        type: V2_RAW_TYPE, sourceNamespace: V2, version: 2, exportedAt: now, index,
        items: records.filter((r) => r.valid).map((r) => Object.assign({}, r.item, { id: r.id })),
        unreadable: records.filter((r) => !r.valid).map((r) => ({ id: r.id, name: r.name, error: r.error, raw: r.raw })),
      },
    };
  }

  /** V2 records carried by a file, or null when the file is no V2 source. */
  function legacyRecordsFromPayload(value, log, env) {
    let items = null;
    if (isObject(value) && value.type === V2_RAW_TYPE && Array.isArray(value.items)) items = value.items;
    else if (Array.isArray(value) && value.some(isV2Item)) items = value;
    else if (isV2Item(value)) items = [value];
    else if (isObject(value) && Array.isArray(value.items) && value.items.some(isV2Item)) items = value.items;
    if (!items) return null;
    return items.map((item, i) => {
      const id = isObject(item) && text(item.id) ? text(item.id) : 'file-' + (i + 1) + '-' + A.newId(env);
      return makeLegacyRecord({ id, item: isObject(item) ? item : null, raw: JSON.stringify(item), indexName: isObject(item) ? text(item.name) : '' }, log);
    });
  }

  /* ---- the single-evaluation archive ---- */

  async function evaluationIndex(store) {
    const index = await readJson(store, NS_INDEX, []);
    return Array.isArray(index) ? index.filter(isObject) : [];
  }

  function isEvaluationState(value) {
    return isObject(value) && isObject(value.form) && isObject(value.form.fields) && isObject(value.form.answers);
  }

  /**
   * Saves an editor state in the single-evaluation archive (a new id when it has none or
   * options.asNew), moves its index entry to the top and clears the single-evaluation draft.
   * options: { name, asNew, result, env }. Resolves to { state, durable }.
   */
  async function saveEvaluation(store, value, options) {
    const opts = options || {};
    const state = U.deepCopy(value);
    if (opts.asNew || B.blank(state.id)) state.id = A.newId(opts.env);
    if (typeof opts.name === 'string' && opts.name.trim()) state.name = opts.name.trim();
    state.updatedAt = U.nowIso(opts.env && opts.env.now);
    const index = (await evaluationIndex(store)).filter((e) => e.id !== state.id);
    index.unshift(indexEntry(state, opts.result || null, !!state.migration));
    const durable = (await store.set(NS_ITEM + state.id, state)) && (await store.set(NS_INDEX, index));
    await store.remove(NS_DRAFT);
    return { state, durable };
  }

  /** The name proposed when saving: current name, else company — job — product, else "Valutazione" + today. */
  function proposedEvaluationName(state, asNew, env) {
    const f = (state.form && state.form.fields) || {};
    const current = text(state.name).trim();
    if (asNew && current) return current + ' — copia';
    if (current) return current;
    const parts = [f.companyName, f.job, f.chemical].map((x) => text(x).trim()).filter(Boolean);
    return parts.length ? parts.join(' — ') : 'Valutazione ' + U.formatDate(U.todayIso(env && env.now));
  }

  function exportEvaluation(state, env) {
    return { type: EVALUATION_TYPE, exportedAt: U.nowIso(env && env.now), item: U.deepCopy(state) };
  }

  async function exportEvaluationArchive(store, env) {
    const items = [];
    for (const entry of await evaluationIndex(store)) {
      const item = await readJson(store, NS_ITEM + text(entry.id), null);
      if (isObject(item)) items.push(item);
    }
    const now = U.nowIso(env && env.now);
    return { name: 'backup_roriduv_ezadore_' + now.slice(0, 10) + '.json', value: { type: ARCHIVE_TYPE, version: 5, exportedAt: now, items } };
  }

  /**
   * Imports a file into the single-evaluation archive: a V2 source is migrated (all or
   * nothing); an evaluation export, an archive backup or a bare state adds each item as a
   * new copy. Resolves to { kind: "v2", report } or { kind: "evaluations", count, message }.
   */
  async function importJsonFile(store, textContent, env) {
    const value = parse(textContent);
    const log = await readJson(store, LOG, {});
    const v2 = legacyRecordsFromPayload(value, log, env);
    if (v2) return { kind: 'v2', report: await importLegacyRecords(store, v2, env) };
    let items = null;
    if (isObject(value) && value.type === EVALUATION_TYPE && isEvaluationState(value.item)) items = [value.item];
    else if (isObject(value) && value.type === ARCHIVE_TYPE && Array.isArray(value.items)) items = value.items.filter(isEvaluationState);
    else if (isEvaluationState(value)) items = [value];
    if (!items) throw new Error(MSG_NOT_RECOGNISED);
    const now = U.nowIso(env && env.now);
    let durable = true;
    for (const item of items) {
      const index = await evaluationIndex(store);
      const state = U.deepCopy(item);
      state.id = A.newId(env);
      state.createdAt = now;
      state.updatedAt = now;
      const name = text(state.name).trim() || 'Valutazione importata';
      state.name = index.some((e) => text(e.name) === name) ? name + ' — importata' : name;
      index.unshift(indexEntry(Object.assign({}, state, { form: Object.assign({ fields: {} }, state.form) }), null, false));
      durable = (await store.set(NS_ITEM + state.id, state)) && (await store.set(NS_INDEX, index)) && durable;
    }
    return { kind: 'evaluations', count: items.length, durable, message: items.length + ' valutazione/i importata/e.' };
  }

  /** Characters of the single-evaluation namespace (keys and values) at 2 bytes each, against about 5 MB. */
  async function storageUsage(store) {
    let chars = 0;
    for (const key of await store.keys(NS + ':')) {
      const t = await store.getText(key);
      chars += key.length + (t === null ? 0 : t.length);
    }
    const bytes = chars * 2;
    return { bytes, quota: QUOTA_BYTES, percent: Math.min(100, Math.round((bytes / QUOTA_BYTES) * 1000) / 10) };
  }

  /* ---- historical entries as new dossier copies ---- */

  /**
   * Every historical entry the store shows: V2 records, single evaluations (index and items
   * outside it) and fourth-generation keys. Each { kind: "v2" | "evaluation" | "v4", key, name,
   * status, error?, record? }.
   */
  async function historicalEntries(store) {
    const out = [];
    for (const rec of await getLegacyArchiveRecords(store)) {
      out.push({ kind: 'v2', key: V2_ITEM + rec.id, name: rec.name, status: legacyStatus(rec), error: rec.error, record: rec });
    }
    const index = await evaluationIndex(store);
    const names = new Map(index.map((e) => [text(e.id), text(e.name)]));
    for (const key of await store.keys(NS_ITEM)) {
      const id = key.slice(NS_ITEM.length);
      out.push({ kind: 'evaluation', key, name: names.get(id) || id, status: names.has(id) ? 'Valutazione salvata' : 'Fuori indice' });
    }
    for (const key of await store.keys(V4)) {
      out.push({ kind: 'v4', key, name: key.slice(V4.length), status: 'Archivio di quarta generazione' });
    }
    return out;
  }

  /** A single evaluation (or a wrapper holding one in `item`) out of a parsed text, or null. */
  function evaluationFrom(value) {
    if (isEvaluationState(value)) return value;
    if (isObject(value) && isEvaluationState(value.item)) return value.item;
    return null;
  }

  /**
   * Converts one historical entry into a new dossier with one scenario. The scenario records
   * the source key in `sourceArchive` and keeps the raw text in `sourceRaw`; no review is
   * confirmed. Resolves to the block (id null).
   */
  async function entryToDossier(store, entry, env) {
    const raw = await store.getText(entry.key);
    if (raw === null) throw new Error(MSG_GONE);
    let state;
    let name;
    if (entry.kind === 'v2') {
      let item;
      try { item = parse(raw); } catch (err) { throw new Error('JSON non leggibile: ' + err.message); }
      const rec = makeLegacyRecord({ id: entry.record ? entry.record.id : entry.key.slice(V2_ITEM.length), item, raw, indexName: entry.name }, {});
      state = convertLegacyRecord(rec, env).state;
      name = rec.name;
    } else {
      let value;
      try { value = parse(raw); } catch (err) { throw new Error('JSON non leggibile: ' + err.message); }
      state = evaluationFrom(value);
      if (!state) throw new Error(MSG_NOT_RECOGNISED);
      state = U.deepCopy(state);
      name = text(state.name).trim() || entry.name;
    }
    const block = B.newBlock(env);
    const scene = block.scenarios[0];
    const f = (state.form && state.form.fields) || {};
    scene.name = name || 'Scenario importato';
    state.name = scene.name;
    scene.state = state;
    scene.sourceArchive = entry.key;
    scene.sourceRaw = raw;
    block.name = scene.name;
    if (text(f.companyName).trim()) block.company.name = text(f.companyName).trim();
    return B.normalizeBlock(block, env);
  }

  root.KSV5Legacy = Object.freeze({
    V2_INDEX, V2_ITEM, NS_INDEX, NS_ITEM, NS_DRAFT, LOG, NOTICE,
    legacyHash, legacyFingerprint, normalizeAnswer, makeLegacyRecord, convertLegacyRecord, uniqueMigratedName,
    getLegacyArchiveRecords, legacyArchiveSummary, legacyStatus, legacyNoticeSignature, importLegacyRecords,
    exportLegacyRawBackup, legacyRecordsFromPayload,
    saveEvaluation, proposedEvaluationName, exportEvaluation, exportEvaluationArchive, importJsonFile, storageUsage,
    historicalEntries, entryToDossier,
  });
})(globalThis);
