'use strict';
// The group analysis library: clock times and their union, labels, scope gates and documentary
// issues, Note 5 prerequisites and combination status, safety part, per-agent register, group
// report with the art. 224 texts, the whole analysis, export preparation, adoption and upgrade.
const test = require('node:test');
const assert = require('node:assert/strict');
const F = require('./analysis-fixtures');

const g = F.context();
const A = g.TLNAnalysis;
const { json } = F;

const UNION_ERROR = 'Intervallo non valido. Usare 00:00–24:00; suddividere i turni che attraversano mezzanotte.';
const CTX = { mans: 'Operatore', sito: 'Reparto 1', data: '2026-03-02' };

/** A small record as the analysis reads it (it computes nothing itself). */
function rec(uid, R, extra) {
  return Object.assign({
    uid, nome: 'Agente ' + uid, recordType: 'individual', applicability: 'applicable', p: R, Rcum: R,
    timeMinutes: 30, dist: '1', contextSnapshot: Object.assign({}, CTX),
  }, extra);
}

function scenario(id, name) {
  return { id, name, state: { form: { fields: { chemical: 'Prodotto ' + id, scenarioNotes: 'Fase ' + id } } } };
}

/** A scope with every documentary confirmation and a reviewer, covering `healthIds` and `safetyIds`. */
function documentedScope(healthIds, safetyIds, extra) {
  return Object.assign({
    id: 'S1', groupId: 'G1', label: 'Giornata tipo', day: 'Turno A', author: 'Ing. Rossi', date: '2026-03-02',
    healthIds, safetyIds, timeMode: 'manual', totalMinutes: 30 * healthIds.length, intervals: [],
    reason: 'Fasi in sequenza senza sovrapposizioni.', dayConfirmed: true, coverageConfirmed: true, homogeneousConfirmed: true,
    distinctAgentsConfirmed: true, skinReview: true, safetyCoverageConfirmed: true, interactionsReviewed: true,
    linksConfirmed: true, note7Status: 'not_applicable', note7Reason: 'Nessuna sorgente indiretta.', additiveIds: [],
  }, extra);
}

/**
 * A dossier whose group G1 meets every condition of the favourable art. 224 text: one record
 * R 8, one ready scenario LR 40, both linked to one verified item, seven sufficient measures with
 * evidence, a signed check. Returns { p, sums }.
 */
function favourable() {
  const measures = A.measureLabels.map((label) => ({ label, status: 'sufficienti', evidence: 'Verbale del 02/03/2026' }));
  const p = {
    groups: [{ id: 'G1', name: 'Verniciatori', job: 'Verniciatore', site: 'Reparto 1' }],
    groupAssignments: { 'health:h1': 'G1', 'safety:s1': 'G1' },
    inventory: [{ id: 'i1', name: 'Diluente', kind: 'prodotto', conditions: 'Travaso', verified: true, revision: 1,
      links: [{ module: 'health', id: 'h1', revision: 1 }, { module: 'safety', id: 's1', revision: '1' }] }],
    health: { exposures: [rec('h1', 8)] },
    safety: { scenarios: [scenario('s1', 'Travaso')] },
    analysis2: {
      scopes: [documentedScope(['h1'], ['s1'])],
      groupChecks: { G1: { measures, author: 'Ing. Rossi', date: '2026-03-05', conclusion: 'Condizioni documentate.', confirmed: true } },
    },
  };
  const sums = { safety: { assessments: [{ id: 's1', ready: true, result: { LR: 40, notApplicable: false } }] } };
  return { p, sums };
}

