'use strict';
// Suite side of the request bridge: ids, time limit, and the checks on origin, channel,
// module and sending frame.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadDom } = require('./harness.js');

const HTML = '<!doctype html><html><body><iframe id="healthFrame"></iframe><iframe id="safetyFrame"></iframe></body></html>';
const ORIGIN = 'http://127.0.0.1:8000';

function setup() {
  const { window, document } = loadDom(['assets/tln-util.js', 'core/bridge.js'], { html: HTML });
  const frames = { health: document.getElementById('healthFrame'), safety: document.getElementById('safetyFrame') };
  const sent = { health: [], safety: [] };
  for (const m of ['health', 'safety']) {
    frames[m].contentWindow.postMessage = (message, target) => sent[m].push({ message: JSON.parse(JSON.stringify(message)), target });
  }
  const state = { ready: { health: true, safety: true }, requests: new Map(), sequence: 0 };
  const notices = [];
  const bridge = window.TLNBridge.create({
    win: window, state,
    frameWindow: (m) => frames[m].contentWindow,
    onReady: (m) => notices.push(['ready', m]),
    onNotice: (m, type) => notices.push([type, m]),
    onError: (m, text) => notices.push(['error', m, text]),
  });
  /** Delivers `data` as if posted by `from` (a module's frame) with `origin`. */
  function deliver(from, data, origin = ORIGIN) {
    bridge.receive({ source: frames[from].contentWindow, origin, data: Object.assign({ channel: 'TLN' }, data) });
  }
  return { window, state, bridge, sent, notices, deliver };
}

test('a request goes to its frame with an id, and its answer resolves it', async () => {
  const s = setup();
  const pending = s.bridge.rpc('health', 'snapshot');
  assert.deepEqual(s.sent.health, [{ message: { channel: 'TLN', type: 'request', id: 'r1', method: 'snapshot' }, target: ORIGIN }]);
  assert.deepEqual(s.sent.safety, []);
  s.deliver('health', { type: 'response', module: 'health', id: 'r1', result: { project: { n: 1 } } });
  assert.deepEqual(JSON.parse(JSON.stringify(await pending)), { project: { n: 1 } });
  assert.equal(s.state.requests.size, 0);
  s.bridge.rpc('safety', 'view', 'editor');
  assert.deepEqual(s.sent.safety[0].message, { channel: 'TLN', type: 'request', id: 'r2', method: 'view', args: 'editor' });
  s.window.close();
});

test('answers that are not from the right engine are ignored and the request times out', async (t) => {
  const cases = [
    ['a response naming the other module', (s) => s.deliver('safety', { type: 'response', module: 'safety', id: 'r1', result: 1 })],
    ['the other engine\'s window claiming this module', (s) => s.deliver('safety', { type: 'response', module: 'health', id: 'r1', result: 1 })],
    ['a foreign origin', (s) => s.deliver('health', { type: 'response', module: 'health', id: 'r1', result: 1 }, 'http://evil.example')],
    ['another channel', (s) => s.deliver('health', { channel: 'TLN_PAGE_FLOW_202', type: 'response', module: 'health', id: 'r1', result: 1 })],
    ['an unknown module', (s) => s.deliver('health', { type: 'response', module: 'other', id: 'r1', result: 1 })],
  ];
  for (const [name, send] of cases) {
    await t.test(name, async () => {
      const s = setup();
      const pending = s.bridge.rpc('health', 'snapshot', undefined, 40);
      send(s);
      await assert.rejects(pending, { message: 'Il modulo non ha risposto: health / snapshot' });
      assert.equal(s.state.requests.size, 0);
      s.window.close();
    });
  }
});

test('when an engine page goes away its waiting requests fail at once, the other engine\'s do not', async () => {
  const s = setup();
  const health = s.bridge.rpc('health', 'snapshot');
  const health2 = s.bridge.rpc('health', 'load', {});
  const safety = s.bridge.rpc('safety', 'snapshot');
  s.bridge.abandon('health', 'ricarica');
  await assert.rejects(health, { message: 'ricarica' });
  await assert.rejects(health2, { message: 'ricarica' });
  assert.deepEqual([...s.state.requests.values()].map((r) => r.module), ['safety']);
  s.deliver('safety', { type: 'response', module: 'safety', id: 'r3', result: 'ok' });
  assert.equal(await safety, 'ok');
  s.window.close();
});

