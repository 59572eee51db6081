'use strict';
// The real launcher (build/talven --no-browser) with a temporary archive folder, and Chromium
// driven by playwright-core, for end-to-end tests. The Windows executable (WINDOWS_EXECUTABLE, or
// any ".exe") runs under Wine through tools/wine.sh, where this machine's folders are on drive Z:.
//
//   const app = await launch();          // page already on "/" with the session cookie
//   try { ... app.page ... } finally { await app.close(); }
//
// Everything started here is also killed, and every temporary folder removed, when the test
// process exits, so a failing test leaves nothing behind.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '../..');
const EXECUTABLE = path.join(ROOT, 'build', 'talven');
const WINDOWS_EXECUTABLE = path.join(ROOT, 'build', 'windows', 'talven.exe');
const WINE = path.join(ROOT, 'tools', 'wine.sh');
const CHROMIUM = '/usr/bin/chromium';
const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const START_TIMEOUT = 20000;
const WINE_START_TIMEOUT = 120000;  // the first start may create the Wine prefix
const EXIT_TIMEOUT = 10000;
const LINK_LINE = 'Indirizzo di avvio: ';

const children = new Set();
const folders = new Set();
process.on('exit', () => {
  for (const child of children) child.kill('SIGKILL');
  for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
});

function tempFolder(prefix) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  folders.add(folder);
  return folder;
}

function removeFolder(folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  folders.delete(folder);
}

/** The command that runs `executable` with `args`, and a folder of this machine as it names it. */
function underWine(executable) { return executable.endsWith('.exe'); }
function command(executable, args) { return underWine(executable) ? [WINE, [executable, ...args]] : [executable, args]; }
function folderFor(executable, folder) { return underWine(executable) ? 'Z:' + folder.replaceAll('/', '\\') : folder; }

function withTimeout(promise, ms, message) {
  let timer;
  const limit = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(message)), ms); });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

/**
 * Starts the launcher only. options: dataDir (kept; default a fresh temporary folder, removed by
 * close), env (added to this process's environment), args (default ['--no-browser']),
 * executable (default build/talven; an ".exe" runs under Wine).
 * Returns { process, startLink, base, host, port, dataDir, stdout, stderr, exited, openSession(),
 * request(path, init), quit(cookie?), close() }.
 */
async function launchProcess(options = {}) {
  const ownFolder = options.dataDir ? null : tempFolder('talven-e2e-data-');
  const dataDir = options.dataDir || ownFolder;
  const executable = options.executable || EXECUTABLE;
  const [program, args] = command(executable, options.args || ['--no-browser']);
  const child = spawn(program, args, {
    env: { ...process.env, ...(options.env || {}), TALVEN_DATA_DIR: folderFor(executable, dataDir) },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const startTimeout = underWine(executable) ? WINE_START_TIMEOUT : START_TIMEOUT;
  children.add(child);
  let stdout = '';
  let stderr = '';
  child.stdout.setEncoding('utf8').on('data', (text) => { stdout += text; });
  child.stderr.setEncoding('utf8').on('data', (text) => { stderr += text; });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => {
    children.delete(child);
    resolve({ code, signal });
  }));

  const close = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    await exited;
    if (ownFolder) removeFolder(ownFolder);
  };

  let startLink;
  try {
    startLink = await withTimeout(new Promise((resolve, reject) => {
      const look = () => {
        const line = stdout.split('\n').find((l, i, all) => l.startsWith(LINK_LINE) && i < all.length - 1);
        if (line) resolve(line.slice(LINK_LINE.length));
      };
      child.stdout.on('data', look);
      child.once('error', reject);
      exited.then(({ code }) => reject(new Error(`il launcher è terminato (stato ${code}) prima dell’indirizzo di avvio: ${stderr}`)));
      look();
    }), startTimeout, `il launcher non ha mostrato l’indirizzo di avvio entro ${startTimeout / 1000} s`);
  } catch (error) {
    await close();
    throw error;
  }

  const url = new URL(startLink);
  const base = url.origin;
  let cookie = '';
  const request = (target, init = {}) => fetch(base + target, {
    redirect: 'manual', ...init, headers: { ...(cookie ? { Cookie: cookie } : {}), ...(init.headers || {}) },
  });
  return {
    process: child, startLink, base, host: url.host, port: Number(url.port), dataDir, exited,
    get stdout() { return stdout; },
    get stderr() { return stderr; },
    /** GET of the start link from Node; keeps the cookie for request() and quit(). */
    async openSession() {
      const response = await request(url.pathname);
      const setCookie = response.headers.get('set-cookie');
      if (response.status !== 303 || !setCookie) throw new Error('l’indirizzo di avvio non ha aperto la sessione');
      cookie = setCookie.split(';')[0];
      return cookie;
    },
    request,
    /** POST /api/quit (with `sessionCookie` or the one from openSession) and waits for the exit code. */
    async quit(sessionCookie) {
      const response = await request('/api/quit', {
        method: 'POST', body: '{}',
        headers: { 'Content-Type': 'application/json', ...(sessionCookie ? { Cookie: sessionCookie } : {}) },
      });
      if (response.status !== 200) throw new Error(`richiesta di chiusura rifiutata: ${response.status}`);
      const { code } = await withTimeout(exited, EXIT_TIMEOUT, 'il launcher non è terminato dopo la chiusura');
      return code;
    },
    close,
  };
}

/**
 * Starts the launcher and Chromium, and opens the start link in a new browser context.
 * options: as launchProcess. Returns { browser, context, page, base, startLink, dataDir, process,
 * stdout, launcher, quit(), close() }; quit() sends the quit request with the page's cookie and
 * resolves to the exit code.
 */
async function launch(options = {}) {
  const launcher = await launchProcess(options);
  let browser;
  try {
    const { chromium } = require('playwright-core');
    // playwright gives every launch a fresh temporary profile (--user-data-dir) of its own.
    browser = await withTimeout(chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS }),
      START_TIMEOUT, 'Chromium non si è avviato entro 20 s');
    // Reduced motion: the pages then scroll at once, so nothing moves under a click.
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const page = await context.newPage();
    await page.goto(launcher.startLink, { timeout: START_TIMEOUT });
    const close = async () => {
      await browser.close().catch(() => {});
      await launcher.close();
    };
    return {
      browser, context, page, launcher, close,
      base: launcher.base, startLink: launcher.startLink, dataDir: launcher.dataDir, process: launcher.process,
      get stdout() { return launcher.stdout; },
      async quit() {
        const session = (await context.cookies(launcher.base)).find((c) => c.name.startsWith('tln_local_'));
        return launcher.quit(session ? `${session.name}=${session.value}` : undefined);
      },
    };
  } catch (error) {
    if (browser) await browser.close().catch(() => {});
    await launcher.close();
    throw error;
  }
}

/** Keys of the archive's records under `prefix` (an engine's "TLN:H:" or "TLN:S:"), read by the page. */
function archiveRecordKeys(page, prefix) {
  return page.evaluate(async (wanted) => {
    const answer = await (await fetch('/api/draft?prefix=' + encodeURIComponent(wanted))).json();
    return answer.records.map((r) => r.key);
  }, prefix);
}

/** Holds `port` busy so that the next launcher has to take another one. */
function occupyPort(port) {
  return new Promise((resolve, reject) => {
    const server = require('node:net').createServer();
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { launch, launchProcess, archiveRecordKeys, occupyPort, EXECUTABLE, WINDOWS_EXECUTABLE, CHROMIUM, CHROMIUM_ARGS };
