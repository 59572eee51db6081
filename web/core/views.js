/* Views drawn by the suite shell itself: the dashboard, the help view, the start-up failure
   card, and the bar charts: one drawing, on a 1400 px canvas for the Word composer and at the
   shown size and pixel ratio on the dashboard. Every value is escaped before it enters HTML.
   Publishes TLNViews. */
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

  /** Geometry of the chart on a 1400 px canvas (the Word copy), in canvas pixels. */
  const PRINT = Object.freeze({
    width: 1400, left: 25, titleFont: 'bold 28px Arial', titleY: 43, subFont: '18px Arial', subY: 75, emptyY: 150,
    top: 110, row: 54, bar: 31, minHeight: 360, bottom: 40, labelFont: '19px Arial', labelY: 22,
    trackX: 510, trackWidth: 750, valueFont: 'bold 18px Arial', valueX: 1280, valueY: 23,
  });
  const SCREEN_LEFT = 12;
  const SCREEN_VALUE = 64;
  const SCREEN_MIN_WIDTH = 280;

  /**
   * Geometry of the chart shown `width` CSS pixels wide: the same chart with text at sizes read
   * on screen, the labels in up to 42 % of the width, the bars in the rest.
   */
  function screenLayout(width) {
    const w = Math.max(SCREEN_MIN_WIDTH, width);
    const labelWidth = Math.min(280, Math.round(w * 0.42));
    const trackX = SCREEN_LEFT + labelWidth + 8;
    return {
      width: w, left: SCREEN_LEFT, titleFont: 'bold 17px Arial', titleY: 24, subFont: '13px Arial', subY: 44, emptyY: 84,
      top: 60, row: 30, bar: 19, minHeight: 130, bottom: 16, labelFont: '13px Arial', labelY: 14,
      trackX, trackWidth: w - trackX - SCREEN_VALUE - SCREEN_LEFT, valueFont: 'bold 13px Arial', valueX: w - SCREEN_VALUE - SCREEN_LEFT + 8, valueY: 14,
    };
  }

  function layoutHeight(layout, count) {
    return Math.max(layout.minHeight, layout.top + layout.row * count + layout.bottom);
  }

  /** `text` cut with "…" until it fits `room` pixels in the context's current font. */
  function fitted(g, text, room) {
    if (g.measureText(text).width <= room) return text;
    let cut = text;
    while (cut.length > 1 && g.measureText(cut + '…').width > room) cut = cut.slice(0, -1);
    return cut.trimEnd() + '…';
  }

  /**
   * Draws one bar chart into `canvas` with `layout`, `ratio` canvas pixels per layout pixel:
   * white ground, title, subtitle, one row per bar against the largest finite value (at least 1).
   */
  function paint(canvas, layout, chart, ratio) {
    const count = chart.values.length;
    const height = layoutHeight(layout, count);
    canvas.width = Math.round(layout.width * ratio);
    canvas.height = Math.round(height * ratio);
    const g = canvas.getContext && canvas.getContext('2d');
    if (!g) return;
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, layout.width, height);
    g.textBaseline = 'alphabetic';
    g.fillStyle = '#102d43';
    g.font = layout.titleFont;
    g.fillText(fitted(g, String(chart.title), layout.width - 2 * layout.left), layout.left, layout.titleY);
    g.fillStyle = '#516977';
    g.font = layout.subFont;
    g.fillText(fitted(g, String(chart.sub === undefined ? '' : chart.sub), layout.width - 2 * layout.left), layout.left, layout.subY);
    if (!count) {
      g.fillText('Nessun risultato numerico pertinente.', layout.left, layout.emptyY);
      return;
    }
    const max = Math.max(1, L.maximum(chart.values) || 0);
    chart.values.forEach((value, i) => {
      const y = layout.top + layout.row * i;
      g.fillStyle = '#18394b';
      g.font = layout.labelFont;
      g.fillText(fitted(g, L.chartLabel(chart.labels[i]), layout.trackX - layout.left - 8), layout.left, y + layout.labelY);
      g.fillStyle = '#edf3f5';
      g.fillRect(layout.trackX, y, layout.trackWidth, layout.bar);
      g.fillStyle = chart.color;
      g.fillRect(layout.trackX, y, U.isNum(value) ? Math.max(0, layout.trackWidth * value / max) : 0, layout.bar);
      g.fillStyle = '#102d43';
      g.font = layout.valueFont;
      g.fillText(U.formatNumber(value), layout.valueX, y + layout.valueY);
    });
  }

  /**
   * One bar chart on a new canvas of `doc` for the Word copy: 1400 px wide, max(360, 150 + 54 ×
   * bars) high.
   */
  function chartCanvas(doc, title, labels, values, color, subtitle) {
    const canvas = doc.createElement('canvas');
    paint(canvas, PRINT, { title, sub: subtitle, labels, values, color }, 1);
    return canvas;
  }

  /** The charts in the page: chart box → its redraw. Boxes that left the page are dropped. */
  const mounted = new Map();
  let ratioQuery = null;

  function prune() {
    for (const box of mounted.keys()) if (!box.isConnected) mounted.delete(box);
  }

  /** Redraws every chart when the pixel ratio changes (zoom, another screen). */
  function watchRatio(win) {
    if (ratioQuery || typeof win.matchMedia !== 'function') return;
    ratioQuery = win.matchMedia('(resolution: ' + (win.devicePixelRatio || 1) + 'dppx)');
    ratioQuery.addEventListener('change', () => {
      ratioQuery = null;
      prune();
      for (const redraw of mounted.values()) redraw();
      watchRatio(win);
    }, { once: true });
  }

  /**
   * Shows the chart `spec` ({ title, sub, labels, values, color }) in `box` of the page `win`,
   * drawn for the width at which the box shows it and the screen's pixel ratio, and drawn again
   * whenever either changes.
   */
  function mountChart(win, box, spec) {
    const canvas = win.document.createElement('canvas');
    box.appendChild(canvas);
    let drawn = '';
    const redraw = () => {
      const width = box.getBoundingClientRect().width;
      const ratio = win.devicePixelRatio || 1;
      if (!box.isConnected || width <= 0 || drawn === width + '@' + ratio) return;
      drawn = width + '@' + ratio;
      paint(canvas, screenLayout(width), spec, ratio);
    };
    prune();
    mounted.set(box, redraw);
    redraw();
    watchRatio(win);
    if (typeof win.ResizeObserver === 'function') {
      const observer = new win.ResizeObserver(() => (box.isConnected ? redraw() : observer.disconnect()));
      observer.observe(box);
    }
    return canvas;
  }

  root.TLNViews = Object.freeze({ dashboardHtml, helpHtml, failureHtml, chartCanvas, mountChart });
})(globalThis);
