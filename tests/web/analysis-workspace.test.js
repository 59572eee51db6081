'use strict';
// The group workspace's edits on the dossier and what its view draws from them: scope saving
// (trimming, time, intervals, order of the sources, history, a stale combination), scope
// deletion, groups and the assignments that replace the old ones, group deletion, the sources
// offered by the scope form, the register filter, bar scales and the time line.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load, loadDom } = require('./harness');

const FILES = ['assets/tln-util.js', 'core/project.js', 'core/analysis2.js', 'data/example.js', 'data/lessons-data.js',
  'core/analysis-edit.js', 'core/analysis-html.js'];
const g = load(FILES);
const { TLNAnalysis: A, TLNAnalysisEdit: E, TLNAnalysisHtml: H } = g;
const json = (v) => JSON.parse(JSON.stringify(v));
const AT = '2026-04-01T10:00:00.000Z';

function example() {
  return g.TLNProject.normalize(g.TLN_EXAMPLE);
}

const dayScope = (p) => p.analysis2.scopes[0];
const dayIds = (p) => dayScope(p).healthIds;

/** The form values of an existing scope, as the form would submit them unchanged. */
function formValues(scope) {
  const values = json(scope);
  values.totalMinutes = scope.totalMinutes === null ? '' : String(scope.totalMinutes);
  return values;
}

test('saving a scope: texts trimmed, total as a number or null, empty interval rows dropped, new scope appended', () => {
  const p = example();
  const gid = p.groups[0].id;
  const values = Object.assign(formValues(E.newScope(p, gid, '2026-04-01')), {
    label: '  Turno B ', day: ' Notte ', reason: '  ', totalMinutes: ' 90 ', healthIds: [dayIds(p)[1], dayIds(p)[0]],
    intervals: [{ sourceId: '', start: ' ', end: '' }, { sourceId: dayIds(p)[0], start: ' 8:00', end: '08:45 ' }],
    dayConfirmed: true, linksConfirmed: 'true',
  });
  const saved = E.saveScope(p, null, gid, values, { at: AT, newId: 'S-new' });
  assert.equal(p.analysis2.scopes.length, 3);
  assert.deepEqual(json([saved.id, saved.groupId, saved.label, saved.day, saved.reason, saved.totalMinutes]), ['S-new', gid, 'Turno B', 'Notte', '', 90]);
  assert.deepEqual(json(saved.intervals), [{ sourceId: dayIds(p)[0], start: '8:00', end: '08:45' }]);
  assert.deepEqual(json(saved.healthIds), [dayIds(p)[1], dayIds(p)[0]], 'new sources keep the order of the form');
  assert.deepEqual([saved.dayConfirmed, saved.linksConfirmed, saved.skinReview], [true, false, false], 'only true confirms');
  assert.equal(p.analysis2.history.length, 0, 'a new scope leaves no history entry');
  const cleared = E.saveScope(p, 'S-new', gid, Object.assign(formValues(saved), { totalMinutes: '' }), { at: AT });
  assert.equal(cleared.totalMinutes, null);
  E.addGroup(p, { name: 'GO3', job: 'Magazziniere' }, 'G-3');
  E.saveGroups(p, p.groups, p.groupAssignments);
  E.saveCheck(p, 'G-3', {});
  E.deleteScope(p, 'S-new', AT);
  assert.deepEqual([p.schema, p.version], [2, '3.0.0'], 'edits leave the dossier\'s schema and version alone');
});

test('a scope without a name or a day is refused and nothing changes', () => {
  for (const [label, day] of [['', 'Giorno'], ['   ', 'Giorno'], ['Nome', ' ']]) {
    const p = example();
    const before = A.stable(p);
    assert.throws(() => E.saveScope(p, dayScope(p).id, null, Object.assign(formValues(dayScope(p)), { label, day }), { at: AT }),
      { message: 'Indicare nome del perimetro e giornata.' });
    assert.equal(A.stable(p), before);
  }
});

