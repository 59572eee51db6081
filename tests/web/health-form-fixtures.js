'use strict';
// Small health records shared by the form, synthesis and quality tests: the engine's own scripts
// loaded in one context, and builders of complete, computed records to change one field at a time.
const { load } = require('./harness');

const ENGINE = [
  'assets/tln-util.js',
  'modules/health/mv-data.js',
  'modules/health/mv-rules.js',
  'modules/health/mv-risk.js',
  'modules/health/mv-record.js',
  'modules/health/mv-combination.js',
];
const EXTENSIONS = [
  'modules/health/mv-form-data.js',
  'modules/health/mv-synthesis.js',
  'modules/health/mv-quality.js',
  'modules/health/mv-agents.js',
  'modules/health/mv-form.js',
];

/** The engine with the files of the form, syntheses and checks (`only` limits the extensions). */
function engine(only) {
  return load(ENGINE.concat(only ? EXTENSIONS.filter((f) => only.some((name) => f.endsWith(name))) : EXTENSIONS));
}

const CONTEXT = Object.freeze({
  mans: 'Operatore di linea', sito: 'Reparto verniciatura', data: '2026-03-02',
  generalMeasures: true, generalEvidence: 'Procedure, formazione e ventilazione generale verificate.',
  substitutionStatus: 'not_available', substitutionEvidence: 'Nessun prodotto alternativo idoneo al processo.',
  appVersion: '2026.4',
});

const LEV = Object.freeze({
  basis: 'Verifica annuale della captazione con misure anemometriche.',
  closed: false, levSource: true, levEffective: true, levMaintenance: true, direct: false,
});

function clone(value) {
  return JSON.parse(JSON.stringify(value));
}

/** A complete Standard record (P from the wizard basis), computed by the engine. */
function standard(g, overrides = {}) {
  const type = overrides.chemicalType || 'pericolosa_sostanza';
  const codes = overrides.codes || ['H319', 'H336'];
  const basis = g.mv32PResult(type, codes, null, 'no', []);
  const record = Object.assign({
    uid: 'std-1', recordType: 'individual', applicability: 'applicable', model: 'standard',
    nome: 'Solvente di pulizia', cas: '67-64-1', methodVersion: '28/02/2026', calculationVersion: '3.2.0',
    contextSnapshot: clone(CONTEXT), referenceScenario: 'Pulizia delle linee a fine turno, giornata tipo.',
    sdsReference: 'SDS rev. 4 del 2025, sezioni 2, 3 e 8', cmrStatus: 'no', cmrDetails: '',
    h: basis.exportCodes.join(', '), p: basis.p, pSource: 'P determinato dal wizard MoVaRisCh 2026.',
    pBasis32: basis, chemicalType: type,
    evalMode: 'einail', skinRelevance: 'none', skinContactPossible: 'no',
    skinBasis: 'Contatto diretto escluso: travaso in circuito chiuso.',
    props: 'midHigh', qtyValue: 2, qty: '1–10', uso: 'controllato', usoCute: 'controllato', ctrl: 'aspirazione',
    contact: 'nessuno', timeMinutes: 60, time: '15–120', distanceMeters: 0.5, dist: '1',
    controlValidation: clone(LEV),
  }, overrides);
  delete record.codes;
  return Object.assign(record, g.computeRecord(clone(record)));
}

function agent(overrides = {}) {
  return Object.assign({
    id: 'ag-1', name: 'Fumi di saldatura', codes: 'H372', score: 8, route: 'systemic', cmr: 'none',
    source: 'Letteratura tecnica sui fumi di saldatura', notes: '', chemicalType: 'pericolosa_sostanza',
  }, overrides);
}

/** A complete activity record (welding, high emission), computed by the engine. */
function activity(g, overrides = {}) {
  const record = Object.assign({
    uid: 'act-1', recordType: 'individual', applicability: 'applicable', model: 'attivita',
    nome: 'Saldatura ad arco', cas: '', methodVersion: '28/02/2026', calculationVersion: '3.2.0',
    contextSnapshot: clone(CONTEXT), referenceScenario: 'Giornata di saldatura continua su carpenteria.',
    h: 'H372', p: 5, pBasis32: null, chemicalType: null, evalMode: 'einail',
    material: 'Filo di acciaio al carbonio', processDescription: 'Saldatura MIG di carpenteria leggera in cabina.',
    processType: 'welding_arc', operatingTemperature: null,
    applicabilityReason: 'Agenti identificati dalla letteratura del processo.',
    agentsList: [agent()], agents: 'Fumi di saldatura', emissionLevel: 'high', emissionBasis: 'method_example',
    emissionReason: 'Saldatura ad arco: esempio di emissione elevata del metodo.', emissionOverride: false,
    qtyValue: 25, qtyBis: '10-100', ctrlBis: 'aspirazione', timeMinutes: 180, time: '120–240',
    distanceMeters: 0.5, dist: '1', controlValidation: clone(LEV),
  }, overrides);
  return Object.assign(record, g.computeRecord(clone(record)));
}

/** The five records of the teaching example of the guided workspace. */
function teachingExample(g) {
  const iso = standard(g, { uid: 't2', nome: 'Miscela poliuretanica contenente isocianati — esempio',
    codes: ['H334 cat.1A', 'H317 cat.1B', 'EUH204'], chemicalType: 'pericolosa_miscela', skinRelevance: 'hcode',
    evalMode: 'einail_ecute', skinContactPossible: 'yes', skinBasis: 'ESEMPIO FITTIZIO: possibilità di contatto diretto.',
    qtyValue: 0.5, qty: '0.1–1', contact: 'accidentale', timeMinutes: 30, time: '15–120' });
  const tig = activity(g, { uid: 't4', nome: 'Saldatura TIG a bassa emissione — esempio', processType: 'welding_tig',
    emissionLevel: 'low', emissionBasis: 'literature', agentsList: [agent({ name: 'Ozono', codes: 'H331', score: 6, route: 'inhalation' })],
    qtyValue: 5, qtyBis: '<10', timeMinutes: 60, time: '15–120' });
  const thermal = activity(g, { uid: 't5', nome: 'Degradazione termica a 220 °C — esempio', processType: 'thermal',
    operatingTemperature: 220, emissionBasis: 'temperature', agentsList: [agent({ codes: 'H373', score: 7 })],
    qtyValue: 150, qtyBis: '>100', ctrlBis: 'ventilazione', timeMinutes: 420, time: '>360', distanceMeters: 1.5, dist: '0.75',
    controlValidation: Object.assign(clone(LEV), { levSource: false, levEffective: false, levMaintenance: false }) });
  return [standard(g, { uid: 't1' }), iso, activity(g, { uid: 't3' }), tig, thermal];
}

module.exports = { FILES: ENGINE.concat(EXTENSIONS), engine, clone, CONTEXT, LEV, standard, activity, agent, teachingExample };
