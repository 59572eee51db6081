/* Tables of the method page (metodo.html), drawn from the engine's own method data (MVData), so
   that the page shows exactly the scores, scenarios, bands and matrices the engine computes with.
   `html(key)` returns one table as HTML text; on load every [data-mv-table] element is filled.
   Publishes MVMethodTables. */
(function (root) {
  'use strict';

  const D = root.MVData;
  const U = root.TLNUtil;
  const esc = U.escapeHtml;

  const score = (n) => U.formatNumber(n, 2);
  const labels = (set) => D.PARAMS[set].map((o) => o.out || o.label);
  const R_RANGES = ['0,1 ≤ R < 15', '15 ≤ R < 21', '21 ≤ R ≤ 40', '40 < R ≤ 80', 'R > 80'];

  function table(head, rows, caption) {
    return '<table>' + (caption ? '<caption>' + esc(caption) + '</caption>' : '')
      + '<thead><tr>' + head.map((h) => '<th>' + esc(h) + '</th>').join('') + '</tr></thead><tbody>'
      + rows.map((cells) => '<tr>' + cells.map((c, i) => (i === 0 ? '<th scope="row">' : '<td class="num">') + esc(c)
        + (i === 0 ? '</th>' : '</td>')).join('') + '</tr>').join('') + '</tbody></table>';
  }

  /** A matrix with its row labels, column labels and corner text. */
  function matrix(corner, rowLabels, columnLabels, values) {
    return table([corner, ...columnLabels], values.map((row, i) => [rowLabels[i], ...row.map(String)]));
  }

  function list(head, rows) {
    return '<table><thead><tr>' + head.map((h) => '<th>' + esc(h) + '</th>').join('') + '</tr></thead><tbody>'
      + rows.map((cells) => '<tr>' + cells.map((c) => '<td>' + esc(c) + '</td>').join('') + '</tr>').join('')
      + '</tbody></table>';
  }

  const BUILDERS = {
    scores: () => list(['Codice', 'Score', 'Indicazione di pericolo'], D.H_SCORES.map((r) => [r.code, score(r.score), r.desc])),
    nc: () => list(['Scenario', 'Score'], D.NC_OPTIONS.map((s) => [s.text, score(s.score)])),
    note10: () => '<p>' + D.NOTE10_MIXTURE_ONLY_CODES.map((c) => '<code>' + esc(c) + '</code>').join(', ') + '</p>',
    table3: () => '<p>' + D.MV32_TABLE3.map((c) => '<code>' + esc(c) + '</code>').join(', ') + '</p>',
    process: () => list(['Emissione', 'Fascia di score', 'P di processo'], D.PROCESS_BANDS.map((b) => [
      D.LABELS.emission[b.emission], b.band.split('; ')[1].replace(/ → .*$/, ''), score(b.p)])),
    matD: () => matrix('Proprietà \\ quantità', labels('props'), labels('qty'), D.MAT_D),
    matU: () => matrix('D \\ tipologia d’uso', ['1', '2', '3', '4'], labels('uso'), D.MAT_U),
    matC: () => matrix('U \\ tipologia di controllo', ['1', '2', '3'], labels('ctrl'), D.MAT_C),
    matI: () => matrix('C \\ tempo', ['1', '2', '3'], labels('time'), D.MAT_I),
    matCbis: () => matrix('Quantità \\ controllo', labels('qtyBis'), labels('ctrlBis'), D.MAT_C_BIS),
    cute: () => matrix('Tipologia d’uso \\ contatto', labels('uso'), labels('contact'),
      D.MAT_CUTE_Q.map((row) => row.map((level) => level + ' (' + D.CUTE_MAP[level] + ')'))),
    dist: () => list(['Distanza dalla sorgente', 'Fattore d'], D.PARAMS.dist.map((o) => [o.out.replace(/ \(d=.*\)$/, ''), score(Number(o.value))])),
    bands: () => list(['Intervallo', 'Classe', 'Indicazione'], D.R_BANDS.map((b, i) => [R_RANGES[i], b.lab, b.full])),
  };

  function html(key) {
    const build = BUILDERS[key];
    if (!build) throw new Error('Tabella del metodo sconosciuta: ' + key);
    return build();
  }

  function fill(doc) {
    for (const el of doc.querySelectorAll('[data-mv-table]')) el.innerHTML = html(el.getAttribute('data-mv-table'));
  }

  const doc = root.document;
  if (doc) {
    if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', () => fill(doc), { once: true });
    else fill(doc);
  }

  root.MVMethodTables = Object.freeze({ html, keys: Object.keys(BUILDERS) });
})(globalThis);
