/* The teaching cases in the suite: the builder that turns a case into a teaching dossier with
   the health engine's own computations (records, Note 5 combination) without touching the open
   dossier or the engines' loaded blocks, the preview of a built case, and the method help view
   "R combinazione · Help" with the guide page and the list of cases. Publishes TLNLessonsUI. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const A = root.TLNAnalysis;
  const L = root.TLNLessons;
  const esc = U.escapeHtml;
  const fmt = A.fmt;

  const GUIDE = 'guida/combinazione.html?v=3.0.0';

  /**
   * Builds the teaching dossier of case `code`. `rpc(module, method, args)` reaches the engines:
   * only requests that compute and answer (fresh blocks, one record, the combination) are sent,
   * never a load, so the open dossier and the engines' blocks stay as they are. The scope is
   * assessed with the lesson's own data and no engine summaries. `now` is the ISO time.
   * Returns { case, project, assessment, response (or null) }.
   */
  async function build(code, rpc, now) {
    const def = L.definitions(code);
    if (!def) throw new Error('Esempio non disponibile.');
    const blocks = { health: await rpc('health', 'fresh'), safety: await rpc('safety', 'fresh') };
    const records = [];
    for (const row of def.rows) {
      records.push(row.applicability === 'applicable' ? await rpc('health', 'analysis2', { action: 'row', record: row }) : row);
    }
    const built = L.project(code, blocks, records, now);
    const { project, scope } = built;
    const before = A.assessScope(project, scope, {});
    let response = null;
    if (before.gate === 'required' && !before.prerequisites.length) {
      const requested = A.signature(project, scope);
      response = await rpc('health', 'analysis2', A.combinationRequest(before, 'C-DID-' + built.case.id));
      A.adopt(project, scope.id, response, { at: now, requested });
    }
    if (def.additive) L.additive(project, code);
    return { case: built.case, project, assessment: A.assessScope(project, scope, {}), response };
  }

  function row(label, value) {
    return '<tr><th scope="row">' + esc(label) + '</th><td>' + esc(value) + '</td></tr>';
  }

  /** The preview of a built case: its records as computed, the scope's outcome, the candidates. */
  function previewHtml(built) {
    const c = built.case;
    const a = built.assessment;
    const records = built.project.health.exposures;
    const intervals = a.scope.intervals || [];
    const when = (r) => intervals.filter((i) => i.sourceId === A.id(r)).map((i) => i.start + '–' + i.end).join(', ') || '—';
    const response = built.response;
    return '<p class="tln-badge tln-badge-example">ESEMPIO — dati fittizi</p>'
      + '<p>' + esc(c.why) + '</p><p><strong>Risultato atteso:</strong> ' + esc(c.expected) + '</p>'
      + '<h3>Schede calcolate dal modulo Salute</h3><div class="tln-scroll"><table class="tln-table"><thead><tr><th>Scheda</th><th>Tipo</th><th>P</th>'
      + '<th>Minuti</th><th>Intervalli</th><th>Rinal / Rcute / Rcum</th><th>Classe</th></tr></thead><tbody>'
      + records.map((r) => '<tr><td>' + esc(r.nome) + '</td><td>' + esc(A.kind(r)) + '</td><td>' + esc(fmt(r.p)) + '</td><td>'
        + esc(fmt(r.timeMinutes)) + '</td><td>' + esc(when(r)) + '</td><td>' + esc([r.Rinal, r.Rcute, r.Rcum].map(fmt).join(' / '))
        + '</td><td>' + esc((r.klass && r.klass.lab) || '—') + '</td></tr>').join('')
      + '</tbody></table></div>'
      + '<h3>Esito del perimetro</h3><table class="tln-table"><tbody>'
      + row('Nota 5', a.reason)
      + row('Tempo complessivo', fmt(a.times.total) + ' minuti (somma ' + fmt(a.times.sum) + ')')
      + row('R individuale massimo', fmt(a.healthMax))
      + row('R combinazione Nota 5', (a.combo ? fmt(a.combo.Rcum) + ' · ' : '') + a.comboStatus)
      + row('R additivo Nota 7', fmt(a.additiveMax))
      + row('R Salute determinante', fmt(a.healthDeterminant) + ' · ' + a.rule)
      + row('Giudizio Salute', a.healthJudgment)
      + '</tbody></table>'
      + (response ? '<h3>Candidati a P massimo</h3><p class="tln-note">' + esc(response.tieRule) + '</p>'
        + '<table class="tln-table tln-candidates"><thead><tr><th>Candidato Pmax</th><th>R precedente</th><th>I prima</th><th>I dopo</th><th>R con tempo totale</th></tr></thead><tbody>'
        + response.candidates.map((x) => '<tr><td>' + esc(x.name) + '</td><td>' + esc(fmt(x.oldR)) + '</td><td>' + esc(fmt(x.oldI)) + '</td><td>'
          + esc(fmt(x.I)) + '</td><td>' + esc(fmt(x.newR)) + '</td></tr>').join('') + '</tbody></table>' : '')
      + '<p class="tln-notice-box">L’anteprima non modifica il fascicolo aperto. Caricando l’esempio come nuovo fascicolo, quello aperto viene sostituito nella finestra; l’archivio resta invariato.</p>'
      + '<div class="tln-toolbar"><button type="button" class="btn-primary" data-action="lessonLoad" data-lesson="' + esc(c.id) + '">Carica come nuovo fascicolo</button></div>';
  }

  /** The method help view: why and what not, the notes, the guide page and the ten cases. */
  function helpHtml(selected) {
    return '<section class="card tln-card tln-method"><p class="tln-eyebrow">R COMBINAZIONE · HELP</p><h2>Perché una combinazione e che cosa non è</h2>'
      + '<p>Più esposizioni singolarmente irrilevanti non dimostrano che la giornata sia irrilevante. La Nota 5 dell’aggiornamento MoVaRisCh del 28 febbraio 2026 chiede di rivalutare l’agente con il P più alto sul tempo complessivo della giornata più gravosa, con le sue proprietà, quantità, modalità d’uso, controllo e distanza.</p>'
      + '<h3>Che cosa non è</h3><ul>'
      + '<li>Non è una somma degli R né dei P, e non è una media.</li>'
      + '<li>Non è un’interazione fra agenti misurata o stimata.</li>'
      + '<li>Non è l’unione di giornate o di lavoratori incompatibili: ogni perimetro descrive una sola giornata rappresentativa di un gruppo omogeneo.</li></ul>'
      + '<h3>Le note del modello</h3><ul>'
      + '<li><strong>Note 2 e 4</strong> — con più agenti il risultato è il massimo R individuale; se almeno un R è pari o superiore a 15 la procedura della Nota 5 non ricorre.</li>'
      + '<li><strong>Nota 5</strong> — quando tutti gli R individuali sono inferiori a 15, nuova valutazione dell’agente a P massimo con il tempo complessivo della stessa giornata; il massimo individuale resta comunque conservato.</li>'
      + '<li><strong>Nota 6</strong> — la via cutanea va verificata e resta nei singoli risultati pertinenti.</li>'
      + '<li><strong>Nota 7</strong> — solo nel caso specifico documentato di una sorgente diretta e di una indiretta inalatoria simultanee (d &lt; 1) i due risultati si sommano.</li></ul>'
      + '<p>R = 15 appartiene all’intervallo di incertezza (15 ≤ R &lt; 21): non è irrilevanza accertata e non consente la Nota 5.</p>'
      + '<p>R e Rcum (salute, MoVaRisCh) e LR (sicurezza, LPO × LE × LC) sono scale distinte: non si confrontano, non si sommano e non si mediano.</p>'
      + '<div class="tln-toolbar"><button type="button" data-action="helpWindow">Apri la guida in una finestra</button></div></section>'
      + '<section class="card tln-card"><h2>Manuale completo: motivo, metodo, calcolo e FAQ</h2>'
      + '<iframe class="tln-flow-frame" title="R combinazione — Help metodologico" src="' + GUIDE + '"></iframe></section>'
      + '<section class="card tln-card"><h2>Dieci esempi interattivi — dati fittizi</h2>'
      + '<p>Scegli un esempio fornito per consultarne le schede e i risultati registrati.</p>'
      + '<div class="tln-form-grid"><label class="tln-field"><span>Esempio</span><select data-analysis="lesson">'
      + L.cases.map((c) => '<option value="' + esc(c.id) + '"' + (c.id === selected ? ' selected' : '') + '>' + esc(c.title) + '</option>').join('')
      + '</select></label></div>'
      + '<div class="tln-toolbar"><button type="button" class="btn-primary" data-action="lessonOpen">Apri esempio selezionato</button></div></section>';
  }

  function windowHtml() {
    return '<iframe class="tln-help-window" title="R combinazione — Help metodologico" src="' + GUIDE + '"></iframe>';
  }

  root.TLNLessonsUI = Object.freeze({ build, previewHtml, helpHtml, windowHtml });
})(globalThis);