test('a late answer after the time limit changes nothing', async () => {
  const s = setup();
  const pending = s.bridge.rpc('safety', 'load', { app: 'KSV5Project' }, 20);
  await assert.rejects(pending, { message: 'Il modulo non ha risposto: safety / load' });
  s.deliver('safety', { type: 'response', module: 'safety', id: 'r1', result: 'late' });
  assert.equal(s.state.requests.size, 0);
  s.window.close();
});

test('overlapping snapshots of the two engines resolve independently', async () => {
  const s = setup();
  const health = s.bridge.rpc('health', 'snapshot');
  const safety = s.bridge.rpc('safety', 'snapshot');
  const health2 = s.bridge.rpc('health', 'snapshot');
  assert.deepEqual([s.sent.health.map((x) => x.message.id), s.sent.safety.map((x) => x.message.id)], [['r1', 'r3'], ['r2']]);
  s.deliver('health', { type: 'response', module: 'health', id: 'r3', result: 'second health' });
  s.deliver('safety', { type: 'response', module: 'safety', id: 'r2', result: 'safety' });
  s.deliver('health', { type: 'response', module: 'health', id: 'r1', result: 'first health' });
  assert.deepEqual(await Promise.all([health, safety, health2]), ['first health', 'safety', 'second health']);
  s.window.close();
});

test('engine errors reject, even when their message is empty', async () => {
  const s = setup();
  const failing = s.bridge.rpc('safety', 'load');
  const silent = s.bridge.rpc('safety', 'load');
  const falsy = s.bridge.rpc('health', 'summary');
  s.deliver('safety', { type: 'response', module: 'safety', id: 'r1', error: 'Il fascicolo supera 300 scenari: suddividerlo per sito o campagna.' });
  s.deliver('safety', { type: 'response', module: 'safety', id: 'r2', error: '' });
  s.deliver('health', { type: 'response', module: 'health', id: 'r3', result: 0 });
  await assert.rejects(failing, { message: 'Il fascicolo supera 300 scenari: suddividerlo per sito o campagna.' });
  await assert.rejects(silent, { message: 'Il modulo ha segnalato un errore senza descrizione.' });
  assert.equal(await falsy, 0);
  s.window.close();
});

test('requests to an engine that has not announced itself fail at once', async () => {
  const s = setup();
  s.state.ready.safety = false;
  await assert.rejects(s.bridge.rpc('safety', 'snapshot'), { message: 'Modulo safety non ancora pronto.' });
  await assert.rejects(s.bridge.rpc('archive', 'snapshot'), /Modulo sconosciuto/);
  assert.deepEqual(s.sent.safety, []);
  assert.equal(s.state.sequence, 0);
  s.window.close();
});

test('notices reach the shell only from the module\'s own frame', () => {
  const s = setup();
  s.deliver('health', { type: 'ready', module: 'health' });
  s.deliver('safety', { type: 'editing', module: 'safety' });
  s.deliver('health', { type: 'changed', module: 'health' });
  s.deliver('safety', { type: 'error', module: 'safety', error: 'Salvataggio locale non riuscito.' });
  s.deliver('health', { type: 'save', module: 'health' });
  s.deliver('safety', { type: 'changed', module: 'health' });
  s.deliver('health', { type: 'ready', module: 'safety' });
  s.deliver('safety', { type: 'save', module: 'health' });
  assert.deepEqual(JSON.parse(JSON.stringify(s.notices)), [
    ['ready', 'health'], ['editing', 'safety'], ['changed', 'health'], ['error', 'safety', 'Salvataggio locale non riuscito.'],
    ['save', 'health'],
  ]);
  s.window.close();
});
