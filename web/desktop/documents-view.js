/* The suite view "Documenti Word" and its command "DVR Word" (`exportWord`): the choice of the
   scope (integrated, one path, one group), the composition of the integrated DVR with the
   specialist documents asked of the two engines, a progress line while it runs, and the
   download. While the document is composed the engines hold only the exported subset of the
   dossier: the shell stays busy (no sync, no draft, no other command) until both engines have
   their full blocks back, whatever happened. Registers the view `documents` and the action
   `exportWord`. Publishes TLNDocumentsView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const L = () => root.TLNLists;
  const esc = U.escapeHtml;
  const doc = root.document;

  const MODES = Object.freeze([
    ['integrated', 'DVR chimico integrato — Salute + Sicurezza'],
    ['health', 'DVR Chimico Salute'],
    ['safety', 'DVR Chimico Sicurezza'],
    ['group', 'Fascicolo di un gruppo — entrambi i percorsi disponibili'],
  ]);
  const MATRIX = 'Ripetere le matrici Salute con cella evidenziata in ogni scheda (documento più esteso).';
  const PATHS = Object.freeze({
    health: { label: 'Salute', modes: ['integrated', 'health', 'group'], records: (block) => block.exposures },
    safety: { label: 'Sicurezza', modes: ['integrated', 'safety', 'group'], records: (block) => block.scenarios },
  });
  /** The engines' request for their specialist document; an engine without it answers this error. */
  const REQUEST = 'report';
  const UNKNOWN_REQUEST = /^Richiesta non riconosciuta/;
  const NO_GROUP = 'Scegli il gruppo del fascicolo da esportare.';
  const GONE_GROUP = 'Il gruppo scelto non è più presente nel fascicolo.';
  const RUNNING = 'Composizione del DVR Word già in corso.';
  const RESTORE_FAILED = 'Ripristino dei moduli non riuscito: il modulo riprenderà il fascicolo completo prima di ogni sincronizzazione. ';

  const STEPS = Object.freeze({
    sync: 'Sincronizzazione dei moduli…',
    prepare: 'Preparazione del perimetro del documento…',
    health: 'Documento specialistico Salute…',
    safety: 'Documento specialistico Sicurezza…',
    compose: 'Composizione del DVR Word…',
    restore: 'Ripristino dei moduli…',
  });
  const STEP_COUNT = Object.keys(STEPS).length;

  const choice = { mode: 'integrated', group: '', matrix: false };
  let running = false;
  let outcome = null; // { ok, text } of the last export, shown by the view

  const unavailable = (label) => 'il modulo ' + label + ' di questa installazione non produce ancora il proprio documento specialistico. '
    + 'Le valutazioni ' + label + ' del perimetro sono riportate soltanto nella sintesi per mansione e nel registro conclusivo.';
  const empty = { health: 'nessuna scheda Salute nel perimetro del documento.', safety: 'nessuno scenario Sicurezza nel perimetro del documento.' };

  /* ---------- view ---------- */

  function options(pairs, selected) {
    return pairs.map(([value, label]) => '<option value="' + esc(value) + '"' + (value === selected ? ' selected' : '') + '>'
      + esc(label) + '</option>').join('');
  }

  function groupsOf(p) {
    return (Array.isArray(p && p.groups) ? p.groups : []).filter((g) => g && typeof g === 'object');
  }

  function html(p) {
    const groups = groupsOf(p);
    const groupOptions = groups.length
      ? options(groups.map((g) => [String(g.id), String(g.name || g.id)]), choice.group)
      : '<option value="">Nessun gruppo nel fascicolo</option>';
    return '<section class="card tln-card"><h2>Documenti Word</h2>'
      + '<p>Il DVR integrato riunisce i capitoli del fascicolo, le parti specialistiche prodotte dai moduli Salute e Sicurezza, '
      + 'il registro conclusivo per mansione e le conclusioni. Il documento è sempre una BOZZA da riesaminare e sottoscrivere.</p>'
      + '<form class="tln-form tln-doc-form" data-doc-form><div class="tln-form-grid">'
      + '<label class="tln-field"><span>Documento</span><select name="docMode">' + options(MODES, choice.mode) + '</select></label>'
      + '<label class="tln-field"><span>Gruppo (solo per il fascicolo di un gruppo)</span><select name="docGroup"'
      + (choice.mode === 'group' ? '' : ' disabled') + '>' + groupOptions + '</select></label>'
      + '<label class="tln-check tln-wide"><input type="checkbox" name="docMatrix"' + (choice.matrix ? ' checked' : '') + '> '
      + esc(MATRIX) + '</label></div>'
      + '<div class="tln-toolbar"><button type="button" class="btn-primary" data-action="exportWord"' + (running ? ' disabled' : '') + '>'
      + 'Genera e scarica il DVR Word</button></div></form>'
      + '<div class="tln-doc-progress" id="docProgress"' + (running || outcome ? '' : ' hidden') + ' role="status" aria-live="polite">'
      + '<progress id="docProgressBar" max="' + STEP_COUNT + '" value="' + (outcome ? STEP_COUNT : 0) + '"></progress>'
      + '<span id="docProgressText"' + (outcome && !outcome.ok ? ' class="tln-doc-failed"' : '') + '>' + esc(outcome ? outcome.text : '') + '</span></div>'
      + '<p class="tln-notice-box">Durante la composizione i moduli ricevono soltanto il perimetro esportato e al termine riprendono '
      + 'l’intero fascicolo: attendi la fine prima di usare il resto della finestra. Se un modulo non produce il proprio documento '
      + 'specialistico, il DVR lo dichiara nell’indice e in una nota.</p></section>';
  }

  function render(container, api) {
    container.innerHTML = html(api.state.p);
    const form = container.querySelector('[data-doc-form]');
    form.addEventListener('change', () => {
      readForm(form);
      form.elements.docGroup.disabled = choice.mode !== 'group';
    });
  }

  function readForm(form) {
    if (!form) return;
    choice.mode = form.elements.docMode.value;
    choice.group = form.elements.docGroup.value;
    choice.matrix = form.elements.docMatrix.checked;
  }

  /** The progress line of the view: `done` steps of STEP_COUNT and the text of the current one. */
  function show(done, text, failed) {
    const box = doc.getElementById('docProgress');
    if (!box) return;
    box.hidden = false;
    doc.getElementById('docProgressBar').value = done;
    const line = doc.getElementById('docProgressText');
    line.textContent = text;
    line.classList.toggle('tln-doc-failed', !!failed);
  }

  function setRunning(on) {
    running = on;
    const form = doc.querySelector('[data-doc-form]');
    if (!form) return;
    for (const el of form.elements) el.disabled = on || (el.name === 'docGroup' && choice.mode !== 'group');
  }

  /** Lets the page paint the progress line before the next long step. */
  function nextFrame() {
    return new Promise((resolve) => root.setTimeout(resolve, 0));
  }

  /* ---------- export ---------- */

  function today() {
    const d = new Date();
    return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
  }

  /** "DVR", company, document code, date (and the path or group of a partial scope), safe on every system. */
  function documentName(api, p, mode, group) {
    const piece = (value, max) => String(value === undefined || value === null ? '' : value).normalize('NFKD').trim().slice(0, max);
    const scope = { health: 'Salute', safety: 'Sicurezza', group: group ? group.name || group.id : '' }[mode] || '';
    const parts = ['DVR', piece(p.company && p.company.name, 30), piece(p.document && p.document.code, 16), today(), piece(scope, 16)];
    return api.fileName(parts.filter((x) => x).join(' '), '.docx');
  }

  function bytesOf(base64) {
    const text = root.atob(String(base64 || ''));
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function requestArgs(kind, block, matrix) {
    if (kind === 'health') {
      return { profile: 'premium', scope: 'integrated', status: 'draft', charts: true, forms4: false, matrixDetails4: matrix };
    }
    return { mode: 'full', status: 'BOZZA', scenarios: block.scenarios.map((s) => s.id), activeId: block.activeId };
  }

  /**
   * The specialist document of path `kind` for the exported block: { part } with its bytes, or
   * { missing } with the reason when the block is empty or the engine has no such document.
   */
  async function specialist(api, kind, block, matrix) {
    const records = PATHS[kind].records(block || {});
    if (!Array.isArray(records) || !records.length) return { missing: { kind, reason: empty[kind] } };
    try {
      const answer = await api.rpc(kind, REQUEST, requestArgs(kind, block, matrix));
      return { part: { kind, buffer: bytesOf(answer && answer.base64) } };
    } catch (err) {
      if (UNKNOWN_REQUEST.test(err && err.message)) return { missing: { kind, reason: unavailable(PATHS[kind].label) } };
      throw err;
    }
  }

  function chosenGroup(p, mode, groupId) {
    if (mode !== 'group') return null;
    if (!groupId) throw new Error(NO_GROUP);
    const group = groupsOf(p).find((g) => String(g.id) === String(groupId));
    if (!group) throw new Error(GONE_GROUP);
    return group;
  }

  /**
   * Composes the chosen document. The engines get the exported subset where it differs from the
   * dossier (marked stale meanwhile, so nothing reads a subset as the dossier) and their full
   * blocks back at the end, also on failure.
   */
  async function compose(api, mode, group, matrix) {
    const state = api.state;
    show(0, STEPS.sync);
    const p = await api.sync();
    show(1, STEPS.prepare);
    await nextFrame();
    const full = api.clone({ health: p.health, safety: p.safety });
    const summaries = api.clone(state.summaries);
    const prepared = root.TLNAnalysis.prepareExport(p, summaries, mode, group ? group.id : undefined);
    const exported = prepared.project;
    const loaded = {};
    const touched = [];
    state.busy = true;
    let result;
    let failure = null;
    try {
      for (const kind of ['health', 'safety']) {
        if (U.stableStringify(exported[kind]) === U.stableStringify(full[kind])) continue;
        state.stale[kind] = true;
        touched.push(kind);
        loaded[kind] = await api.rpc(kind, 'load', exported[kind]);
      }
      const used = { health: loaded.health || summaries.health, safety: loaded.safety || summaries.safety };
      const parts = [];
      const missing = [];
      for (const [i, kind] of ['health', 'safety'].entries()) {
        if (!PATHS[kind].modes.includes(mode)) continue;
        show(2 + i, STEPS[kind]);
        const got = await specialist(api, kind, exported[kind], matrix);
        if (got.part) parts.push(got.part); else missing.push(got.missing);
      }
      show(4, STEPS.compose);
      await nextFrame();
      const rows = L().rows(exported, used);
      const ctx = {
        project: exported, mode, analysis: prepared.report, missing,
        charts: L().chartSpecs(rows), actions: L().combinedActions(exported), issues: L().issues(exported, used, prepared.report),
      };
      result = await root.TLNWord.build(ctx, parts);
    } catch (err) {
      failure = err;
    } finally {
      show(5, STEPS.restore);
      for (const kind of touched) {
        try {
          state.summaries[kind] = await api.rpc(kind, 'load', full[kind]);
          state.stale[kind] = false;
        } catch (err) {
          if (!failure) failure = new Error(RESTORE_FAILED + (err && err.message ? err.message : ''));
        }
      }
      state.busy = false;
    }
    if (failure) throw failure;
    return result;
  }

  async function exportWord(el, api) {
    api.ensureReady();
    if (running) throw new Error(RUNNING);
    if (api.state.view !== 'documents') await api.view('documents');
    readForm(doc.querySelector('[data-doc-form]'));
    const { mode, matrix } = choice;
    const group = chosenGroup(api.state.p, mode, choice.group);
    outcome = null;
    setRunning(true);
    try {
      const blob = await compose(api, mode, group, matrix);
      const name = documentName(api, api.state.p, mode, group);
      api.download(blob, name);
      outcome = { ok: true, text: 'Documento pronto: ' + name };
      show(STEP_COUNT, outcome.text);
      api.toast('DVR Word generato: ' + name);
    } catch (err) {
      outcome = { ok: false, text: 'Documento non prodotto: ' + (err && err.message ? err.message : String(err)) };
      show(STEP_COUNT, outcome.text, true);
      throw new Error(outcome.text);
    } finally {
      setRunning(false);
    }
  }

  (root.TLNPlugins = root.TLNPlugins || []).push((api) => {
    api.registerView('documents', { label: 'Documenti Word', render });
    api.registerAction('exportWord', exportWord);
  });

  root.TLNDocumentsView = Object.freeze({ html, documentName });
})(globalThis);
