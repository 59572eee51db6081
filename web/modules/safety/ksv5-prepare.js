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

  function prepareItem(args) {
    const item = args && typeof args === 'object' ? args : {};
    K.storeOpen();
    const scene = B.addScenario(K.state.project, text(item.name), K.env);
    scene.state.form.fields.chemical = text(item.name);
    Object.assign(scene.review.fields, {
      supplier: text(item.supplier), sds: text(item.sds), quantity: [text(item.quantity), text(item.unit)].filter(Boolean).join(' '),
    });
    K.markChanged();
    K.loadScene(scene.id);
    K.switchTab('editor');
    return { prepared: true, id: scene.id };
  }

  root.TLN_ENGINE.methods.prepareItem = prepareItem;
})(globalThis);
