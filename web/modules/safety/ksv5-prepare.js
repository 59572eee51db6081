/* The suite's "Predisponi in Sicurezza": a new scenario named after an inventory item, carrying
   its identification (product, supplier, SDS, quantity) and opened in the editor, without any
   hazard statement selected and without any answer or score set. Adds the bridge answer
   `prepareItem` to TLN_ENGINE; loaded after ksv5-engine.js. */
(function (root) {
  'use strict';

  const K = root.KSV5;
  const B = root.KSV5Block;

  function text(value) {
    return value === undefined || value === null ? '' : String(value).trim();
  }

  /** The starter scenario of a new dossier when nobody has worked on it yet, else null. */
  function untouchedStarter(project) {
    return project.scenarios.length === 1 && B.isUntouched(project.scenarios[0]) ? project.scenarios[0] : null;
  }

  /** { prepared: true, id } of the scenario that now carries the item. */
  function prepareItem(args) {
    const item = args && typeof args === 'object' ? args : {};
    K.storeOpen();
    const project = K.state.project;
    const starter = untouchedStarter(project);
    const scene = starter || B.addScenario(project, text(item.name), K.env);
    if (starter) B.renameScenario(project, starter.id, text(item.name) || starter.name);
    scene.state.form.fields.chemical = text(item.name);
    Object.assign(scene.review.fields, {
      supplier: text(item.supplier), sds: text(item.sds), quantity: [text(item.quantity), text(item.unit)].filter(Boolean).join(' '),
    });
    // The starter is the open scenario: opening it again would first store the editor's older
    // content over these fields, so the whole block is loaded instead.
    if (starter) K.loadProject(project); else K.loadScene(scene.id);
    K.markChanged();
    K.switchTab('editor');
    return { prepared: true, id: scene.id };
  }

  root.TLN_ENGINE.methods.prepareItem = prepareItem;
})(globalThis);
