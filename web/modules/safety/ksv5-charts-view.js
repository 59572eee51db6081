/* Tab "Grafici e KPI": one canvas per chart definition with its data table, and the
   "DVR Word" tab's completeness register. Publishes KSV5ChartsView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const esc = U.escapeHtml;
  const doc = root.document;

  const K = () => root.KSV5;
  const REGISTER_LIMIT = 150;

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

  /** Dossier checks, then each scenario's blocking and open checks prefixed by its name. */
  function registerMessages() {
    const k = K();
    k.storeOpen();
    const block = k.state.project;
    const out = k.projectIssues().slice();
    block.scenarios.forEach((scene) => {
      const a = k.assess(scene);
      a.hard.concat(a.pending).forEach((m) => out.push(scene.name + ': ' + m));
    });
    return out;
  }

  function renderWord(panel) {
    const messages = registerMessages();
    const list = messages.length
      ? '<details open><summary>Registro di completezza</summary><ul>'
        + messages.slice(0, REGISTER_LIMIT).map((m) => '<li>' + esc(m) + '</li>').join('') + '</ul></details>'
      : '<p>Nessun rilievo automatico; resta la validazione professionale.</p>';
    panel.innerHTML = '<h2>Centro DVR Word</h2><p class="ks-notice">La generazione del documento Word della sicurezza sarà disponibile '
      + 'in questa scheda; il registro di completezza è già aggiornato.</p>'
      + '<p>Verifiche aperte: <strong id="ksv5-open-count">' + messages.length + '</strong></p>' + list;
  }

  function render() {
    const k = K();
    if (!k || !k.state.project) return;
    const charts = doc.getElementById('ksv5-panel-charts');
    if (charts && k.state.tab === 'charts') renderCharts(charts);
    const word = doc.getElementById('ksv5-panel-word');
    if (word && k.state.tab === 'word') renderWord(word);
  }

  root.KSV5ChartsView = Object.freeze({ render, registerMessages });
})(globalThis);
