'use strict';
// Hazard scores and P: Standard selections with Notes 9 and 10, re-checks of a stored basis,
// process P of generated agents.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness');

const g = load(['assets/tln-util.js', 'modules/health/mv-data.js', 'modules/health/mv-rules.js']);
const json = (v) => JSON.parse(JSON.stringify(v));
const NOTE9_TEXT = 'INGREDIENTE SCORE≥8 → P 5,50';
const ROW19 = 'Sostanze/miscele non classificate e prive di sostanze pericolose';
const ROW8 = 'Elevata emissione inalatoria — score ≥ 6,50';

function outcome(args) {
  try {
    const b = g.mv32PResult(...args);
    return { p: b.p, h: b.exportCodes.join(', '), note9: b.note9 };
  } catch (err) {
    return { error: err.message };
  }
}

test('P of a wizard selection: selection order, Note 9 boundary at 4, answers yes/no/unknown', () => {
  const cases = [
    ['substance H319 then H336', ['pericolosa_sostanza', ['H319', 'H336']], { p: 3.5, h: 'H319, H336', note9: 'not_applicable' }],
    ['substance H336 then H319', ['pericolosa_sostanza', ['H336', 'H319']], { p: 3.5, h: 'H336, H319', note9: 'not_applicable' }],
    ['duplicates kept once', ['pericolosa_sostanza', ['H319', 'H336', 'H319']], { p: 3.5, h: 'H319, H336', note9: 'not_applicable' }],
    ['mixture scored 9, no Note 9', ['pericolosa_miscela', ['H334 cat.1A', 'H317 cat.1B', 'EUH204']], { p: 9, h: 'H334 cat.1A, H317 cat.1B, EUH204', note9: 'not_applicable' }],
    ['mixture exactly 4.00 is not screened', ['pericolosa_miscela', ['H319', 'EUH208']], { p: 4, h: 'H319, EUH208', note9: 'not_applicable' }],
    ['mixture below 4 needs the answer', ['pericolosa_miscela', ['H319']], { error: 'Nota 9: completare la verifica degli ingredienti nella sezione 3 SDS.' }],
    ['answer no keeps the own score', ['pericolosa_miscela', ['H319'], null, 'no'], { p: 3, h: 'H319', note9: 'no' }],
    ['answer yes with H372 gives 5.50', ['pericolosa_miscela', ['H319'], null, 'yes', ['H372']], { p: 5.5, h: 'H319, ' + NOTE9_TEXT, note9: 'yes' }],
    ['yes with EUH207 (not in Table 3)', ['pericolosa_miscela', ['H319'], null, 'yes', ['EUH207']], { error: 'Nota 9: selezionare almeno una indicazione dell’ingrediente nella Tabella 3 (EUH380 incluso; EUH207 escluso).' }],
    ['yes without ingredients', ['pericolosa_miscela', ['H319'], null, 'yes', []], { error: 'Nota 9: selezionare almeno una indicazione dell’ingrediente nella Tabella 3 (EUH380 incluso; EUH207 escluso).' }],
    ['unknown is refused', ['pericolosa_miscela', ['H319'], null, 'unknown'], { error: 'Nota 9: completare la verifica degli ingredienti nella sezione 3 SDS.' }],
    ['Note 10 code on a substance', ['pericolosa_sostanza', ['H319', 'EUH204', 'EUH208']], { error: 'Nota 10: score EUH204, EUH208 applicabili solo a miscele classificate pericolose.' }],
    ['bare H330 has no score', ['pericolosa_sostanza', ['H330']], { error: 'Indicazione priva di score nel PDF: H330' }],
    ['no type', ['', ['H319']], { error: 'Selezionare la tipologia chimica.' }],
    ['no code', ['pericolosa_sostanza', []], { error: 'Selezionare almeno una indicazione H/EUH con score.' }],
    ['scenario row 19', ['non_classificata', ['H319'], ROW19], { p: 1, h: 'SCENARIO: ' + ROW19, note9: 'not_applicable' }],
    ['unknown scenario', ['non_classificata', [], 'nessuno'], { error: 'Selezionare uno scenario non classificato valido.' }],
  ];
  for (const [name, args, expected] of cases) assert.deepEqual(outcome(args), expected, name);
  const basis = json(g.mv32PResult('non_classificata', [], ROW19));
  assert.deepEqual(basis.codes, []);
  assert.equal(basis.version, '3.2');
  assert.match(basis.scenarioText, /^Sostanze e miscele non classificate/);
});

