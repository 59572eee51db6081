'use strict';
// Builds the data script of the substance reference (web/modules/health/echa_2026_data.js, global
// ECHA_2026_DATA) from the CSV transcription of the harmonised classification list (Regulation
// (EC) No 1272/2008, Annex VI, Table 3) and the Italian names of the hazard classes and categories
// in tools/clp-classes-it.json. The output is the same for the same input: a test regenerates it.
//
// Usage: node tools/echa-data.js [CSV] [OUTPUT]
//   CSV defaults to ../shared/data/clp-annex-vi-table3-atp21-en.csv beside the repository.
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..');
const DEFAULT_CSV = path.resolve(ROOT, '../shared/data/clp-annex-vi-table3-atp21-en.csv');
const DEFAULT_OUTPUT = path.join(ROOT, 'web/modules/health/echa_2026_data.js');
const CLASS_MAP = path.join(__dirname, 'clp-classes-it.json');

const COLUMNS = ['Index_No', 'Chemical_Name', 'EC_No', 'CAS_No', 'Hazard_Class_Category', 'Hazard_Statement_Codes', 'ATP_Version'];
const NONE = '-';
// Classes that Table 3 lists without a hazard statement (the gas's statement depends on how it is
// supplied). When an entry's statement list is short, these take the empty places first.
const WITHOUT_STATEMENT = new Set(['Press. Gas']);

/** Records of an RFC 4180 text (quoted fields, doubled quotes, LF or CRLF line ends). */
function parseCsv(text) {
  const records = [];
  let record = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i += 1; } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { record.push(field); field = ''; } else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') i += 1;
      record.push(field);
      records.push(record);
      record = [];
      field = '';
    } else field += c;
  }
  if (field !== '' || record.length) { record.push(field); records.push(record); }
  return records.filter((r) => r.length > 1 || r[0] !== '');
}

/** The places of a multi-valued cell ("a | b |"): trimmed, empty places kept, the trailing one dropped. */
function places(cell) {
  const out = cell.split('|').map((p) => p.trim());
  if (out.length && out[out.length - 1] === '') out.pop();
  return out;
}

const CONSTITUENT = /\s*\[(\d+)\]\s*$/;

function clean(text) {
  return text.replace(/\s+/g, ' ').replace(/[\s;,]+$/, '').trim();
}

/** An EC or CAS number; the source's marks for "none" ("-", "—", "_") become NONE. */
function number(text) {
  const value = clean(text);
  return /^[-–—_]*$/.test(value) ? NONE : value;
}

/**
 * The constituents of an entry: [{ name, ec, cas }]. A multi-constituent entry numbers its
 * constituents "[1]", "[2]", … in the name, EC and CAS cells; a name piece without a number
 * belongs to the next numbered one. Elsewhere the pieces of a cell are one value split over lines
 * (names) or a list of numbers (EC, CAS).
 */
function constituents(entry) {
  const names = places(entry.Chemical_Name).filter(Boolean);
  if (!names.some((p) => CONSTITUENT.test(p))) {
    const list = (cell) => places(cell).map(number).filter((v) => v !== NONE).join(', ') || NONE;
    return [{ name: clean(names.join(' ')), ec: list(entry.EC_No), cas: list(entry.CAS_No) }];
  }
  const numbered = (cell) => {
    const map = new Map();
    for (const piece of places(cell)) {
      const m = CONSTITUENT.exec(piece);
      if (m) map.set(m[1], number(piece.slice(0, m.index)));
    }
    return map;
  };
  const ec = numbered(entry.EC_No);
  const cas = numbered(entry.CAS_No);
  const out = [];
  let pending = '';
  for (const piece of names) {
    const m = CONSTITUENT.exec(piece);
    if (!m) { pending += piece + ' '; continue; }
    out.push({ name: clean(pending + piece.slice(0, m.index)), ec: ec.get(m[1]) || NONE, cas: cas.get(m[1]) || NONE });
    pending = '';
  }
  if (pending && out.length) out[out.length - 1].name = clean(out[out.length - 1].name + ' ' + pending);
  return out;
}

