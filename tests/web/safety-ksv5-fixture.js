'use strict';
// Small fixtures for the safety dossier tests: the method core plus the dossier layer loaded
// into one context, and scenarios filled the way an assessor would fill them.
const { load } = require('./harness');

const PURE = ['assets/tln-util.js', 'modules/safety/ks-catalogue.js', 'modules/safety/ks-qualify.js',
  'modules/safety/ks-synthesis.js', 'modules/safety/ks-plan.js', 'modules/safety/ksv5-data.js',
  'modules/safety/ksv5-project.js', 'modules/safety/ksv5-review.js'];

const json = (v) => JSON.parse(JSON.stringify(v));

function pureContext() {
  return load(PURE);
}

/**
 * A calculated scenario with every control confirmed and evidenced and its context filled.
 * opts: { name, codes, le, lc, no: [question numbers answered "No"], chemical }.
 */
function readyScenario(ctx, opts = {}) {
  const scene = ctx.KSV5Block.newScenario(opts.name || 'Travaso solvente');
  const f = scene.state.form.fields;
  Object.assign(f, {
    companyName: 'Officine Rossi', job: 'Addetto verniciatura', chemical: opts.chemical === undefined ? 'Diluente nitro' : opts.chemical,
    le: String(opts.le || 4), lc: String(opts.lc || 10), leRationale: 'Uso quotidiano', lcRationale: 'Piccole quantità',
  });
  scene.state.form.selectedH = opts.codes || ['H225'];
  for (const q of opts.no || []) scene.state.form.answers[q] = 'no';
  for (let q = 1; q <= 44; q += 1) scene.review.questions[q] = { verified: true, evidence: 'Sopralluogo del 03/03/2025', manual: '' };
  for (const key of Object.keys(scene.review.fields)) scene.review.fields[key] = key === 'reviewDate' ? '2025-03-03' : 'Registrato';
  scene.state.calculated = true;
  return scene;
}

module.exports = { pureContext, readyScenario, json };
