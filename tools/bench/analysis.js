#!/usr/bin/env node
'use strict';
const { measure } = require('./measure');
// Benchmark of the group analysis (not part of ./test): TLNAnalysis.analyse on a dossier of 20
// groups, 100 scopes, 2,000 health records and 200 safety scenarios, half of the scopes with an
// adopted Note 5 combination (signature checked on every run). As the baseline of the same run it
// times the health summary of the same block (decorate + project checks), which the health engine
// computes on every suite sync; the analysis must stay well under it. Prints median, minimum and
// maximum of several runs and the ratio. The scripts run in this process's own global scope.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const F = require('../../tests/web/health-form-fixtures');

for (const file of F.FILES.concat(['core/project.js', 'core/analysis2.js'])) {
  vm.runInThisContext(fs.readFileSync(path.join(__dirname, '../../web', file), 'utf8'), { filename: file });
}
const g = globalThis;
const A = g.TLNAnalysis;

const GROUPS = 20;
const SCOPES_PER_GROUP = 5;
const RECORDS_PER_SCOPE = 20;
const SCENARIOS_PER_SCOPE = 2;
const REASON = 'Fasi in sequenza documentate, senza sovrapposizioni.';

function dossier() {
  const p = A.upgrade({ groups: [], groupAssignments: {}, inventory: [], health: { exposures: [] }, safety: { scenarios: [] } });
  const assessments = [];
  for (let gi = 0; gi < GROUPS; gi += 1) {
    const gid = 'G' + gi;
    p.groups.push({ id: gid, name: 'Gruppo ' + gi, job: 'Mansione ' + gi, site: 'Reparto ' + gi });
    for (let si = 0; si < SCOPES_PER_GROUP; si += 1) {
      const n = gi * SCOPES_PER_GROUP + si;
      const ctx = Object.assign(F.clone(F.CONTEXT), { mans: 'Mansione ' + n });
      const records = [];
      for (let ri = 0; ri < RECORDS_PER_SCOPE; ri += 1) {
        const r = F.standard(g, { uid: 'h' + n + '-' + ri, nome: 'Agente ' + n + '-' + ri, contextSnapshot: ctx, props: 'solid',
          qtyValue: 0.5, qty: '0.1–1', timeMinutes: 5 + (ri % 10), time: '<15', codes: ri % 2 ? ['H304'] : ['H372'] });
        records.push(r);
        p.health.exposures.push(r);
        p.groupAssignments['health:' + r.uid] = gid;
        p.inventory.push({ id: 'i' + r.uid, name: r.nome, kind: 'prodotto', verified: true, revision: 1, links: [{ module: 'health', id: r.uid, revision: 1 }] });
      }
      const safetyIds = [];
      for (let k = 0; k < SCENARIOS_PER_SCOPE; k += 1) {
        const sid = 's' + n + '-' + k;
        safetyIds.push(sid);
        p.safety.scenarios.push({ id: sid, name: 'Scenario ' + sid, state: { form: { fields: { chemical: 'Prodotto ' + sid } } } });
        p.groupAssignments['safety:' + sid] = gid;
        assessments.push({ id: sid, ready: k === 0, result: { LR: 10 * (k + 1) } });
      }
      const total = records.reduce((sum, r) => sum + r.timeMinutes, 0);
      const scope = {
        id: 'S' + n, groupId: gid, label: 'Giornata ' + n, day: 'Turno ' + n, author: 'Valutatore', date: '2026-03-02',
        healthIds: records.map((r) => r.uid), safetyIds, timeMode: 'manual', totalMinutes: total, intervals: [], reason: REASON,
        dayConfirmed: true, coverageConfirmed: true, homogeneousConfirmed: true, distinctAgentsConfirmed: true, skinReview: true,
        safetyCoverageConfirmed: true, interactionsReviewed: true, linksConfirmed: true, note7Status: 'not_applicable', note7Reason: REASON, additiveIds: [],
      };
      p.analysis2.scopes.push(scope);
      if (si % 2 === 0) {
        const a = A.assessScope(p, scope);
        const answer = g.mvAnalysisCombination(A.combinationRequest(a, 'TLN-C-' + n), g.mv32Fingerprint);
        A.adopt(p, scope.id, F.clone(answer), { at: '2026-03-02T10:00:00.000Z', requested: A.signature(p, scope) });
      }
    }
  }
  return { p, assessments };
}

const fmt = (m) => `median ${m.median.toFixed(1)} ms (min ${m.min.toFixed(1)}, max ${m.max.toFixed(1)})`;

const { p, assessments } = dossier();
const health = () => g.MVProfessional.quality(g.MVProfessional.decorate(p.health));
const summaries = { health: { quality: health() }, safety: { assessments } };
const analyse = () => A.analyse(p, summaries);

measure(5, analyse); // warm-up
measure(3, health);
const a = measure(15, analyse);
const h = measure(7, health);
const adopted = a.result.scopes.filter((s) => s.comboStatus === 'Calcolata e tracciata').length;
console.log(`dossier: ${p.groups.length} groups, ${p.analysis2.scopes.length} scopes, ${p.health.exposures.length} health records `
  + `(${adopted} adopted combinations), ${p.safety.scenarios.length} scenarios, ${p.inventory.length} inventory items`);
console.log(`analyse: ${fmt(a)}`);
console.log(`baseline, health summary of the same block (part of every suite sync): ${fmt(h)}`);
console.log(`analyse / health summary: ×${(a.median / h.median).toFixed(2)}`);
