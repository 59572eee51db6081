'use strict';
// Import of single candidates into the open dossier: records and scenarios keep their data,
// identities already in use are replaced, and each import is logged with an open reconciliation.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness.js');

const ctx = load(['assets/tln-util.js', 'core/project.js', 'desktop/projects-core.js', 'desktop/projects-view.js', 'desktop/import.js']);
const { merge } = ctx.TLNImport;
const C = ctx.TLNProjectsCore;
const plain = (value) => JSON.parse(JSON.stringify(value));
const clock = () => Date.UTC(2026, 4, 6, 10, 0, 0);

const dossier = () => ({
  health: { exposures: [{ uid: 'h1', nome: 'Esistente' }] },
  safety: { app: 'KSV5Project', scenarios: [{ id: 's1', name: 'Esistente' }] },
});

test('health and safety candidates join the blocks with fresh identities where taken', () => {
  const p = dossier();
  const file = [
    { app: 'KSV5Project', name: 'Reparto', scenarios: [{ id: 's1', name: 'Doppione' }, { id: 's9', name: 'Nuovo' }] },
    { schema: 'movarisch2026_session', session: { name: 'Sessione B', exposures: [{ uid: 'h1', nome: 'Doppia', Rcum: 12.5 }, { id: 'old', nome: 'Senza uid' }] } },
    { name: 'Questionario', form: { fields: { job: 'Saldatore' }, answers: {} } },
  ];
  const out = merge(p, C.candidates(file), 'dati.json', clock);
  const scenes = out.safety.scenarios;
  assert.deepEqual(plain(scenes.map((s) => s.name)), ['Esistente', 'Doppione', 'Nuovo', 'Questionario']);
  assert.equal(new Set(scenes.map((s) => s.id)).size, 4);
  assert.equal(scenes[2].id, 's9', 'a free id is kept');
  assert.equal(scenes[3].state.form.fields.job, 'Saldatore');
  const records = out.health.exposures;
  assert.deepEqual(plain(records.map((r) => r.nome)), ['Esistente', 'Doppia', 'Senza uid']);
  assert.equal(new Set(records.map((r) => r.uid)).size, 3);
  assert.equal(records[1].Rcum, 12.5, 'results enter as they were stored');
  assert.deepEqual(plain(out.imports.map((e) => [e.type, e.name, e.count, e.file])),
    [['safety', 'Reparto', 2, 'dati.json'], ['health', 'Sessione B', 2, 'dati.json'], ['safetyLegacy', 'Questionario', 1, 'dati.json']]);
  assert.equal(out.reviews.length, 3);
  assert.ok(out.reviews.every((r) => r.resolved === false && !('product' in r) && r.at === '2026-05-06T10:00:00.000Z'));
  assert.match(out.reviews[0].note, /^Importati 2 scenari Sicurezza da «Reparto» \(file dati\.json\)/);
  assert.deepEqual(plain(p), dossier(), 'the dossier itself is untouched');
});

test('a questionnaire of the first version is refused', () => {
  const [c] = C.candidates({ name: 'V2', form: { q1: 'si' } });
  assert.throws(() => merge(dossier(), [c], 'v2.json', clock), /prima versione/);
});
