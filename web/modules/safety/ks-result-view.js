/* Result of the safety page: the initial result (figures, formula, LPO rule with counts, trace
   table with its filter), the question badges, the post-intervention comparison, and the status
   line with completion and step markers. Publishes KSResultView. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const Q = root.KSQualify;
  const E = root.KSEditor;
  const U = root.TLNUtil;
  const esc = U.escapeHtml;
  const doc = root.document;
  const $ = (sel) => doc.querySelector(sel);

  const LE_TONE = { 1: 'green', 2: 'amber', 3: 'orange', 4: 'red' };
  const LC_TONE = { 10: 'green', 25: 'amber', 60: 'orange', 100: 'red' };
  const CLASS_TONE = { 1: 'green', 2: 'amber', 3: 'orange', 4: 'red' };
  const FILTERS = Object.freeze([['all', 'Mostra tutte'], ['negative', 'Solo risposte negative'], ['severe', 'Solo carenti / molto carenti']]);
  let traceFilter = 'all';

  const scaleLabel = (scale, value) => (scale.find((s) => s.value === value) || {}).label || '';

  function figure(title, value, caption, tone) {
    return '<div class="ks-figure ks-tone-' + tone + '"><div class="ks-figure-title">' + esc(title) + '</div>'
      + '<div class="ks-figure-value">' + esc(value) + '</div><div class="ks-figure-caption">' + caption + '</div></div>';
  }

  function traceRowsHtml(rows, highlight) {
    return rows.map((row) => {
      const cls = [row.qualification === 'MoltoCarente' ? 'ks-row-critical' : row.qualification === 'Carente' ? 'ks-row-warning' : '',
        row.qNum === highlight ? 'ks-row-changed' : ''].filter(Boolean).join(' ');
      return '<tr class="' + cls + '" data-trace-row="' + row.qNum + '"><td>' + row.qNum + '</td><td>' + esc(row.question) + '</td><td>'
        + esc(row.answerDisplay) + '</td><td>' + esc(Q.traceQualificationDisplay(row)) + '</td><td>'
        + esc(row.matchedCodes && row.matchedCodes.length ? row.matchedCodes.join(', ') : '—') + '</td><td>' + esc(row.rule) + '</td></tr>';
    }).join('');
  }

  function filteredTrace(trace) {
    if (traceFilter === 'negative') return trace.filter((r) => (r.qNum === 44 ? r.answer === 'si' : r.answer === 'no'));
    if (traceFilter === 'severe') return trace.filter((r) => r.qualification === 'Carente' || r.qualification === 'MoltoCarente');
    return trace;
  }

  function applicableHtml(r) {
    const o = r.overall;
    const c = r.counts;
    const figures = '<div class="ks-figures">'
      + figure('LPO', C.QUAL_LABEL[o.qualification], 'Valore ' + o.value, C.QUAL_TONE[o.qualification])
      + figure('LE', r.LE, esc(scaleLabel(C.LE_SCALE, r.LE)), LE_TONE[r.LE])
      + figure('LC', r.LC, esc(scaleLabel(C.LC_SCALE, r.LC)), LC_TONE[r.LC])
      + figure('LR', r.LR, 'LPO × LE × LC', CLASS_TONE[r.riskClass.number])
      + figure('Classe di rischio', 'Classe ' + r.riskClass.number, esc(r.riskClass.description), CLASS_TONE[r.riskClass.number]) + '</div>';
    const formula = '<div class="ks-card"><h3>Calcolo numerico</h3><p class="ks-formula" id="ks-formula">'
      + [o.value + ' · ' + C.QUAL_LABEL[o.qualification], r.LE + ' · LE', r.LC + ' · LC'].map((t) => '<span>' + esc(t) + '</span>').join(' × ')
      + ' = <span>' + esc(r.LR + ' · LR') + '</span></p><p><strong>Indicazione:</strong> ' + esc(r.riskClass.action) + '</p></div>';
    const counts = [['Accettabili', c.Accettabile], ['Migliorabili', c.Migliorabile], ['Carenti', c.Carente],
      ['Molto carenti', c.MoltoCarente], ['Non pertinenti', c.NonPertinente]];
    const rule = '<div class="ks-card"><h3>Regola di sintesi LPO</h3><p id="ks-lpo-rule">' + esc(o.rule) + '</p><div class="ks-counts">'
      + counts.map(([label, n]) => '<div class="ks-count"><strong>' + n + '</strong><span>' + esc(label) + '</span></div>').join('') + '</div></div>';
    const filter = '<select id="ks-trace-filter" aria-label="Filtro della tracciabilità">'
      + FILTERS.map(([value, label]) => '<option value="' + value + '"' + (value === traceFilter ? ' selected' : '') + '>' + esc(label) + '</option>').join('') + '</select>';
    const table = '<div class="ks-card"><div class="ks-card-head"><h3>Tracciabilità domanda per domanda</h3>' + filter + '</div>'
      + '<table class="ks-table"><thead><tr><th>N.</th><th>Domanda</th><th>Risposta</th><th>Qualifica</th><th>Frasi determinanti</th><th>Regola applicata</th></tr></thead><tbody>'
      + traceRowsHtml(filteredTrace(r.trace), E.state.lastChanged) + '</tbody></table></div>';
    return figures + formula + rule + table;
  }

  function resultHtml() {
    const s = E.state;
    const r = s.initial;
    if (!r && s.suspended) {
      return '<div class="ks-notice ks-warn"><strong>Calcolo da aggiornare.</strong> Se la valutazione è applicabile, seleziona almeno una frase H/EUH e verifica i valori LE e LC.</div>';
    }
    if (!r) return '<p class="ks-muted">Completa i dati e usa il pulsante <strong>Calcola e genera piano</strong>.</p>';
    if (r.notApplicable) {
      const row = r.trace[0];
      return '<div class="ks-notice ks-warn"><strong>Valutazione non applicabile.</strong> ' + esc(r.reason)
        + ' Non viene attribuito alcun valore LPO, LR o classe di rischio.</div><div class="ks-card"><h3>Tracciabilità dell’applicabilità</h3>'
        + '<table class="ks-table"><thead><tr><th>N.</th><th>Domanda</th><th>Risposta</th><th>Regola</th></tr></thead><tbody><tr><td>1</td><td>'
        + esc(row.question) + '</td><td>' + esc(row.answerDisplay) + '</td><td>' + esc(row.rule) + '</td></tr></tbody></table></div>';
    }
    return applicableHtml(r);
  }

  function renderBadges() {
    const r = E.state.initial;
    C.QUESTIONS.forEach((q) => {
      const badge = $('[data-badge="' + q.number + '"]');
      if (!badge) return;
      let text = 'Da calcolare';
      let tone = 'neutral';
      let title = '';
      if (r && r.notApplicable) {
        const row = r.trace.find((t) => t.qNum === q.number);
        text = 'Non applicabile';
        title = row ? row.rule : 'Questionario sospeso dalla domanda 1.';
      } else if (r) {
        const row = r.trace[q.number - 1];
        text = row.qualification ? C.QUAL_LABEL[row.qualification] : 'Non pertinente';
        tone = row.qualification ? C.QUAL_TONE[row.qualification] : 'neutral';
        title = row.rule;
      }
      badge.textContent = text;
      badge.className = 'ks-badge ks-tone-' + tone;
      badge.title = title;
    });
  }

  function resultLineHtml(title, r) {
    return '<div class="ks-side"><h4>' + esc(title) + '</h4><p>LPO ' + esc(C.QUAL_LABEL[r.overall.qualification]) + ' (' + r.overall.value + ') · LE '
      + r.LE + ' · LC ' + r.LC + '</p><p class="ks-side-lr">LR ' + r.LR + '</p><p>Classe ' + r.riskClass.number + ' — ' + esc(r.riskClass.description) + '</p></div>';
  }

  function residualHtml() {
    const s = E.state;
    if (!s.postEnabled) return '<p class="ks-muted">Modulo post-intervento non attivato.</p>';
    if (!s.residual) return '<p class="ks-muted">Usa <strong>Calcola verifica post-intervento</strong> dopo aver completato e verificato le azioni.</p>';
    const a = s.initial;
    const b = s.residual;
    if (!a || a.notApplicable || b.notApplicable) return '<p class="ks-muted">Valutazione non applicabile: nessun confronto.</p>';
    const changedRows = b.trace.filter((row) => row.answer !== a.trace[row.qNum - 1].answer);
    const rows = changedRows.map((row) => {
      const before = a.trace[row.qNum - 1];
      return '<tr><td>' + row.qNum + '</td><td>' + esc(before.answerDisplay) + ' · ' + esc(Q.traceQualificationDisplay(before)) + '</td><td>'
        + esc(row.answerDisplay) + ' · ' + esc(Q.traceQualificationDisplay(row)) + '</td></tr>';
    }).join('');
    const diff = a.LR - b.LR;
    const change = diff > 0 ? 'Riduzione del livello di rischio: ' + diff + '.' : diff === 0 ? 'Nessuna variazione del livello di rischio.'
      : 'Aumento del livello di rischio: ' + (-diff) + '.';
    return '<div class="ks-compare">' + resultLineHtml('Situazione iniziale', a) + '<div class="ks-arrow">→</div>' + resultLineHtml('Post-intervento', b) + '</div>'
      + '<p id="ks-residual-change"><strong>' + esc(change) + '</strong></p>'
      + (changedRows.length ? '<table class="ks-table"><thead><tr><th>N.</th><th>Prima</th><th>Dopo</th></tr></thead><tbody>' + rows + '</tbody></table>'
        : '<p class="ks-muted">Nessuna azione è contemporaneamente completata e verificata. Il confronto riflette soltanto eventuali variazioni di LE e LC.</p>');
  }

  function render() {
    $('#ks-result').innerHTML = resultHtml();
    const filter = $('#ks-trace-filter');
    if (filter) {
      filter.addEventListener('change', () => {
        traceFilter = filter.value;
        render();
      });
    }
    renderBadges();
    $('#ks-residual').innerHTML = residualHtml();
  }

  function renderStatus() {
    const input = E.statusInput();
    const status = $('#ks-status');
    if (!status) return;
    status.textContent = root.KSStatus.statusText(input);
    const percent = root.KSStatus.completion(input);
    $('#ks-completion').textContent = percent + ' %';
    $('#ks-completion-bar').style.width = percent + '%';
    $('#ks-name').textContent = E.state.name;
    root.KSStatus.stepMarkers(input).forEach((done, i) => {
      const b = doc.querySelector('[data-step-button="' + i + '"]');
      if (b) b.classList.toggle('ks-done', done);
    });
  }

  root.KSResultView = Object.freeze({ render, renderStatus, renderBadges });
})(globalThis);
