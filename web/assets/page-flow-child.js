/* Page flow, child side (channel "TLN_PAGE_FLOW_202"), included by the engine pages and the
   guide pages. Inside a suite frame it reports the page's natural height, turns the page's own
   scrolling into requests for the parent, and keeps overlays inside the visible band. Opened
   directly, outside any frame, it does nothing. Publishes TLNChildFlow. */
(function (root) {
  'use strict';

  const CHANNEL = 'TLN_PAGE_FLOW_202';
  const VERSION = '2.0.2';
  const doc = root.document;
  const parentWindow = root.parent;
  const framed = !!parentWindow && parentWindow !== root;

  if (!framed) {
    root.TLNChildFlow = Object.freeze({ version: VERSION, measure() {}, get enabled() { return false; } });
    return;
  }

  const overHttp = /^https?:$/.test(root.location.protocol);
  const origin = root.location.origin;
  const state = { enabled: false, ready: false, last: 0, pending: false, force: false, visibleTop: 0, visibleHeight: 700 };
  const original = {
    scrollTo: root.scrollTo.bind(root),
    scrollIntoView: root.Element.prototype.scrollIntoView,
  };
  let lastWidth = root.innerWidth;

  const nextFrame = typeof root.requestAnimationFrame === 'function'
    ? (fn) => root.requestAnimationFrame(fn) : (fn) => root.setTimeout(fn, 16);

  function post(message) {
    parentWindow.postMessage(Object.assign({ channel: CHANNEL }, message), overHttp ? origin : '*');
  }

  function measureNow() {
    const force = state.force;
    state.force = false;
    const body = doc.body;
    if (!state.enabled || !body || !root.innerWidth) return;
    // The body's own height, never the document's scroll height: that one would include the
    // frame's previous height and fixed layers and would keep the frame from shrinking.
    const height = Math.ceil(Math.max(body.offsetHeight, body.getBoundingClientRect().height));
    if (height < 1) return;
    if (force || height !== state.last) {
      state.last = height;
      post({ type: 'height', height });
    }
  }

  /** Queues one measurement on the next animation frame; a forced one always sends. */
  function measure(force) {
    if (force) state.force = true;
    if (state.pending) return;
    state.pending = true;
    nextFrame(() => {
      state.pending = false;
      measureNow();
    });
  }

  function resetOwnScroll() {
    original.scrollTo(0, 0);
  }

  function requestScroll(top, behavior) {
    if (!Number.isFinite(top)) return;
    post({ type: 'scroll', top: Math.max(0, top), behavior: behavior === 'smooth' ? 'smooth' : 'auto' });
    resetOwnScroll();
  }

  /** Target of window.scrollTo / scroll: (x, y) or { top, behavior }. */
  function scrollTarget(args, base) {
    if (args[0] && typeof args[0] === 'object') {
      const top = args[0].top === undefined ? base : Number(args[0].top);
      return { top, behavior: args[0].behavior };
    }
    return { top: args.length > 1 ? Number(args[1]) : base, behavior: 'auto' };
  }

  function inScrollingPanel(element) {
    if (element.closest('dialog, [role="dialog"], .modal, .overlay, .tln-overlay')) return true;
    for (let node = element.parentElement; node && node !== doc.body && node !== doc.documentElement; node = node.parentElement) {
      const overflow = root.getComputedStyle(node).overflowY;
      if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight > node.clientHeight + 3) return true;
    }
    return false;
  }

  function elementTarget(element, option) {
    const r = element.getBoundingClientRect();
    const top = r.top + root.scrollY;
    let block = 'start';
    if (option === false) block = 'end';
    else if (option && typeof option === 'object' && option.block) block = option.block;
    if (block === 'center') return top - Math.max(0, (state.visibleHeight - r.height) / 2);
    if (block === 'end') return top - Math.max(0, state.visibleHeight - r.height);
    return top;
  }

  function enable() {
    if (state.enabled) return;
    state.enabled = true;
    doc.documentElement.classList.add('tln-flow-enabled');
    const scrollTo = function (...args) {
      if (!state.enabled) return original.scrollTo(...args);
      const target = scrollTarget(args, state.visibleTop);
      requestScroll(target.top, target.behavior);
    };
    root.scrollTo = scrollTo;
    root.scroll = scrollTo;
    root.scrollBy = function (...args) {
      const delta = args[0] && typeof args[0] === 'object'
        ? { top: Number(args[0].top) || 0, behavior: args[0].behavior }
        : { top: Number(args[1]) || 0, behavior: 'auto' };
      requestScroll(state.visibleTop + delta.top, delta.behavior);
    };
    root.Element.prototype.scrollIntoView = function (option) {
      if (!state.enabled || inScrollingPanel(this)) return original.scrollIntoView.call(this, option);
      const behavior = option && typeof option === 'object' ? option.behavior : 'auto';
      requestScroll(elementTarget(this, option), behavior);
    };
    measure(true);
  }

  function finite(...values) {
    return values.every((v) => typeof v === 'number' && Number.isFinite(v));
  }

  function onMessage(event) {
    if (event.source !== parentWindow || (overHttp && event.origin !== origin)) return;
    const data = event.data;
    if (!data || typeof data !== 'object' || data.channel !== CHANNEL) return;
    if (data.type === 'enable') {
      enable();
      measure(true);
    } else if (data.type === 'measure') {
      if (state.enabled) measure(true);
      else post({ type: 'ready' });
    } else if (data.type === 'ack') {
      if (state.enabled && !state.ready) {
        state.ready = true;
        doc.documentElement.classList.add('tln-flow-ready');
        resetOwnScroll();
      }
    } else if (data.type === 'viewport' && finite(data.top, data.height)) {
      state.visibleTop = Math.max(0, data.top);
      state.visibleHeight = Math.max(100, data.height);
      doc.documentElement.style.setProperty('--tln-visible-top', state.visibleTop + 'px');
      doc.documentElement.style.setProperty('--tln-visible-height', state.visibleHeight + 'px');
    }
  }

  function onClick(event) {
    const link = event.target && event.target.closest ? event.target.closest('a[href^="#"]') : null;
    if (link && state.enabled && !inScrollingPanel(link)) {
      const id = decodeURIComponent(link.getAttribute('href').slice(1));
      const target = id ? doc.getElementById(id) : null;
      if (target && !inScrollingPanel(target)) {
        event.preventDefault();
        requestScroll(elementTarget(target), 'smooth');
      }
    }
    root.setTimeout(() => measure(), 50);
  }

  function onOwnScroll() {
    if (!state.ready || root.scrollY <= 1) return;
    const top = state.visibleTop + root.scrollY;
    resetOwnScroll();
    post({ type: 'scroll', top, behavior: 'auto' });
  }

  function watchBody() {
    const body = doc.body;
    if (typeof root.ResizeObserver === 'function') new root.ResizeObserver(() => measure()).observe(body);
    new root.MutationObserver(() => measure()).observe(body, {
      childList: true, subtree: true, characterData: true, attributes: true,
      attributeFilter: ['class', 'style', 'hidden', 'open'],
    });
    measure(true);
  }

  root.addEventListener('message', onMessage);
  root.addEventListener('resize', () => {
    const widthChanged = root.innerWidth !== lastWidth;
    lastWidth = root.innerWidth;
    measure(widthChanged);
  });
  root.addEventListener('load', () => measure(true));
  root.addEventListener('scroll', onOwnScroll, { passive: true });
  doc.addEventListener('toggle', () => measure(true), true);
  doc.addEventListener('click', onClick, true);
  if (doc.fonts && doc.fonts.ready) doc.fonts.ready.then(() => measure(true));
  if (doc.body) watchBody();
  else doc.addEventListener('DOMContentLoaded', watchBody, { once: true });

  // Handshake: "ready" now, after 250 ms and 1 s, then every 1.6 s until enabled.
  const retry = () => (state.enabled ? measure(true) : post({ type: 'ready' }));
  post({ type: 'ready' });
  root.setTimeout(retry, 250);
  root.setTimeout(retry, 1000);
  root.setInterval(() => (state.enabled ? measure() : post({ type: 'ready' })), 1600);

  root.TLNChildFlow = Object.freeze({
    version: VERSION,
    measure() { measure(); },
    get enabled() { return state.enabled; },
  });
})(globalThis);
