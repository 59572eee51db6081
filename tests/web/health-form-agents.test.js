'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const F = require('./health-form-fixtures');

const g = F.engine();
const A = g.MVAgents;
const plain = (value) => JSON.parse(JSON.stringify(value));

const FIELDS = { name: 'Fumi di saldatura', chemicalType: 'pericolosa_sostanza', codes: 'h372; EUH071', route: 'systemic', cmr: 'none', source: 'Letteratura tecnica', notes: '' };

test('the agent editor accepts complete agents and refuses the rest, in order', () => {
  const ok = A.readAgent(FIELDS, 'ag-1');
  assert.deepEqual(plain(ok), { id: 'ag-1', name: 'Fumi di saldatura', codes: 'h372, EUH071', score: 8, route: 'systemic', cmr: 'none',
    source: 'Letteratura tecnica', notes: '', chemicalType: 'pericolosa_sostanza' });

  const rows = [
    [{ name: ' ' }, "Inserisci il nome dell'agente sviluppato."],
    [{ codes: '' }, 'Inserisci almeno un codice H/EUH oppure VLEP.'],
    [{ route: '' }, "Indica la pertinenza dell'agente per la via inalatoria."],
    [{ cmr: '' }, "Completa lo screening C/M/R 1A–1B dell'agente."],
    [{ source: '' }, "Indica la fonte dell'identificazione e della classificazione."],
    [{ codes: 'H372, H999' }, 'Codici non riconosciuti nella tabella 2026: H999. Correggere i codici o indicare una classificazione C/M/R 1A–1B.'],
    [{ codes: 'H350' }, 'Codici non riconosciuti nella tabella 2026: H350. Correggere i codici o indicare una classificazione C/M/R 1A–1B.'],
    [{ codes: 'H315', route: 'inhalation' }, "Lo score dell'agente pertinente alla via inalatoria è inferiore a 3,00 e non rientra nelle fasce del P di processo. Riesaminare classificazione e applicabilità."],
    [{ chemicalType: '' }, 'Indicare la natura dell’agente sviluppato (sostanza o miscela classificata pericolosa).'],
    [{ codes: 'EUH204' }, 'Nota 10: EUH204 richiede che l’agente sviluppato sia una miscela classificata pericolosa, non il solo materiale di partenza.'],
  ];
  for (const [change, message] of rows) {
    assert.throws(() => A.readAgent(Object.assign({}, FIELDS, change), 'x'), { message }, JSON.stringify(change));
  }
});

test('a C/M/R-screened agent needs no score; screening unknown is listed but blocks', () => {
  const cmr = A.readAgent(Object.assign({}, FIELDS, { name: 'Cromo esavalente', codes: 'H350', cmr: 'c1b', route: 'inhalation' }), 'ag-2');
  assert.equal(cmr.score, null);
  const preview = A.processPreview([F.agent(), cmr], 'high');
  assert.equal(preview.result.status, 'excluded_cmr');
  assert.equal(preview.box.title, 'Fuori dal criterio di rischio irrilevante:');
  assert.equal(preview.p, '');
  const skin = A.readAgent(Object.assign({}, FIELDS, { codes: 'H315', route: 'noninhalation' }), 'ag-3');
  assert.equal(skin.score, 2.5);
  assert.equal(A.processPreview([skin], 'high').result.status, 'no_eligible');
  const unsure = A.readAgent(Object.assign({}, FIELDS, { cmr: 'unknown' }), 'ag-4');
  assert.equal(A.processPreview([unsure], 'high').box.title, 'Calcolo bloccato:');
});

test('process-P preview names the determining agent and the union of codes', () => {
  const agents = [F.agent({ name: 'Ozono', codes: 'H331', score: 6, route: 'inhalation' }), F.agent({ id: 'ag-2', codes: 'H372, H331', score: 8 })];
  const preview = A.processPreview(agents, 'low');
  assert.equal(preview.p, '2.50');
  assert.equal(preview.h, 'H331, H372');
  assert.equal(preview.box.title, 'P di processo = 2,50');
  assert.deepEqual(plain(preview.box.lines), ['Agente determinante: Fumi di saldatura · score intrinseco 8,00 · emissione bassa; score ≥ 6,50 → P=2,50.']);
  assert.equal(preview.note, 'P di processo calcolato automaticamente: emissione bassa; score ≥ 6,50 → P=2,50; agente determinante Fumi di saldatura.');
  assert.equal(A.processPreview(agents, '').box.title, 'P di processo:');
});

test('the emission advisory warns on a low emission with a precautionary indicator', () => {
  const rows = [
    ['thermal', '200', 'low', 'warn', 'temperatura operativa ≥180 °C costituisce un indicatore cautelativo di possibile emissione elevata. Per mantenere “bassa” è necessaria conferma espressa e motivazione tecnica documentata.'],
    ['welding_arc', '180', 'low', 'warn', 'temperatura operativa ≥180 °C e saldatura ad arco costituisce un indicatore cautelativo di possibile emissione elevata. Per mantenere “bassa” è necessaria conferma espressa e motivazione tecnica documentata.'],
    ['welding_arc', '', 'high', 'info', 'Indicatore cautelativo rilevato: saldatura ad arco. Verificare la scelta elevata/bassa.'],
    ['thermal', '179', 'low', 'info', 'La scelta elevata/bassa deve essere documentata; 180 °C è un riferimento del metodo per distinguere processi termici a possibile elevata emissione.'],
  ];
  for (const [type, temperature, emission, level, text] of rows) {
    const advisory = A.emissionAdvisory(type, temperature, emission);
    assert.deepEqual([advisory.level, advisory.text], [level, text], type + ' ' + temperature + ' ' + emission);
  }
});

test('the code picker lists Note 10 codes only for a classified mixture, VLEP always', () => {
  const substance = A.codeOptions('pericolosa_sostanza');
  const mixture = A.codeOptions('pericolosa_miscela');
  assert.equal(mixture.length, 54);
  assert.equal(substance.length, 41);
  assert.ok(!substance.some((o) => o.code === 'EUH204'));
  assert.equal(mixture.find((o) => o.code === 'VLEP').label, 'VLEP — Sostanza con valore limite professionale (score 3,00)');
  assert.deepEqual(plain(substance.slice(0, 3).map((o) => o.code)), ['EUH070', 'EUH071', 'EUH380']);
});
