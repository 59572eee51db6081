/* Import of single candidates found in an opened JSON file: health sessions and blocks add
   their records to the health block, safety projects and earlier questionnaires add scenarios
   to the safety block, suite dossiers enter the archive as migrated dossiers. Every import is
   logged in `imports` and leaves an open reconciliation entry in `reviewLog`.
   Publishes TLNImport (the pure merge and the dialog). */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const P = root.TLNProject;
  const C = root.TLNProjectsCore;
  const V = root.TLNProjectsView;
  const FIRST_VERSION = 'Questionario della prima versione: importalo dall’archivio del modulo Sicurezza, che ne cura la migrazione.';
  const NOTHING = 'Seleziona almeno un contenuto da importare.';

  function freshId(taken, prefix) {
    let id;
    do id = U.uuid(prefix); while (taken.has(id));
    taken.add(id);
    return id;
  }

  /** Health records of a candidate, each with an identity not yet used in `block`. */
  function healthRecords(block, data) {
    const taken = new Set((block.exposures || []).map((r) => String(r.uid || r.id)));
    return (Array.isArray(data.exposures) ? data.exposures : []).filter(P.isObject).map((record) => {
      const copy = U.deepCopy(record);
      const key = String(copy.uid || copy.id);
      if (!copy.uid || taken.has(key)) copy.uid = freshId(taken, 'mv-');
      else taken.add(key);
      return copy;
    });
  }

  /** Safety scenarios of a candidate, each with an id not yet used in `block`. */
  function safetyScenarios(block, candidate) {
    const taken = new Set((block.scenarios || []).map((s) => String(s.id)));
    let list;
    if (candidate.type === 'safetyLegacy') {
      const form = candidate.data.form;
      if (!P.isObject(form) || !P.isObject(form.fields)) throw new Error(FIRST_VERSION);
      list = [{ id: '', name: candidate.name, state: U.deepCopy(candidate.data), review: {}, attachments: [] }];
    } else {
      list = (Array.isArray(candidate.data.scenarios) ? candidate.data.scenarios : []).filter(P.isObject).map(U.deepCopy);
    }
    return list.map((scene) => {
      if (!scene.id || taken.has(String(scene.id))) scene.id = freshId(taken, 'sc-');
      else taken.add(String(scene.id));
      return scene;
    });
  }

  /**
   * Merges `candidates` (health or safety) into copies of the engine blocks of `p`. Answers
   * { health, safety, imports, reviews }: the new blocks and the log entries to append.
   */
  function merge(p, candidates, fileName, clock) {
    const health = U.deepCopy(p.health);
    const safety = U.deepCopy(p.safety);
    if (!Array.isArray(health.exposures)) health.exposures = [];
    if (!Array.isArray(safety.scenarios)) safety.scenarios = [];
    const at = U.nowIso(clock);
    const imports = [];
    const reviews = [];
    for (const c of candidates) {
      let count;
      if (c.type === 'health') {
        const records = healthRecords(health, c.data);
        health.exposures.push(...records);
        count = records.length;
      } else {
        const scenes = safetyScenarios(safety, c);
        safety.scenarios.push(...scenes);
        count = scenes.length;
      }
      const module = c.type === 'health' ? 'health' : 'safety';
      imports.push({ at, file: String(fileName || ''), type: c.type, name: c.name, module, count });
      reviews.push({
        at, resolved: false,
        note: 'Importati ' + count + (module === 'health' ? ' record Salute' : ' scenari Sicurezza') + ' da «' + c.name + '» (file '
          + String(fileName || '') + '): verificare il raccordo con azienda, inventario e gruppi del fascicolo.',
      });
    }
    return { health, safety, imports, reviews };
  }

  /* ---------- dialog ---------- */

  async function importIntoDossier(shell, chosen, fileName) {
    shell.ensureReady();
    const p = await shell.sync();
    const out = merge(p, chosen, fileName);
    shell.state.busy = true;
    try {
      const health = await shell.rpc('health', 'load', out.health);
      const safety = await shell.rpc('safety', 'load', out.safety);
      shell.state.summaries.health = health;
      shell.state.summaries.safety = safety;
    } catch (err) {
      // The engines take back what they held; the dossier was not touched.
      await shell.rpc('health', 'load', p.health).catch(() => {});
      await shell.rpc('safety', 'load', p.safety).catch(() => {});
      throw err;
    } finally {
      shell.state.busy = false;
    }
    p.health = out.health;
    p.safety = out.safety;
    p.imports.push(...out.imports);
    p.reviewLog.push(...out.reviews);
    shell.changed('Importazione dal file ' + fileName + '.');
  }

  async function importDossiers(store, chosen) {
    for (const c of chosen) {
      const copy = C.openedCopy(c.data);
      if (!copy.desktopMigration) copy.desktopMigration = { source: String(c.data.version || '3.0.0'), originalId: c.data.id || null, originalDate: c.data.updatedAt || null };
      copy.desktopRevisionNote = 'Importazione da file';
      await store.save(P.normalize(copy), { newProject: true });
    }
  }

  /** The import dialog of the shell for the candidates of file `fileName`. */
  function dialog(shell, store, candidates, fileName) {
    shell.dialog('Importa contenuti', V.importHtml(fileName, candidates));
    const form = root.document.getElementById('dialogBody').querySelector('form');
    if (!form) return;
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      const errorBox = form.querySelector('.tln-form-error');
      const submit = form.querySelector('button[type="submit"]');
      errorBox.hidden = true;
      submit.disabled = true;
      try {
        const chosen = [...form.querySelectorAll('input[name="candidate"]:checked')].map((el) => candidates[Number(el.value)]);
        if (!chosen.length) throw new Error(NOTHING);
        const dossiers = chosen.filter((c) => c.type === 'suite');
        const parts = chosen.filter((c) => c.type !== 'suite');
        if (parts.length) await importIntoDossier(shell, parts, fileName);
        if (dossiers.length) await importDossiers(store, dossiers);
        shell.runAction('closeDialog');
        if (root.TLNProjects) await root.TLNProjects.refreshIfOpen();
        shell.toast('Importazione completata: ' + chosen.length + ' contenuti. Raccordo da confermare in Azienda e DVR.');
      } catch (err) {
        errorBox.textContent = err.message;
        errorBox.hidden = false;
      } finally {
        submit.disabled = false;
      }
    });
  }

  (root.TLNPlugins = root.TLNPlugins || []).push((api) => {
    api.importDialog = (candidates, fileName) => dialog(api, root.TLNStore, candidates, fileName);
  });

  root.TLNImport = Object.freeze({ merge });
})(globalThis);
