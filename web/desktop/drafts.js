/* The draft keeper of the open dossier: arms the draft timer after a change, writes the draft
   record (store "drafts", key "current") one write after another, voids writes that started for
   a dossier no longer open (the epoch), and drops this window's draft after a save. Clock,
   timers, shell, store and snapshot are handed in, so the arithmetic runs under a fake clock.
   Publishes TLNDrafts. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const C = root.TLNProjectsCore;
  const STORE = 'drafts';
  const KEY = 'current';
  const DROP_FAILED = 'Fascicolo salvato. La bozza separata è ancora disponibile su disco. ';

  /**
   * deps: clock() → ms; timers { set(fn, ms), clear(handle) }; shell (its `state`: p, dirty,
   * loading, busy, lastDraft, draftTimer); store { put, del, settings }; snapshot() → the saving
   * snapshot (async); blocked() → true while a save or a folder switch runs; onWritten(record,
   * shown) after a stored draft (shown: the status line may say so); onFailure(error) after a
   * timed write failed for the dossier still open; onDropFailure(message).
   */
  function create(deps) {
    const state = () => deps.shell.state;
    let timer = null;
    let epoch = 0;
    let lastAttempt = 0;
    let owned = null; // revision of the draft record this window wrote, or null
    let chain = Promise.resolve();

    function idle() {
      const s = state();
      return !s.loading && !s.busy && !deps.blocked();
    }

    /** A write for dossier `p` started at `at` is still current. */
    function current(p, at) {
      return state().p === p && at === epoch && idle();
    }

    function setTimer(fn, ms) {
      timer = deps.timers.set(fn, ms);
      state().draftTimer = timer;
    }

    function clearTimer() {
      if (timer !== null) deps.timers.clear(timer);
      timer = null;
      state().draftTimer = null;
      lastAttempt = 0;
      epoch += 1;
    }

    function minutes() {
      const settings = deps.store.settings();
      return settings ? settings.autosaveMinutes : undefined;
    }

    /** Arms the draft timer unless one is set or a load, save or folder switch runs. */
    function schedule() {
      const s = state();
      if (timer !== null || s.loading || deps.blocked()) return null;
      const delay = C.draftDelay(deps.clock(), lastAttempt, s.lastDraft, minutes());
      arm(delay);
      return delay;
    }

    function arm(delay) {
      const p = state().p;
      const at = epoch;
      setTimer(() => fire(p, at), delay);
    }

    function fire(p, at) {
      timer = null;
      state().draftTimer = null;
      const s = state();
      if (at !== epoch || s.p !== p || !s.dirty || s.loading || deps.blocked()) return;
      if (s.busy) {
        setTimer(() => fire(p, at), C.DRAFT_BUSY_MS);
        return;
      }
      lastAttempt = deps.clock();
      flush(false).catch((err) => {
        if (state().p === p) deps.onFailure(err);
      });
    }

    /**
     * Writes the draft of the open dossier (only when dirty unless `force`) behind earlier
     * writes; answers the snapshot written, or null when the write was no longer current.
     */
    function flush(force) {
      const s = state();
      const p = s.p;
      const at = epoch;
      if (!current(p, at) || (!force && !s.dirty)) return Promise.resolve(null);
      const run = chain.then(async () => {
        if (!current(p, at)) return null;
        const snapshot = await deps.snapshot();
        if (!current(p, at)) return null;
        const record = {
          id: KEY,
          at: U.nowIso(deps.clock),
          snapshot,
          projectRevision: U.isNum(snapshot.desktopRevision) ? snapshot.desktopRevision : 0,
          dirty: state().dirty,
        };
        const answer = await deps.store.put(STORE, record);
        owned = answer && U.isNum(answer.revision) ? answer.revision : 0;
        const shown = current(p, at);
        if (shown) state().lastDraft = deps.clock();
        deps.onWritten(record, shown && state().dirty);
        return snapshot;
      });
      chain = run.catch(() => {});
      return run;
    }

    /** After a save or a restore into the open dossier: deletes the draft this window wrote. */
    async function drop() {
      clearTimer();
      await chain;
      if (owned !== null) {
        const base = owned || undefined;
        owned = null;
        try {
          await deps.store.del(STORE, KEY, base);
        } catch (err) {
          if (!err || (!err.conflict && err.status !== 404)) deps.onDropFailure(DROP_FAILED + (err && err.message ? err.message : String(err)));
        }
      }
      state().lastDraft = 0;
    }

    return {
      schedule,
      flush,
      clearTimer,
      drop,
      owns: () => owned !== null,
      disown: () => { owned = null; },
      pending: () => timer !== null,
      settled: () => chain,
    };
  }

  root.TLNDrafts = Object.freeze({ create, STORE, KEY });
})(globalThis);
