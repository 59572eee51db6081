'use strict';
// The projects view's HTML: one row per entry with its lines, the empty and no-match states, the
// draft banner, the comparison table with its note, and names shown as text.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadDom } = require('./harness.js');

const { window, document } = loadDom(['assets/tln-util.js', 'desktop/projects-core.js', 'desktop/projects-view.js']);
const V = window.TLNProjectsView;
const C = window.TLNProjectsCore;
const FILTERS = { search: '', type: 'all', sort: 'recent', stage: '', from: '', to: '' };
const PAYLOAD = '<img src=x onerror="window.__pwned=1">';

function draw(html) {
  const box = document.createElement('div');
  box.innerHTML = html;
  return box;
}

const ENTRY = {
  id: 'p-1', name: PAYLOAD, revision: 4, updatedAt: '2026-03-10T10:00:00.000Z',
  summary: { company: 'Rossi', site: '', documentCode: 'DVR-7', stage: 'Da riesaminare', demonstration: true, health: 3, safety: 0 },
};

test('a row shows name, registry, the status line and its three commands; names stay text', () => {
  const box = draw(V.projectsHtml({ list: [ENTRY, { id: 'p-2', name: 'Vuoto', revision: 1, updatedAt: null, summary: {} }],
    filters: FILTERS, draft: null, openId: 'p-1' }));
  const rows = [...box.querySelectorAll('.tln-project-row')];
  assert.equal(rows.length, 2);
  assert.equal(rows[0].querySelector('h3').textContent, PAYLOAD);
  assert.equal(box.querySelector('img'), null);
  const lines = [...rows[0].querySelectorAll('p')].map((p) => p.textContent);
  assert.deepEqual(lines, ['Rossi · DVR-7', 'Fascicolo aperto · Esempio · Da riesaminare · Salute 3 · Sicurezza 0']);
  assert.deepEqual([...rows[1].querySelectorAll('p')].map((p) => p.textContent),
    ['Anagrafica da completare', 'In lavorazione · Salute 0 · Sicurezza 0']);
  assert.equal(rows[1].querySelector('small').textContent, '—');
  assert.deepEqual([...rows[0].querySelectorAll('button')].map((b) => [b.textContent, b.dataset.command, b.dataset.id]),
    [['Apri', 'open', 'p-1'], ['Revisioni', 'history', 'p-1'], ['Gestisci', 'manage', 'p-1']]);
  const figures = [...box.querySelectorAll('.tln-figure-value')].map((f) => f.textContent);
  assert.deepEqual(figures.slice(0, 2), ['2', '5']);
  assert.equal(box.querySelector('details').open, false);
});

test('empty archive, no match, the draft banner and the folded filters', () => {
  const empty = draw(V.projectsHtml({ list: [], filters: FILTERS, draft: null }));
  assert.equal(empty.querySelector('.tln-empty h3').textContent, 'Il tuo archivio è pronto');
  assert.deepEqual([...empty.querySelectorAll('.tln-empty button')].map((b) => b.dataset.action), ['new', 'example']);
  const none = draw(V.listHtml([ENTRY], Object.assign({}, FILTERS, { search: 'zzz' })));
  assert.equal(none.querySelector('h3').textContent, 'Nessun fascicolo corrispondente');
  const withDraft = draw(V.projectsHtml({ list: [ENTRY], filters: Object.assign({}, FILTERS, { stage: 'Concluso' }),
    draft: { at: '2026-03-10T10:00:00.000Z', snapshot: { name: '' } } }));
  assert.match(withDraft.querySelector('.tln-draft-banner').textContent, /^Bozza disponibile · Fascicolo /);
  assert.equal(withDraft.querySelector('[data-command="draft"]').textContent, 'Esamina bozza');
  assert.equal(withDraft.querySelector('details').open, true);
});

