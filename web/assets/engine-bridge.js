/* Engine side of the suite's request bridge (channel "TLN").
   Included by each engine page after the engine itself, once `TLN_MODULE` ("health" or
   "safety") is set. The engine publishes `TLN_ENGINE`:
     { isReady(): boolean, methods: { name(args) → value or promise }, onReady?() }
   This script answers the suite's requests with deep copies of the results and lets the
   engine post its notices through TLNEngineBridge.notify("editing" | "changed" | "save", the last for Ctrl+S pressed in the engine) and
   TLNEngineBridge.error(message). */
(function (root) {
  'use strict';

  const CHANNEL = 'TLN';
  const POLL_MS = 120;
  const moduleName = root.TLN_MODULE;
  const parentWindow = root.parent;
  const framed = parentWindow && parentWindow !== root;
  const overHttp = /^https?:$/.test(root.location.protocol);
  const ownOrigin = root.location.origin;
  let ready = false;
  let queue = Promise.resolve();

  function post(message) {
    if (!framed) return;
    parentWindow.postMessage(Object.assign({ channel: CHANNEL, module: moduleName }, message), overHttp ? ownOrigin : '*');
  }

  function copy(value) {
    return value === undefined ? null : JSON.parse(JSON.stringify(value));
  }

  async function answer(data) {
    const engine = root.TLN_ENGINE;
    if (!ready) return { error: 'Modulo non ancora pronto.' };
    const method = engine.methods && Object.prototype.hasOwnProperty.call(engine.methods, data.method) ? engine.methods[data.method] : null;
    if (typeof method !== 'function') return { error: 'Richiesta non riconosciuta: ' + String(data.method) };
    try {
      return { result: copy(await method.call(engine.methods, data.args)) };
    } catch (err) {
      const text = err && err.message ? String(err.message) : String(err || '');
      return { error: text || 'Errore del modulo.' };
    }
  }

  function onMessage(event) {
    if (event.source !== parentWindow || (overHttp && event.origin !== ownOrigin)) return;
    const data = event.data;
    if (!data || typeof data !== 'object' || data.channel !== CHANNEL || data.type !== 'request') return;
    // One message at a time, in arrival order, even when a method is asynchronous.
    queue = queue.then(() => answer(data)).then((reply) => post(Object.assign({ type: 'response', id: data.id }, reply)));
  }

  function poll() {
    const engine = root.TLN_ENGINE;
    let ok = false;
    try { ok = !!(engine && engine.isReady()); } catch (_) { ok = false; }
    if (!ok) { root.setTimeout(poll, POLL_MS); return; }
    ready = true;
    if (typeof engine.onReady === 'function') engine.onReady({ framed });
    post({ type: 'ready' });
  }

  if (framed) {
    root.addEventListener('message', onMessage);
    // Inside the suite only the suite's dirty flag decides about leaving the page.
    root.addEventListener('beforeunload', (event) => event.stopImmediatePropagation(), true);
  }
  poll();

  root.TLNEngineBridge = Object.freeze({
    module: moduleName,
    framed,
    get ready() { return ready; },
    notify(type) { if (ready && (type === 'editing' || type === 'changed' || type === 'save')) post({ type }); },
    error(message) { post({ type: 'error', error: String(message) }); },
  });
})(globalThis);
