'use strict';
// Loads the real browser scripts of web/ into an isolated context, the way a page would:
// a plain vm context for pure files, a jsdom window when the script needs a DOM.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const WEB = path.resolve(__dirname, '../../web');

function source(file) {
  return fs.readFileSync(path.join(WEB, file), 'utf8');
}

/**
 * Runs `files` (paths relative to web/) in order in a fresh context and returns its global.
 * options.globals: extra globals to define first (e.g. a fixed clock).
 */
function load(files, options = {}) {
  const context = vm.createContext({
    console, crypto: globalThis.crypto, setTimeout, clearTimeout, setInterval, clearInterval,
    queueMicrotask, structuredClone, TextEncoder, TextDecoder, URL,
    ...(options.globals || {}),
  });
  for (const file of files) vm.runInContext(source(file), context, { filename: file });
  return context;
}

/**
 * Like load, inside a jsdom window built from `html` (default: an empty page) served from
 * `url`. Returns { window, document, dom }.
 */
function loadDom(files, options = {}) {
  const { JSDOM } = require('jsdom');
  const dom = new JSDOM(options.html || '<!doctype html><html><body></body></html>', {
    url: options.url || 'http://127.0.0.1:8000/',
    runScripts: 'outside-only',
    pretendToBeVisual: true,
  });
  const { window } = dom;
  if (!window.crypto || !window.crypto.randomUUID) window.crypto = globalThis.crypto;
  Object.assign(window, options.globals || {});
  for (const file of files) window.eval(source(file) + '\n//# sourceURL=' + file);
  return { window, document: window.document, dom };
}

module.exports = { load, loadDom, WEB };