test('re-check of a stored basis', () => {
  const good = g.mv32PResult('pericolosa_miscela', ['H319'], null, 'yes', ['H372']);
  const h = 'H319, ' + NOTE9_TEXT;
  const substanceWithEuh204 = { version: '3.2', type: 'pericolosa_sostanza', codes: ['EUH204'], note9: 'not_applicable', ingredients: [] };
  const cases = [
    ['consistent', good, 5.5, h, []],
    ['no basis', null, 5.5, h, ['Riesaminare P nel wizard e applicarlo: manca la tracciabilità metodologica 3.2.']],
    ['P changed by hand', good, 3, h, ['P non corrisponde alla classificazione/scenario e alla verifica della nota 9.']],
    ['P missing', good, null, h, ['P non corrisponde alla classificazione/scenario e alla verifica della nota 9.']],
    ['h edited', good, 5.5, 'H319', ['H/EUH e provenienza di P non corrispondono: applicare nuovamente il wizard.']],
    ['h with spaces around', good, 5.5, '  ' + h + ' ', []],
    ['substance basis with EUH204', substanceWithEuh204, 7, 'EUH204', ['Nota 10: score EUH204 applicabili solo a miscele classificate pericolose.']],
    ['emission scenario on Standard', g.mv32PResult('non_classificata', [], ROW8), 5, 'SCENARIO: ' + ROW8, ['Lo scenario di emissione richiede il percorso Attività lavorative.']],
  ];
  for (const [name, basis, p, hh, expected] of cases) assert.deepEqual(json(g.mv32BasisIssues(basis, p, hh)), expected, name);
});

test('free-text codes: key matching, parsing and skin codes', () => {
  const cases = [
    ['h330 cat.1', 8.5, []],
    ['H330', null, ['H330']],
    ['H319; h336\nH319', 3.5, []],
    ['VLEP', 3, []],
    ['H361fd, H999', 8, ['H999']],
    ['', null, []],
  ];
  for (const [text, score, unknown] of cases) {
    const r = g.mvScoreFromCodes(text);
    assert.deepEqual([r.score, json(r.unknown)], [score, unknown], text);
  }
  assert.equal(g.mvScoreFromCodes('H372, H351').determining.code, 'H372', 'first of equal scores determines');
  assert.deepEqual(json(g.mvParseCodes(' H319 ,;H336\r\n\nH319 ')), ['H319', 'H336']);
  assert.equal(g.mvHazardKey('H330 cat.1'), 'H330CAT1');
  for (const [text, expected] of [['H319, h315', true], ['H314 cat.1B', true], ['EUH066', true], ['H319, H336', false], ['', false]]) {
    assert.equal(g.mvCutaneousCodePresent(text), expected, text);
  }
  assert.equal(g.mvNcScenarioIsProcess('SCENARIO: ' + ROW8), true);
  assert.equal(g.mvNcScenarioIsProcess('Bassa emissione cutanea/ingestiva'), true);
  assert.equal(g.mvNcScenarioIsProcess(ROW19), false);
  assert.equal(g.isHScoreAllowedForWizard('EUH204', 'pericolosa_sostanza'), false);
  assert.equal(g.isHScoreAllowedForWizard('EUH204', 'pericolosa_miscela'), true);
});

const agent = (name, codes, extra = {}) => {
  const scored = g.mvScoreFromCodes(codes);
  return { name, codes, score: scored.score, route: 'inhalation', cmr: 'none', chemicalType: 'pericolosa_sostanza', ...extra };
};

test('process P per band and emission', () => {
  const cases = [
    ['H372', 'high', 5], ['H331', 'low', 2], ['H335', 'high', 2.25], ['EUH071', 'high', 5], ['H310 cat.1', 'high', 5],
    ['VLEP', 'high', 2.25], ['VLEP', 'low', 1.75], ['H332', 'high', 3], ['H373', 'low', 2.5], ['H336', 'low', 1.75],
  ];
  for (const [codes, emission, p] of cases) {
    const r = g.mvDeriveProcessP([agent('a', codes)], emission);
    assert.equal(r.status, 'ok', codes);
    assert.equal(r.p, p, codes + ' ' + emission);
  }
  assert.equal(g.mvProcessBand(6.5, 'high'), 'emissione elevata; score ≥ 6,50 → P=5,00');
  assert.equal(g.mvProcessBand(2.5, 'high'), 'fascia non determinabile');
  assert.throws(() => g.getProcessP(2.5, 'high'), /fasce inalatorie del P di processo/);
  assert.throws(() => g.getProcessP(null, 'high'), { message: 'Score intrinseco non valido (campo ammesso 1–10).' });
  assert.throws(() => g.getProcessP(10.5, 'low'), /campo ammesso 1–10/);
  assert.throws(() => g.getProcessP(7, ''), /entità di emissione non è definita/);
});

