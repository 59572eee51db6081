'use strict';
// The draft keeper under a fake clock: the interval rule, busy exports, the epoch that voids
// writes for a dossier no longer open, serialised writes, and dropping this window's draft.
const test = require('node:test');
const assert = require('node:assert/strict');
const { load } = require('./harness.js');

const ctx = load(['assets/tln-util.js', 'desktop/projects-core.js', 'desktop/drafts.js']);
const C = ctx.TLNProjectsCore;
const MIN = 60000;
const START = Date.UTC(2026, 4, 6, 9, 0, 0);

/** Fake clock and timers: `advance` runs what falls due, in order. */
function fakeTime() {
  let now = START;
  let next = 1;
  const due = new Map();
  return {
    clock: () => now,
    timers: {
      set(fn, ms) { const id = next++; due.set(id, { fn, at: now + ms, ms }); return id; },
      clear(id) { due.delete(id); },
    },
    pendingDelays: () => [...due.values()].map((t) => t.ms),
    async advance(ms) {
      const end = now + ms;
      for (;;) {
        const [id, t] = [...due.entries()].sort((a, b) => a[1].at - b[1].at)[0] || [];
        if (!t || t.at > end) break;
        due.delete(id);
        now = t.at;
        t.fn();
        await new Promise((r) => setImmediate(r));
      }
      now = end;
      await new Promise((r) => setImmediate(r));
    },
  };
}

function setup(options = {}) {
  const time = fakeTime();
  const shell = { state: { p: { name: 'A', desktopRevision: 2 }, dirty: true, loading: false, busy: false, lastDraft: 0, draftTimer: null } };
  const written = [];
  const deleted = [];
  const events = [];
  let revision = 0;
  const store = {
    settings: () => ({ autosaveMinutes: options.minutes === undefined ? 3 : options.minutes }),
    async put(name, record) {
      if (options.putError) throw options.putError;
      written.push({ name, record: JSON.parse(JSON.stringify(record)) });
      revision += 1;
      return { key: record.id, revision };
    },
    async del(name, key, base) {
      deleted.push([name, key, base]);
      if (options.delError) throw options.delError;
    },
  };
  const flags = { blocked: false };
  const drafts = ctx.TLNDrafts.create({
    clock: time.clock,
    timers: time.timers,
    shell,
    store,
    snapshot: options.snapshot || (async () => JSON.parse(JSON.stringify(shell.state.p))),
    blocked: () => flags.blocked,
    onWritten: (record, shown) => events.push(['written', record.snapshot.name, shown]),
    onFailure: (err) => events.push(['failure', err.message]),
    onDropFailure: (message) => events.push(['drop', message]),
  });
  return { time, shell, store, drafts, written, deleted, events, flags };
}

test('the draft delay: interval less the time since the later of attempt and draft, never below 900 ms', () => {
  const now = START;
  const cases = [
    ['2 minutes after a write', now - 2 * MIN, 0, 3, MIN],
    ['right after a write', now, 0, 3, 3 * MIN],
    ['the last attempt counts when later', now - 5 * MIN, now - 30000, 3, 2.5 * MIN],
    ['long after the last write', now - 10 * MIN, 0, 3, 900],
    ['nothing written yet', 0, 0, 3, 900],
    ['unset minutes mean 3', now, 0, undefined, 3 * MIN],
    ['zero minutes mean 3', now, 0, 0, 3 * MIN],
    ['one minute', now - 59950, 0, 1, 900],
    ['ten minutes', now - MIN, 0, 10, 9 * MIN],
  ];
  for (const [name, lastDraft, lastAttempt, minutes, delay] of cases) {
    assert.equal(C.draftDelay(now, lastAttempt, lastDraft, minutes), delay, name);
  }
});

test('scheduling arms one timer from the settings and the last draft, and writes when it fires', async () => {
  const s = setup();
  s.shell.state.lastDraft = START - 2 * MIN;
  assert.equal(s.drafts.schedule(), MIN);
  assert.equal(s.drafts.schedule(), null, 'a second change does not re-arm');
  assert.deepEqual(s.time.pendingDelays(), [MIN]);
  await s.time.advance(MIN - 1);
  assert.equal(s.written.length, 0);
  await s.time.advance(1);
  assert.equal(s.written.length, 1);
  const { name, record } = s.written[0];
  assert.equal(name, 'drafts');
  assert.deepEqual([record.id, record.projectRevision, record.dirty, record.snapshot.name, record.at],
    ['current', 2, true, 'A', new Date(START + MIN).toISOString()]);
  assert.equal(s.shell.state.lastDraft, START + MIN);
  assert.deepEqual(s.events, [['written', 'A', true]]);
  // Right after that write the next change waits the whole interval.
  assert.equal(s.drafts.schedule(), 3 * MIN);
});

