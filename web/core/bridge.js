/* Suite side of the request bridge (channel "TLN") to the two engine frames: requests with
   ids and a time limit, and the one receiver that checks origin, channel, module and the
   sending frame before anything is believed. Publishes TLNBridge. */
(function (root) {
  'use strict';

  const CHANNEL = 'TLN';
  const MODULES = ['health', 'safety'];
  const DEFAULT_TIMEOUT = 180000;
  const EMPTY_ERROR = 'Il modulo ha segnalato un errore senza descrizione.';

  /**
   * options:
   *   win: the suite window (location, setTimeout);
   *   state: the shell state ({ ready, requests (Map), sequence });
   *   frameWindow(module): the engine frame's current window, or null;
   *   onReady(module), onNotice(module, type), onError(module, message): notice handlers.
   */
  function create(options) {
    const win = options.win;
    const state = options.state;
    const overHttp = /^https?:$/.test(win.location.protocol);
    const origin = win.location.origin;

    function rpc(module, method, args, timeout) {
      return new Promise((resolve, reject) => {
        if (!MODULES.includes(module)) throw new Error('Modulo sconosciuto: ' + String(module));
        if (!state.ready[module]) throw new Error('Modulo ' + module + ' non ancora pronto.');
        const target = options.frameWindow(module);
        if (!target) throw new Error('Modulo ' + module + ' non ancora pronto.');
        state.sequence += 1;
        const id = 'r' + state.sequence;
        const limit = Number.isFinite(timeout) && timeout > 0 ? timeout : DEFAULT_TIMEOUT;
        const timer = win.setTimeout(() => {
          state.requests.delete(id);
          reject(new Error('Il modulo non ha risposto: ' + module + ' / ' + method));
        }, limit);
        state.requests.set(id, { module, method, resolve, reject, timer });
        const message = { channel: CHANNEL, type: 'request', id, method };
        if (args !== undefined) message.args = args;
        target.postMessage(message, overHttp ? origin : '*');
      });
    }

    function answer(data) {
      const pending = state.requests.get(data.id);
      if (!pending || pending.module !== data.module) return;
      win.clearTimeout(pending.timer);
      state.requests.delete(data.id);
      if (data.error !== undefined && data.error !== null) {
        pending.reject(new Error(String(data.error) || EMPTY_ERROR));
      } else {
        pending.resolve(data.result);
      }
    }

    /** Rejects every request still waiting for `module`: its page has gone away. */
    function abandon(module, message) {
      for (const [id, pending] of state.requests) {
        if (pending.module !== module) continue;
        win.clearTimeout(pending.timer);
        state.requests.delete(id);
        pending.reject(new Error(message));
      }
    }

    /** The page's one message listener for the bridge channel. */
    function receive(event) {
      if (overHttp && event.origin !== origin) return;
      const data = event.data;
      if (!data || typeof data !== 'object' || data.channel !== CHANNEL) return;
      if (!MODULES.includes(data.module)) return;
      const expected = options.frameWindow(data.module);
      if (!expected || event.source !== expected) return;
      switch (data.type) {
        case 'ready': options.onReady(data.module); break;
        case 'response': answer(data); break;
        case 'editing':
        case 'changed':
        case 'save': options.onNotice(data.module, data.type); break;
        case 'error': options.onError(data.module, String(data.error === undefined ? '' : data.error)); break;
        default: break;
      }
    }

    return { rpc, receive, abandon };
  }

  root.TLNBridge = Object.freeze({ create, CHANNEL, MODULES, DEFAULT_TIMEOUT });
})(globalThis);