test('editing the adopted scope: history of the previous scope, combination untouched, signed fields make it stale', () => {
  const cases = [
    ['reason', { reason: 'Motivazione riscritta dopo il sopralluogo del turno.' }, 'Da ricalcolare'],
    ['a confirmation', { skinReview: false }, 'Da ricalcolare'],
    ['the sources, reordered', { healthIds: [] }, 'Da ricalcolare'],
    ['the label', { label: 'Nuovo nome del perimetro' }, 'Calcolata e tracciata'],
    ['Note 7 and safety', { note7Reason: 'Nessuna sorgente indiretta (verificato).', interactionsReviewed: false }, 'Calcolata e tracciata'],
  ];
  for (const [name, change, status] of cases) {
    const p = example();
    const scope = dayScope(p);
    const previous = json(scope);
    const values = Object.assign(formValues(scope), change);
    if (name === 'the sources, reordered') values.healthIds = scope.healthIds.slice().reverse();
    const saved = E.saveScope(p, scope.id, null, values, { at: AT });
    assert.equal(saved, scope, name + ': edited in place');
    assert.deepEqual(json(p.analysis2.history), [{ at: AT, type: 'scope', snapshot: previous }], name);
    assert.deepEqual(json([saved.combinationUid, saved.combinationSignature, saved.calculatedAt]),
      [previous.combinationUid, previous.combinationSignature, previous.calculatedAt], name + ': combination kept');
    if (name === 'the sources, reordered') assert.deepEqual(json(saved.healthIds), previous.healthIds, 'the stored order is kept');
    else assert.equal(A.analyse(p, {}).scopes[0].comboStatus, status, name);
  }
  const p = example();
  for (let i = 0; i < 32; i += 1) E.saveScope(p, dayScope(p).id, null, Object.assign(formValues(dayScope(p)), { reason: 'Motivazione numero ' + i }), { at: AT });
  assert.equal(p.analysis2.history.length, 30, 'the history keeps the last thirty entries');
  assert.equal(p.analysis2.history[29].snapshot.reason, 'Motivazione numero 30');
});

test('deleting a scope leaves its history entry and keeps every record', () => {
  const p = example();
  const scope = json(dayScope(p));
  const records = json(p.health.exposures);
  E.deleteScope(p, scope.id, AT);
  assert.deepEqual(json(p.analysis2.history), [{ at: AT, type: 'deletedScope', snapshot: scope }]);
  assert.deepEqual(json(p.analysis2.scopes.map((s) => s.id)), [p.analysis2.scopes[0].id]);
  assert.deepEqual(json(p.health.exposures), records);
  assert.throws(() => E.deleteScope(p, scope.id, AT), { message: 'Perimetro non trovato.' });
});

test('groups: assignments are replaced as chosen, an unassigned record is reported, incomplete groups are refused', () => {
  const p = example();
  const isocyanates = p.health.exposures.find((r) => /isocianati/.test(r.nome));
  const chosen = Object.assign({}, p.groupAssignments, { ['health:' + isocyanates.uid]: '', 'health:ghost': 'no-such-group' });
  const rows = p.groups.map((x) => Object.assign({}, x, { site: ' Reparto B ' }));
  E.saveGroups(p, rows, chosen);
  assert.equal(p.groupAssignments['health:' + isocyanates.uid], '');
  assert.equal(p.groupAssignments['health:ghost'], '', 'a group that does not exist is not kept');
  assert.deepEqual(json(p.groups.map((x) => x.site)), ['Reparto B', 'Reparto B']);
  assert.deepEqual(json(A.analyse(p, {}).unassigned), ['Salute: ' + isocyanates.nome]);

  const before = A.stable(p);
  for (const row of [{ name: 'GO1', job: '  ' }, { name: '', job: 'Mansione' }]) {
    assert.throws(() => E.saveGroups(p, [Object.assign({}, p.groups[0], row)], {}), { message: 'Indicare sia gruppo sia mansione.' });
    assert.throws(() => E.addGroup(p, row, 'G-x'), { message: 'Indicare sia gruppo sia mansione.' });
  }
  assert.equal(A.stable(p), before);
  assert.deepEqual(json(E.addGroup(p, { name: ' GO3 ', job: ' Magazziniere ', site: '' }, 'G-3')), { id: 'G-3', name: 'GO3', job: 'Magazziniere', site: '' });
});

test('a group is deleted only when nothing is assigned to it and no scope refers to it', () => {
  const p = example();
  E.addGroup(p, { name: 'GO3', job: 'Magazziniere' }, 'G-3');
  p.analysis2.groupChecks['G-3'] = { confirmed: false };
  const busy = 'Il gruppo ha valutazioni associate o perimetri documentati: non può essere eliminato.';
  assert.throws(() => E.deleteGroup(p, p.groups[0].id), { message: busy }, 'assigned and with scopes');
  assert.throws(() => E.deleteGroup(p, 'G-3', ['G-3']), { message: busy }, 'chosen in the unsaved assignments');
  p.analysis2.scopes.push({ id: 'S-3', groupId: 'G-3' });
  assert.throws(() => E.deleteGroup(p, 'G-3'), { message: busy }, 'a scope refers to it');
  p.analysis2.scopes.pop();
  E.deleteGroup(p, 'G-3', ['', p.groups[0].id]);
  assert.deepEqual([p.groups.length, 'G-3' in p.analysis2.groupChecks], [2, false], 'its check goes with it');
});