test('no timer while loading or while a save or folder switch runs; a clean dossier writes nothing', async () => {
  const s = setup();
  s.shell.state.loading = true;
  assert.equal(s.drafts.schedule(), null);
  s.shell.state.loading = false;
  s.flags.blocked = true;
  assert.equal(s.drafts.schedule(), null);
  s.flags.blocked = false;
  s.drafts.schedule();
  s.shell.state.dirty = false;
  await s.time.advance(3 * MIN);
  assert.equal(s.written.length, 0);
  assert.equal(await s.drafts.flush(false), null);
  assert.equal((await s.drafts.flush(true)).name, 'A', 'a forced write ignores the dirty flag');
});

test('a busy export delays the draft by 1-second steps until it ends', async () => {
  const s = setup();
  s.drafts.schedule(); // nothing written yet: 900 ms
  s.shell.state.busy = true;
  await s.time.advance(900);
  assert.deepEqual(s.time.pendingDelays(), [1000]);
  await s.time.advance(1000);
  await s.time.advance(1000);
  assert.equal(s.written.length, 0);
  assert.deepEqual(s.time.pendingDelays(), [1000]);
  s.shell.state.busy = false;
  await s.time.advance(1000);
  assert.equal(s.written.length, 1);
  assert.equal(s.shell.state.lastDraft, START + 3900);
});

test('a dossier opened while a write is between snapshot and store stores nothing', async () => {
  let release;
  const s = setup({ snapshot: () => new Promise((resolve) => { release = resolve; }) });
  const first = s.shell.state.p;
  const running = s.drafts.flush(true);
  await new Promise((r) => setImmediate(r));
  // The shell loads another dossier: it cancels the timer first, then replaces the dossier.
  s.drafts.clearTimer();
  s.shell.state.p = { name: 'B' };
  release(JSON.parse(JSON.stringify(first)));
  assert.equal(await running, null);
  assert.equal(s.written.length, 0);
  assert.equal(s.shell.state.lastDraft, 0);
  assert.deepEqual(s.events, []);
});

test('a cancelled timer never fires, and a later write still runs behind a failed one', async () => {
  const s = setup();
  s.drafts.schedule();
  s.drafts.clearTimer();
  await s.time.advance(5 * MIN);
  assert.equal(s.written.length, 0);

  const failing = setup({ putError: new Error('Disco pieno.') });
  failing.drafts.schedule();
  await failing.time.advance(900);
  assert.deepEqual(failing.events, [['failure', 'Disco pieno.']]);
  failing.store.put = async (name, record) => { failing.written.push(record); return { revision: 1 }; };
  assert.equal((await failing.drafts.flush(false)).name, 'A');
});

test('dropping this window\'s draft deletes it by its revision; conflicts and missing records stay silent', async () => {
  const s = setup();
  await s.drafts.drop();
  assert.deepEqual(s.deleted, [], 'nothing written by this window, nothing deleted');
  await s.drafts.flush(true);
  await s.drafts.flush(true);
  s.shell.state.lastDraft = START;
  await s.drafts.drop();
  assert.deepEqual(s.deleted, [['drafts', 'current', 2]]);
  assert.equal(s.shell.state.lastDraft, 0);
  assert.equal(s.drafts.owns(), false);

  const errors = [
    [Object.assign(new Error('x'), { status: 409, conflict: true }), []],
    [Object.assign(new Error('y'), { status: 404 }), []],
    [Object.assign(new Error('Archivio non scrivibile.'), { status: 500 }),
      [['drop', 'Fascicolo salvato. La bozza separata è ancora disponibile su disco. Archivio non scrivibile.']]],
  ];
  for (const [error, events] of errors) {
    const t = setup({ delError: error });
    await t.drafts.flush(true);
    t.events.length = 0;
    await t.drafts.drop();
    assert.deepEqual(t.events, events, error.message);
  }
});
