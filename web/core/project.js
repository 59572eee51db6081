/* The project file (dossier, schema 2): the new-dossier template, the loading normalisation,
   reading files without prototype keys, the propagation of company and document data into the
   two engine blocks and the inventory revision rule. Pure: no page, no storage, no timers.
   Publishes TLNProject. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const APP = 'Talven';
  const SCHEMA = 2;
  const VERSION = '3.0.0';
  const DEFAULT_NAME = 'Nuovo fascicolo';
  const LIST_KEYS = ['inventory', 'actions', 'groups', 'events', 'reviewLog', 'imports'];
  const FORBIDDEN_KEYS = new Set(['__proto__', 'constructor', 'prototype']);
  const COMPANY_KEYS = ['name', 'site', 'legalAddress', 'activity', 'ateco', 'vat', 'contacts', 'workers',
    'employer', 'rspp', 'aspp', 'mc', 'rls', 'managers', 'emergency'];
  const DOCUMENT_KEYS = ['code', 'revision', 'date', 'author', 'reviewer', 'approver', 'scope', 'healthConclusion',
    'safetyConclusion', 'integratedConclusion', 'limitations', 'reviewDate', 'reviewTriggers', 'lawCheck'];
  const INVENTORY_FIELDS = ['kind', 'name', 'supplier', 'cas', 'codes', 'sds', 'quantity', 'unit', 'conditions', 'verified'];
  const MISSING_BLOCK = 'Il fascicolo non contiene i dati di entrambi i moduli (Salute e Sicurezza): caricamento annullato.';
  const NOT_A_DOSSIER = 'Il file non contiene un fascicolo TALVEN leggibile.';

  function isObject(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
  }

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function dropForbidden(key, value) {
    return FORBIDDEN_KEYS.has(key) ? undefined : value;
  }

  /** Parses JSON text, dropping "__proto__", "constructor" and "prototype" keys at every depth. */
  function parse(jsonText) {
    return JSON.parse(jsonText, dropForbidden);
  }

  /** Deep copy through JSON without the prototype-altering keys. */
  function cleanCopy(value) {
    return value === undefined ? undefined : parse(JSON.stringify(value));
  }

  function emptyAnalysis() {
    return { schema: 2, scopes: [], groupChecks: {}, history: [] };
  }

  /**
   * A new dossier. `health` and `safety` are the engines' "fresh" blocks; `clock` (optional)
   * returns the current time in ms.
   */
  function template(blocks, clock) {
    const now = U.nowIso(clock);
    const p = {
      app: APP, schema: SCHEMA, version: VERSION, id: null, name: DEFAULT_NAME,
      company: {}, document: { date: U.todayIso(clock), revision: '00' }, inventory: [],
      health: undefined, safety: undefined,
      actions: [], groups: [], groupAssignments: {}, events: [], reviewLog: [], imports: [],
      createdAt: now, updatedAt: now, demonstration: false, analysis2: emptyAnalysis(),
    };
    if (blocks && blocks.health !== undefined) p.health = U.deepCopy(blocks.health);
    if (blocks && blocks.safety !== undefined) p.safety = U.deepCopy(blocks.safety);
    return p;
  }

  /**
   * Analysis upgrade, shared by the loading normalisation and TLNAnalysis.upgrade: creates
   * `analysis2`, records the migration of old saved files, brings the dossier to schema 2
   * (version "2.0.0", which the loading then stamps with its own) and repairs the group lists.
   * `source` is the dossier as read, when `p` already carries template defaults.
   */
  function upgrade(p, source) {
    const from = source || p;
    const schema = typeof from.schema === 'number' ? from.schema : 1;
    if (!isObject(p.analysis2)) p.analysis2 = emptyAnalysis();
    const a = p.analysis2;
    if (!Array.isArray(a.scopes)) a.scopes = [];
    if (!Array.isArray(a.history)) a.history = [];
    if (!isObject(a.groupChecks)) a.groupChecks = {};
    if (schema < 2 && p.id && !p.migration2) {
      p.migration2 = { sourceId: p.id, sourceVersion: from.version || '1.0', copyOnSave: true };
    }
    p.schema = SCHEMA;
    p.version = '2.0.0';
    if (!Array.isArray(p.groups)) p.groups = [];
    if (!isObject(p.groupAssignments)) p.groupAssignments = {};
    return p;
  }

  /**
   * Loading normalisation, on a clean deep copy of `input`: template overlaid by every incoming
   * top-level key (unknown keys kept), lists and maps repaired, analysis upgraded, version
   * stamped. Throws when an engine block is missing; the input is never changed.
   */
  function normalize(input, clock) {
    if (!isObject(input)) throw new Error(NOT_A_DOSSIER);
    const incoming = cleanCopy(input);
    const p = template(null, clock);
    for (const key of Object.keys(incoming)) p[key] = incoming[key];
    for (const key of LIST_KEYS) if (!Array.isArray(p[key])) p[key] = [];
    upgrade(p, incoming);
    p.version = VERSION;
    if (!isObject(p.health) || !isObject(p.safety)) throw new Error(MISSING_BLOCK);
    if (!isObject(p.company)) p.company = {};
    if (!isObject(p.document)) p.document = {};
    return p;
  }

  /**
   * Copies company and document identification into both engine blocks of `p` (in place):
   * never scores, answers or results. Returns `p`.
   */
  function mapCompany(p) {
    const c = isObject(p.company) ? p.company : {};
    const d = isObject(p.document) ? p.document : {};
    const logo = isObject(c.logo) && c.logo.base64 ? c.logo : null;
    const name = text(p.name);
    if (isObject(p.health)) mapHealth(p.health, name, c, d, logo);
    if (isObject(p.safety)) mapSafety(p.safety, name, c, d, logo);
    return p;
  }

  function mapHealth(h, name, c, d, logo) {
    h.name = name + ' · Salute';
    h.ctx = Object.assign(isObject(h.ctx) ? h.ctx : {}, { azienda: text(c.name), unita: text(c.site) });
    if (!isObject(h.pro3)) h.pro3 = isObject(h.pro) ? h.pro : {};
    const pro3 = h.pro3;
    pro3.company = text(c.name);
    pro3.unit = text(c.site);
    if (!isObject(pro3.dvr4)) pro3.dvr4 = {};
    pro3.dvr4.company = Object.assign(isObject(pro3.dvr4.company) ? pro3.dvr4.company : {}, {
      name: text(c.name), activity: text(c.activity), ateco: text(c.ateco), vat: text(c.vat),
      legalAddress: text(c.legalAddress), siteAddress: text(c.site), contacts: text(c.contacts),
      workers: text(c.workers), dl: text(c.employer), rspp: text(c.rspp), aspp: text(c.aspp), mc: text(c.mc),
      rls: text(c.rls), managers: text(c.managers), emergency: text(c.emergency),
    });
    const doc = Object.assign(isObject(pro3.dvr4.document) ? pro3.dvr4.document : {}, {
      code: text(d.code) + '-SAL', revision: text(d.revision), issueDate: text(d.date), author: text(d.author),
      reviewer: text(d.reviewer), approver: text(d.approver), scope: text(d.scope),
      conclusion: text(d.healthConclusion), limitations: text(d.limitations), nextReview: text(d.reviewDate),
    });
    pro3.dvr4.document = doc;
    pro3.comment = text(d.healthConclusion) || text(pro3.comment);
    if (logo) doc.logo = { base64: logo.base64, width: logo.width, height: logo.height };
    else delete doc.logo;
  }

  function mapSafety(s, name, c, d, logo) {
    const company = isObject(s.company) ? s.company : {};
    for (const key of COMPANY_KEYS) company[key] = text(c[key]);
    if (logo) company.logo = 'data:image/png;base64,' + logo.base64;
    else delete company.logo;
    s.company = company;
    const doc = isObject(s.document) ? s.document : {};
    for (const key of DOCUMENT_KEYS) doc[key] = text(d[key]);
    doc.code = text(d.code) + '-SIC';
    doc.conclusions = text(d.safetyConclusion);
    doc.status = 'BOZZA';
    s.document = doc;
    s.name = name + ' · Sicurezza';
    for (const scenario of Array.isArray(s.scenarios) ? s.scenarios : []) {
      if (!isObject(scenario)) continue;
      if (!isObject(scenario.state)) scenario.state = {};
      if (!isObject(scenario.state.form)) scenario.state.form = {};
      if (!isObject(scenario.state.form.fields)) scenario.state.form.fields = {};
      Object.assign(scenario.state.form.fields, {
        companyName: text(c.name), documentCode: doc.code, revision: text(d.revision),
      });
    }
  }

  /**
   * Inventory revision rule: an existing item saved with `values` takes them and gains a
   * revision only when a field really changed; a new item (no `existing`) starts at revision 1.
   */
  function saveInventoryItem(existing, values, makeId) {
    if (!existing) {
      return Object.assign({ id: makeId ? makeId() : U.uuid('inv-'), revision: 1, links: [], kind: 'prodotto' },
        U.deepCopy(values), { revision: 1, links: [] });
    }
    const changed = Object.keys(values).some((key) => {
      const before = existing[key] === undefined ? (key === 'verified' ? false : '') : existing[key];
      return JSON.stringify(before) !== JSON.stringify(values[key]);
    });
    const revision = Number(existing.revision) || 1;
    return Object.assign(U.deepCopy(existing), U.deepCopy(values), { revision: changed ? revision + 1 : revision });
  }

  root.TLNProject = Object.freeze({
    APP, SCHEMA, VERSION, DEFAULT_NAME, COMPANY_KEYS, DOCUMENT_KEYS, INVENTORY_FIELDS,
    parse, cleanCopy, template, upgrade, normalize, mapCompany, saveInventoryItem, isObject,
  });
})(globalThis);