test('clock times, the union of intervals and the time of a scope, with their messages', async (t) => {
  await t.test('minute', () => {
    const cases = [['08:00', 480], ['8:05', 485], ['24:00', 1440], ['00:00', 0], [510, 510], ['24:30', null], ['23:60', null],
      ['123:00', null], ['8:5', null], ['08.00', null], ['', null], [null, null], [Number.NaN, null], [Infinity, null]];
    for (const [input, expected] of cases) assert.equal(A.minute(input), expected, String(input));
  });
  await t.test('union', () => {
    const iv = (...pairs) => pairs.map(([start, end]) => ({ start, end }));
    const cases = [
      [iv(['08:00', '09:00'], ['09:00', '10:00']), 120, [[480, 600]]],
      [iv(['08:00', '08:45'], ['08:00', '08:45'], ['08:30', '09:30']), 90, [[480, 570]]],
      [iv(['10:00', '11:00'], ['08:00', '09:00']), 120, [[480, 540], [600, 660]]],
      [iv(['22:00', '24:00']), 120, [[1320, 1440]]],
      [iv(['23:00', '01:00']), null, []],
      [iv(['23:00', '24:30']), null, []],
      [iv(['09:00', '09:00']), null, []],
      [iv(['08:00', '09:00'], ['9', '10:00']), null, []],
      [[], 0, []],
    ];
    for (const [intervals, total, segments] of cases) {
      const u = A.union(intervals);
      assert.deepEqual([u.total, json(u.segments).map((s) => [s.start, s.end]), u.error], [total, segments, total === null ? UNION_ERROR : null],
        JSON.stringify(intervals));
    }
  });
  await t.test('timeInfo', () => {
    const r = (uid, minutes) => ({ uid, nome: uid, timeMinutes: minutes });
    const at = (sourceId, start, end) => ({ sourceId, start, end });
    const cases = [
      ['manual total', { totalMinutes: 100 }, [r('A', 45), r('B', 60)], 100, []],
      ['manual total as text', { totalMinutes: '100' }, [r('A', 45), r('B', 60)], 100, []],
      ['manual total missing', { timeMode: 'manual' }, [r('A', 45)], null, ['Tempo complessivo non registrato.']],
      ['below the longest time', { totalMinutes: 50 }, [r('A', 45), r('B', 60)], 50, ['Il tempo complessivo è inferiore al maggiore tempo individuale.']],
      ['above the sum', { totalMinutes: 106 }, [r('A', 45), r('B', 60)], 106,
        ['Il tempo complessivo supera la somma dei tempi registrati: completare prima le schede individuali.']],
      ['zero, with a record lacking its time', { totalMinutes: 0 }, [r('A', 45), r('B', null)], 0,
        ['Tempo individuale mancante o nullo: completare le schede di origine.', 'Tempo complessivo fuori dal dominio 0–1440 minuti.',
          'Il tempo complessivo è inferiore al maggiore tempo individuale.']],
      ['consecutive intervals', { timeMode: 'intervals', healthIds: ['A', 'B'], intervals: [at('A', '08:00', '08:45'), at('B', '08:45', '09:45')] },
        [r('A', 45), r('B', 60)], 105, []],
      ['a record in two intervals, overlaps once', { timeMode: 'intervals', healthIds: ['A', 'B'],
        intervals: [at('A', '08:00', '08:30'), at('A', '10:00', '10:15'), at('B', '08:00', '09:00')] }, [r('A', 45), r('B', 60)], 75, []],
      ['no intervals', { timeMode: 'intervals', healthIds: ['A', 'B'], intervals: [] }, [r('A', 45), r('B', 60)], null,
        ['Registrare gli intervalli di esposizione.', 'Intervalli mancanti: A', 'Intervalli mancanti: B']],
      ['foreign and short intervals', { timeMode: 'intervals', healthIds: ['A'], intervals: [at('A', '08:00', '08:40'), at('Z', '09:00', '09:10')] },
        [r('A', 45)], 50, ['La cronologia contiene intervalli di schede non incluse.',
          'Gli intervalli di A non coincidono con i 45 minuti della scheda: correggere i dati di origine o la cronologia.',
          'Il tempo complessivo supera la somma dei tempi registrati: completare prima le schede individuali.']],
      ['an interval across midnight', { timeMode: 'intervals', healthIds: ['A'], intervals: [at('A', '23:00', '00:15')] }, [r('A', 45)], null,
        [UNION_ERROR, 'A: ' + UNION_ERROR]],
    ];
    for (const [name, scope, records, total, errors] of cases) {
      const info = A.timeInfo(scope, records);
      assert.deepEqual([info.total, json(info.errors)], [total, errors], name);
    }
    const info = A.timeInfo({ totalMinutes: 100 }, [r('A', 45), r('B', null)]);
    assert.deepEqual([info.mode, info.sum], ['manual', 45]);
  });
});

test('labels use the unrounded value; fmt prints Italian numbers and "—" for missing ones', () => {
  const cases = [
    [null, 'Non determinato', 'Da approfondire'], ['', 'Non determinato', 'Da approfondire'],
    [14.999, 'Irrilevante nel modello', 'Irrilevante nel modello'], [15, 'Intervallo di incertezza', 'Irrilevanza non accertata'],
    ['15', 'Intervallo di incertezza', 'Irrilevanza non accertata'], [20.9999, 'Intervallo di incertezza', 'Irrilevanza non accertata'],
    [21, 'Superiore all’irrilevante', 'Non irrilevante'], [40, 'Superiore all’irrilevante', 'Non irrilevante'],
    [40.0001, 'Elevato', 'Non irrilevante'], [80, 'Elevato', 'Non irrilevante'], [80.0001, 'Grave', 'Non irrilevante'],
  ];
  for (const [value, cls, judgment] of cases) assert.deepEqual([A.classH(value), A.judgmentH(value)], [cls, judgment], String(value));
  assert.deepEqual([null, 49.999, 50, '450'].map(A.classS), ['Non determinato', 'Basso nel modello', 'Non basso', 'Non basso']);
  assert.deepEqual([38.18376618407357, '12,5', '7', 0, null, '', 'x'].map(A.fmt), ['38,184', '12,5', '7', '0', '—', '—', '—']);
  assert.deepEqual([rec('a', 0.1), rec('a', 0.09), rec('a', '8'), rec('a', 8, { p: 0 }), rec('a', 8, { legacyReview: true }),
    rec('a', 8, { applicability: 'excluded_cmr' }), rec('a', '')].map(A.valid), [true, false, true, false, false, false, false]);
});

