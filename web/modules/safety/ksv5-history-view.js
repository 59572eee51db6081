/* "Importa copie storiche": the archives of earlier generations visible to the engine (V2
   records with their migration state, single evaluations, fourth-generation entries), each
   importable as a new dossier copy; the all-or-nothing V2 migration with its report; the raw
   V2 copy; the single-evaluation archive (save the open scenario, import and export files);
   and the notice of V2 records still to migrate, which the user may hide until they change.
   Publishes KSV5HistoryView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const A = root.KSV5Archive;
  const L = root.KSV5Legacy;
  const esc = U.escapeHtml;
  const doc = root.document;
  const K = () => root.KSV5;
  const V = () => root.KSV5ArchiveView;

  const view = { entries: [], records: [], report: null };

  const $ = (sel) => doc.querySelector(sel);
  const store = () => V().store();

  function button(op, label, data, light) {
    const attrs = Object.entries(data || {}).map(([k, v]) => ' data-' + k + '="' + esc(v) + '"').join('');
    return '<button type="button" class="ks-btn' + (light ? ' ks-btn-light' : '') + '" data-ksv5-history="' + op + '"' + attrs + '>' + esc(label) + '</button>';
  }

  function reportHtml(report) {
    if (!report) return '';
    const figures = Object.entries(report.summary).map(([label, n]) => '<span class="ks-figure"><span class="ks-figure-title">' + esc(label)
      + '</span><strong>' + esc(n) + '</strong></span>').join('');
    const lr = (r) => (r.result && !r.result.notApplicable ? 'LR ' + r.result.LR + ' · classe ' + r.result.riskClass.number : 'Nessun risultato ricalcolato');
    const list = (items) => (items.length ? '<ul>' + items.join('') + '</ul>' : '');
    return '<section class="ksv5-report"><h3>Esito della migrazione</h3><div class="ks-figures">' + figures + '</div>'
      + list(report.imported.map((r) => '<li><strong>' + esc(r.name) + '</strong> — ' + esc(lr(r))
        + (r.warnings.length ? '<ul>' + r.warnings.map((w) => '<li>' + esc(w) + '</li>').join('') + '</ul>' : '') + '</li>'))
      + list(report.failed.map((r) => '<li>Errore: ' + esc(r.name) + ' — ' + esc(r.error) + '</li>'))
      + list(report.skipped.map((r) => '<li>Non importato: ' + esc(r.name) + ' — ' + esc(r.reason) + '</li>')) + '</section>';
  }

  function entriesHtml(entries) {
    if (!entries.length) return '<p class="ks-muted">Nessun archivio storico visibile in questo archivio o nel browser.</p>';
    return '<table class="ksv5-table"><thead><tr><th>Elemento</th><th>Origine</th><th>Stato</th><th></th></tr></thead><tbody>'
      + entries.map((e, i) => '<tr><td>' + esc(e.name) + (e.error ? '<br><span class="ks-muted">' + esc(e.error) + '</span>' : '')
        + (e.record && e.record.warnings.length ? '<br><span class="ks-muted">' + esc(e.record.warnings.join(' ')) + '</span>' : '') + '</td>'
        + '<td>' + esc({ v2: 'Prima versione (V2)', evaluation: 'Valutazioni singole', v4: 'Quarta generazione' }[e.kind]) + '</td>'
        + '<td>' + esc(e.status) + '</td><td>' + (e.error ? '' : button('import-entry', 'Importa come fascicolo', { index: i }, true)) + '</td></tr>').join('')
      + '</tbody></table>';
  }

  async function show() {
    const s = await store();
    view.entries = await L.historicalEntries(s);
    view.records = view.entries.filter((e) => e.kind === 'v2').map((e) => e.record);
    const summary = L.legacyArchiveSummary(view.records);
    const usage = s.mode === 'locale' ? await L.storageUsage(s) : null;
    V().openDialog('<h2>Importa copie storiche</h2>'
      + '<p class="ks-muted">Gli archivi delle versioni precedenti sono letti e mai modificati: ogni importazione crea una nuova copia, '
      + 'da verificare di nuovo (nessun controllo risulta confermato).</p>'
      + entriesHtml(view.entries)
      + '<h3>Archivio della prima versione (V2)</h3><p>Elementi: ' + summary.total + ' · pronti: ' + summary.ready
      + ' · già importati: ' + summary.migrated + ' · non leggibili: ' + summary.invalid + '.</p>'
      + '<div class="ks-actions">' + (summary.ready ? button('migrate', 'Migra i V2 pronti nelle valutazioni singole') : '')
      + (summary.total ? button('raw', 'Scarica la copia originale V2', null, true) : '') + '</div>'
      + reportHtml(view.report)
      + '<h3>Valutazioni singole</h3><div class="ks-actions">' + button('save-evaluation', 'Salva lo scenario attivo come valutazione', null, true)
      + button('export-evaluations', 'Esporta l’archivio delle valutazioni', null, true) + '</div>'
      + '<label>Importa file JSON (valutazione, backup delle valutazioni o archivio V2) <input type="file" accept=".json,application/json" data-ksv5-history-file></label>'
      + (usage ? '<p class="ks-muted">Spazio occupato dalle valutazioni singole: circa ' + esc(U.formatNumber(usage.percent, 1)) + ' % di 5 MB.</p>' : ''));
  }

  async function migrate() {
    const s = await store();
    try {
      view.report = await L.importLegacyRecords(s, view.records, K().env);
    } finally {
      await show();
    }
    await refreshNotice();
  }

  async function importEntry(index) {
    const entry = view.entries[Number(index)];
    if (!entry) return;
    const s = await store();
    const block = await L.entryToDossier(s, entry, K().env);
    const { project, durable } = await A.saveProject(s, block, { env: K().env });
    V().notice((durable ? 'Copia aggiunta all’archivio dei fascicoli: ' : 'Copia tenuta soltanto in memoria: ') + project.name + '.', durable ? 'ok' : 'warn');
    if (root.confirm('Copia «' + project.name + '» aggiunta all’archivio dei fascicoli. Aprirla ora?')) {
      if (V().replaceWith(project, 'Aprire il fascicolo e sostituire il lavoro non salvato?', false)) V().closeDialog();
    }
  }

  async function saveEvaluation() {
    const k = K();
    const scene = k.active();
    k.storeOpen();
    const s = await store();
    const name = root.prompt('Nome del salvataggio:', L.proposedEvaluationName(scene.state, false, k.env));
    if (name === null) return;
    const a = k.assess(scene);
    const { state, durable } = await L.saveEvaluation(s, scene.state, { name, asNew: true, result: a.result, env: k.env });
    if (!durable) throw new Error('Memoria locale insufficiente. Esporta un backup ed elimina salvataggi non necessari.');
    V().notice('Valutazione salvata: ' + state.name + '.', 'ok');
    await show();
  }

  async function importFile(file) {
    const s = await store();
    const outcome = await L.importJsonFile(s, await file.text(), K().env);
    if (outcome.kind === 'v2') view.report = outcome.report;
    else V().notice(outcome.message, outcome.durable ? 'ok' : 'warn');
    await show();
    await refreshNotice();
  }

  /* ---- the notice of V2 records still to migrate ---- */

  async function refreshNotice() {
    const box = $('#ksv5-history-notice');
    if (!box) return;
    const s = await store();
    const records = await L.getLegacyArchiveRecords(s);
    const signature = L.legacyNoticeSignature(records);
    let hidden = null;
    try { hidden = await s.get(L.NOTICE); } catch (_) { hidden = null; }
    const open = records.filter((r) => !r.valid || !r.alreadyMigrated).length;
    if (!signature || hidden === signature) { box.innerHTML = ''; return; }
    box.innerHTML = '<div class="ks-notice">Archivio della prima versione: ' + open + ' elemento/i da migrare o non leggibili. '
      + button('open', 'Importa copie storiche') + ' ' + button('hide-notice', 'Nascondi', { signature }, true) + '</div>';
  }

  async function run(op, data) {
    if (op === 'open') await show();
    else if (op === 'migrate') await migrate();
    else if (op === 'raw') {
      const copy = await L.exportLegacyRawBackup(await store(), view.records, K().env);
      V().downloadJson(copy.name, copy.value);
    } else if (op === 'import-entry') await importEntry(data.index);
    else if (op === 'save-evaluation') await saveEvaluation();
    else if (op === 'export-evaluations') {
      const copy = await L.exportEvaluationArchive(await store(), K().env);
      V().downloadJson(copy.name, copy.value);
    } else if (op === 'hide-notice') {
      await (await store()).set(L.NOTICE, data.signature);
      await refreshNotice();
    }
  }

  function attempt(promise) {
    Promise.resolve(promise).catch((err) => { root.alert(err && err.message ? err.message : String(err)); });
  }

  function start() {
    [$('#ksv5-shell'), $('#ksv5-dialog')].filter(Boolean).forEach((el) => {
      el.addEventListener('click', (event) => {
        const btn = event.target.closest('[data-ksv5-history]');
        if (btn) attempt(run(btn.dataset.ksv5History, btn.dataset));
      });
      el.addEventListener('change', (event) => {
        const input = event.target;
        if (!input.matches || !input.matches('input[type="file"][data-ksv5-history-file]')) return;
        const file = input.files && input.files[0];
        input.value = '';
        if (file) attempt(importFile(file));
      });
    });
    attempt(refreshNotice());
  }

  root.KSV5HistoryView = Object.freeze({ start, show, refreshNotice });
})(globalThis);
