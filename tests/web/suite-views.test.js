'use strict';
// The suite's data views: inventory revisions through the item form, links and review entries,
// items proposed from the engines, search, the verified-status rule of actions, import
// reconciliation, the logo check by its bytes, and the cards and forms drawn from them.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness.js');

const ctx = load([
  'assets/tln-util.js', 'core/project.js', 'core/inventory.js', 'core/actions.js', 'core/logo.js',
  'desktop/view-forms.js', 'desktop/inventory-view.js', 'desktop/actions-view.js', 'desktop/company-view.js',
]);
const { TLNInventory: Inv, TLNActions: A, TLNLogo: Logo, TLNInventoryView: IV, TLNActionsView: AV } = ctx;
const plain = (value) => JSON.parse(JSON.stringify(value));
const clock = () => Date.parse('2026-03-02T10:00:00Z');
const FORM = { name: 'Acetone', kind: 'sostanza', supplier: '', cas: '67-64-1', codes: 'H225, H319', sds: 'SDS rev. 4',
  quantity: '', unit: '', conditions: '', verified: false };

function dossier(fields) {
  return Object.assign({ inventory: [], reviewLog: [], actions: [], health: { exposures: [] }, safety: { scenarios: [] } }, fields);
}

function item(fields) {
  return Object.assign({ id: 'i1', revision: 1, links: [] }, FORM, fields);
}

test('the item form keeps the revision on an unchanged save and raises it on any change', () => {
  const cases = [
    ['unchanged save', {}, {}, 1],
    ['only verified changes', {}, { verified: true }, 2],
    ['a missing old value equals an empty one', { supplier: undefined, unit: undefined }, {}, 1],
    ['a missing old verified equals false', { verified: undefined }, {}, 1],
    ['a missing old value against a filled one', { supplier: undefined }, { supplier: 'Rossi S.p.A.' }, 2],
    ['one changed letter', {}, { codes: 'H225, H318' }, 2],
  ];
  for (const [name, stored, submitted, revision] of cases) {
    const p = dossier({ inventory: [item(Object.assign({ links: [{ module: 'health', id: 'h1', revision: 1 }] }, stored))] });
    const saved = Inv.saveItem(p, 'i1', Object.assign({}, FORM, submitted));
    assert.equal(saved.revision, revision, name);
    assert.equal(p.inventory[0].revision, revision, name + ': stored in the dossier');
    assert.equal(p.inventory[0].links.length, 1, name + ': links stay');
  }
});

test('a new item is appended at revision 1 without links, and a blank name is refused', () => {
  const p = dossier({ inventory: [item({})] });
  const base = Inv.formItem(p, null, () => 'new-id');
  assert.deepEqual(plain(base), { id: 'new-id', revision: 1, links: [], kind: 'prodotto' });
  const saved = Inv.saveItem(p, null, Object.assign({}, FORM, { name: 'Nuovo' }), () => 'new-id');
  assert.equal(p.inventory.length, 2);
  assert.equal(saved.id, 'new-id');
  assert.equal(saved.revision, 1);
  assert.equal(saved.links.length, 0);
  assert.throws(() => Inv.saveItem(p, 'i1', Object.assign({}, FORM, { name: '   ' })), /denominazione/);
  assert.equal(p.inventory[0].name, 'Acetone', 'a refused save changes nothing');
  assert.throws(() => Inv.saveItem(p, 'gone', FORM), /non più presente/);
});

test('confirming links replaces them by the checked keys and always logs a resolved review', () => {
  const p = dossier({
    inventory: [item({ revision: 3, links: [{ module: 'health', id: 'old', revision: 1 }, { module: 'safety', id: 's1', revision: 2 }] })],
  });
  const review = { verifier: 'Ing. Bianchi', date: '2026-03-02', note: 'Dati coerenti con la SDS.' };

  const entry = Inv.confirmLinks(p, 'i1', ['health:a:b', 'safety:s1', 'health:a:b'], review, clock);
  assert.deepEqual(plain(p.inventory[0].links), [
    { module: 'health', id: 'a:b', revision: 3, verifier: 'Ing. Bianchi', date: '2026-03-02', note: 'Dati coerenti con la SDS.' },
    { module: 'safety', id: 's1', revision: 3, verifier: 'Ing. Bianchi', date: '2026-03-02', note: 'Dati coerenti con la SDS.' },
  ]);
  assert.deepEqual(plain(entry), { at: '2026-03-02T10:00:00.000Z', product: 'i1', revision: 3, verifier: 'Ing. Bianchi',
    note: 'Dati coerenti con la SDS.', resolved: true });

  Inv.confirmLinks(p, 'i1', [], review, clock);
  assert.deepEqual(plain(p.inventory[0].links), [], 'no box checked removes every link');
  assert.equal(p.reviewLog.length, 2, 'and still adds a review entry');
  assert.equal(p.reviewLog[1].resolved, true);

  for (const missing of ['verifier', 'date', 'note']) {
    const before = JSON.stringify(p);
    assert.throws(() => Inv.confirmLinks(p, 'i1', ['safety:s1'], Object.assign({}, review, { [missing]: '  ' }), clock),
      /verificatore, data e motivazione/, missing);
    assert.equal(JSON.stringify(p), before, missing + ': nothing changes');
  }
});