test('documentary issues, per-record checks and the Note 5 gate of a scope', () => {
  const p = {
    groups: [{ id: 'G1', name: 'Verniciatori', job: ' ' }],
    groupAssignments: { 'health:a': 'G1', 'health:b': 'G2' },
    health: { exposures: [rec('a', 8), rec('b', 8, { forcedRegistration: true }), rec('c', null, { applicability: 'excluded_cmr' }), { uid: 'k', recordType: 'combination', nome: 'Sintesi' }] },
  };
  const sums = { health: { quality: { items: [
    { level: 'warning', index: 0, message: 'Solo un avviso.' }, { level: 'error', index: 1, message: 'Valore non coincidente.' },
    { level: 'error', index: 0, message: 'SDS da verificare.' },
  ] } } };
  const a = A.assessScope(p, { id: 'S', groupId: 'G1', healthIds: ['a', 'b', 'c', 'k', 'gone'] }, sums);
  assert.deepEqual(json(a.issues), [
    'Scheda Agente b: Valore non coincidente.',
    'Scheda Agente a: SDS da verificare.',
    'Mansione distinta dal nome del gruppo non registrata.',
    'Giornata / scenario di riferimento non identificato.',
    'Giornata più gravosa non confermata.',
    'Completezza degli agenti della giornata non confermata.',
    'Omogeneità del gruppo per il perimetro non confermata.',
    'Autore e data del riesame non registrati.',
    'Una o più schede Salute collegate non esistono più.',
    'L’elenco degli agenti deve contenere solo schede individuali, non sintesi.',
    'Agente b: registrazione forzata, evidenze da completare.',
    'Agente b: associazione al gruppo non coerente.',
    'Agente c: fuori campo, dati insufficienti o risultato non utilizzabile.',
    'Agente c: associazione al gruppo non coerente.',
    'Sintesi: fuori campo, dati insufficienti o risultato non utilizzabile.',
    'Sintesi: associazione al gruppo non coerente.',
    'Nota 7: pertinenza del caso diretto/indiretto da verificare.',
  ]);
  assert.deepEqual([a.label, a.gate, a.reason, a.comboStatus, a.healthMax, a.healthMaxSource, a.healthDeterminant, a.healthSource, a.rule],
    ['Perimetro da nominare', 'unknown', 'Dati insufficienti per la verifica della Nota 5.', 'Non determinabile', 8, 'Agente a', null, null, 'Nota 5 da completare']);
  assert.deepEqual(json(a.individuals.map((r) => r.uid)), ['a', 'b', 'c']);
  const missingGroup = A.assessScope(p, { groupId: 'nowhere', healthIds: [] });
  assert.deepEqual(json(missingGroup.issues.slice(0, 1)), ['Gruppo non disponibile.']);
  assert.ok(missingGroup.issues.includes('Nessuna scheda Salute collegata.'));
  assert.deepEqual([missingGroup.job, missingGroup.group, missingGroup.site], ['', '', '']);

  const gates = [
    [[8], 'single', 'Una sola scheda di agente: non si genera una combinazione multiagente. Verificare che tutte le fasi e gli altri agenti siano coperti.', 8, 'Risultato individuale'],
    [[8, 5], 'required', 'Tutti gli R individuali sono inferiori a 15. Nota 5: nuova valutazione con l’agente a P massimo e il tempo complessivo nella stessa giornata più gravosa.', null, 'Nota 5 da completare'],
    [[15, 3.5], 'not_required', 'Almeno un R è nell’intervallo di incertezza (15 ≤ R < 21): non è accertata l’irrilevanza di tutti gli agenti. Nota 5 non attivabile; riesaminare la valutazione.', 15, 'Note 2/4 · massimo individuale'],
    [[8, 21], 'not_required', 'Almeno un R individuale è non irrilevante: classificazione con il massimo individuale (note 2 e 4). La specifica procedura della Nota 5 non ricorre; resta la valutazione delle esposizioni multiple.', 21, 'Note 2/4 · massimo individuale'],
  ];
  for (const [values, gate, reason, determinant, rule] of gates) {
    const ids = values.map((v, i) => 'r' + i);
    const q = { groups: [{ id: 'G1', name: 'G', job: 'J' }], groupAssignments: {}, health: { exposures: values.map((v, i) => rec(ids[i], v)) } };
    const a2 = A.assessScope(q, documentedScope(ids, []));
    assert.deepEqual([a2.gate, a2.reason, a2.healthDeterminant, a2.rule], [gate, reason, determinant, rule], values.join(' '));
  }
});

