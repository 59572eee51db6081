/* Tab "Grafici e KPI": one canvas per chart definition with its data table.
   Publishes KSV5ChartsView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const esc = U.escapeHtml;
  const doc = root.document;

  const K = () => root.KSV5;

  function tableHtml(spec) {
    return '<details><summary>Dati del grafico</summary><table class="ks-table"><thead><tr><th>Voce</th><th>' + esc(spec.unit)
      + '</th></tr></thead><tbody>' + spec.rows.map((r) => '<tr><td>' + esc(r.label) + '</td><td>' + esc(r.value) + '</td></tr>').join('')
      + '</tbody></table></details>';
  }

  function renderCharts(panel) {
    const specs = K().chartSpecs();
    panel.innerHTML = '<h2>Grafici e riscontri</h2><p class="ks-notice">Indici convenzionali e conteggi: non probabilità di incidente, non dosi e '
      + 'non percentuali di sicurezza. Le bozze sono esplicitamente identificate.</p>'
      + specs.map((spec, i) => '<figure class="ksv5-chart"><canvas data-ksv5-chart="' + i + '" role="img" aria-label="' + esc(spec.title)
        + '"></canvas>' + tableHtml(spec) + '</figure>').join('');
    panel.querySelectorAll('[data-ksv5-chart]').forEach((canvas) => {
      if (canvas.getContext && canvas.getContext('2d')) K().drawChart(specs[Number(canvas.dataset.ksv5Chart)], canvas);
    });
  }

  function render() {
    const k = K();
    if (!k || !k.state.project) return;
    const charts = doc.getElementById('ksv5-panel-charts');
    if (charts && k.state.tab === 'charts') renderCharts(charts);
  }

  root.KSV5ChartsView = Object.freeze({ render });
})(globalThis);
