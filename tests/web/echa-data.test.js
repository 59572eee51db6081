'use strict';
// The data script of the substance reference: regenerated from the harmonised classification list
// it must equal the committed file; the build rules on a small CSV; the shape of the shipped rows.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { load } = require('./harness');
const { buildRows, buildScript, readClassMap, DEFAULT_CSV, DEFAULT_OUTPUT } = require('../../tools/echa-data');

const HAZARD = 'Classe di pericolo, categoria e codici delle indicazioni di pericolo';
const KEYS = ['Nome sostanza', 'Numero CE', 'Numero CAS', 'Numero indice', HAZARD, 'ATP'];
const HEADER = 'Index_No,Chemical_Name,EC_No,CAS_No,Hazard_Class_Category,Hazard_Statement_Codes,Pictogram_Signal_Word,Labelling_H_Codes,Suppl_Hazard_Codes,SCL_M_Factors,Notes,ATP_Version';

function csv(...lines) {
  return [HEADER, ...lines].join('\n') + '\n';
}

function shipped() {
  return load(['modules/health/echa_2026_data.js']).ECHA_2026_DATA;
}

test('the committed data script is what the tool makes of the shared list', () => {
  assert.ok(fs.existsSync(DEFAULT_CSV), 'manca ' + DEFAULT_CSV + ' (la cartella shared accanto al repository)');
  const fresh = buildScript(fs.readFileSync(DEFAULT_CSV, 'utf8'), readClassMap());
  assert.ok(fresh === fs.readFileSync(DEFAULT_OUTPUT, 'utf8'), 'rigenerare con: node tools/echa-data.js');
});

test('build rules on a small list', () => {
  const map = readClassMap();
  const rows = buildRows(csv(
    // Multi-constituent entry: a name piece without number belongs to the next numbered one;
    // a constituent without EC number gets "-"; "_" marks a missing number.
    '028-007-00-4,"trinickel disulphide; | nickel subsulfide [1] | heazlewoodite  [2] |",234-829-6 [1] |,_ [1] | 12035-71-1 [2] |,Carc. 1A | Acute Tox. 4 * |,H350i | H332 |,,,,,,CLP00/ATP17',
    // One name split over lines, a list of numbers without constituent numbers, "—" for none.
    '048-013-00-0,"cadmium hydroxide;  | cadmium dihydroxide",—,"3811-73-2 | 15922-78-8",STOT RE 1 |,H372 ** |,,,,,,ATP09/ATP01corr',
    // Statement list one short: the pressurised gas has no statement, the rest keep theirs.
    '016-001-00-4,"hydrogen sulphide",231-977-3,7783-06-4,Flam. Gas 1A | Press. Gas | Acute Tox. 2 | Aquatic Acute 1 |,H220 | H330 | H400 |,,,,,,ATP21',
    // Physical hazard to be confirmed: the bare marker and a class with the marker.
    '053-004-00-X,calcium iodoxybenzoate,,,**** | Expl. **** |,**** | **** |,,,,,,CLP00/ATP01corr',
  ), map);
  assert.deepEqual(rows.map((r) => [r['Nome sostanza'], r['Numero CE'], r['Numero CAS'], r['Numero indice'], r.ATP]), [
    ['trinickel disulphide; nickel subsulfide', '234-829-6', '-', '028-007-00-4', 'ATP17'],
    ['heazlewoodite', '-', '12035-71-1', '028-007-00-4', 'ATP17'],
    ['cadmium hydroxide; cadmium dihydroxide', '-', '3811-73-2, 15922-78-8', '048-013-00-0', 'ATP09'],
    ['hydrogen sulphide', '231-977-3', '7783-06-4', '016-001-00-4', 'ATP21'],
    ['calcium iodoxybenzoate', '-', '-', '053-004-00-X', 'ATP01corr'],
  ]);
  assert.equal(rows[0][HAZARD], rows[1][HAZARD], 'the constituents share the entry’s classification');
  assert.equal(rows[0][HAZARD], 'Cancerogenicità, categoria 1A, H350i\nTossicità acuta, categoria 4 *, H332');
  assert.equal(rows[2][HAZARD], 'Tossicità specifica per organi bersaglio — esposizione ripetuta, categoria 1, H372 **');
  assert.equal(rows[3][HAZARD], [
    'Gas infiammabili, categoria 1A, H220',
    'Gas sotto pressione',
    'Tossicità acuta, categoria 2, H330',
    'Pericoloso per l’ambiente acquatico — pericolo acuto, categoria 1, H400',
  ].join('\n'));
  assert.equal(rows[4][HAZARD], 'Pericoli fisici da confermare con prove ****\nEsplosivi ****');
});

test('a class code without an Italian name stops the build and names it', () => {
  assert.throws(() => buildRows(csv('999-001-00-1,x,,,Unknown Haz. 1 |,H999 |,,,,,,CLP00'), readClassMap()),
    /Classe di pericolo senza nome italiano: "Unknown Haz\. 1" \(voce 999-001-00-1\)/);
});

test('shipped rows: six non-empty keys, numbers or "-", index order, known acts', () => {
  const data = shipped();
  assert.ok(data.length > 4400, 'one row per constituent: more rows than entries');
  const acts = new Set(['CLP00', 'ATP01', 'ATP01corr', 'ATP02', 'ATP03', 'ATP04', 'ATP05', 'ATP06', 'ATP07', 'ATP09',
    'ATP10', 'ATP13', 'ATP14', 'ATP15', 'ATP17', 'ATP18', 'ATP20', 'ATP21']);
  let previous = '';
  for (const row of data) {
    assert.deepEqual(Object.keys(row), KEYS);
    for (const key of KEYS) assert.ok(row[key].trim(), key + ' vuoto: ' + JSON.stringify(row));
    assert.match(row['Numero indice'], /^\d{3}-\d{3}-\d{2}-[\dX]$/);
    assert.ok(row['Numero indice'] >= previous, 'ordine dei numeri indice: ' + row['Numero indice']);
    previous = row['Numero indice'];
    assert.ok(acts.has(row.ATP), row.ATP);
    assert.ok(row[HAZARD].split('\n').length <= 13);
    for (const line of row[HAZARD].split('\n')) assert.doesNotMatch(line, /Acute Tox|Carc\.|STOT|Flam\./, 'codice non tradotto: ' + line);
  }
  const single = data.filter((r) => !r['Numero CE'].includes(','));
  assert.ok(single.every((r) => r['Numero CE'] === '-' || /^\d{3}-\d{3}-\d$/.test(r['Numero CE'])));
});
