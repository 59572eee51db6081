'use strict';
// The group analysis in the running suite, through the real executable, Chromium and both real
// engines: the example's groups and adopted combination (still current after the engines have
// handed their blocks back), the health engine's own answer to the combination request, the
// group findings on the dashboard, and the ten teaching cases computed by the engine over the bridge.
const test = require('node:test');
const assert = require('node:assert/strict');

const { launch } = require('./launch');
const { booted, loadExample, show } = require('./suite-page');

const KNOWN_HIGH = 'Non ricorre la condizione congiunta: salute non irrilevante e/o sicurezza non bassa nei risultati noti.';
const NOTE5 = 'Nota 5 · combinazione (conservato anche il massimo individuale)';

test('the example\'s groups in the running suite: outcomes, engine answer and dashboard findings', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    await loadExample(page);
    await show(page, 'health');
    await show(page, 'dashboard'); // the engines' blocks come back into the dossier
    const seen = await page.evaluate(async () => {
      const p = Talven360.state.p;
      const report = TLNAnalysis.analyse(p, Talven360.state.summaries);
      const scope = report.scopes[0];
      const answer = await Talven360.rpc('health', 'analysis2', TLNAnalysis.combinationRequest(scope, scope.scope.combinationUid));
      return {
        groups: report.groups.map((g) => [g.scopes[0].gate, g.scopes[0].comboStatus, g.determinant, g.scopes[0].rule, g.hLabel, g.sLabel, g.article]),
        sameAnswer: TLNAnalysis.stable(answer) === TLNAnalysis.stable(scope.scope.combinationTrace),
        findings: Talven360.issues().filter((f) => f.scope.startsWith('Gruppo ')).map((f) => f.issue),
        count: Talven360.issues().length,
      };
    });
    assert.deepEqual(seen.groups, [
      ['required', 'Calcolata e tracciata', 24, NOTE5, 'Non irrilevante', 'Basso nel modello', KNOWN_HIGH],
      ['not_required', 'Non applicabile', 38.18376618407357, 'Note 2/4 · massimo individuale', 'Non irrilevante', 'Non basso', KNOWN_HIGH],
    ]);
    assert.equal(seen.sameAnswer, true, 'the health engine answers the stored trace');
    assert.deepEqual(seen.findings, [
      'Raccordo per agente/fase incompleto: verificare le righe analitiche.',
      'Verifica documentata art.224, comma2 e conclusione da compilare.',
      'Raccordo per agente/fase incompleto: verificare le righe analitiche.',
      'Verifica documentata art.224, comma2 e conclusione da compilare.',
    ]);
    const figure = await page.locator('.tln-figure', { hasText: 'Rilievi aperti' }).locator('.tln-figure-value').textContent();
    assert.equal(figure, String(seen.count));
  } finally {
    await app.close();
  }
});

test('the ten teaching cases computed by the health engine over the bridge', { timeout: 180000 }, async () => {
  const app = await launch();
  try {
    const page = await booted(app.page);
    const outcomes = await page.evaluate(async () => {
      const fresh = { health: await Talven360.rpc('health', 'fresh'), safety: await Talven360.rpc('safety', 'fresh') };
      const out = {};
      for (const c of TLNLessons.cases) {
        const def = TLNLessons.definitions(c.id);
        const records = [];
        for (const row of def.rows) {
          records.push(row.applicability === 'applicable' ? await Talven360.rpc('health', 'analysis2', { action: 'row', record: row }) : row);
        }
        const { project, scope } = TLNLessons.project(c.id, fresh, records, new Date().toISOString());
        const a = TLNAnalysis.assessScope(project, scope);
        if (a.gate === 'required' && !a.prerequisites.length) {
          const answer = await Talven360.rpc('health', 'analysis2', TLNAnalysis.combinationRequest(a, 'C-DID-' + c.id));
          TLNAnalysis.adopt(project, scope.id, answer, { at: new Date().toISOString(), requested: TLNAnalysis.signature(project, scope) });
        }
        if (def.additive) TLNLessons.additive(project, c.id);
        const s = TLNAnalysis.analyse(project, {}).scopes[0];
        out[c.id] = [s.gate, s.healthDeterminant, s.rule];
      }
      return out;
    });
    assert.deepEqual(outcomes, {
      one: ['single', 8, 'Risultato individuale'],
      three: ['required', 24, NOTE5],
      high: ['not_required', 56, 'Note 2/4 · massimo individuale'],
      pmax: ['required', 24, NOTE5],
      overlap: ['required', 8, NOTE5],
      process: ['required', 15, NOTE5],
      note7: ['required', 20, 'Nota 7 · caso additivo specifico'],
      blocked: ['unknown', null, 'Nota 5 da completare'],
      tie: ['required', 24, NOTE5],
      border: ['not_required', 15, 'Note 2/4 · massimo individuale'],
    });
  } finally {
    await app.close();
  }
});
