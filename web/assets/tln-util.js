/* Shared helpers of every TALVEN page: HTML and XML escaping, Italian formatting with the
   missing-value texts, identifiers, deep copies, stable JSON and record keys.
   Loaded first by the suite page and by both engine pages; publishes TLNUtil. */
(function (root) {
  'use strict';

  const MISSING = '—';
  const NOT_REGISTERED = 'Non registrato';
  const NOT_AVAILABLE = 'Non disponibile';

  const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

  /** Escapes & < > " ' so that any value can be placed in HTML text or attributes. */
  function escapeHtml(value) {
    if (value === null || value === undefined) return '';
    return String(value).replace(/[&<>"']/g, (c) => ESCAPES[c]);
  }

  const XML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' };
  // What XML 1.0 cannot carry: C0 controls other than tab, line feed and carriage return,
  // surrogates without their pair, U+FFFE and U+FFFF.
  const XML_ILLEGAL = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

  /**
   * XML text of any value, for documents and workbooks: & < > " ' escaped and the characters XML
   * cannot carry removed, so pasted text never breaks a package. null and undefined give "".
   */
  function escapeXml(value) {
    if (value === null || value === undefined) return '';
    return String(value).replace(XML_ILLEGAL, '').replace(/[&<>"']/g, (c) => XML_ESCAPES[c]);
  }

  function isNum(value) {
    return typeof value === 'number' && Number.isFinite(value);
  }

  /** A finite number from a number or a numeric text ("12,5" accepted); null otherwise. */
  function toNumber(value) {
    if (isNum(value)) return value;
    if (typeof value !== 'string') return null;
    const text = value.trim().replace(',', '.');
    if (!/^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i.test(text)) return null;
    const n = Number(text);
    return Number.isFinite(n) ? n : null;
  }

  const numberFormats = new Map();
  function numberFormat(min, max) {
    const key = min + ':' + max;
    if (!numberFormats.has(key)) {
      numberFormats.set(key, new Intl.NumberFormat('it-IT', { minimumFractionDigits: min, maximumFractionDigits: max }));
    }
    return numberFormats.get(key);
  }

  /**
   * Italian number text. `digits` fixes the decimals (default: up to 2, trailing zeros dropped).
   * A missing or non-finite value gives `missing` ("—" unless told otherwise), never "0".
   */
  function formatNumber(value, digits, missing) {
    if (digits === undefined) return formatUpTo(value, 2, missing);
    return isNum(value) ? numberFormat(digits, digits).format(value) : (missing === undefined ? MISSING : missing);
  }

  /** Italian number text with at most `max` decimals, trailing zeros dropped; `missing` as above. */
  function formatUpTo(value, max, missing) {
    return isNum(value) ? numberFormat(0, max).format(value) : (missing === undefined ? MISSING : missing);
  }

  function toDate(value) {
    if (value === null || value === undefined || value === '') return null;
    const d = value instanceof Date ? value : new Date(value);
    return Number.isNaN(d.getTime()) ? null : d;
  }

  const dateFormat = new Intl.DateTimeFormat('it-IT', { day: '2-digit', month: '2-digit', year: 'numeric' });
  const dateTimeFormat = new Intl.DateTimeFormat('it-IT', {
    day: '2-digit', month: '2-digit', year: 'numeric', hour: '2-digit', minute: '2-digit',
  });

  /** Italian date (dd/mm/yyyy) of an ISO text, a time in ms or a Date; `missing` when absent. */
  function formatDate(value, missing) {
    const d = toDate(value);
    if (!d) return missing === undefined ? MISSING : missing;
    // A plain year-month-day names a calendar day: show it as written, whatever the time zone.
    if (typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value)) {
      const [y, m, day] = value.split('-');
      return day + '/' + m + '/' + y;
    }
    return dateFormat.format(d);
  }

  /** Italian date and time (dd/mm/yyyy, hh:mm); `missing` when absent. */
  function formatDateTime(value, missing) {
    const d = toDate(value);
    return d ? dateTimeFormat.format(d) : (missing === undefined ? MISSING : missing);
  }

  /** Current time as stored: ISO 8601 in UTC. `clock` lets tests fix the time. */
  function nowIso(clock) {
    return new Date(clock ? clock() : Date.now()).toISOString();
  }

  /** Today's UTC date as year-month-day. */
  function todayIso(clock) {
    return nowIso(clock).slice(0, 10);
  }

  /**
   * A random UUID; where the browser offers none, `prefix` + base-36 time + "-" + random
   * base-36 text (each caller names its own prefix, e.g. "mv-", "a2-", "LIB-").
   */
  function uuid(prefix) {
    const c = root.crypto;
    if (c && typeof c.randomUUID === 'function') return c.randomUUID();
    return (prefix || '') + Date.now().toString(36) + '-' + Math.random().toString(36).slice(2, 10);
  }

  /** Deep copy through JSON (undefined members and functions dropped, as when stored). */
  function deepCopy(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
  }

  /** JSON text with every object's keys sorted, undefined members dropped, no white space. */
  function stableStringify(value) {
    return JSON.stringify(sortKeys(value));
  }

  function sortKeys(value) {
    if (value === null || typeof value !== 'object') return value;
    if (typeof value.toJSON === 'function') return sortKeys(value.toJSON());
    if (Array.isArray(value)) return value.map((v) => (v === undefined || typeof v === 'function' ? null : sortKeys(v)));
    const out = {};
    for (const key of Object.keys(value).sort()) {
      const v = value[key];
      if (v !== undefined && typeof v !== 'function') out[key] = sortKeys(v);
    }
    return out;
  }

  /** Record key: module, a colon, the record identity (a health record's uid, else its id). */
  function recordKey(module, record) {
    const id = typeof record === 'object' && record !== null ? (record.uid || record.id) : record;
    return module + ':' + String(id === undefined || id === null ? '' : id);
  }

  /** Splits a record key at its first colon: { module, id }; null when there is none. */
  function parseRecordKey(key) {
    const text = String(key === undefined || key === null ? '' : key);
    const at = text.indexOf(':');
    return at < 0 ? null : { module: text.slice(0, at), id: text.slice(at + 1) };
  }

  /** Scrolls `el` into view (block "start", "center", …): smoothly, unless the user asked for less motion. */
  function reveal(el, block) {
    if (!el || typeof el.scrollIntoView !== 'function') return;
    const still = typeof root.matchMedia === 'function' && root.matchMedia('(prefers-reduced-motion: reduce)').matches;
    el.scrollIntoView({ behavior: still ? 'auto' : 'smooth', block: block || 'start' });
  }

  root.TLNUtil = Object.freeze({
    MISSING, NOT_REGISTERED, NOT_AVAILABLE,
    escapeHtml, escapeXml, isNum, toNumber, formatNumber, formatUpTo, formatDate, formatDateTime, nowIso, todayIso,
    uuid, deepCopy, stableStringify, recordKey, parseRecordKey, reveal,
  });
})(globalThis);