test('the scope form offers the group\'s records and keeps current sources that no longer belong, flagged', () => {
  const p = example();
  const scope = dayScope(p);
  const [first] = scope.healthIds;
  p.groupAssignments['health:' + first] = p.groups[1].id;
  scope.healthIds = scope.healthIds.concat(['gone']);
  scope.safetyIds = scope.safetyIds.concat(['no-scenario']);
  const choices = E.scopeChoices(p, scope);
  assert.deepEqual(json(choices.health.map((c) => [c.id, c.flag])), [
    [scope.healthIds[1], ''], [scope.healthIds[2], ''],
    [first, 'associazione al gruppo non coerente'], ['gone', 'scheda non più presente'],
  ]);
  assert.deepEqual(json(choices.safety.map((c) => c.flag)), ['', 'scenario non più presente']);
  const html = H.scopeForm(scope, choices);
  assert.equal((html.match(/name="healthIds"[^>]*checked/g) || []).length, 4, 'every current source stays checked');
  const fresh = E.newScope(p, p.groups[0].id, '2026-04-01');
  assert.deepEqual(json([fresh.healthIds, fresh.safetyIds]), json([scope.healthIds.slice(1, 3), [scope.safetyIds[0]]]),
    'a new scope takes the individual records and scenarios assigned to its group');
  assert.ok(E.CONFIRMATIONS.every(([field]) => fresh[field] === false), 'no confirmation is pre-filled');
});

test('register filter, bar scales and time line', () => {
  const rows = [
    { name: 'Acetone', type: 'prodotto', phase: 'Travaso', hmax: 8, smax: null, pending: [] },
    { name: 'Saldatura', type: 'processo', phase: 'Banco', hmax: 15, smax: null, pending: ['Salute non collegata'] },
    { name: 'Deposito', type: 'scenario sicurezza', phase: '', hmax: null, smax: 50, pending: [] },
  ];
  const names = (search, filter) => E.visibleRows(rows, search, filter).map((r) => r.name);
  assert.deepEqual([names('', 'all'), names('', 'issues'), names('', 'high'), names(' TRAV', 'all'), names('process', 'high')],
    [['Acetone', 'Saldatura', 'Deposito'], ['Saldatura'], ['Saldatura', 'Deposito'], ['Acetone'], ['Saldatura']]);

  const cases = [
    ['health values under the floor', [8, 24, null], 21, 24, [33.33, 100, null]],
    ['the floor of health', [10.5], 21, 21, [50]],
    ['a tiny value stays visible', [0.1], 150, 150, [0.8]],
    ['numeric text', ['300'], 150, 300, [100]],
  ];
  for (const [name, values, floor, max, widths] of cases) {
    const out = E.bars(values, floor);
    assert.equal(out.max, max, name);
    assert.deepEqual(out.widths.map((w) => (w === null ? null : Math.round(w * 100) / 100)), widths, name);
  }

  const line = E.timeline([{ start: '08:00', end: '08:45' }, { start: '08:30', end: '09:30' }, { start: '9:30', end: '25:00' }]);
  assert.deepEqual(json(line), [{ left: 0, width: 50 }, { left: (30 / 90) * 100, width: (60 / 90) * 100 }, null]);
  assert.deepEqual(json(E.timeline([{ start: '08:00', end: '08:00' }])), [null]);
});

test('the view escapes names and a filter that hides every row leaves figures and comparison as they are', () => {
  const p = example();
  p.groups[0].name = '<img src=x onerror=alert(1)>';
  const rep = A.analyse(p, {});
  const group = rep.groups[0];
  const scope = group.scopes[0];
  const html = (rows) => H.view({ report: rep, groups: p.groups, group, scope, rows, view: { search: 'zzz', filter: 'high' }, nameOf: () => null });
  const { document } = loadDom([], { html: '<!doctype html><body>' + html(scope.registry) + '<hr>' + html([]) + '</body>' });
  assert.equal(document.querySelector('img'), null, 'no element from a name');
  const [full, empty] = [...document.querySelectorAll('.tln-workspace')];
  const part = (root, selector) => root.querySelector(selector).outerHTML;
  assert.equal(part(empty, '.tln-figures'), part(full, '.tln-figures'));
  const comparison = (root) => [...root.querySelectorAll('.tln-card')].find((c) => /Confronto individuale/.test(c.textContent)).outerHTML;
  assert.equal(comparison(empty), comparison(full));
  assert.equal(empty.querySelectorAll('.tln-charts .tln-bar').length, 0);
  assert.equal(full.querySelectorAll('.tln-charts .tln-bar').length, 4, 'three records and one scenario');
  assert.match(empty.textContent, /Nessun risultato pertinente\./);
});
