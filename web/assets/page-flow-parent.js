/* Page flow, parent side (channel "TLN_PAGE_FLOW_202"): lets each framed page of class
   tln-flow-frame grow to its natural height so the suite scrolls as one document. It fails
   open: a frame that never completes the handshake keeps its fixed height and its own
   scrollbar, and after 6 seconds shows a warning with a retry button. Publishes TLNPageFlow. */
(function (root) {
  'use strict';

  const CHANNEL = 'TLN_PAGE_FLOW_202';
  const VERSION = '2.0.2';
  const SELECTOR = 'iframe.tln-flow-frame';
  const WARNING_DELAY = 6000;
  const CHECK_EVERY = 500;
  const MIN_HEIGHT = 80;
  const MAX_HEIGHT = 1000000;
  const WARNING_TEXT = 'Adattamento del modulo non disponibile. Il contenuto resta accessibile con lo scorrimento interno. ';

  const doc = root.document;
  const overHttp = /^https?:$/.test(root.location.protocol);
  const origin = root.location.origin;
  const frames = new Map();
  let refreshQueued = false;
  let viewportQueued = false;

  const nextFrame = typeof root.requestAnimationFrame === 'function'
    ? (fn) => root.requestAnimationFrame(fn) : (fn) => root.setTimeout(fn, 16);

  function post(frame, message) {
    const target = frame.contentWindow;
    if (target) target.postMessage(Object.assign({ channel: CHANNEL }, message), overHttp ? origin : '*');
  }

  function shown(frame) {
    return frame.isConnected && frame.getClientRects().length > 0 && frame.getBoundingClientRect().width > 0;
  }

  /** Bottom edge of the sticky page header, or 0 when the header scrolls away. */
  function headerOffset() {
    const header = doc.querySelector('.top');
    if (!header) return 0;
    const position = root.getComputedStyle(header).position;
    return position === 'sticky' || position === 'fixed' ? Math.max(0, header.getBoundingClientRect().bottom) : 0;
  }

  function viewport(frame) {
    const r = frame.getBoundingClientRect();
    const header = headerOffset();
    const top = Math.max(0, header - r.top);
    const bottom = Math.min(frame.clientHeight, root.innerHeight - r.top);
    return { type: 'viewport', top, height: Math.max(0, bottom - top), screenHeight: root.innerHeight, header };
  }

  function measure(frame) {
    if (!shown(frame)) return;
    post(frame, { type: 'measure' });
    post(frame, viewport(frame));
  }

  function removeWarning(state) {
    if (state.warning) state.warning.remove();
    state.warning = null;
  }

  function warn(frame) {
    const state = frames.get(frame);
    if (!state || state.ready || state.warning || !frame.isConnected || !shown(frame)) return;
    const box = doc.createElement('div');
    box.className = 'tln-flow-warning';
    box.setAttribute('role', 'status');
    box.appendChild(doc.createTextNode(WARNING_TEXT));
    const retry = doc.createElement('button');
    retry.type = 'button';
    retry.textContent = 'Riprova adattamento';
    retry.addEventListener('click', () => measure(frame));
    box.appendChild(retry);
    frame.parentNode.insertBefore(box, frame);
    state.warning = box;
  }

  function armWarning(frame, state) {
    root.clearTimeout(state.warnTimer);
    state.warnTimer = root.setTimeout(() => warn(frame), WARNING_DELAY);
  }

  function register(frame) {
    const state = { ready: false, height: 0, warning: null, seen: false, warnTimer: 0 };
    frames.set(frame, state);
    frame.removeAttribute('scrolling');
    frame.addEventListener('load', () => {
      state.ready = false;
      frame.removeAttribute('data-flow-ready');
      frame.removeAttribute('scrolling');
      measure(frame);
      armWarning(frame, state);
    });
    armWarning(frame, state);
    measure(frame);
  }

  function forget(frame) {
    const state = frames.get(frame);
    if (!state) return;
    root.clearTimeout(state.warnTimer);
    removeWarning(state);
    frames.delete(frame);
  }

  function scan() {
    for (const frame of doc.querySelectorAll(SELECTOR)) if (!frames.has(frame)) register(frame);
  }

  /** The registered frame that sent `event`, or null (frames no longer in the page are forgotten). */
  function sender(event) {
    if (overHttp && event.origin !== origin) return null;
    let found = null;
    for (const frame of [...frames.keys()]) {
      if (!frame.isConnected) { forget(frame); continue; }
      if (frame.contentWindow === event.source) found = frame;
    }
    return found;
  }

  function applyHeight(frame, value) {
    const state = frames.get(frame);
    const n = typeof value === 'number' ? value : Number(value);
    if (!Number.isFinite(n) || n < 1 || n > MAX_HEIGHT || !shown(frame)) return;
    const applied = Math.max(MIN_HEIGHT, Math.ceil(n) + 2);
    if (applied !== state.height) {
      frame.style.height = applied + 'px';
      state.height = applied;
    }
    state.ready = true;
    frame.setAttribute('data-flow-ready', 'true');
    frame.setAttribute('scrolling', 'no');
    removeWarning(state);
    post(frame, { type: 'ack' });
    post(frame, viewport(frame));
  }

  function scrollTo(frame, data) {
    const top = Number(data.top);
    if (!shown(frame) || !Number.isFinite(top)) return;
    const r = frame.getBoundingClientRect();
    const target = Math.max(0, root.scrollY + r.top + Math.max(0, top) - headerOffset() - 12);
    root.scrollTo({ top: target, behavior: data.behavior === 'smooth' ? 'smooth' : 'auto' });
  }

  function onMessage(event) {
    const data = event.data;
    if (!data || typeof data !== 'object' || data.channel !== CHANNEL) return;
    const frame = sender(event);
    if (!frame) return;
    if (data.type === 'ready') {
      post(frame, { type: 'enable' });
      measure(frame);
    } else if (data.type === 'height') {
      applyHeight(frame, data.height);
    } else if (data.type === 'scroll') {
      scrollTo(frame, data);
    }
  }

  /** Rescans and re-measures every flow frame, at most once per animation frame. */
  function refresh() {
    if (refreshQueued) return;
    refreshQueued = true;
    nextFrame(() => {
      refreshQueued = false;
      scan();
      for (const frame of frames.keys()) measure(frame);
    });
  }

  function onScroll() {
    if (viewportQueued) return;
    viewportQueued = true;
    nextFrame(() => {
      viewportQueued = false;
      for (const frame of frames.keys()) if (shown(frame)) post(frame, viewport(frame));
    });
  }

  function check() {
    for (const [frame, state] of [...frames]) {
      if (!frame.isConnected) { forget(frame); continue; }
      const visible = shown(frame);
      if (visible && (!state.seen || !state.ready)) measure(frame);
      state.seen = visible;
    }
  }

  root.addEventListener('message', onMessage);
  root.addEventListener('resize', refresh);
  root.addEventListener('load', refresh);
  root.addEventListener('scroll', onScroll, { passive: true });
  doc.addEventListener('tln:viewchange', refresh);
  new root.MutationObserver(refresh).observe(doc.documentElement, {
    childList: true, subtree: true, attributes: true, attributeFilter: ['hidden'],
  });
  root.setInterval(check, CHECK_EVERY);
  scan();

  root.TLNPageFlow = Object.freeze({ version: VERSION, refresh });
})(globalThis);