test('Note 5 prerequisites block the request; without an adopted combination the determinant stays open', () => {
  const p = {
    groups: [{ id: 'G1', name: 'G', job: 'J' }],
    groupAssignments: { 'health:a': 'G1', 'health:b': 'G1' },
    inventory: [{ id: 'i1', name: 'Solvente', verified: true, revision: 1, links: [{ module: 'health', id: 'a' }, { module: 'health', id: 'b' }] }],
    health: { exposures: [rec('a', 8, { contextSnapshot: { mans: 'Operatore', sito: ' ', data: '2026-03-02' } }), rec('b', 5)] },
  };
  const scope = documentedScope(['a', 'b'], [], { distinctAgentsConfirmed: false, skinReview: false, reason: 'Breve', totalMinutes: 20 });
  const a = A.assessScope(p, scope);
  const expected = [
    'Confermare che le schede rappresentino gli agenti distinti e tutte le fasi pertinenti, senza duplicazioni.',
    'Mansione, sito e data mancanti nelle schede di origine.',
    'Le schede sono collegate a un solo agente: verificare le fasi individuali, non usare la Nota 5 come combinazione multiagente.',
    'Contesti delle schede diversi: mansione, sito e data di valutazione vanno raccordati negli originali prima di combinare.',
    'Documentare il criterio del tempo totale e le fasi comprese.',
    'Verifica della via cutanea (Nota 6) non confermata: il calcolo mantiene la via dell’agente determinante, senza azzerare gli altri contributi cutanei.',
    'Il tempo complessivo è inferiore al maggiore tempo individuale.',
  ];
  assert.deepEqual(json(a.comboErrors), expected);
  assert.deepEqual(json(a.prerequisites), expected);
  assert.deepEqual(json(a.issues), ['Nota 5: combinazione richiesta non ancora utilizzabile.']);
  assert.deepEqual([a.gate, a.comboStatus, a.combo, a.healthDeterminant, a.healthSource, a.healthJudgment], ['required', 'Da calcolare', null, null, null, 'Da approfondire']);
  const request = A.combinationRequest(a, 'TLN-C-1');
  assert.deepEqual(json(request), { action: 'combination', sources: json(p.health.exposures), total: 20, reason: 'Breve', scopeId: 'S1', confirmed: true, id: 'TLN-C-1' });
});

test('an adopted combination turns stale only when a signed field changes', async (t) => {
  const fresh = () => F.example(g);
  const base = A.analyse(fresh(), F.summaries(g, fresh())).scopes[0];
  assert.deepEqual([base.comboStatus, base.healthDeterminant, base.rule, base.healthSource],
    ['Calcolata e tracciata', 24, 'Nota 5 · combinazione (conservato anche il massimo individuale)', 'Diluente nitro per pulizia pistole — DATI FITTIZI']);
  const scopeOf = (p) => p.analysis2.scopes[0];
  const stale = [
    ['reason', (p) => { scopeOf(p).reason += ' Rivisto.'; }],
    ['reviewer', (p) => { scopeOf(p).author = 'Altro valutatore'; }],
    ['review date', (p) => { scopeOf(p).date = '2026-03-03'; }],
    ['day', (p) => { scopeOf(p).day = 'Altro turno'; }],
    ['day confirmation', (p) => { scopeOf(p).dayConfirmed = false; }],
    ['coverage confirmation', (p) => { scopeOf(p).coverageConfirmed = false; }],
    ['homogeneity confirmation', (p) => { scopeOf(p).homogeneousConfirmed = false; }],
    ['distinct agents confirmation', (p) => { scopeOf(p).distinctAgentsConfirmed = false; }],
    ['skin review', (p) => { scopeOf(p).skinReview = false; }],
    ['time line', (p) => { scopeOf(p).intervals[2].end = '10:29'; }],
    ['time mode', (p) => { Object.assign(scopeOf(p), { timeMode: 'manual', totalMinutes: 150 }); }],
    ['sources', (p) => { scopeOf(p).healthIds.reverse(); }],
    ['a source record', (p) => { p.health.exposures[1].qty = '1–10'; }],
    ['the group name', (p) => { p.groups[0].name = 'GO1 rinominato'; }],
    ['the group job', (p) => { p.groups[0].job = 'Altra mansione'; }],
    ['the group site', (p) => { p.groups[0].site = 'Altro reparto'; }],
  ];
  const unchanged = [
    ['label', (p) => { scopeOf(p).label = 'Nuovo nome'; }],
    ['Note 7 status', (p) => { scopeOf(p).note7Status = 'review'; }],
    ['Note 7 reason', (p) => { scopeOf(p).note7Reason = 'Altro motivo documentato.'; }],
    ['links confirmation', (p) => { scopeOf(p).linksConfirmed = false; }],
    ['safety coverage', (p) => { scopeOf(p).safetyCoverageConfirmed = false; }],
    ['interactions', (p) => { scopeOf(p).interactionsReviewed = false; }],
    ['safety scenarios', (p) => { scopeOf(p).safetyIds = []; }],
  ];
  for (const [name, change] of stale.concat(unchanged)) {
    await t.test(name, () => {
      const p = fresh();
      change(p);
      const a = A.analyse(p, F.summaries(g, p)).scopes[0];
      const isStale = stale.some(([n]) => n === name);
      assert.equal(a.comboStatus, isStale ? 'Da ricalcolare' : 'Calcolata e tracciata');
      if (isStale) {
        assert.ok(a.comboErrors.includes('R combinazione precedente non aggiornato alle schede, ai tempi o alle conferme correnti.'));
        assert.equal(a.prerequisites.includes('R combinazione precedente non aggiornato alle schede, ai tempi o alle conferme correnti.'), false,
          'a stale combination never blocks its recalculation');
        assert.equal(a.healthDeterminant, null);
      }
    });
  }
});