test('editing an item after its links were confirmed asks for a review until they are confirmed again', () => {
  const p = dossier({ inventory: [item({})] });
  const review = { verifier: 'V', date: '2026-03-02', note: 'Coerente.' };
  Inv.confirmLinks(p, 'i1', ['health:h1'], review, clock);
  assert.doesNotMatch(IV.card(p.inventory[0]), /Valutazioni da riesaminare/);

  Inv.saveItem(p, 'i1', Object.assign({}, FORM, { sds: 'SDS rev. 5' }));
  const edited = p.inventory[0];
  assert.match(IV.card(edited), /Valutazioni da riesaminare/);
  assert.match(IV.card(edited), /revisione 2/);
  const rows = { health: [{ module: 'health', id: 'h1', name: 'Acetone travaso', job: 'Magazziniere' }],
    safety: [{ module: 'safety', id: 's:1', name: 'Scenario', job: '' }] };
  const form = IV.linkFormHtml(edited, rows, '2026-03-02');
  assert.match(form, /value="health:h1" checked> .*Acetone travaso · Magazziniere · RIESAME RICHIESTO/);
  assert.match(form, /value="safety:s:1">/);
  assert.match(form, /con la revisione 2 dell’inventario/);

  Inv.confirmLinks(p, 'i1', ['health:h1'], review, clock);
  assert.doesNotMatch(IV.card(p.inventory[0]), /Valutazioni da riesaminare/);
});

test('search finds by name, codes or CAS in any case, and never matches a missing value', () => {
  const items = [
    item({ id: 'a', name: 'Diluente', cas: '108-88-3', codes: 'H225' }),
    item({ id: 'b', name: 'Vernice', cas: undefined, codes: undefined }),
    item({ id: 'c', name: 'Acetone', cas: null, codes: 'EUH066' }),
  ];
  const ids = (query) => Inv.search(items, query).map((i) => i.id).join(',');
  const cases = [
    ['108-88', 'a'], ['h225', 'a'], ['VERNICE', 'b'], ['euh', 'c'], ['undefined', ''], ['null', ''], ['', 'a,b,c'],
    ['diluente h225 108', 'a'], ['diluente 108', ''],
  ];
  for (const [query, expected] of cases) assert.equal(ids(query), expected, JSON.stringify(query));
});

test('the catalogue escapes what it shows and tells when nothing is shown', () => {
  const html = IV.html([item({ name: '<img src=x onerror=alert(1)>', codes: '', sds: '' })], '');
  assert.doesNotMatch(html, /<img/);
  assert.match(html, /H\/EUH da verificare/);
  assert.match(html, /SDS \/ fonte: Non registrata/);
  assert.match(html, /Identificazione da verificare/);
  assert.match(IV.html([item({})], 'zzz'), /Nessun prodotto registrato\./);
});

function healthRecord(uid, fields) {
  return Object.assign({ uid, nome: 'Scheda ' + uid, model: 'standard', cas: '', h: 'H319', sdsReference: 'SDS ' + uid }, fields);
}

function rowsOf(p) {
  return {
    health: p.health.exposures.map((r) => ({ id: r.uid, module: 'health', kind: r.recordType || 'individual', raw: r })),
    safety: p.safety.scenarios.map((s) => ({ id: s.id, module: 'safety', kind: 'scenario', raw: s })),
  };
}

