/* The common inventory of the dossier: search, the item form's fields and saving, links to the
   assessments with their review entries, items proposed from the engines' records, removal and
   the reconciliation of imported data. The revision rule itself is TLNProject's.
   Pure: no page, no storage, no timers. Publishes TLNInventory. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const P = root.TLNProject;

  /** Form fields in order: [key, label, kind]. */
  const FIELDS = Object.freeze([
    ['name', 'Denominazione', 'text'],
    ['kind', 'Tipologia (prodotto, sostanza, miscela, processo)', 'text'],
    ['supplier', 'Fabbricante / fornitore', 'text'],
    ['cas', 'CAS / CE / UFI', 'text'],
    ['codes', 'Indicazioni H/EUH (categorie comprese)', 'text'],
    ['sds', 'SDS / fonte, revisione e data', 'text'],
    ['quantity', 'Quantità di riferimento', 'text'],
    ['unit', 'Unità', 'text'],
    ['conditions', 'Condizioni e limiti', 'long'],
    ['verified', 'Identificazione e fonte controllate dal compilatore (non valida le valutazioni).', 'check'],
  ]);
  const KINDS = Object.freeze(['prodotto', 'sostanza', 'miscela', 'processo']);
  const PROPOSED_CONDITIONS = 'Dati proposti dal modulo; verificare identità e rappresentatività.';
  const PROPOSED_NOTE = 'Proposta da confermare.';
  const PREPARED_NOTES = Object.freeze({
    health: 'Scheda predisposta dall’inventario e registrata nel modulo Salute.',
    safety: 'Scenario predisposto dall’inventario nel modulo Sicurezza.',
  });
  const NAME_REQUIRED = 'Indicare la denominazione del prodotto o processo.';
  const REVIEW_REQUIRED = 'Per confermare occorrono verificatore, data e motivazione.';
  const RESOLVE_REQUIRED = 'Per chiudere il raccordo occorrono verificatore, data e giustificazione.';
  const NOT_FOUND = 'Voce di inventario non più presente.';

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function blank(value) {
    return text(value).trim() === '';
  }

  function list(value) {
    return Array.isArray(value) ? value : [];
  }

  function obj(value) {
    return P.isObject(value) ? value : {};
  }

  /** Name, codes and CAS joined with blanks, in lower case; a missing value counts as empty. */
  function haystack(item) {
    return [item.name, item.codes, item.cas].map(text).join(' ').toLowerCase();
  }

  /** Items shown for the search text, in inventory order. */
  function search(items, query) {
    const needle = text(query).toLowerCase();
    return list(items).filter((item) => P.isObject(item) && haystack(item).includes(needle));
  }

  /** True when some confirmed link names another revision than the item's current one. */
  function needsReview(item) {
    return list(obj(item).links).some((link) => P.isObject(link) && link.revision !== item.revision);
  }

  function find(p, id) {
    const item = list(p.inventory).find((entry) => P.isObject(entry) && entry.id === id);
    if (!item) throw new Error(NOT_FOUND);
    return item;
  }

  /** The form's starting point: a deep copy of the item, or a new item. */
  function formItem(p, id, makeId) {
    if (id) return U.deepCopy(find(p, id));
    return { id: makeId ? makeId() : U.uuid('inv-'), revision: 1, links: [], kind: 'prodotto' };
  }

  /** The submitted values of the ten form fields; `verified` is a boolean. */
  function collect(form) {
    const values = {};
    for (const [key, , kind] of FIELDS) values[key] = kind === 'check' ? form[key] === true : text(form[key]);
    if (blank(values.name)) throw new Error(NAME_REQUIRED);
    return values;
  }

  /**
   * Stores the form of item `id` (null for a new one) in `p.inventory`: an existing item follows
   * the revision rule, a new one is appended at revision 1 with no links. Returns the item.
   */
  function saveItem(p, id, form, makeId) {
    const values = collect(form);
    if (!id) {
      const item = P.saveInventoryItem(null, values, makeId);
      p.inventory.push(item);
      return item;
    }
    const index = p.inventory.indexOf(find(p, id));
    const item = P.saveInventoryItem(p.inventory[index], values);
    p.inventory[index] = item;
    return item;
  }

  /** Removes item `id`; returns it. */
  function removeItem(p, id) {
    const item = find(p, id);
    p.inventory.splice(p.inventory.indexOf(item), 1);
    return item;
  }

  /** Record keys of the item's links. */
  function linkedKeys(item) {
    return new Set(list(obj(item).links).filter(P.isObject).map((link) => link.module + ':' + text(link.id)));
  }

  /**
   * Confirms the links of item `id`: they become exactly the checked record `keys`, at the item's
   * current revision, with the form's verifier, date and note; a resolved review entry is
   * appended to `p.reviewLog` even when no key is checked. Returns the entry.
   */
  function confirmLinks(p, id, keys, form, clock) {
    const item = find(p, id);
    const verifier = text(form.verifier).trim();
    const date = text(form.date).trim();
    const note = text(form.note).trim();
    if (!verifier || !date || !note) throw new Error(REVIEW_REQUIRED);
    const seen = new Set();
    item.links = [];
    for (const key of list(keys)) {
      const parsed = U.parseRecordKey(key);
      if (!parsed || !parsed.id || seen.has(key)) continue;
      seen.add(key);
      item.links.push({ module: parsed.module, id: parsed.id, revision: item.revision, verifier, date, note });
    }
    const entry = { at: U.nowIso(clock), product: item.id, revision: item.revision, verifier, note, resolved: true };
    p.reviewLog.push(entry);
    return entry;
  }

  function healthProposal(row) {
    const r = obj(row.raw);
    return {
      name: text(r.nome), kind: r.model === 'attivita' ? 'processo' : 'prodotto',
      cas: text(r.cas), codes: text(r.h), sds: text(r.sdsReference),
    };
  }

  function safetyProposal(row) {
    const scenario = obj(row.raw);
    const form = obj(obj(scenario.state).form);
    const chemical = text(obj(form.fields).chemical);
    return {
      name: blank(chemical) ? text(scenario.name) : chemical, kind: 'prodotto', cas: '',
      codes: list(form.selectedH).map(text).join(', '), sds: text(obj(obj(scenario.review).fields).sds),
    };
  }

  /**
   * Proposes one new item per individual health record and per safety scenario that no item
   * links yet (never merging by name); appends them to `p.inventory` and returns them.
   * `rowSet` is the shell's { health, safety } rows.
   */
  function propose(p, rowSet, makeId) {
    const linked = new Set();
    for (const item of list(p.inventory)) for (const key of linkedKeys(item)) linked.add(key);
    const candidates = [
      ...list(rowSet.health).filter((row) => row.kind === 'individual').map((row) => [row, healthProposal]),
      ...list(rowSet.safety).map((row) => [row, safetyProposal]),
    ];
    const added = [];
    for (const [row, proposal] of candidates) {
      const key = row.module + ':' + text(row.id);
      if (blank(row.id) || linked.has(key)) continue;
      linked.add(key);
      const item = Object.assign({ id: makeId ? makeId() : U.uuid('inv-') }, proposal(row), {
        supplier: '', quantity: '', unit: '', conditions: PROPOSED_CONDITIONS, verified: false, revision: 1,
        links: [{ module: row.module, id: String(row.id), revision: 1, note: PROPOSED_NOTE }],
      });
      p.inventory.push(item);
      added.push(item);
    }
    return added;
  }

  /**
   * The identification an engine receives to prepare a new record or scenario of the item, with
   * the item's revision for the link the prepared record will get.
   */
  function identification(item) {
    const out = {};
    for (const key of ['id', 'name', 'kind', 'supplier', 'cas', 'sds', 'quantity', 'unit']) out[key] = text(item[key]);
    out.revision = item.revision;
    return out;
  }

  /**
   * Links the record `prepared.id` of `module` to the item `prepared.item` it was prepared from,
   * at the item revision of that moment (`prepared.revision`), and appends the review entry.
   * Returns the entry, or null when the item is gone or already links that record.
   */
  function linkPrepared(p, module, prepared, clock) {
    const source = obj(prepared);
    const id = text(source.id);
    const item = list(p.inventory).find((entry) => P.isObject(entry) && entry.id === source.item);
    if (!item || !id || linkedKeys(item).has(module + ':' + id)) return null;
    const revision = Number.isInteger(source.revision) ? source.revision : item.revision;
    const note = PREPARED_NOTES[module];
    if (!Array.isArray(item.links)) item.links = [];
    item.links.push({ module, id, revision, verifier: '', date: U.todayIso(clock), note });
    const entry = { at: U.nowIso(clock), product: item.id, revision, verifier: '', note, resolved: true };
    p.reviewLog.push(entry);
    return entry;
  }

  /** Open reconciliation entries of imports: [{ index, entry }] in log order. */
  function openImports(p) {
    return list(p.reviewLog).map((entry, index) => ({ index, entry }))
      .filter(({ entry }) => P.isObject(entry) && !entry.product && entry.resolved !== true);
  }

  /**
   * Marks the open reconciliation entries at `indices` resolved with the verifier, the date and
   * the justification; returns how many were closed.
   */
  function resolveImports(p, indices, form, clock) {
    const verifier = text(form.verifier).trim();
    const date = text(form.date).trim();
    const note = text(form.note).trim();
    if (!verifier || !date || !note) throw new Error(RESOLVE_REQUIRED);
    const open = new Set(openImports(p).map(({ index }) => index));
    let closed = 0;
    for (const index of new Set(list(indices).map(Number))) {
      if (!open.has(index)) continue;
      Object.assign(p.reviewLog[index], { resolved: true, resolvedAt: U.nowIso(clock), verifier, verifiedDate: date, resolution: note });
      closed += 1;
    }
    return closed;
  }

  root.TLNInventory = Object.freeze({
    FIELDS, KINDS, search, needsReview, formItem, collect, saveItem, removeItem, linkedKeys, confirmLinks,
    propose, identification, linkPrepared, openImports, resolveImports,
  });
})(globalThis);