test('stored combinations that were edited, lost validity, cover other sources or lose to the individual maximum', () => {
  const combo = (p) => p.health.exposures.find((r) => r.recordType === 'combination');
  const both = (p, change) => { change(combo(p)); change(p.analysis2.scopes[0].combinationTrace.record); };
  const cases = [
    ['edited record', (p) => { combo(p).Rcum = 25; }, 'Risultato modificato', 'La scheda di combinazione differisce dal calcolo registrato: ricalcolare con l’assistente.'],
    ['trace without record', (p) => { delete p.analysis2.scopes[0].combinationTrace.record; }, 'Risultato modificato', 'La scheda di combinazione differisce dal calcolo registrato: ricalcolare con l’assistente.'],
    ['excluded record', (p) => both(p, (r) => { r.applicability = 'excluded_cmr'; }), 'Non utilizzabile', 'Scheda di combinazione non valida.'],
    ['not a combination', (p) => both(p, (r) => { r.recordType = 'additive'; }), 'Non utilizzabile', 'Scheda di combinazione non valida.'],
    ['other sources', (p) => both(p, (r) => { r.combinationSourceUids = r.combinationSourceUids.slice(0, 2); }), 'Fonti diverse', 'La combinazione non include tutte le schede del perimetro.'],
  ];
  for (const [name, change, status, error] of cases) {
    const p = F.example(g);
    change(p);
    const a = A.analyse(p, F.summaries(g, p));
    assert.deepEqual([a.scopes[0].comboStatus, a.scopes[0].comboErrors.at(-1), a.scopes[0].combo], [status, error, null], name);
    assert.ok(a.historical.some((h) => h.id === p.analysis2.scopes[0].combinationUid), name + ': the record is kept as a historical synthesis');
  }
  const p = F.example(g);
  both(p, (r) => { Object.assign(r, { Rcum: 6, Rinal: 6 }); });
  const a = A.analyse(p, F.summaries(g, p)).scopes[0];
  assert.deepEqual([a.comboStatus, a.healthDeterminant, a.healthSource, a.rule],
    ['Calcolata e tracciata', 8, 'Diluente nitro per pulizia pistole — DATI FITTIZI', 'Nota 5 eseguita; prevale il maggiore risultato individuale']);
});

test('the safety part of a scope: values only from applicable results, issues in order, never read as low', () => {
  const p = {
    groups: [{ id: 'G1', name: 'G', job: 'J' }],
    groupAssignments: { 'safety:s1': 'G1', 'safety:s2': 'G2', 'safety:s3': 'G1' },
    health: { exposures: [] },
    safety: { scenarios: [scenario('s1', 'Travaso'), scenario('s2', 'Deposito'), scenario('s3', 'Carico')] },
  };
  const sums = { safety: { assessments: [
    { id: 's1', ready: true, result: { LR: 40 } }, { id: 's2', ready: false, result: { LR: 450 } },
    { id: 's3', ready: true, result: { LR: 900, notApplicable: true } },
  ] } };
  const a = A.assessScope(p, { groupId: 'G1', safetyIds: ['s1', 'gone', 's2', 's3'] }, sums);
  assert.deepEqual(json(a.safetyIssues), [
    'Scenario Sicurezza mancante: gone',
    'Associazione gruppo Sicurezza non coerente: gone',
    'Deposito: scenario Sicurezza non verificato o non applicabile.',
    'Associazione gruppo Sicurezza non coerente: s2',
    'Copertura degli scenari incidentali della giornata non confermata.',
    'Interazioni/incompatibilità e scenari incidentali combinati da esaminare.',
  ]);
  assert.deepEqual(json(a.safety.map((e) => [e.id, e.value])), [['s1', 40], ['gone', null], ['s2', 450], ['s3', null]]);
  assert.deepEqual([a.safetyMax, a.safetySource, a.safetyClass], [450, 'Deposito', 'Non basso']);
  const none = A.assessScope(p, { groupId: 'G1' });
  assert.equal(none.safetyIssues[0], 'Nessuno scenario Sicurezza collegato: non equivale a rischio basso.');
  assert.deepEqual([none.safetyMax, none.safetyClass], [null, 'Non determinato']);
});