test('proposing from the engines adds one unmerged item per unlinked record, and nothing the second time', () => {
  const p = dossier({
    inventory: [item({ links: [{ module: 'health', id: 'linked', revision: 1 }] })],
    health: {
      exposures: [
        healthRecord('linked'),
        healthRecord('h1', { nome: 'Acetone', cas: '67-64-1' }),
        healthRecord('h2', { nome: 'Acetone' }),
        healthRecord('act', { nome: 'Saldatura', model: 'attivita', h: 'H372' }),
        healthRecord('combo', { recordType: 'combination' }),
        healthRecord('add', { recordType: 'additive' }),
      ],
    },
    safety: {
      scenarios: [
        { id: 's1', name: 'Travaso', state: { form: { fields: { chemical: 'Diluente nitro' }, selectedH: ['H225', 'H336'] } }, review: { fields: { sds: 'SDS 2' } } },
        { id: 's2', name: 'Scenario senza prodotto', state: { form: { fields: { chemical: '  ' } } } },
      ],
    },
  });
  let n = 0;
  const added = Inv.propose(p, rowsOf(p), () => 'p' + (n += 1));
  assert.deepEqual(plain(added.map((i) => i.name)), ['Acetone', 'Acetone', 'Saldatura', 'Diluente nitro', 'Scenario senza prodotto'],
    'same names stay separate items; combination and additive records are never proposed');
  assert.deepEqual(plain(added[0]), {
    id: 'p1', name: 'Acetone', kind: 'prodotto', cas: '67-64-1', codes: 'H319', sds: 'SDS h1', supplier: '', quantity: '', unit: '',
    conditions: 'Dati proposti dal modulo; verificare identità e rappresentatività.', verified: false, revision: 1,
    links: [{ module: 'health', id: 'h1', revision: 1, note: 'Proposta da confermare.' }],
  });
  assert.equal(added[2].kind, 'processo');
  assert.equal(added[3].codes, 'H225, H336');
  assert.equal(added[3].sds, 'SDS 2');
  assert.equal(added[4].codes, '');
  assert.equal(p.inventory.length, 6);
  assert.equal(Inv.propose(p, rowsOf(p)).length, 0, 'every row is linked by then');
  assert.equal(p.inventory.length, 6);
});

test('an engine receives only the item\'s identification and revision', () => {
  const sent = Inv.identification(item({ codes: 'H225', conditions: 'Cabina', verified: true, links: [{}], quantity: 2, revision: 3 }));
  assert.deepEqual(plain(sent), { id: 'i1', name: 'Acetone', kind: 'sostanza', supplier: '', cas: '67-64-1', sds: 'SDS rev. 4',
    quantity: '2', unit: '', revision: 3 });
});

test('a prepared record is linked to its item at the revision it was prepared from, with its review entry, once', () => {
  const p = dossier({ inventory: [item({ revision: 3 })] });
  const entry = Inv.linkPrepared(p, 'health', { id: 'mv-1', item: 'i1', revision: 2 }, clock);
  const note = 'Scheda predisposta dall’inventario e registrata nel modulo Salute.';
  assert.deepEqual(plain(entry), { at: '2026-03-02T10:00:00.000Z', product: 'i1', revision: 2, verifier: '', note, resolved: true });
  assert.deepEqual(plain(p.reviewLog), [plain(entry)]);
  assert.deepEqual(plain(p.inventory[0].links), [{ module: 'health', id: 'mv-1', revision: 2, verifier: '', date: '2026-03-02', note }]);
  assert.ok(Inv.needsReview(p.inventory[0]), 'the item changed after the preparation');
  assert.equal(Inv.propose(p, { health: [{ module: 'health', id: 'mv-1', kind: 'individual', raw: {} }], safety: [] }).length, 0,
    'the linked record is not proposed again');

  const refused = [
    ['the same record again', 'health', { id: 'mv-1', item: 'i1', revision: 3 }],
    ['an item removed meanwhile', 'safety', { id: 's1', item: 'gone', revision: 1 }],
    ['no record', 'safety', { item: 'i1', revision: 1 }],
  ];
  for (const [name, module, prepared] of refused) assert.equal(Inv.linkPrepared(p, module, prepared, clock), null, name);
  assert.equal(p.reviewLog.length, 1);

  Inv.linkPrepared(p, 'safety', { id: 's1', item: 'i1', revision: 3 }, clock);
  assert.deepEqual(plain(p.inventory[0].links.map((l) => [l.module, l.id, l.revision, l.note])), [
    ['health', 'mv-1', 2, note], ['safety', 's1', 3, 'Scenario predisposto dall’inventario nel modulo Sicurezza.']]);
});

