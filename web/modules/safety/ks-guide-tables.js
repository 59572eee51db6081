/* Tables of the safety guide (guida.html), drawn from the engine's own catalogue (KSCatalogue):
   qualifications, sections of the questionnaire, operative selection of hazard statements, LE and
   LC scales and risk classes. `html(key)` returns one table as HTML text; on load every
   [data-ks-table] element is filled. Publishes KSGuideTables. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const esc = root.TLNUtil.escapeHtml;
  // The bands of the four classes over the products the discrete scales can give.
  const CLASS_BANDS = ['da 10 a 40', 'da 50 a 120', 'da 150 a 500', 'da 600'];

  function list(head, rows) {
    return '<table><thead><tr>' + head.map((h) => '<th>' + esc(h) + '</th>').join('') + '</tr></thead><tbody>'
      + rows.map((cells) => '<tr>' + cells.map((c) => '<td>' + esc(c) + '</td>').join('') + '</tr>').join('')
      + '</tbody></table>';
  }

  const BUILDERS = {
    qualifications: () => list(['Qualifica', 'Valore'], C.QUAL_KEYS.map((k) => [C.QUAL_LABEL[k], String(C.QUAL_VALUE[k])])),
    sections: () => list(['Sezione', 'Domande'], C.QUESTION_GROUPS.map((g) => [g.title, g.from + '–' + g.to])),
    phrases: () => list(['Codice', 'Indicazione', 'Gruppo'], C.H_PHRASES.map((p) => [p.code, p.description, p.group])),
    le: () => list(['LE', 'Descrizione', 'Lettura operativa'], C.LE_SCALE.map((s) => [String(s.value), s.description, s.reading])),
    lc: () => list(['LC', 'Descrizione', 'Indicazione'], C.LC_SCALE.map((s) => [String(s.value), s.description, s.reading])),
    classes: () => list(['LR', 'Classe', 'Descrizione', 'Azione'],
      C.RISK_CLASSES.slice(0, 4).map((k, i) => [CLASS_BANDS[i], String(k.number), k.description, k.action])),
  };

  function html(key) {
    const build = BUILDERS[key];
    if (!build) throw new Error('Tabella della guida sconosciuta: ' + key);
    return build();
  }

  function fill(doc) {
    for (const el of doc.querySelectorAll('[data-ks-table]')) el.innerHTML = html(el.getAttribute('data-ks-table'));
  }

  const doc = root.document;
  if (doc) {
    if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', () => fill(doc), { once: true });
    else fill(doc);
  }

  root.KSGuideTables = Object.freeze({ html, keys: Object.keys(BUILDERS) });
})(globalThis);
