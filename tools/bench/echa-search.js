#!/usr/bin/env node
'use strict';
const { measure } = require('./measure');
// Benchmark of the substance reference (not part of ./test): loading and normalising the whole
// shipped table, and one filtering pass per keystroke for typical queries. Prints the median of
// several runs with the spread; a keystroke re-filters every row, so its time is the figure that
// the typing experience depends on (compare with a frame of 16 ms).
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

for (const file of ['assets/tln-util.js', 'modules/health/echa_2026_data.js', 'modules/health/mv-word-doc.js', 'modules/health/echa-core.js']) {
  vm.runInThisContext(fs.readFileSync(path.join(__dirname, '../../web', file), 'utf8'), { filename: file });
}
const C = globalThis.MVEchaCore;
const DATA = globalThis.ECHA_2026_DATA;
const EMPTY = { nome: '', ce: '', cas: '', indice: '', atp: '', hazard: '' };

const fmt = (ms) => ms.toFixed(2).padStart(8) + ' ms';
const load = measure(15, () => C.rowsFrom(DATA, Object.keys(DATA[0])));
const rows = load.result;
console.log('righe: ' + rows.length + ', testo: ' + (JSON.stringify(DATA).length / 1e6).toFixed(2) + ' MB');
console.log('caricamento e normalizzazione  mediana' + fmt(load.median) + '  (min' + fmt(load.min) + ', max' + fmt(load.max) + ')');

const queries = [
  ['nessun filtro', {}],
  ['nome "a"', { nome: 'a' }],
  ['nome "acetic acid"', { nome: 'acetic acid' }],
  ['pericolo "H350"', { hazard: 'H350' }],
  ['pericolo "tossicità acuta"', { hazard: 'tossicità acuta' }],
  ['CAS "-"', { cas: '-' }],
  ['nome "acid" + ATP "atp21"', { nome: 'acid', atp: 'atp21' }],
];
for (const [label, q] of queries) {
  const m = measure(101, () => C.search(rows, { ...EMPTY, ...q }));
  console.log(('ricerca ' + label).padEnd(40) + 'mediana' + fmt(m.median) + '  (min' + fmt(m.min) + ', max' + fmt(m.max) + ')  '
    + m.result.length + ' righe');
}
