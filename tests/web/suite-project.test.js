'use strict';
// The project file: loading normalisation, reading files without prototype keys, propagation
// of company and document data into the engine blocks, the inventory revision rule.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness.js');

const FIXED = Date.UTC(2026, 4, 6, 10, 30, 0);
const ctx = load(['assets/tln-util.js', 'core/project.js']);
const P = ctx.TLNProject;
const plain = (value) => JSON.parse(JSON.stringify(value));
const clock = () => FIXED;

const blocks = () => ({ health: { exposures: [] }, safety: { app: 'KSV5Project', scenarios: [] } });

test('normalisation repairs the envelope and keeps what it does not know', async (t) => {
  const cases = [
    {
      name: 'schema 1 with an id is upgraded and remembers its origin',
      input: { schema: 1, id: 'old-7', version: '1.4', ...blocks() },
      check: (p) => {
        assert.equal(p.schema, 2);
        assert.equal(p.version, '3.0.0');
        assert.deepEqual(plain(p.analysis2), { schema: 2, scopes: [], groupChecks: {}, history: [] });
        assert.deepEqual(plain(p.migration2), { sourceId: 'old-7', sourceVersion: '1.4', copyOnSave: true });
      },
    },
    {
      name: 'a file without schema or version counts as 1.0',
      input: { id: 'x1', ...blocks() },
      check: (p) => assert.deepEqual(plain(p.migration2), { sourceId: 'x1', sourceVersion: '1.0', copyOnSave: true }),
    },
    {
      name: 'schema 2 files and files without id get no migration record',
      input: { schema: 1, id: null, ...blocks() },
      check: (p) => assert.equal(p.migration2, undefined),
    },
    {
      name: 'an inventory that is an object becomes an empty list, like every other list',
      input: { inventory: {}, actions: 'x', groups: null, events: 3, reviewLog: {}, imports: undefined, ...blocks() },
      check: (p) => {
        for (const key of ['inventory', 'actions', 'groups', 'events', 'reviewLog', 'imports']) assert.deepEqual(plain(p[key]), [], key);
      },
    },
    {
      name: 'company null and a missing document become empty objects; empty assignments an object',
      input: { company: null, groupAssignments: '', ...blocks() },
      check: (p) => {
        assert.deepEqual(plain(p.company), {});
        assert.deepEqual(plain(p.document), { date: '2026-05-06', revision: '00' });
        assert.deepEqual(plain(p.groupAssignments), {});
      },
    },
    {
      name: 'unknown top-level keys pass through unchanged; incoming values win',
      input: { customerTag: { a: [1, 2] }, name: 'Ditta', demonstration: true, analysis2: { scopes: [{ id: 's' }] }, ...blocks() },
      check: (p) => {
        assert.deepEqual(plain(p.customerTag), { a: [1, 2] });
        assert.equal(p.name, 'Ditta');
        assert.equal(p.demonstration, true);
        assert.deepEqual(plain(p.analysis2), { scopes: [{ id: 's' }], history: [], groupChecks: {} });
      },
    },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const before = JSON.stringify(c.input);
      const p = P.normalize(c.input, clock);
      c.check(p);
      assert.equal(JSON.stringify(c.input), before, 'the input is never changed');
    });
  }
});

test('a dossier without one of the engine blocks is refused', () => {
  for (const input of [{ health: {} }, { safety: {} }, { health: {}, safety: null }, null, [], 'testo']) {
    assert.throws(() => P.normalize(input, clock), /Error/, JSON.stringify(input));
  }
  assert.throws(() => P.normalize({ health: {} }), { message: /Salute e Sicurezza/ });
});

test('prototype keys are dropped at every depth when a file is read', () => {
  const text = '{"__proto__":{"polluted":1},"health":{"exposures":[{"nome":"a","__proto__":{"polluted":2}}]},'
    + '"safety":{"constructor":{"prototype":{"polluted":3}},"scenarios":[]},"company":{"name":"X","prototype":1}}';
  const p = P.normalize(P.parse(text), clock);
  const found = [];
  (function walk(value, path) {
    if (!value || typeof value !== 'object') return;
    for (const key of Object.keys(value)) {
      if (['__proto__', 'constructor', 'prototype'].includes(key)) found.push(path + key);
      walk(value[key], path + key + '.');
    }
  })(p, '');
  assert.deepEqual(found, []);
  assert.equal(p.health.exposures[0].nome, 'a');
  assert.equal(p.company.name, 'X');
  assert.equal(({}).polluted, undefined);
  assert.equal(Object.getPrototypeOf(p.health.exposures[0]), Object.getPrototypeOf(p.health));
});

test('the new-dossier template carries today, revision "00" and the engines\' fresh blocks', () => {
  const fresh = { health: { name: 'Nuovo progetto' }, safety: { app: 'KSV5Project' } };
  const p = P.template(fresh, clock);
  assert.equal(p.app, 'Talven');
  assert.equal(p.id, null);
  assert.equal(p.name, 'Nuovo fascicolo');
  assert.equal(p.createdAt, '2026-05-06T10:30:00.000Z');
  assert.deepEqual(plain(p.document), { date: '2026-05-06', revision: '00' });
  assert.deepEqual(plain(p.health), fresh.health);
  fresh.health.name = 'changed';
  assert.equal(p.health.name, 'Nuovo progetto', 'the template keeps its own copy');
});

