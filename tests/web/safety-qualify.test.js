'use strict';
// Qualification of every answer of the safety questionnaire against the method's tables.
const test = require('node:test');
const assert = require('node:assert');
const { load } = require('./harness');

const CORE = ['modules/safety/ks-catalogue.js', 'modules/safety/ks-qualify.js'];
const g = load(CORE);

// Expected qualification of a "No" for each code set, written from the method's tables:
// fixed rules apply whatever the codes; correlated questions take the first level (Molto carente,
// Carente, Migliorabile) that lists a selected code, keeping the list's order of codes.
const FIXED = {
  MoltoCarente: [2, 3, 4, 39],
  Carente: [9, 10, 34, 36, 37, 43],
  Migliorabile: [6, 15, 16, 32, 35, 38],
};
const MOST_TABLE_ROWS = [5, 7, 8, 11, 12, 13, 14, 17, 18, 19, 21, 22, 23, 24, 25, 28, 29, 30, 31, 33];
const CODE_SETS = {
  none: { codes: [], no: { 20: 'Carente' } },
  flammable: {
    codes: ['H224', 'H225'],
    no: {
      ...Object.fromEntries(MOST_TABLE_ROWS.map((n) => [n, 'MoltoCarente H224'])),
      20: 'Carente', 27: 'Carente H224,H225', 40: 'MoltoCarente H224,H225',
    },
  },
  h226: {
    codes: ['H226'],
    no: {
      ...Object.fromEntries([5, 7, 8, 11, 12, 13, 14, 17, 18, 19, 21, 22, 23, 25, 27, 28, 29, 30, 31, 33, 40]
        .map((n) => [n, 'Migliorabile H226'])),
      20: 'Carente',
    },
  },
  corrosiveMetals: { codes: ['H290'], no: { 20: 'MoltoCarente H290' } },
  euh044: {
    codes: ['EUH044'],
    no: {
      ...Object.fromEntries([5, 7, 8, 11, 21, 22, 23, 24, 25, 28, 29, 30, 31, 33].map((n) => [n, 'Carente EUH044'])),
      20: 'Carente', 40: 'MoltoCarente EUH044',
    },
  },
  oxidiser: {
    codes: ['H270'],
    no: {
      ...Object.fromEntries([5, 7, 8, 11, 19, 21, 22, 23, 24, 25, 28, 29, 30, 31, 33].map((n) => [n, 'Carente H270'])),
      20: 'Carente', 40: 'MoltoCarente H270',
    },
  },
  selfReactiveFirst: {
    codes: ['H242', 'H224'],
    no: {
      ...Object.fromEntries(MOST_TABLE_ROWS.map((n) => [n, 'MoltoCarente H242,H224'])),
      19: 'MoltoCarente H224,H242', 20: 'Carente', 27: 'MoltoCarente H242', 40: 'MoltoCarente H224',
    },
  },
  // Selectable codes that no rule names: they document the product, never worsen a "No".
  unusedCodes: {
    codes: ['H200', 'H201', 'H202', 'H203', 'H204', 'H205', 'H222', 'H223', 'H228', 'H229', 'H230', 'H231', 'H240',
      'H241', 'H251', 'H252', 'H260', 'H272', 'H280', 'H281'],
    no: { 20: 'Carente' },
  },
};

function expectedNo(set, n) {
  const fixed = Object.keys(FIXED).find((k) => FIXED[k].includes(n));
  if (fixed) return fixed;
  return set.no[n] || 'Accettabile';
}

function describe(rec) {
  return rec.qualification + (rec.matchedCodes.length ? ' ' + rec.matchedCodes.join(',') : '');
}

const VALUE = { Accettabile: 1, Migliorabile: 2, Carente: 6, MoltoCarente: 10 };

test('every question × answer × code set qualifies as the method tables say', () => {
  const failures = [];
  for (const [name, set] of Object.entries(CODE_SETS)) {
    for (let n = 1; n <= 44; n += 1) {
      const expected = {
        si: n === 44 ? 'Migliorabile' : 'Accettabile',
        no: n === 1 ? 'null' : n === 44 ? 'Accettabile' : expectedNo(set, n),
        np: 'null',
      };
      for (const answer of ['si', 'no', 'np']) {
        const rec = g.qualifyQuestion(n, answer, set.codes, {});
        const got = rec.qualification === null ? 'null' : describe(rec);
        if (got !== expected[answer]) failures.push(`${name} Q${n} ${answer}: ${got} ≠ ${expected[answer]}`);
        const key = expected[answer].split(' ')[0];
        const value = key === 'null' ? null : VALUE[key];
        if (rec.value !== value) failures.push(`${name} Q${n} ${answer}: value ${rec.value} ≠ ${value}`);
      }
    }
  }
  assert.deepStrictEqual(failures, []);
});

