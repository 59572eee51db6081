/* Storage of an engine's own archive (saved dossiers, drafts, recoveries, logs), keyed by
   texts such as "TLN:S:PROJECT:" + id.
   - Inside the desktop suite (a framed page whose launcher answers /api/info with a desktop
     session) every key is a record of the archive service: it survives a change of port or of
     browser, and is part of every archive backup. Keys under the `readThrough` prefixes that the
     archive does not hold are also read from the browser's own storage (earlier archives that an
     older version left there); they are never written there.
   - Opened alone, the browser's local storage of the page's origin.
   - When the storage fails, memory: values written afterwards live only in the page until it is
     reloaded (`mode` "memoria"); reads still look in memory first, then in the storage.
   Keys under the `readOnly` prefixes are never written or removed. Values are JSON; texts read
   back are parsed without any member named __proto__, constructor or prototype.
   Needs TLNStore (web/desktop/store.js) for the archive service. Publishes TLNEngineStorage. */
(function (root) {
  'use strict';

  const KEY = /^[A-Za-z0-9][A-Za-z0-9._:/-]{0,127}$/;
  const UNSAFE_MEMBERS = new Set(['__proto__', 'constructor', 'prototype']);
  const NOT_STORED = 'Archivio non disponibile: il dato resta soltanto in memoria.';
  const READ_ONLY = 'Gli archivi delle versioni precedenti sono in sola lettura.';
  const BAD_KEY = 'Chiave di archivio non valida: ';

  /** JSON.parse without the members that could reach an object's prototype. */
  function parseJson(text) {
    return JSON.parse(text, (key, value) => (UNSAFE_MEMBERS.has(key) ? undefined : value));
  }

  function checkKey(key) {
    if (typeof key !== 'string' || !KEY.test(key) || key.includes('..') || key.endsWith('/')) throw new Error(BAD_KEY + String(key));
    return key;
  }

  function localStorageOf(win) {
    try {
      return win.localStorage || null;
    } catch (_) {
      return null;
    }
  }

  /* Backends: getText(key) → text or null, setText(key, text), remove(key), keys(prefix) → list.
     Any failure throws. */

  function browserBackend(storage) {
    return {
      async getText(key) { return storage.getItem(key); },
      async setText(key, text) { storage.setItem(key, text); },
      async remove(key) { storage.removeItem(key); },
      async keys(prefix) {
        const out = [];
        for (let i = 0; i < storage.length; i += 1) {
          const key = storage.key(i);
          if (key !== null && key.startsWith(prefix)) out.push(key);
        }
        return out;
      },
    };
  }

  function archiveBackend(api) {
    const path = (key) => 'draft/' + encodeURIComponent(key);
    return {
      async getText(key) {
        try {
          const answer = await api(path(key));
          return answer && answer.data !== undefined ? JSON.stringify(answer.data) : null;
        } catch (err) {
          if (err.status === 404) return null;
          throw err;
        }
      },
      async setText(key, text) {
        // Sent as the JSON text itself, so the archive holds the value as written.
        await api(path(key), 'PUT', '{"data":' + text + '}');
      },
      async remove(key) {
        try {
          await api(path(key), 'DELETE');
        } catch (err) {
          if (err.status !== 404) throw err;
        }
      },
      async keys(prefix) {
        const answer = await api('draft?prefix=' + encodeURIComponent(prefix));
        return (answer && Array.isArray(answer.records) ? answer.records : []).map((r) => r.key);
      },
    };
  }

  /**
   * A store over `backend` in `mode` ("archivio", "locale" or "memoria"). options: readOnly and
   * readThrough (lists of key prefixes), browser (the browser's storage, read through in
   * archive mode).
   */
  function create(mode, backend, options) {
    const readOnly = options.readOnly || [];
    const readThrough = mode === 'archivio' && options.browser ? options.readThrough || [] : [];
    const browser = readThrough.length ? browserBackend(options.browser) : null;
    const memory = new Map(); // key → text, or null for a key removed while in memory mode
    const listeners = new Set();
    let current = backend ? mode : 'memoria';

    const under = (key, prefixes) => prefixes.some((p) => key.startsWith(p));

    function toMemory() {
      if (current === 'memoria') return;
      current = 'memoria';
      listeners.forEach((fn) => { try { fn(current); } catch (_) { /* a listener's fault is its own */ } });
    }

    function writable(key) {
      checkKey(key);
      if (under(key, readOnly)) throw new Error(READ_ONLY);
    }

    async function readBrowser(key) {
      if (!browser || !under(key, readThrough)) return null;
      try { return await browser.getText(key); } catch (_) { return null; }
    }

    /** The stored text of `key`, or null. */
    async function getText(key) {
      checkKey(key);
      if (memory.has(key)) return memory.get(key);
      if (!backend) return null;
      let text;
      try {
        text = await backend.getText(key);
      } catch (_) {
        toMemory();
        return null;
      }
      return text === null ? readBrowser(key) : text;
    }

    /** The stored value of `key` (null when missing); an unreadable text throws its parse error. */
    async function get(key) {
      const text = await getText(key);
      return text === null ? null : parseJson(text);
    }

    /**
     * Writes a JSON text. Resolves true when stored, false when it could only be kept in
     * memory (the store is then in memory mode). With `strict`, a value that cannot be stored
     * is not kept anywhere and the call throws instead: for writes that must be undone together.
     */
    async function setText(key, text, strict) {
      writable(key);
      parseJson(text);
      if (current !== 'memoria') {
        try {
          await backend.setText(key, text);
          return true;
        } catch (err) {
          if (strict) throw Object.assign(new Error(NOT_STORED + (err && err.message ? ' ' + err.message : '')), { cause: err });
          toMemory();
        }
      } else if (strict) {
        throw new Error(NOT_STORED);
      }
      memory.set(key, text);
      return false;
    }

    function set(key, value, strict) {
      return setText(key, JSON.stringify(value), strict);
    }

    /** Removes a key; true when removed from the storage, false when only from memory. */
    async function remove(key, strict) {
      writable(key);
      if (current !== 'memoria') {
        try {
          await backend.remove(key);
          memory.delete(key);
          return true;
        } catch (err) {
          if (strict) throw new Error(NOT_STORED);
          toMemory();
        }
      } else if (strict) {
        throw new Error(NOT_STORED);
      }
      memory.set(key, null);
      return false;
    }

    /** Every key beginning with `prefix`, in the storage and in memory, sorted. */
    async function keys(prefix) {
      const found = new Set();
      if (backend) {
        try {
          (await backend.keys(prefix)).forEach((k) => found.add(k));
        } catch (_) {
          toMemory();
        }
      }
      if (browser && readThrough.some((p) => p.startsWith(prefix) || prefix.startsWith(p))) {
        try {
          (await browser.keys(prefix)).filter((k) => under(k, readThrough)).forEach((k) => found.add(k));
        } catch (_) { /* nothing to read there */ }
      }
      for (const [key, text] of memory) {
        if (!key.startsWith(prefix)) continue;
        if (text === null) found.delete(key); else found.add(key);
      }
      return [...found].sort();
    }

    return Object.freeze({
      get mode() { return current; },
      /** Calls fn(mode) when the store falls back to memory. */
      onModeChange(fn) { listeners.add(fn); },
      getText, get, setText, set, remove, keys,
    });
  }

  async function desktopSession(win) {
    const store = root.TLNStore;
    const framed = !!win.parent && win.parent !== win;
    if (!framed || !store || !/^https?:$/.test(win.location.protocol)) return false;
    try {
      const info = await store.api('info');
      return !!info && info.session === true && info.mode === 'desktop';
    } catch (_) {
      return false;
    }
  }

  /**
   * Opens the storage of an engine. options: prefix (the engine's key prefix, e.g. "TLN:S:";
   * its probe key is prefix + "PROBE"), readOnly, readThrough (key prefixes), win (default the
   * page's window). Resolves to the store.
   */
  async function open(options) {
    const opts = options || {};
    const win = opts.win || root;
    const browser = localStorageOf(win);
    if (await desktopSession(win)) {
      return create('archivio', archiveBackend(root.TLNStore.api), { readOnly: opts.readOnly, readThrough: opts.readThrough, browser });
    }
    try {
      const probe = checkKey(String(opts.prefix || '') + 'PROBE');
      browser.setItem(probe, '1');
      browser.removeItem(probe);
      return create('locale', browserBackend(browser), opts);
    } catch (_) {
      return create('memoria', null, opts);
    }
  }

  root.TLNEngineStorage = Object.freeze({ open, create, browserBackend, archiveBackend, parseJson });
})(globalThis);
