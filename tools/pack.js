'use strict';
// Packs web/ and the vendored library files into the application archive, deterministically:
// entries sorted by name, one fixed timestamp, DEFLATE, no directory entries.
// Usage: node tools/pack.js OUTPUT.zip
const fs = require('node:fs');
const path = require('node:path');
const JSZip = require('jszip');

const ROOT = path.resolve(__dirname, '..');
const WEB = path.join(ROOT, 'web');
const FIXED_DATE = new Date(Date.UTC(2026, 0, 1, 0, 0, 0));

// Library files shipped in the archive under vendor/, copied from node_modules.
const VENDOR = {
  'vendor/jszip.min.js': 'jszip/dist/jszip.min.js',
  'vendor/xlsx.full.min.js': 'xlsx/dist/xlsx.full.min.js',
  'vendor/bootstrap/bootstrap.min.css': 'bootstrap/dist/css/bootstrap.min.css',
  'vendor/bootstrap/bootstrap.bundle.min.js': 'bootstrap/dist/js/bootstrap.bundle.min.js',
};

function listFiles(dir, prefix = '') {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const rel = prefix + entry.name;
    if (entry.isDirectory()) {
      if (rel !== 'vendor') out.push(...listFiles(path.join(dir, entry.name), rel + '/'));
    } else if (entry.isFile()) {
      out.push(rel);
    }
  }
  return out;
}

async function main() {
  const output = process.argv[2];
  if (!output) throw new Error('usage: node tools/pack.js OUTPUT.zip');
  const files = new Map();
  for (const rel of listFiles(WEB)) files.set(rel, path.join(WEB, rel));
  for (const [rel, from] of Object.entries(VENDOR)) files.set(rel, require.resolve(from, { paths: [ROOT] }));

  const zip = new JSZip();
  for (const rel of [...files.keys()].sort()) {
    zip.file(rel, fs.readFileSync(files.get(rel)), { date: FIXED_DATE, createFolders: false });
  }
  const data = await zip.generateAsync({
    type: 'nodebuffer', compression: 'DEFLATE', compressionOptions: { level: 9 }, platform: 'DOS',
  });
  fs.mkdirSync(path.dirname(path.resolve(output)), { recursive: true });
  const tmp = output + '.tmp';
  fs.writeFileSync(tmp, data);
  fs.renameSync(tmp, output);
}

main().catch((err) => { console.error(err.message); process.exit(1); });
