'use strict';
// Guides and help pages: every link to a page, in the pages and in the scripts they load, opens an
// existing page (and an existing anchor); every guide is reachable from the suite page; guides size
// in their frame through the page flow; the tables of the method pages are drawn from the engines'
// own data.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { JSDOM } = require('jsdom');
const { loadDom, WEB } = require('./harness');

const GUIDES = [
  'guida/manuale.html', 'guida/combinazione.html',
  'modules/health/metodo.html', 'modules/health/manuale.html', 'modules/health/guida-proprieta.html',
  'modules/health/note-rilascio.html', 'modules/health/registro-adattamenti.html',
  'modules/safety/guida.html',
];

function pages(dir = WEB, prefix = '') {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const rel = prefix + entry.name;
    if (entry.isDirectory()) return rel === 'vendor' ? [] : pages(path.join(dir, entry.name), rel + '/');
    return rel.endsWith('.html') ? [rel] : [];
  });
}

const documents = new Map();
function documentOf(page) {
  if (!documents.has(page)) documents.set(page, new JSDOM(fs.readFileSync(path.join(WEB, page), 'utf8')).window.document);
  return documents.get(page);
}

/** A path relative to web/ for `ref` written in `page`, or null for outside and non-page references. */
function resolve(page, ref) {
  if (/^[a-z]+:/i.test(ref) || ref.startsWith('//')) return null;
  const url = new URL(ref, 'http://app/' + page);
  return { file: decodeURIComponent(url.pathname.slice(1)), hash: decodeURIComponent(url.hash.slice(1)) };
}

/** Every reference to a page made by `page`: its links and frames, and the page names in its scripts. */
function pageLinks(page) {
  const doc = documentOf(page);
  const refs = [...doc.querySelectorAll('a[href], iframe[src]')].map((el) => ({ ref: el.getAttribute('href') || el.getAttribute('src'), where: page }));
  for (const script of doc.querySelectorAll('script[src]')) {
    const target = resolve(page, script.getAttribute('src'));
    if (!target || target.file.startsWith('vendor/')) continue;
    const text = fs.readFileSync(path.join(WEB, target.file), 'utf8');
    for (const m of text.matchAll(/['"]([^'"\s<>]+\.html(?:[?#][^'"\s<>]*)?)['"]/g)) refs.push({ ref: m[1], where: target.file });
  }
  return refs.map((r) => ({ ...r, target: resolve(page, r.ref) })).filter((r) => r.target && (r.ref.startsWith('#') || /\.html$/.test(r.target.file)));
}

test('every page link of the product opens an existing page and anchor', () => {
  const broken = [];
  let checked = 0;
  for (const page of pages()) {
    for (const link of pageLinks(page)) {
      checked += 1;
      const file = link.ref.startsWith('#') ? page : link.target.file;
      if (!fs.existsSync(path.join(WEB, file))) broken.push(link.where + ' → ' + link.ref);
      else if (link.target.hash && !documentOf(file).getElementById(link.target.hash)) broken.push(link.where + ' → ' + link.ref + ' (ancora)');
    }
  }
  assert.deepEqual(broken, []);
  assert.ok(checked > 100, 'links walked: ' + checked);
});

test('every guide is reachable from the suite page and sizes in its frame', () => {
  const seen = new Set(['index.html']);
  const queue = ['index.html'];
  while (queue.length) {
    const page = queue.shift();
    for (const link of pageLinks(page)) {
      const file = link.ref.startsWith('#') ? page : link.target.file;
      if (!seen.has(file) && fs.existsSync(path.join(WEB, file))) { seen.add(file); queue.push(file); }
    }
  }
  for (const guide of GUIDES) {
    assert.ok(seen.has(guide), guide + ' non raggiungibile dalla suite');
    const doc = documentOf(guide);
    assert.equal(doc.documentElement.lang, 'it');
    assert.ok(doc.querySelector('h1'), guide);
    const sources = [...doc.querySelectorAll('script[src], link[rel="stylesheet"]')].map((el) => el.getAttribute('src') || el.getAttribute('href'));
    assert.ok(sources.some((s) => /assets\/page-flow-child\.js/.test(s)), guide + ': page flow');
    assert.ok(sources.some((s) => /assets\/embedded\.css/.test(s)), guide + ': embedded styles');
  }
});

test('the method tables of the health and safety guides come from the engines’ data', async () => {
  const filled = async (page, scripts, attribute) => {
    const { window, document } = loadDom(scripts, { html: fs.readFileSync(path.join(WEB, page), 'utf8') });
    if (document.readyState === 'loading') await new Promise((resolve) => document.addEventListener('DOMContentLoaded', resolve));
    const boxes = [...document.querySelectorAll('[' + attribute + ']')];
    assert.ok(boxes.length > 3);
    for (const box of boxes) assert.ok(box.querySelector('table, code'), page + ' ' + box.getAttribute(attribute));
    return { window, document };
  };

  const health = await filled('modules/health/metodo.html',
    ['assets/tln-util.js', 'modules/health/mv-data.js', 'modules/health/mv-method-tables.js'], 'data-mv-table');
  const D = health.window.MVData;
  const rows = (key) => [...health.document.querySelectorAll('[data-mv-table="' + key + '"] tbody tr')]
    .map((tr) => [...tr.children].map((c) => c.textContent));
  assert.equal(rows('scores').length, D.H_SCORES.length);
  assert.deepEqual(rows('scores')[32], ['H330 cat.1', '8,50', 'Letale se inalato']);
  assert.deepEqual(rows('matI').map((r) => r.slice(1).join(' ')), Array.from(D.MAT_I, (r) => r.join(' ')));
  assert.deepEqual(rows('cute')[2], ['Uso controllato', 'Basso (1)', 'Medio (3)', 'Alto (7)', 'Molto Alto (10)']);
  assert.deepEqual(rows('process')[0], ['Elevata', 'score ≥ 6,50', '5,00']);
  assert.deepEqual(rows('bands').map((r) => r[0] + ' ' + r[1]), ['0,1 ≤ R < 15 RISCHIO IRRILEVANTE', '15 ≤ R < 21 INTERVALLO DI INCERTEZZA',
    '21 ≤ R ≤ 40 RISCHIO SUPERIORE ALL’IRRILEVANTE', '40 < R ≤ 80 RISCHIO ELEVATO', 'R > 80 RISCHIO GRAVE']);

  const safety = await filled('modules/safety/guida.html',
    ['assets/tln-util.js', 'modules/safety/ks-catalogue.js', 'modules/safety/ks-guide-tables.js'], 'data-ks-table');
  const classes = [...safety.document.querySelectorAll('[data-ks-table="classes"] tbody tr')].map((tr) => tr.children[0].textContent + ' → ' + tr.children[1].textContent);
  assert.deepEqual(classes, ['da 10 a 40 → 1', 'da 50 a 120 → 2', 'da 150 a 500 → 3', 'da 600 → 4']);
  assert.equal(safety.document.querySelectorAll('[data-ks-table="phrases"] tbody tr').length, safety.window.KSCatalogue.H_PHRASES.length);
});