test('process P derivation: precedence, tie by score, skipped and failing agents', () => {
  const h373 = agent('Fumi H373', 'H373');
  const h372 = agent('Fumi H372', 'H372');
  const tie = g.mvDeriveProcessP([h373, h372], 'high');
  assert.equal(tie.determiningAgent.name, 'Fumi H372', 'equal process P: higher score determines');
  assert.equal(tie.intrinsicScoreMax, 8);
  assert.deepEqual(json(tie.eligible.map((a) => a.processP)), [5, 5]);
  const full = g.mvDeriveProcessP([h372, agent('Gemello', 'H351')], 'high');
  assert.equal(full.determiningAgent.name, 'Fumi H372', 'full tie keeps list order');

  const cmr = agent('Cromo VI', 'H350', { cmr: 'c1b', score: null });
  const statuses = [
    ['one C/M/R agent among valid ones', [h372, cmr, agent('x', 'H999')], 'high', 'excluded_cmr'],
    ['C/M/R outranks unknown screening', [agent('u', 'H372', { cmr: 'unknown' }), cmr], '', 'excluded_cmr'],
    ['unknown screening', [h372, agent('u', 'H372', { cmr: '' })], 'high', 'unknown_cmr'],
    ['no emission', [h372], '', 'missing_emission'],
    ['inhalation agent scored 2.50', [agent('Irritante', 'H315')], 'high', 'error'],
    ['skin-only agent never sets P', [agent('Cute', 'H315', { route: 'noninhalation' })], 'high', 'no_eligible'],
    ['no agents', [], 'high', 'no_eligible'],
  ];
  for (const [name, list, emission, status] of statuses) assert.equal(g.mvDeriveProcessP(list, emission).status, status, name);
  const err = g.mvDeriveProcessP([agent('Irritante', 'H315'), h372], 'high');
  assert.deepEqual(json(err.errors), ["Irritante: Lo score non rientra nelle fasce inalatorie del P di processo (score minimo 3,00) oppure l'entità di emissione non è definita."]);
  const skin = g.mvDeriveProcessP([agent('Cute', 'H315', { route: 'noninhalation' }), agent('Vapori', 'H331')], 'low');
  assert.deepEqual([skin.status, skin.p, skin.determiningAgent.name], ['ok', 2, 'Vapori']);
});

test('checks of a generated agent', () => {
  const cases = [
    ['valid', agent('Fumi', 'H372'), []],
    ['no codes', agent('', ''), ['Classificazione H/EUH/VLEP non registrata per agente']],
    ['H350 with a negative screening', agent('Cr', 'H350, H372', { score: 8 }), ['Classificazione C/M/R 1A–1B incompatibile con lo screening negativo.', 'Indicazioni senza score nella tabella 2026: H350']],
    ['H350 screened c1b', agent('Cr', 'H350', { cmr: 'c1b', score: null }), []],
    ['Note 10 on a substance', agent('Iso', 'euh204'), ['Nota 10: euh204 richiede che l’agente sviluppato sia una miscela classificata pericolosa, non il solo materiale di partenza.']],
    ['Note 10 on a mixture', agent('Iso', 'EUH204', { chemicalType: 'pericolosa_miscela' }), []],
    ['stored score differs', agent('Fumi', 'H372', { score: 7 }), ['Score intrinseco non corrispondente alle indicazioni dell’agente Fumi']],
    ['unknown screening skips the score', agent('Fumi', 'H999', { cmr: 'unknown' }), []],
  ];
  for (const [name, a, expected] of cases) assert.deepEqual(json(g.mv32AgentIssues(a)), expected, name);
  assert.equal(g.MVCompliance32.pResult, g.mv32PResult);
  assert.equal(g.MVCompliance32.agentIssues, g.mv32AgentIssues);
  assert.equal(g.MVRules.hs().length, 53);
  assert.equal(g.MVRules.nc().length, 19);
});

test('a wizard filter that lists no row says why the code gives no P', () => {
  const cases = [
    ['H225', 'pericolosa_sostanza', 'H225 è un pericolo fisico: lo valuta il modulo Sicurezza (44 controlli), non il Wizard P.'],
    ['h 290 corrosivo', 'pericolosa_miscela', 'H290 è un pericolo fisico: lo valuta il modulo Sicurezza (44 controlli), non il Wizard P.'],
    ['H410', 'pericolosa_miscela', 'H410 è un pericolo per l’ambiente: non attribuisce P nel metodo MoVaRisCh.'],
    ['H350i', 'pericolosa_sostanza', 'H350 è un cancerogeno, mutageno o tossico per la riproduzione di categoria 1A/1B: non ha score ed esclude la scheda dal calcolo numerico; indicarlo nello screening C/M/R 1A–1B.'],
    ['EUH204', 'pericolosa_sostanza', 'EUH204 si applica solo alle miscele classificate pericolose (nota applicativa 10): per una sostanza non attribuisce P.'],
    ['EUH201A', 'pericolosa_sostanza', 'EUH201 si applica solo alle miscele classificate pericolose (nota applicativa 10): per una sostanza non attribuisce P.'],
    ['EUH211', 'pericolosa_miscela', 'EUH211 non ha score nella tabella MoVaRisCh 2026: non attribuisce P.'],
    ['H300 cat.3', 'pericolosa_sostanza', 'Nessuna indicazione corrisponde al filtro.'],
    ['solvente', 'pericolosa_sostanza', 'Nessuna indicazione corrisponde al filtro.'],
  ];
  for (const [query, type, notice] of cases) assert.equal(g.mvWizardFilterNotice(query, type), notice, query);
});