test('the per-agent register: inventory rows with their open points, then unlinked records and scenarios', () => {
  const p = {
    groups: [{ id: 'G1', name: 'G', job: 'J' }],
    groupAssignments: {},
    inventory: [
      { id: 'i0', name: 'Non collegato al perimetro', links: [{ module: 'health', id: 'elsewhere' }] },
      { id: 'i1', name: 'Diluente', kind: 'prodotto', conditions: 'Travaso', verified: true, revision: 2,
        links: [{ module: 'health', id: 'a', revision: '2' }, { module: 'safety', id: 's1', revision: 2 }] },
      { id: 'i2', name: 'Fumi', conditions: 'Saldatura', verified: false, revision: 3, links: [{ module: 'health', id: 'b', revision: 2 }] },
      { id: 'i3', name: 'Fumi (doppione)', kind: 'processo', verified: true, revision: 1, links: [{ module: 'health', id: 'b', revision: 1 }] },
    ],
    health: { exposures: [rec('a', 8), rec('b', 35), rec('c', 4, { model: 'attivita', referenceScenario: 'Molatura' }), rec('d', null, { applicability: 'excluded_cmr' })] },
    safety: { scenarios: [scenario('s1', 'Travaso'), scenario('s2', 'Deposito')] },
  };
  const sums = { safety: { assessments: [{ id: 's1', ready: true, result: { LR: 40 } }, { id: 's2', ready: true, result: { LR: 450 } }] } };
  const scope = { groupId: 'G1', healthIds: ['a', 'b', 'c', 'd'], safetyIds: ['s1', 's2'], linksConfirmed: false };
  const rows = A.registry(p, A.assessScope(p, scope, sums));
  assert.deepEqual(json(rows.map((r) => [r.itemId, r.name, r.type, r.phase, r.health.map((x) => x.uid), r.safety.map((x) => x.id), r.hmax, r.smax, r.pending])), [
    ['i1', 'Diluente', 'prodotto', 'Travaso', ['a'], ['s1'], 8, 40, ['Corrispondenza agente/fase da confermare']],
    ['i2', 'Fumi', 'agente', 'Saldatura', ['b'], [], 35, null, ['Identificazione/SDS da confermare', 'Revisione inventario da riallineare',
      'Sicurezza non collegata', 'Corrispondenza agente/fase da confermare',
      'Scheda Salute collegata a più voci inventario: chiarire l’identità senza duplicazioni']],
    ['i3', 'Fumi (doppione)', 'processo', null, ['b'], [], 35, null, ['Sicurezza non collegata', 'Corrispondenza agente/fase da confermare',
      'Scheda Salute collegata a più voci inventario: chiarire l’identità senza duplicazioni']],
    [null, 'Agente c', 'processo', 'Molatura', ['c'], [], 4, null, ['Agente non collegato all’inventario e alla valutazione Sicurezza']],
    [null, 'Agente d', 'sostanza/miscela', null, ['d'], [], null, null, ['Agente non collegato all’inventario e alla valutazione Sicurezza']],
    [null, 'Prodotto s2', 'scenario sicurezza', 'Fase s2', [], ['s2'], null, 450, ['Scenario non collegato all’inventario e alla valutazione Salute']],
  ]);
});

test('the art. 224 text is favourable only when every condition holds; each missing one falls back', async (t) => {
  const KNOWN_HIGH = 'Non ricorre la condizione congiunta: salute non irrilevante e/o sicurezza non bassa nei risultati noti.';
  const UNCERTAIN = 'Irrilevanza non accertata: intervallo di incertezza. Condizioni art. 224, c. 2 non dimostrate.';
  const FAVOURABLE = 'Condizioni congiunte documentate dal valutatore per il perimetro descritto. Non è un’esenzione automatica né una verifica degli altri rischi.';
  const NOT_SHOWN = 'Condizioni non dimostrate — verifiche da completare';
  const check = (x) => x.p.analysis2.groupChecks.G1;
  // Measures and signature decide the text, not the completeness of the documented scopes.
  const INCOMPLETE = ['a scope issue', 'a safety issue', 'an uncovered record', 'a register row with open points',
    'a known individual R 21 outside any scope', 'no scope'];
  const cases = [
    ['every condition', () => {}, FAVOURABLE, 'Irrilevante nel modello', 'Basso nel modello'],
    ['one measure insufficient', (x) => { check(x).measures[2].status = 'insufficienti'; }, NOT_SHOWN],
    ['one measure without evidence', (x) => { check(x).measures[6].evidence = ' '; }, NOT_SHOWN],
    ['six measures only', (x) => { check(x).measures.pop(); }, NOT_SHOWN],
    ['check not confirmed', (x) => { check(x).confirmed = false; }, NOT_SHOWN],
    ['no reviewer', (x) => { check(x).author = ''; }, NOT_SHOWN],
    ['no date', (x) => { delete check(x).date; }, NOT_SHOWN],
    ['no conclusion', (x) => { check(x).conclusion = ''; }, NOT_SHOWN],
    ['a scope issue', (x) => { x.p.analysis2.scopes[0].author = ''; }, NOT_SHOWN, 'Giudizio Salute da approfondire', 'Basso nel modello'],
    ['a safety issue', (x) => { x.sums.safety.assessments[0].ready = false; }, NOT_SHOWN, 'Irrilevante nel modello', 'Giudizio Sicurezza da approfondire'],
    ['an uncovered record', (x) => { x.p.health.exposures.push(rec('h2', 3)); x.p.groupAssignments['health:h2'] = 'G1'; }, NOT_SHOWN, 'Giudizio Salute da approfondire'],
    ['a register row with open points', (x) => { x.p.inventory[0].verified = false; }, NOT_SHOWN, 'Irrilevante nel modello', 'Basso nel modello'],
    ['no safety value', (x) => { x.sums.safety.assessments[0].result.notApplicable = true; }, NOT_SHOWN, 'Irrilevante nel modello', 'Non determinato'],
    ['LR 50', (x) => { x.sums.safety.assessments[0].result.LR = 50; }, KNOWN_HIGH, 'Irrilevante nel modello', 'Non basso'],
    ['R 15', (x) => { Object.assign(x.p.health.exposures[0], { Rcum: 15, p: 15 }); }, UNCERTAIN, 'Irrilevanza non accertata'],
    ['R 21', (x) => { Object.assign(x.p.health.exposures[0], { Rcum: 21, p: 21 }); }, KNOWN_HIGH, 'Non irrilevante'],
    ['a known individual R 21 outside any scope', (x) => { x.p.health.exposures.push(rec('h2', 21)); x.p.groupAssignments['health:h2'] = 'G1'; },
      KNOWN_HIGH, 'Non irrilevante nei risultati noti; ulteriori verifiche aperte'],
    ['no scope', (x) => { x.p.analysis2.scopes = []; }, NOT_SHOWN, 'Giudizio Salute da approfondire', 'Giudizio Sicurezza da approfondire'],
  ];
  for (const [name, change, article, hLabel, sLabel] of cases) {
    await t.test(name, () => {
      const x = favourable();
      change(x);
      const report = A.group(x.p, x.p.groups[0], x.sums);
      assert.equal(report.article, article);
      if (hLabel) assert.equal(report.hLabel, hLabel);
      if (sLabel) assert.equal(report.sLabel, sLabel);
      assert.equal(report.complete, !INCOMPLETE.includes(name), 'complete');
    });
  }
  const x = favourable();
  x.p.analysis2.scopes = [];
  x.p.safety.scenarios.push(scenario('s9', 'Carico'));
  x.p.groupAssignments['safety:s9'] = 'G1';
  const report = A.group(x.p, 'G1', x.sums);
  assert.deepEqual(json(report.issues), ['Nessuna giornata/perimetro documentato.', 'Schede Salute non assegnate a una giornata: Agente h1',
    'Scenari Sicurezza non assegnati a un perimetro: Travaso; Carico']);
  assert.deepEqual([report.knownIndividual, report.knownSafety, report.determinant, report.safetyMax, report.safetySource], [8, 40, null, 40, null]);
});

