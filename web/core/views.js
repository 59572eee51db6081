/* Views drawn by the suite shell itself: the dashboard, the help view, the start-up failure
   card, and the bar chart canvas shared by the dashboard and the Word composer. Every value is
   escaped before it enters HTML. Publishes TLNViews. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const L = root.TLNLists;
  const esc = U.escapeHtml;
  const FINDINGS_SHOWN = 10;

  function button(view, label, primary) {
    return '<button type="button" class="btn ' + (primary ? 'btn-primary' : 'btn-light') + '" data-view="' + esc(view) + '">' + esc(label) + '</button>';
  }

  function hero(model) {
    const count = model.findings.length;
    return '<section class="tln-hero">'
      + '<div class="tln-hero-text"><p class="tln-eyebrow">UN FASCICOLO · DUE VALUTAZIONI</p>'
      + '<h1>Rischio chimico<span>per la salute e la sicurezza</span></h1>'
      + '<p>Inventario condiviso, percorsi specialistici autonomi e un unico documento Word con tutte le valutazioni disponibili. Gli indici R e LR rimangono separati.</p>'
      + '<div class="tln-hero-actions">' + button('health', 'Valuta la salute', true) + button('safety', 'Valuta la sicurezza', true)
      + button('documents', 'Genera il DVR') + button('summary', 'Mansioni · Nota 5') + '</div></div>'
      + '<aside class="tln-status-box"><p class="tln-eyebrow">STATO DEL FASCICOLO</p>'
      + '<strong class="tln-status-title">' + (count ? 'Verifiche da completare' : 'Pronto per il riesame professionale') + '</strong>'
      + '<p>' + esc(count) + ' rilievi automatici. Il numero non misura il rischio e non certifica la completezza del DVR.</p>'
      + '<span class="tln-badge' + (model.demonstration ? ' tln-badge-example' : '') + '">'
      + (model.demonstration ? 'ESEMPIO — dati fittizi' : 'Dati del compilatore') + '</span>'
      + '<p class="tln-note">Nessun esito complessivo favorevole è attribuito per media, assenza di dati o sola chiusura delle azioni.</p>'
      + '</aside></section>';
  }

  function figures(model) {
    return '<section class="tln-figures">' + model.figures.map((f) => '<div class="tln-figure">'
      + '<span class="tln-figure-label">' + esc(f.label) + '</span>'
      + '<strong class="tln-figure-value">' + esc(f.value) + '</strong>'
      + '<small>' + esc(f.note) + '</small></div>').join('') + '</section>';
  }

  function charts(model) {
    return '<section class="tln-charts">' + model.specs.map((spec, i) => '<div class="card tln-card">'
      + '<h2>' + esc(spec.title) + '</h2><p class="tln-note">' + esc(spec.sub) + '</p>'
      + '<div class="tln-chart" data-chart="' + i + '"></div></div>').join('') + '</section>';
  }

  function decisions(model) {
    const shown = model.findings.slice(0, FINDINGS_SHOWN);
    const body = shown.length
      ? shown.map((f) => '<tr><td>' + esc(f.scope) + '</td><td>' + esc(f.issue) + '</td></tr>').join('')
      : '<tr><td colspan="2">Nessuna registrazione.</td></tr>';
    return '<section class="card tln-card"><h2>Decisioni da documentare</h2>'
      + '<table class="tln-table"><thead><tr><th>Ambito</th><th>Verifica</th></tr></thead><tbody>' + body + '</tbody></table>'
      + '<p class="tln-note">Primi ' + Math.min(FINDINGS_SHOWN, model.findings.length)
      + ' rilievi. Il DVR riporta le verifiche dei moduli e quelle integrate.</p></section>';
  }

  /** Dashboard HTML from the model of TLNLists.dashboard; charts go into [data-chart] boxes. */
  function dashboardHtml(model) {
    return '<div class="tln-dashboard">' + hero(model) + figures(model) + charts(model) + decisions(model) + '</div>';
  }

  function helpHtml() {
    return '<section class="card tln-card"><h2>Guida completa</h2>'
      + '<iframe class="tln-flow-frame" title="Manuale della suite" src="guida/manuale.html?v=3.0.0"></iframe></section>';
  }

  function failureHtml(message) {
    return '<section class="card tln-card tln-failure" role="alert"><h2>Avvio non completato</h2>'
      + '<p>' + esc(message) + '</p>'
      + '<p>Chiudi questa finestra e riapri il programma dal suo launcher desktop.</p></section>';
  }

  /**
   * One bar chart on a new canvas of `doc`: 1400 px wide, one 54 px row per bar, white ground.
   * Values are drawn against the largest finite value (at least 1).
   */
  function chartCanvas(doc, title, labels, values, color, subtitle) {
    const canvas = doc.createElement('canvas');
    const count = values.length;
    canvas.width = 1400;
    canvas.height = Math.max(360, 150 + 54 * count);
    const g = canvas.getContext && canvas.getContext('2d');
    if (!g) return canvas;
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.textBaseline = 'alphabetic';
    g.fillStyle = '#102d43';
    g.font = 'bold 28px Arial';
    g.fillText(String(title), 25, 43);
    g.fillStyle = '#516977';
    g.font = '18px Arial';
    g.fillText(String(subtitle === undefined ? '' : subtitle), 25, 75);
    if (!count) {
      g.fillText('Nessun risultato numerico pertinente.', 25, 150);
      return canvas;
    }
    const max = Math.max(1, L.maximum(values) || 0);
    values.forEach((value, i) => {
      const y = 110 + 54 * i;
      g.fillStyle = '#18394b';
      g.font = '19px Arial';
      g.fillText(L.chartLabel(labels[i]), 25, y + 22);
      g.fillStyle = '#edf3f5';
      g.fillRect(510, y, 750, 31);
      g.fillStyle = color;
      g.fillRect(510, y, U.isNum(value) ? Math.max(0, 750 * value / max) : 0, 31);
      g.fillStyle = '#102d43';
      g.font = 'bold 18px Arial';
      g.fillText(U.formatNumber(value), 1280, y + 23);
    });
    return canvas;
  }

  root.TLNViews = Object.freeze({ dashboardHtml, helpHtml, failureHtml, chartCanvas });
})(globalThis);
