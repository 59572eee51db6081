/* Substance classification reference page (chimico.html): loading of the embedded data script
   or of the spreadsheet copy, filters, results table, pager, detail card and the card's Word
   export. The rules live in echa-core.js. Publishes MVEcha ({ loaded }: a promise settled once
   the table is loaded or has failed). */
(function (root) {
  'use strict';

  const C = root.MVEchaCore;
  const U = root.TLNUtil;
  const doc = root.document;
  const esc = U.escapeHtml;

  const XLSX_FILE = 'echa_2026.xlsx';
  const DATA_FILE = 'echa_2026_data.js';
  const EMBEDDED_SHEET = 'dati locali offline';
  const CARD_TYPE = 'application/msword;charset=utf-8';
  const CLOSE_CHANNEL = 'TLN_ECHA';
  const INPUTS = { nome: 'qNome', ce: 'qCE', cas: 'qCAS', indice: 'qIndice', atp: 'qATP', hazard: 'qHazard' };

  const state = { rows: [], results: [], page: 1, selected: null, loaded: false };
  const $ = (id) => doc.getElementById(id);

  function quoted(text) {
    return '“' + text + '”';
  }

  /** Rows of the first sheet of the spreadsheet copy: { records, headers, sheet }. */
  async function readSpreadsheet() {
    $('loadStatus').textContent = 'Caricamento database da ' + quoted(XLSX_FILE) + '…';
    const response = await root.fetch(XLSX_FILE, { cache: 'no-store' });
    if (!response.ok) {
      throw new Error('Impossibile caricare il file Excel (' + response.status + ' ' + response.statusText + ').');
    }
    if (!root.XLSX) throw new Error('La libreria di lettura dei file Excel non è disponibile.');
    const book = root.XLSX.read(await response.arrayBuffer(), { type: 'array' });
    const sheet = book.SheetNames[0];
    const table = sheet ? root.XLSX.utils.sheet_to_json(book.Sheets[sheet], { header: 1, defval: '', raw: false, blankrows: false }) : [];
    const headers = (table[0] || []).map((h) => String(h));
    const records = table.slice(1).map((cells) => Object.fromEntries(headers.map((h, i) => [h, cells[i] === undefined ? '' : cells[i]])));
    return { records, headers, sheet };
  }

  async function readTable() {
    const data = root.ECHA_2026_DATA;
    if (Array.isArray(data) && data.length) {
      $('loadStatus').textContent = 'Caricamento database locale incorporato…';
      return { records: data, headers: Object.keys(data[0]), sheet: EMBEDDED_SHEET };
    }
    return readSpreadsheet();
  }

  async function load() {
    try {
      const table = await readTable();
      state.rows = C.rowsFrom(table.records, table.headers);
      state.loaded = true;
      $('loadStatus').textContent = 'Database caricato: ' + C.count(state.rows.length) + ' sostanze (foglio: '
        + quoted(table.sheet) + ').';
      applyFilters();
    } catch (error) {
      $('loadStatus').innerHTML = '<strong>Errore:</strong> ' + esc(error.message)
        + ' Verifica la presenza di <code>' + DATA_FILE + '</code> o, in alternativa, di <code>' + XLSX_FILE
        + '</code> nella stessa cartella.';
      $('loadStatus').classList.add('echa-error');
      $('resultsCount').textContent = U.MISSING;
      $('resultsBody').innerHTML = '<tr><td colspan="5">Impossibile caricare il database.</td></tr>';
    }
  }

  function queries() {
    return Object.fromEntries(Object.entries(INPUTS).map(([field, id]) => [field, $(id).value]));
  }

  function applyFilters() {
    if (!state.loaded) return;
    state.results = C.search(state.rows, queries());
    state.page = 1;
    if (state.selected && !state.results.includes(state.selected)) state.selected = null;
    $('resultsCount').textContent = C.count(state.results.length);
    renderTable();
    renderDetail();
  }

  function pageSize() {
    return Number($('pageSize').value);
  }

  function renderTable() {
    const p = C.paging(state.results.length, pageSize(), state.page);
    state.page = p.page;
    const rows = state.results.slice(p.start, p.end);
    $('resultsBody').innerHTML = rows.length ? rows.map((row) => '<tr data-id="' + row._id + '" tabindex="0"'
      + (row === state.selected ? ' class="echa-selected" aria-selected="true"' : '') + '>'
      + '<td class="fw-semibold">' + esc(row.nome) + '</td><td class="echa-code">' + esc(row.ce) + '</td>'
      + '<td class="echa-code">' + esc(row.cas) + '</td><td class="echa-code">' + esc(row.indice) + '</td>'
      + '<td class="echa-code">' + esc(row.atp) + '</td></tr>').join('')
      : '<tr><td colspan="5">Nessun risultato.</td></tr>';
    $('btnPrev').disabled = p.page <= 1;
    $('btnNext').disabled = p.page >= p.pages;
    $('pageInfo').textContent = C.pageLine(p, state.results.length);
  }

  function renderDetail() {
    const row = state.selected;
    $('selectedBadge').textContent = row ? 'Selezionata: ' + row.nome : 'Nessuna selezione';
    $('detailBody').innerHTML = row ? C.detailHtml(row) : '<p class="text-secondary mb-0">' + esc(C.NONE_SELECTED) + '</p>';
    $('btnExport').disabled = !row;
  }

  function select(tr) {
    const id = Number(tr.getAttribute('data-id'));
    state.selected = state.rows[id - 1] || null;
    renderTable();
    renderDetail();
  }

  function exportCard() {
    const row = state.selected;
    if (!row) return;
    root.MVOutput.save(C.cardDocument(row, U.formatDateTime(Date.now())), CARD_TYPE, C.cardFileName(row));
  }

  function clearFilters() {
    for (const id of Object.values(INPUTS)) $(id).value = '';
    applyFilters();
    $('qNome').focus();
  }

  function bind() {
    for (const id of Object.values(INPUTS)) $(id).addEventListener('input', applyFilters);
    $('btnClear').addEventListener('click', clearFilters);
    $('btnPrev').addEventListener('click', () => { state.page -= 1; renderTable(); });
    $('btnNext').addEventListener('click', () => { state.page += 1; renderTable(); });
    $('pageSize').addEventListener('change', () => { state.page = 1; renderTable(); });
    $('btnExport').addEventListener('click', exportCard);
    const body = $('resultsBody');
    body.addEventListener('click', (event) => {
      const tr = event.target.closest('tr[data-id]');
      if (tr) select(tr);
    });
    body.addEventListener('keydown', (event) => {
      const tr = event.target.closest('tr[data-id]');
      if (tr && (event.key === 'Enter' || event.key === ' ')) { event.preventDefault(); select(tr); }
    });
    // Inside the health page's overlay, Escape closes the overlay even while a filter has focus.
    doc.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape' || root.parent === root) return;
      const overHttp = /^https?:$/.test(root.location.protocol);
      root.parent.postMessage({ channel: CLOSE_CHANNEL, type: 'close' }, overHttp ? root.location.origin : '*');
    });
  }

  function start() {
    bind();
    renderDetail();
    return load();
  }

  const loaded = doc.readyState === 'loading'
    ? new Promise((resolve) => doc.addEventListener('DOMContentLoaded', () => resolve(start()), { once: true }))
    : start();

  root.MVEcha = Object.freeze({ loaded });
})(globalThis);