test('the whole analysis: unassigned assessments, historical syntheses, adopted ones, scopes of a deleted group', () => {
  const p = F.example(g);
  p.health.exposures.push({ uid: 'old-k', nome: 'Combinazione precedente', recordType: 'combination', Rcum: 12, applicability: 'applicable', p: 4 });
  p.health.exposures.push(rec('lone', 3));
  p.groupAssignments['health:lone'] = 'deleted-group';
  p.safety.scenarios.push(scenario('s-new', 'Nuovo scenario'));
  p.analysis2.scopes.push({ id: 'orphan', groupId: 'deleted-group', label: 'Perimetro orfano', healthIds: ['lone'] });
  const r = A.analyse(p, F.summaries(g, p));
  assert.deepEqual(json(r.unassigned), ['Salute: Agente lone', 'Sicurezza: Nuovo scenario']);
  assert.deepEqual(json(r.adopted), ['TLN-C-6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0c11']);
  assert.deepEqual(json(r.historical), [{ id: 'old-k', name: 'Combinazione precedente', type: 'combination', value: 12,
    reason: 'Sintesi conservata negli originali ma non adottata dall’analisi 2.0: associazione, condizioni, conferme o aggiornamento da verificare.' }]);
  assert.deepEqual(json(r.scopes.map((s) => s.label)), ['Giornata di massimo impiego della linea', 'Turno di cabina e saldatura', 'Perimetro orfano']);
  assert.ok(r.scopes[2].issues.includes('Gruppo non disponibile.'));
  assert.deepEqual(json(r.groups.map((x) => x.scopes.length)), [1, 1]);
  assert.equal(r.groups[0].scopes[0], r.scopes[0], 'one assessment object per scope');
});

test('malformed dossiers degrade to messages and nulls, never to an exception or a zero', () => {
  const inputs = [null, undefined, 'x', [], {}, { groups: 'x', analysis2: null }, {
    groups: [null, { id: 'G1' }], groupAssignments: null, inventory: [null, { links: 'x' }],
    health: { exposures: [null, 'x', 3, { uid: 'a' }] }, safety: { scenarios: [null, {}] },
    analysis2: { scopes: [null, 5, { groupId: 'G1', healthIds: 'a', safetyIds: [null], intervals: [null], timeMode: 'intervals' }], groupChecks: { G1: null } },
  }];
  for (const input of inputs) {
    const r = A.analyse(input, 'junk');
    for (const group of r.groups) {
      assert.equal(group.determinant, null);
      assert.equal(group.article, 'Condizioni non dimostrate — verifiche da completare');
    }
  }
});