test('verified-status rule: a verified action needs evidence, verifier and date, whatever the case and blanks', () => {
  const complete = { title: 'Cappa', evidence: 'Misura 0,5 m/s', verifier: 'Ing. Verdi', verifiedDate: '2026-03-01' };
  const cases = [
    ['Verificata', {}, true],
    ['VERIFICATA', {}, true],
    [' Verificata ', {}, true],
    ['VERIFICATA', { verifiedDate: '' }, false],
    [' Verificata', { evidence: ' ' }, false],
    ['verificata', { verifier: undefined }, false],
    ['Completata', { evidence: '', verifier: '', verifiedDate: '' }, true],
    ['Pianificata', { evidence: '', verifier: '', verifiedDate: '' }, true],
  ];
  for (const [status, change, accepted] of cases) {
    const p = dossier({});
    const form = Object.assign({}, complete, { status }, change);
    const label = JSON.stringify(status) + ' ' + JSON.stringify(change);
    if (accepted) {
      A.saveAction(p, A.newAction(() => 'a1'), form);
      assert.equal(p.actions.length, 1, label);
    } else {
      assert.throws(() => A.saveAction(p, A.newAction(() => 'a1'), form),
        { message: 'Per verificare l’efficacia occorrono evidenza, verificatore e data.' }, label);
      assert.equal(p.actions.length, 0, label + ': kept out of the dossier');
    }
  }
});

test('a new action starts with its defaults and an edited one replaces itself', () => {
  const base = A.newAction();
  assert.match(base.id, /^[0-9a-f-]{36}$/);
  assert.deepEqual(plain(Object.assign({}, base, { id: 'x' })), { id: 'x', scope: 'Salute e sicurezza', priority: 'Alta', status: 'Pianificata' });
  const p = dossier({ actions: [{ id: 'a1', title: 'Vecchio', extra: 'kept' }, { id: 'a2', title: 'Altro' }] });
  A.saveAction(p, A.formAction(p, 'a1'), { title: 'Nuovo titolo', status: 'In corso' });
  assert.equal(p.actions.length, 2);
  assert.equal(p.actions[0].title, 'Nuovo titolo');
  assert.equal(p.actions[0].extra, 'kept');
  assert.throws(() => A.saveAction(p, A.newAction(), { title: ' ' }), /misura da attuare/);
  const form = AV.formHtml(A.newAction());
  assert.match(form, /value="Salute e sicurezza"/);
  assert.match(form, /Conserva intervento/);
});

test('the action table shows the joined plan with the missing texts and edits only cross-cutting actions', () => {
  const html = AV.html([
    { id: 'a1', title: 'Formazione', scope: 'Salute e sicurezza', origin: 'Integrata', priority: 'Alta', status: 'Pianificata' },
    { id: 'h1', title: 'Cappa', scope: 'Salute', origin: 'Salute', owner: 'RSPP', due: '2026-05-31', evidence: 'Verbale' },
  ]);
  assert.equal((html.match(/data-action="actionEdit"/g) || []).length, 1);
  assert.match(html, /Da assegnare<br><small>Scadenza da definire/);
  assert.match(html, /RSPP<br><small>31\/05\/2026/);
  assert.match(html, /Da acquisire/);
  assert.match(AV.html([]), /Nessuna registrazione\./);
});

test('import reconciliation closes only open entries, with verifier, date and justification', () => {
  const p = dossier({
    reviewLog: [
      { note: 'Ragione sociale diversa', resolved: false },
      { at: 'x', product: 'i1', revision: 1, resolved: true },
      { note: 'Sito diverso' },
      { note: 'Già chiusa', resolved: true },
    ],
  });
  assert.deepEqual(Inv.openImports(p).map((o) => o.index), [0, 2]);
  const form = { verifier: 'Ing. Bianchi', date: '2026-03-02', note: 'Dato aziendale confermato.' };
  assert.throws(() => Inv.resolveImports(p, [0], Object.assign({}, form, { note: '' })), /verificatore, data e giustificazione/);
  assert.equal(Inv.resolveImports(p, [0, 1, 3, 0], form, clock), 1);
  assert.deepEqual(plain(p.reviewLog[0]), { note: 'Ragione sociale diversa', resolved: true, resolvedAt: '2026-03-02T10:00:00.000Z',
    verifier: 'Ing. Bianchi', verifiedDate: '2026-03-02', resolution: 'Dato aziendale confermato.' });
  assert.deepEqual(Inv.openImports(p).map((o) => o.index), [2]);
});

/* ---------- logo bytes ---------- */

function png(width, height) {
  const bytes = new Uint8Array(33);
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(bytes.buffer).setUint32(16, width);
  new DataView(bytes.buffer).setUint32(20, height);
  return bytes;
}

