/* Substance classification reference: the pure part. Column recognition, normalised rows,
   tokenised accent-insensitive search, paging, the detail card and the card's Word file.
   No DOM, no storage, no clock (the export time is passed in). Publishes MVEchaCore. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;

  const TITLE = 'Database Echa (versione non ufficiale tradotta in italiano)';
  const FIELDS = ['nome', 'ce', 'cas', 'indice', 'hazard', 'atp'];
  const LABELS = {
    nome: 'Nome sostanza',
    ce: 'Numero CE',
    cas: 'Numero CAS',
    indice: 'Numero indice',
    hazard: 'Classe di pericolo, categoria e codici delle indicazioni di pericolo',
    atp: 'ATP',
  };
  const CANDIDATES = {
    nome: ['nome sostanza', 'sostanza', 'nome', 'substance name', 'name'],
    ce: ['numero ce', 'ec number', 'ec no', 'ce number'],
    cas: ['numero cas', 'cas number', 'cas no'],
    indice: ['numero indice', 'index number', 'indice', 'index'],
    hazard: ['classe di pericolo, categoria e codici delle indicazioni di pericolo', 'classe di pericolo',
      'indicazioni di pericolo', 'hazard class', 'hazard'],
    atp: ['atp'],
  };
  const NONE_SELECTED = 'Seleziona una sostanza dall’elenco per visualizzare i dettagli.';

  /** Decomposed, combining accents removed, lower case. */
  function normalize(value) {
    return String(value === null || value === undefined ? '' : value)
      .normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
  }

  function normalizeHeader(value) {
    return normalize(value).trim().replace(/\s+/g, ' ');
  }

  /**
   * The column of each field among `headers` (in column order): the first header equal to or
   * containing one of the field's candidates. Returns { columns: field → header, missing: [field] }.
   */
  function recognizeColumns(headers) {
    const columns = {};
    const missing = [];
    const names = headers.map((h) => ({ raw: h, norm: normalizeHeader(h) }));
    for (const field of FIELDS) {
      const hit = names.find((h) => CANDIDATES[field].some((c) => h.norm === c || h.norm.includes(c)));
      if (hit) columns[field] = hit.raw;
      else missing.push(field);
    }
    return { columns, missing };
  }

  /** In-memory rows: `_id` (position + 1), the six trimmed fields and their normalised forms in `n`. */
  function normalizeRows(records, columns) {
    return records.map((record, i) => {
      const row = { _id: i + 1, n: {} };
      for (const field of FIELDS) {
        const value = record[columns[field]];
        row[field] = String(value === null || value === undefined ? '' : value).trim();
        row.n[field] = normalize(row[field]);
      }
      return row;
    });
  }

  /**
   * Loads rows from records (objects keyed by column name). Throws the Italian load errors of
   * an empty table and of unrecognised columns.
   */
  function rowsFrom(records, headers) {
    if (!records.length) throw new Error('Il file Excel non contiene righe leggibili.');
    const { columns, missing } = recognizeColumns(headers);
    if (missing.length) {
      throw new Error('Intestazioni non rilevate: ' + missing.join(', ') + '. Verifica i nomi delle colonne nel file Excel.');
    }
    return normalizeRows(records, columns);
  }

  function tokens(query) {
    return normalize(query).split(/\s+/).filter(Boolean);
  }

  /** Rows passing every non-empty filter: every token of a filter occurs in that field. */
  function search(rows, queries) {
    const active = FIELDS.map((f) => [f, tokens(queries[f])]).filter(([, t]) => t.length);
    if (!active.length) return rows.slice();
    return rows.filter((row) => active.every(([f, t]) => t.every((token) => row.n[f].includes(token))));
  }

  /** Page window: { page, pages, first, last, start, end } with the page clamped to 1 … pages. */
  function paging(total, pageSize, page) {
    const size = Math.max(1, Math.floor(pageSize) || 1);
    const pages = Math.max(1, Math.ceil(total / size));
    const current = Math.min(Math.max(1, Math.floor(page) || 1), pages);
    const start = (current - 1) * size;
    const end = Math.min(total, start + size);
    return { page: current, pages, start, end, first: total ? start + 1 : 0, last: end };
  }

  function count(n) {
    return U.formatNumber(n, 0);
  }

  function pageLine(p, total) {
    return 'Pagina ' + p.page + ' / ' + p.pages + ' · ' + p.first + '-' + p.last + ' di ' + count(total);
  }

  function hazardLines(text) {
    return String(text || '').split('\n').map((l) => l.trim()).filter(Boolean);
  }

  function shown(value) {
    return value ? U.escapeHtml(value) : U.MISSING;
  }

  function hazardList(text) {
    const lines = hazardLines(text);
    return lines.length ? '<ul>' + lines.map((l) => '<li>' + U.escapeHtml(l) + '</li>').join('') + '</ul>' : U.MISSING;
  }

  /** The label/value grid of the detail card. */
  function detailHtml(row) {
    return '<dl class="echa-detail">' + FIELDS.map((f) => '<dt>' + U.escapeHtml(LABELS[f]) + '</dt><dd'
      + (f === 'nome' || f === 'hazard' ? '' : ' class="echa-code"') + '>'
      + (f === 'hazard' ? hazardList(row.hazard) : shown(row[f])) + '</dd>').join('') + '</dl>';
  }

  /**
   * The file-safe form of a name: accents stripped, runs of anything but ASCII letters, digits,
   * "_" and "-" turned into one "_", "_" trimmed from both ends, at most 80 characters, "scheda"
   * when nothing remains.
   */
  function fileSafeName(name) {
    const safe = String(name || '').normalize('NFD').replace(/\p{M}/gu, '')
      .replace(/[^A-Za-z0-9_-]+/g, '_').replace(/^_+|_+$/g, '').slice(0, 80);
    return safe || 'scheda';
  }

  function cardFileName(row) {
    return 'Scheda_' + fileSafeName(row.nome) + '.doc';
  }

  const CARD_CSS = 'body { font-size: 11pt; } h1 { font-size: 14pt; margin: 0 0 4pt; } ul { margin: 0; padding-left: 14pt; }';
  // The cells carry their look inline as well, so that word processors reading only inline
  // styles (LibreOffice among them) show the same grid.
  const CELL = 'border:1pt solid #000;padding:4pt 6pt;vertical-align:top';
  const LABEL_CELL = '<td width="28%" style="width:28%;background:#e5e7eb;font-weight:bold;' + CELL + '">';

  /** Text of the card's Word file; `when` is the local date and time text of the export. */
  function cardDocument(row, when) {
    const rows = FIELDS.map((f) => '<tr>' + LABEL_CELL + U.escapeHtml(LABELS[f]) + '</td><td style="' + CELL + '">'
      + (f === 'hazard' ? hazardList(row.hazard) : shown(row[f])) + '</td></tr>').join('');
    const body = '<h1 style="font-family:Calibri,Arial,sans-serif">' + U.escapeHtml(TITLE) + '</h1>'
      + '<p>Esportazione scheda sostanza · ' + U.escapeHtml(when) + '</p>'
      + '<table width="100%"><tbody>' + rows + '</tbody></table>'
      + '<p><strong>Disclaimer:</strong> contenuto informativo non ufficiale. Verificare sempre su fonti istituzionali aggiornate.</p>';
    return root.MVWordDoc.documentText({ title: 'Scheda - ' + row.nome, body, css: CARD_CSS, lang: 'it' });
  }

  root.MVEchaCore = Object.freeze({
    TITLE, FIELDS, LABELS, NONE_SELECTED,
    normalize, recognizeColumns, normalizeRows, rowsFrom, tokens, search, paging, count, pageLine,
    hazardLines, detailHtml, fileSafeName, cardFileName, cardDocument,
  });
})(globalThis);