/**
 * The classification lines of an entry: the Italian class and category, the source's markers
 * ("*" minimum classification, "****" physical hazard to be confirmed), a comma and the hazard
 * statement code with its own markers. Throws on a class code the map does not name.
 */
function hazardLines(entry, classMap) {
  const classes = places(entry.Hazard_Class_Category);
  const codes = places(entry.Hazard_Statement_Codes);
  if (codes.length < classes.length) {
    classes.forEach((c, i) => {
      if (codes.length < classes.length && WITHOUT_STATEMENT.has(c) && codes[i] !== '') codes.splice(i, 0, '');
    });
  }
  const lines = classes.map((raw, i) => {
    const m = /^(.*?)\s*(\*+)?$/.exec(raw);
    const code = m[1];
    let marker = m[2] || '';
    const name = classMap[code || marker];
    if (!name) throw new Error('Classe di pericolo senza nome italiano: "' + raw + '" (voce ' + entry.Index_No + ')');
    let statement = codes[i] || '';
    if (/^\*+$/.test(statement)) { marker = marker || statement; statement = ''; }
    const text = name + (marker ? ' ' + marker : '');
    return statement ? text + ', ' + statement : text;
  });
  return lines.concat(codes.slice(classes.length).filter(Boolean)).join('\n');
}

/** Rank of an act: the original list first, then each adaptation, a corrigendum after its own. */
function actRank(act) {
  if (act === 'CLP00') return 0;
  const m = /^ATP(\d+)(corr)?$/.exec(act);
  if (!m) throw new Error('Atto non riconosciuto: "' + act + '"');
  return Number(m[1]) + (m[2] ? 0.5 : 0);
}

/** The latest act that introduced or amended the entry ("CLP00/ATP01" → "ATP01"). */
function latestAct(cell) {
  const acts = cell.split('/').map((a) => a.trim()).filter(Boolean);
  if (!acts.length) throw new Error('Voce senza atto di riferimento.');
  return acts.reduce((a, b) => (actRank(b) > actRank(a) ? b : a));
}

/** The six-key rows of the data script, one per constituent, in the list's order. */
function buildRows(csvText, classMap) {
  const [header, ...records] = parseCsv(csvText);
  const at = Object.fromEntries(COLUMNS.map((c) => [c, header.indexOf(c)]));
  const missing = COLUMNS.filter((c) => at[c] < 0);
  if (missing.length) throw new Error('Colonne mancanti nel CSV: ' + missing.join(', '));
  const rows = [];
  for (const record of records) {
    const entry = Object.fromEntries(COLUMNS.map((c) => [c, (record[at[c]] || '').trim()]));
    const hazard = hazardLines(entry, classMap) || NONE;
    const atp = latestAct(entry.ATP_Version);
    for (const c of constituents(entry)) {
      rows.push({
        'Nome sostanza': c.name || NONE,
        'Numero CE': c.ec,
        'Numero CAS': c.cas,
        'Numero indice': entry.Index_No || NONE,
        'Classe di pericolo, categoria e codici delle indicazioni di pericolo': hazard,
        ATP: atp,
      });
    }
  }
  return rows;
}

/** The text of the data script. */
function buildScript(csvText, classMap) {
  const rows = buildRows(csvText, classMap);
  return '/* Generated by tools/echa-data.js from the harmonised classification list (Regulation (EC)\n'
    + '   No 1272/2008, Annex VI, Table 3); do not edit by hand. ' + rows.length + ' rows. */\n'
    + 'globalThis.ECHA_2026_DATA = [\n'
    + rows.map((r) => JSON.stringify(r)).join(',\n')
    + '\n];\n';
}

function readClassMap() {
  return JSON.parse(fs.readFileSync(CLASS_MAP, 'utf8'));
}

if (require.main === module) {
  const input = process.argv[2] || DEFAULT_CSV;
  const output = process.argv[3] || DEFAULT_OUTPUT;
  const text = buildScript(fs.readFileSync(input, 'utf8'), readClassMap());
  fs.writeFileSync(output, text);
  console.log(output);
}

module.exports = { buildRows, buildScript, readClassMap, parseCsv, DEFAULT_CSV, DEFAULT_OUTPUT };