function jpeg(width, height) {
  // SOI, an APP0 segment of 16 bytes, then a baseline frame header.
  const app0 = [0xff, 0xe0, 0x00, 0x10, ...new Array(14).fill(0)];
  const sof = [0xff, 0xc0, 0x00, 0x11, 0x08, height >> 8, height & 255, width >> 8, width & 255, 3, ...new Array(9).fill(0)];
  return Uint8Array.from([0xff, 0xd8, ...app0, 0xff, 0xff, ...sof, 0xff, 0xd9]);
}

test('the logo is judged by its own bytes and pixel size', () => {
  const gif = Uint8Array.from([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0]);
  const cases = [
    ['PNG', png(640, 200), { type: 'image/png', width: 640, height: 200 }],
    ['JPEG after an APP0 segment and a fill byte', jpeg(1200, 800), { type: 'image/jpeg', width: 1200, height: 800 }],
    ['GIF', gif, /PNG o JPEG/],
    ['text named .png', new TextEncoder().encode('not an image at all'), /PNG o JPEG/],
    ['PNG without its header chunk', png(1, 1).slice(0, 12), /danneggiato/],
    ['JPEG without a frame header', Uint8Array.from([0xff, 0xd8, 0xff, 0xd9]), /danneggiato/],
    ['PNG of zero width', png(0, 10), /danneggiato/],
    ['PNG of 20000 pixels per side', png(20000, 20000), /dimensioni in pixel/],
    ['PNG of 6000 × 5000 pixels', png(6000, 5000), /dimensioni in pixel/],
    ['PNG of 12000 × 2000 pixels', png(12000, 2000), { type: 'image/png', width: 12000, height: 2000 }],
  ];
  for (const [name, bytes, expected] of cases) {
    if (expected instanceof RegExp) assert.throws(() => Logo.inspect(bytes), expected, name);
    else assert.deepEqual(plain(Logo.inspect(bytes)), expected, name);
  }
  const big = new Uint8Array(2.1 * 1024 * 1024);
  big.set(png(10, 10));
  assert.throws(() => Logo.inspect(big), /supera 2 MB/);
  assert.throws(() => Logo.checkSize(2 * 1024 * 1024 + 1), /supera 2 MB/);
  assert.doesNotThrow(() => Logo.checkSize(2 * 1024 * 1024));
});

test('the stored logo fits 1000 × 400 pixels without being enlarged', () => {
  const cases = [[3000, 600, 1000, 200], [500, 2000, 100, 400], [300, 100, 300, 100], [5000, 1, 1000, 1]];
  for (const [w, h, ew, eh] of cases) assert.deepEqual(plain(Logo.fit(w, h)), { width: ew, height: eh }, w + '×' + h);
});

test('the company view carries every field\'s path, kind and limit, and offers removal only with a logo', () => {
  const CV = ctx.TLNCompanyView;
  const p = { company: { name: 'Rossi "&" <Figli>' }, document: { date: '2026-03-02', scope: 'Reparto' } };
  const html = CV.html(p);
  const paths = [...html.matchAll(/data-path="([^"]+)"/g)].map((m) => m[1]);
  assert.deepEqual(paths, [...CV.COMPANY_FIELDS.map(([k]) => 'company.' + k), ...CV.DOCUMENT_FIELDS.map(([k]) => 'document.' + k)]);
  assert.equal(paths.length, 29);
  const control = (path) => html.match(new RegExp('<(input|textarea)[^>]*data-path="' + path + '"[^>]*>'))[0];
  const cases = [
    ['company.name', /type="text" maxlength="3000"/], ['document.scope', /^<textarea rows="3" maxlength="16000"/],
    ['document.date', /type="date"/], ['document.reviewDate', /type="date"/], ['document.lawCheck', /maxlength="16000"/],
  ];
  for (const [path, expected] of cases) assert.match(control(path), expected, path);
  assert.match(control('company.name'), /value="Rossi &quot;&amp;&quot; &lt;Figli&gt;"/);
  assert.doesNotMatch(html, /Rimuovi logo/);
  assert.match(html, /accept="image\/png,image\/jpeg"/);
  const withLogo = CV.html({ company: { logo: { base64: 'iVBOR"x', width: 10, height: 4 } }, document: {} });
  assert.match(withLogo, /data-action="removeLogo">Rimuovi logo/);
  assert.match(withLogo, /base64,iVBOR&quot;x"/);
});
