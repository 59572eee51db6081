'use strict';
// The group analysis with the real engines' pure code in one context: the example dossier, the
// engine summaries the suite would hold for a dossier, and the teaching dossiers built the way
// the workspace builds them (records computed by the health engine, Note 5 requested and adopted).
const { load } = require('./harness');

const FILES = [
  'assets/tln-util.js', 'core/project.js', 'core/analysis2.js', 'data/example.js', 'data/lessons-data.js',
  'modules/health/mv-data.js', 'modules/health/mv-rules.js', 'modules/health/mv-risk.js', 'modules/health/mv-record.js',
  'modules/health/mv-combination.js', 'modules/health/mv-synthesis.js', 'modules/health/mv-quality.js',
  'modules/safety/ks-catalogue.js', 'modules/safety/ks-qualify.js', 'modules/safety/ks-synthesis.js',
  'modules/safety/ks-plan.js', 'modules/safety/ksv5-data.js', 'modules/safety/ksv5-project.js', 'modules/safety/ksv5-review.js',
];

const json = (v) => JSON.parse(JSON.stringify(v));

function context() {
  return load(FILES);
}

/** The summaries the engines answer for the dossier's blocks: health project checks, safety assessments. */
function summaries(g, p) {
  return {
    health: { quality: json(g.MVQuality.quality(g.MVProfessional.decorate(p.health))) },
    safety: { assessments: json(p.safety.scenarios.map((s) => Object.assign({ id: s.id, name: s.name }, g.KSV5Review.assess(s)))) },
  };
}

/** The example dossier as the suite loads it (normalised copy). */
function example(g) {
  return g.TLNProject.normalize(g.TLN_EXAMPLE);
}

/** The health engine's answer to the combination request. */
function combine(g, args) {
  return json(g.mvAnalysisCombination(json(args), g.mv32Fingerprint));
}

/**
 * The teaching dossier of case `code`: rows computed by the engine, scope assessed without
 * summaries, Note 5 requested and adopted when the gate asks for it, additive record for the
 * additive case. Returns { project, scope, response }.
 */
function lesson(g, code) {
  const L = g.TLNLessons;
  const A = g.TLNAnalysis;
  const def = L.definitions(code);
  const records = def.rows.map((r) => (r.applicability === 'applicable' ? Object.assign(json(r), g.computeRecord(json(r))) : r));
  const fresh = { health: g.MVProfessional.emptyBlock('default'), safety: { app: 'KSV5Project', schema: 1, scenarios: [{ id: 's1', name: 'Nuovo scenario' }] } };
  const { project, scope } = L.project(code, fresh, json(records), '2026-11-05T08:00:00.000Z');
  const a = A.assessScope(project, scope);
  let response = null;
  if (a.gate === 'required' && !a.prerequisites.length) {
    response = combine(g, A.combinationRequest(a, 'C-DID-' + code));
    A.adopt(project, scope.id, response, { at: '2026-11-05T09:00:00.000Z', requested: A.signature(project, scope) });
  }
  if (def.additive) L.additive(project, code);
  return { project, scope, response };
}

module.exports = { context, summaries, example, combine, lesson, json };