test('rule sentences of the decisive cases', () => {
  const cases = [
    [5, 'no', ['H224', 'H225'], {}, 'Tabella di correlazione: H224 determina “Molto carente”. In caso di sovrapposizione è applicata la qualifica più cautelativa.'],
    [24, 'no', ['H226'], {}, 'Nessuna delle frasi H/EUH selezionate è richiamata dalla riga metodologica per questa domanda.'],
    [20, 'no', ['H290'], {}, 'Risposta negativa relativa a prodotti corrosivi; applicata la qualifica più cautelativa prevista dalla metodologia.'],
    [20, 'no', ['H225'], {}, 'Risposta negativa; in assenza di frasi corrosive selezionate la voce dovrebbe essere verificata come pertinente o non pertinente.'],
    [9, 'no', [], {}, 'Risposta negativa con qualifica fissa: Carente.'],
    [1, 'si', [], {}, 'Domanda di applicabilità: risposta positiva.'],
    [1, 'np', [], {}, 'Domanda di applicabilità: questionario sospeso.'],
    [44, 'no', [], {}, 'Non sono state dichiarate ulteriori carenze.'],
    [44, 'si', [], { q44Severity: 'MoltoCarente' }, 'Carenza aggiuntiva valutata dall’utente come Molto carente.'],
    [12, 'np', [], {}, 'Domanda esclusa come non pertinente.'],
    [12, 'si', ['H224'], {}, 'Risposta conforme.'],
  ];
  for (const [n, answer, codes, options, rule] of cases) {
    assert.strictEqual(g.qualifyQuestion(n, answer, codes, options).rule, rule, `Q${n} ${answer}`);
  }
});

test('questions 26, 41 and 42 list only health codes: a "No" is always Accettabile', () => {
  const everySelectable = g.H_PHRASES.map((p) => p.code);
  for (const n of [26, 41, 42]) {
    const rec = g.qualifyQuestion(n, 'no', everySelectable, {});
    assert.strictEqual(describe(rec), 'Accettabile', `Q${n}`);
  }
});

test('question 44 takes the assessor’s rating; an unknown rating counts as not given', () => {
  const cases = [['Carente', 'Carente', 6], ['MoltoCarente', 'MoltoCarente', 10], [undefined, 'Migliorabile', 2],
    ['Grave', 'Migliorabile', 2], ['', 'Migliorabile', 2], ['Accettabile', 'Migliorabile', 2]];
  for (const [severity, qualification, value] of cases) {
    const rec = g.qualifyQuestion(44, 'si', [], { q44Severity: severity });
    assert.deepStrictEqual([rec.qualification, rec.value], [qualification, value], String(severity));
  }
});

test('other answer values count as "No" (as "Sì" for question 44)', () => {
  assert.strictEqual(describe(g.qualifyQuestion(5, 'forse', ['H224'], {})), 'MoltoCarente H224');
  assert.strictEqual(g.qualifyQuestion(44, undefined, [], {}).qualification, 'Migliorabile');
  assert.strictEqual(g.qualifyQuestion(1, 'SI', [], {}).qualification, null);
});

test('codes match after normalisation (case and white space)', () => {
  assert.strictEqual(g.normalizeCode(' euh 044 '), 'EUH044');
  assert.strictEqual(g.normalizeCode(''), '');
  assert.strictEqual(g.normalizeCode(null), '');
  assert.strictEqual(describe(g.qualifyQuestion(5, 'no', [' h 224', 'h225 '], {})), 'MoltoCarente H224');
  assert.strictEqual(describe(g.qualifyQuestion(20, 'no', ['h290'], {})), 'MoltoCarente H290');
});

test('code scope and its label', () => {
  const cases = [['H200', 'safety'], ['h290', 'safety'], ['EUH044', 'safety'], ['H314', 'health'], ['H360FD', 'health'],
    ['EUH070', 'health'], ['H410', 'environment'], ['EUH066', 'other'], ['H2', 'other'], ['', 'other']];
  for (const [code, scope] of cases) assert.strictEqual(g.methodCodeScope(code), scope, code);
  assert.deepStrictEqual(['safety', 'health', 'environment', 'other'].map(g.methodCodeScopeLabel),
    ['Sicurezza', 'Salute · tabella sorgente', 'Ambiente', 'Da verificare']);
});

test('a search outside the operative catalogue says where the code belongs', () => {
  const cases = [
    ['H319', 'H319 è un pericolo per la salute: lo valuta il modulo Salute (MoVaRisCh), non il questionario di sicurezza.'],
    [' h336 sonnolenza', 'H336 è un pericolo per la salute: lo valuta il modulo Salute (MoVaRisCh), non il questionario di sicurezza.'],
    ['H361fd', 'H361FD è un pericolo per la salute: lo valuta il modulo Salute (MoVaRisCh), non il questionario di sicurezza.'],
    ['EUH070', 'EUH070 è un pericolo per la salute: lo valuta il modulo Salute (MoVaRisCh), non il questionario di sicurezza.'],
    ['H410', 'H410 è un pericolo per l’ambiente: non rientra nella valutazione dei rischi per la sicurezza.'],
    ['EUH208', 'EUH208 non è un pericolo fisico: il questionario di sicurezza considera le frasi H2xx e le EUH di sicurezza.'],
    ['H299', 'H299 non è nel catalogo delle frasi H/EUH: verificare il codice nella SDS.'],
    ['vernice', 'Nessuna frase corrisponde alla ricerca.'],
  ];
  for (const [query, notice] of cases) assert.strictEqual(g.unlistedCodeNotice(query), notice, query);
});

test('display texts of answers and qualifications', () => {
  assert.deepStrictEqual(['si', 'no', 'np', '', 'boh'].map(g.answerDisplay), ['Sì', 'No', 'Non pertinente', '—', 'boh']);
  assert.deepStrictEqual([null, 'MoltoCarente'].map(g.qualificationDisplay), ['Non applicabile', 'Molto carente']);
  assert.deepStrictEqual([{ qualification: null, answer: 'np' }, { qualification: null, answer: 'no' }, { qualification: 'Carente' }]
    .map(g.traceQualificationDisplay), ['Non pertinente', 'Non applicabile', 'Carente']);
});