test('export preparation keeps individual records and adopted syntheses; the group mode narrows to one group', () => {
  const p = F.example(g);
  p.health.exposures.push({ uid: 'old-k', nome: 'Combinazione precedente', recordType: 'combination', Rcum: 12, applicability: 'applicable', p: 4 });
  p.groupAssignments['health:old-k'] = p.groups[0].id;
  const before = A.stable(p);
  const sums = F.summaries(g, p);
  const whole = A.prepareExport(p, sums, 'integrated');
  assert.equal(A.stable(p), before, 'the dossier is never written');
  assert.equal(whole.project.health.exposures.length, 6);
  assert.equal(whole.project.health.exposures.some((r) => r.uid === 'old-k'), false);
  assert.deepEqual(json(whole.report.historical.map((h) => h.id)), ['old-k']);
  assert.equal(whole.report.groups.length, 2);

  const booth = p.groups[1].id;
  const one = A.prepareExport(p, sums, 'group', booth);
  assert.equal(A.stable(p), before);
  assert.deepEqual(json(one.project.groups.map((x) => x.id)), [booth]);
  assert.deepEqual(json(one.project.health.exposures.map((r) => r.nome)), ['Miscela poliuretanica contenente isocianati — esempio', 'Saldatura ad arco — esempio metodologico']);
  assert.deepEqual(json(one.project.safety.scenarios.map((s) => s.name)), ['Deposito fusti di solvente infiammabile']);
  assert.equal(one.project.safety.activeId, one.project.safety.scenarios[0].id);
  assert.deepEqual(json(one.project.inventory.map((i) => i.name)), ['Miscela poliuretanica con isocianati (fittizia)', 'Saldatura ad arco (processo)']);
  assert.ok(Object.values(one.project.groupAssignments).every((v) => v === booth));
  assert.deepEqual(json(one.project.analysis2.scopes.map((s) => s.groupId)), [booth]);
  assert.deepEqual(json([one.report.groups.map((x) => x.id), one.report.scopes.length, one.report.historical, one.report.adopted, one.report.unassigned]),
    [[booth], 1, [], [], []]);
});

test('adoption replaces the scope\'s combination with history, assignment and signature, and refuses answers to changed data', () => {
  const p = F.example(g);
  const scope = p.analysis2.scopes[0];
  const first = A.analyse(p, F.summaries(g, p)).scopes[0];
  const requested = A.signature(p, scope);
  const answer = F.combine(g, A.combinationRequest(first, 'TLN-C-second'));
  A.adopt(p, scope.id, answer, { at: '2026-03-05T10:00:00.000Z', requested });
  assert.deepEqual(json(p.health.exposures.filter((r) => r.recordType === 'combination').map((r) => r.uid)), ['TLN-C-second']);
  assert.deepEqual(json([scope.combinationUid, scope.calculatedAt, p.groupAssignments['health:TLN-C-second']]),
    ['TLN-C-second', '2026-03-05T10:00:00.000Z', p.groups[0].id]);
  assert.equal(scope.combinationSignature, A.signature(p, scope));
  assert.deepEqual(json(scope.combinationTrace), answer);
  const entry = p.analysis2.history.at(-1);
  assert.deepEqual([entry.type, entry.at, entry.record.uid, entry.scope.combinationUid], ['combination', '2026-03-05T10:00:00.000Z',
    'TLN-C-6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0c11', 'TLN-C-6f1c2a40-0b7e-4c55-9a1e-2d4b8e7c0c11']);
  const again = A.analyse(p, F.summaries(g, p));
  assert.deepEqual([again.scopes[0].comboStatus, again.scopes[0].healthDeterminant, again.historical.length], ['Calcolata e tracciata', 24, 0]);

  const changed = A.stable(p);
  scope.reason += ' Aggiornato durante il calcolo.';
  const edited = A.stable(p);
  assert.throws(() => A.adopt(p, scope.id, answer, { at: '2026-03-05T11:00:00.000Z', requested }),
    { message: 'Schede, tempi o conferme del perimetro sono cambiati dopo la richiesta: ripetere il calcolo della combinazione.' });
  assert.equal(A.stable(p), edited, 'nothing is adopted');
  assert.notEqual(edited, changed);
  assert.throws(() => A.adopt(p, 'nowhere', answer, {}), { message: 'Perimetro non trovato.' });

  for (let i = 0; i < 35; i += 1) A.remember(p, { at: String(i), type: 'scope', snapshot: {} });
  assert.deepEqual([p.analysis2.history.length, p.analysis2.history[0].at], [30, '5']);
});

test('the upgrade is the one of the loading normalisation', () => {
  const p = A.upgrade({ schema: 1, id: 'x7', version: '1.2', groups: null, groupAssignments: [], analysis2: { scopes: {} } });
  assert.deepEqual(json(p), {
    schema: 2, id: 'x7', version: '2.0.0', groups: [], groupAssignments: {},
    analysis2: { scopes: [], history: [], groupChecks: {} }, migration2: { sourceId: 'x7', sourceVersion: '1.2', copyOnSave: true },
  });
  const current = A.upgrade({ schema: 2, id: 'y', analysis2: { schema: 2, scopes: [{ id: 's' }], groupChecks: { G: {} }, history: [] } });
  assert.equal(current.migration2, undefined);
  assert.deepEqual(json(current.analysis2.scopes), [{ id: 's' }]);
});

test('the stored signature holds only when taken over the records as the health engine normalises them', () => {
  const { project: p, scope } = F.lesson(g, 'three');
  for (const r of p.health.exposures) if (r.recordType === 'individual') delete r.recordType; // as an older file may hold them
  scope.combinationSignature = A.signature(p, scope);
  assert.equal(A.analyse(p, {}).scopes[0].comboStatus, 'Calcolata e tracciata');
  p.health.exposures = json(g.hydrateExposures(p.health.exposures)); // the engine reloads the block and hands it back
  assert.equal(A.analyse(p, {}).scopes[0].comboStatus, 'Da ricalcolare');
  scope.combinationSignature = A.signature(p, scope);
  assert.equal(A.analyse(p, {}).scopes[0].comboStatus, 'Calcolata e tracciata');
});
