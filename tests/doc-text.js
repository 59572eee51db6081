'use strict';
// What a reader sees in a document: LibreOffice (headless, with a private profile) opens the file
// as a word processor would, prints it to PDF, and pdftotext reads the text back.
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { promisify } = require('node:util');

const run = promisify(execFile);
const TIMEOUT = 120000;

/**
 * Text of `file` printed by LibreOffice, with the page count: { text, pages }. Word-compatible
 * HTML files (.doc) are opened as documents, not as web pages, the way Word opens them.
 */
async function documentText(file) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'talven-doc-'));
  try {
    const args = ['--headless', '-env:UserInstallation=file://' + path.join(work, 'profile')];
    if (/\.doc$/i.test(file) && /^\ufeff?\s*<html/i.test(fs.readFileSync(file, 'utf8').slice(0, 200))) {
      args.push('--infilter=HTML (StarWriter)');
    }
    args.push('--convert-to', 'pdf', '--outdir', work, file);
    await run('soffice', args, { timeout: TIMEOUT });
    const pdf = path.join(work, path.basename(file).replace(/\.[^.]+$/, '') + '.pdf');
    if (!fs.existsSync(pdf)) throw new Error('LibreOffice non ha prodotto il PDF di ' + file);
    const { stdout: text } = await run('pdftotext', ['-layout', pdf, '-'], { timeout: TIMEOUT });
    const { stdout: info } = await run('pdfinfo', [pdf], { timeout: TIMEOUT });
    return { text, pages: Number(/Pages:\s+(\d+)/.exec(info)[1]), pageSize: /Page size:\s+(.*)/.exec(info)[1] };
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

module.exports = { documentText };