function dossier() {
  return {
    name: 'Ditta Rossi',
    company: {
      name: 'Rossi S.r.l.', site: 'Via Uno', employer: 'Mario', vat: '123', activity: 'Verniciatura',
      logo: { base64: 'iVBORw0K', width: 10, height: 5 },
    },
    document: { code: 'DVR-1', revision: '02', date: '2026-01-02', healthConclusion: 'Conclusione S', safetyConclusion: 'Conclusione K', reviewDate: '2027-01-01' },
    health: {
      ctx: { mans: 'Addetto' },
      pro: { actions: [{ id: 'a' }], comment: 'vecchio' },
      exposures: [{ uid: 'h1', Rcum: 38.18376618407357 }],
    },
    safety: {
      company: { extra: 'kept' },
      document: { status: 'EMESSO', history: 'kept' },
      scenarios: [{ id: 's1', name: 'S', state: { form: { fields: { job: 'Magazziniere', le: '3' }, answers: { 1: 'si' } } } }, { id: 's2' }],
    },
  };
}

test('propagation copies identification into both blocks and never touches results', () => {
  const p = P.mapCompany(dossier());
  const h = p.health;
  assert.equal(h.name, 'Ditta Rossi · Salute');
  assert.deepEqual(plain(h.ctx), { mans: 'Addetto', azienda: 'Rossi S.r.l.', unita: 'Via Uno' });
  assert.deepEqual(plain(h.pro3.actions), [{ id: 'a' }], 'an older "pro" becomes pro3');
  assert.equal(h.pro3.company, 'Rossi S.r.l.');
  assert.equal(h.pro3.comment, 'Conclusione S');
  assert.equal(h.pro3.dvr4.company.dl, 'Mario');
  assert.equal(h.pro3.dvr4.company.siteAddress, 'Via Uno');
  assert.equal(h.pro3.dvr4.company.aspp, '');
  assert.deepEqual(plain(h.pro3.dvr4.document), {
    code: 'DVR-1-SAL', revision: '02', issueDate: '2026-01-02', author: '', reviewer: '', approver: '', scope: '',
    conclusion: 'Conclusione S', limitations: '', nextReview: '2027-01-01', logo: { base64: 'iVBORw0K', width: 10, height: 5 },
  });
  assert.equal(h.exposures[0].Rcum, 38.18376618407357);

  const s = p.safety;
  assert.equal(s.name, 'Ditta Rossi · Sicurezza');
  assert.equal(s.company.extra, 'kept');
  assert.equal(s.company.vat, '123');
  assert.equal(s.company.logo, 'data:image/png;base64,iVBORw0K');
  assert.equal(s.document.code, 'DVR-1-SIC');
  assert.equal(s.document.conclusions, 'Conclusione K');
  assert.equal(s.document.status, 'BOZZA');
  assert.equal(s.document.history, 'kept');
  assert.deepEqual(plain(s.scenarios[0].state.form), {
    fields: { job: 'Magazziniere', le: '3', companyName: 'Rossi S.r.l.', documentCode: 'DVR-1-SIC', revision: '02' },
    answers: { 1: 'si' },
  });
  assert.equal(s.scenarios[1].state.form.fields.documentCode, 'DVR-1-SIC');
});

test('propagation with no document code and no logo', () => {
  const p = P.mapCompany(dossier());
  delete p.company.logo;
  p.document = {};
  P.mapCompany(p);
  assert.equal(p.health.pro3.dvr4.document.code, '-SAL');
  assert.equal(p.safety.document.code, '-SIC');
  assert.equal(p.health.pro3.dvr4.document.logo, undefined, 'a removed logo leaves the health block');
  assert.equal('logo' in p.safety.company, false, 'and the safety block');
  assert.equal(p.health.pro3.comment, 'Conclusione S', 'an empty conclusion keeps the former comment');
});

test('inventory revision grows only when a field really changes', () => {
  const item = { id: 'i1', revision: 3, links: [{ module: 'health', id: 'h1', revision: 3 }], name: 'Acetone', verified: false };
  const cases = [
    { values: { name: 'Acetone', verified: false }, revision: 3 },
    { values: { name: 'Acetone', supplier: '' }, revision: 3 },
    { values: { name: 'Acetone', verified: true }, revision: 4 },
    { values: { name: 'Acetone puro' }, revision: 4 },
  ];
  for (const c of cases) {
    const saved = P.saveInventoryItem(item, c.values);
    assert.equal(saved.revision, c.revision, JSON.stringify(c.values));
    assert.equal(saved.links.length, 1);
  }
  const fresh = P.saveInventoryItem(null, { name: 'Nuovo', revision: 9, links: [1] }, () => 'id-1');
  assert.deepEqual(plain(fresh), { id: 'id-1', revision: 1, links: [], kind: 'prodotto', name: 'Nuovo' });
});