test('the comparison table: count, revision headings, rows, and the note past 200', () => {
  const a = { groups: Array.from({ length: 250 }, (_, i) => ({ name: 'A' + i })) };
  const b = { groups: Array.from({ length: 250 }, (_, i) => ({ name: 'B' + i })) };
  const box = draw(V.compareHtml(C.compareRevisions(a, b), 1, 2));
  assert.equal(box.querySelector('strong').textContent, '250 differenze nei dati');
  assert.deepEqual([...box.querySelectorAll('th')].map((th) => th.textContent), ['Campo', 'Rev. 1', 'Rev. 2']);
  assert.equal(box.querySelectorAll('tbody tr').length, 200);
  assert.equal(box.querySelector('.tln-note').textContent, 'Prime 200 differenze visualizzate.');
  assert.equal(draw(V.compareHtml(C.compareRevisions(a, a), 1, 2)).textContent, 'I dati confrontati coincidono.');
});

test('the comparison shows the views\' label first and the path as a hint below it', () => {
  const names = C.compareNames({ company: [['workers', 'Lavoratori']], actions: [['owner', 'Responsabile']] });
  const a = { company: { workers: '10', odd: PAYLOAD }, actions: [{ title: PAYLOAD, owner: 'A' }] };
  const b = { company: { workers: '12', odd: 'x' }, actions: [{ title: PAYLOAD, owner: 'B' }] };
  const cells = [...draw(V.compareHtml(C.compareRevisions(a, b, names), 1, 2)).querySelectorAll('tbody tr td:first-child')];
  assert.deepEqual(cells.map((td) => [td.firstChild.textContent, td.querySelector('small') && td.querySelector('small').textContent]), [
    ['Azienda / Lavoratori', 'Azienda / workers'],
    ['Azienda / odd', null],
    ['Azioni / ' + PAYLOAD + ' / Responsabile', 'Azioni / #1 / owner'],
  ]);
  assert.equal(cells[2].querySelector('img'), null);
});

test('the revision history offers restore everywhere but on the newest and compares the two newest by default', () => {
  const revisions = [3, 2, 1].map((n) => ({ revision: n, name: 'F', updatedAt: '2026-01-0' + n + 'T10:00:00Z', summary: { revisionNote: n === 2 ? 'nota' : '' } }));
  const box = draw(V.historyHtml('id:x', revisions));
  assert.equal(box.querySelector('#compareFrom').value, '2');
  assert.equal(box.querySelector('#compareTo').value, '3');
  const rows = [...box.querySelectorAll('.tln-revision-row')];
  assert.deepEqual(rows.map((r) => [...r.querySelectorAll('button')].map((b) => b.dataset.command + '@' + b.dataset.id)), [
    ['revision-copy@id:x:3'],
    ['revision-restore@id:x:2', 'revision-copy@id:x:2'],
    ['revision-restore@id:x:1', 'revision-copy@id:x:1'],
  ]);
  assert.match(rows[1].textContent, /nota/);
  assert.equal(draw(V.historyHtml('x', [revisions[2]])).querySelector('#compareFrom'), null);
  assert.equal(draw(V.historyHtml('x', [])).textContent, 'Nessuna revisione disponibile.');
});

test('the save form: limits, the stage preselected, the portable choice only when asked', () => {
  const form = draw(V.saveFormHtml({ name: 'X', stage: 'Concluso', portable: true, dataDir: '/tmp/a' }));
  assert.equal(form.querySelector('input[name="name"]').maxLength, 180);
  assert.equal(form.querySelector('input[name="note"]').maxLength, 300);
  assert.equal(form.querySelector('select[name="stage"]').value, 'Concluso');
  assert.equal(form.querySelector('input[name="target"]:checked').value, 'default');
  assert.equal(form.querySelector('select[name="content"]'), null);
  const plain = draw(V.saveFormHtml({ name: 'X', duplicate: true }));
  assert.equal(plain.querySelector('input[name="target"]'), null);
  assert.deepEqual([...plain.querySelectorAll('select[name="content"] option')].map((o) => o.textContent),
    ['Tutti i dati del fascicolo', 'Azienda e inventario · schede vuote', 'Sola azienda · schede vuote']);
  assert.equal(window.__pwned, undefined);
});
