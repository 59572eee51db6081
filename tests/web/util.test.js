'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness');

const { TLNUtil: U } = load(['assets/tln-util.js']);

test('escapeHtml escapes the five characters and nothing else', () => {
  assert.equal(U.escapeHtml(`<a href="x" title='y'>&</a>`), '&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;&lt;/a&gt;');
  assert.equal(U.escapeHtml(null), '');
  assert.equal(U.escapeHtml(0), '0');
});

test('escapeXml escapes the five characters and removes what XML cannot carry', () => {
  const cases = [
    [`<a b="c" d='e'>&</a>`, '&lt;a b=&quot;c&quot; d=&apos;e&apos;&gt;&amp;&lt;/a&gt;'],
    ['riga\u0000uno\u0008\u000B\u000C\u001F', 'rigauno'],
    ['tab\tlf\ncr\r', 'tab\tlf\ncr\r'],
    ['\uFFFE\uFFFFfine', 'fine'],
    ['solo \uD800 alto, solo \uDC00 basso', 'solo  alto, solo  basso'],
    ['coppia \uD83D\uDE00 intera', 'coppia \uD83D\uDE00 intera'],
    [null, ''], [undefined, ''], [0, '0'], [false, 'false'],
  ];
  for (const [value, expected] of cases) assert.equal(U.escapeXml(value), expected, JSON.stringify(value));
});

test('formatNumber never turns a missing value into zero', () => {
  const cases = [
    [38.18376618407357, 2, '38,18'],
    [12345.5, 1, '12.345,5'],
    [0, 2, '0,00'],
    [null, 2, '—'],
    [undefined, undefined, '—'],
    [NaN, 2, '—'],
    [Infinity, 2, '—'],
    ['12', 2, '—'],
  ];
  for (const [value, digits, expected] of cases) assert.equal(U.formatNumber(value, digits), expected, String(value));
  assert.equal(U.formatNumber(null, 2, U.NOT_REGISTERED), 'Non registrato');
});

test('toNumber accepts numbers and numeric texts only', () => {
  const cases = [['12,5', 12.5], [' 3 ', 3], ['abc', null], ['', null], [null, null], [NaN, null], [7, 7], ['1e3', 1000]];
  for (const [value, expected] of cases) assert.equal(U.toNumber(value), expected, String(value));
});

test('dates are Italian; a calendar day stays the day written', () => {
  assert.equal(U.formatDate('2026-03-01'), '01/03/2026');
  assert.equal(U.formatDate(''), '—');
  assert.equal(U.formatDate('not a date'), '—');
  assert.equal(U.nowIso(() => Date.UTC(2026, 0, 2, 3, 4, 5)), '2026-01-02T03:04:05.000Z');
});

test('stableStringify sorts keys at every depth and drops undefined members', () => {
  const a = { b: 1, a: { d: [3, { z: 1, y: undefined }], c: null } };
  assert.equal(U.stableStringify(a), '{"a":{"c":null,"d":[3,{"z":1}]},"b":1}');
  assert.equal(U.stableStringify({ x: 1, y: 2 }), U.stableStringify(JSON.parse('{"y":2,"x":1}')));
});

test('record keys split at the first colon only', () => {
  assert.equal(U.recordKey('health', { uid: 'a:b', id: 'x' }), 'health:a:b');
  assert.equal(U.recordKey('safety', { id: 's1' }), 'safety:s1');
  assert.deepEqual({ ...U.parseRecordKey('health:a:b') }, { module: 'health', id: 'a:b' });
  assert.equal(U.parseRecordKey('nocolon'), null);
});

test('uuid and deepCopy', () => {
  assert.match(U.uuid('mv-'), /^[0-9a-f-]{36}$/);
  const source = { a: [1, { b: 2 }], f() {} };
  const copy = U.deepCopy(source);
  assert.equal(JSON.stringify(copy), '{"a":[1,{"b":2}]}');
  assert.notEqual(copy.a, source.a);
});
