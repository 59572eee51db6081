/* The suite's "Predisponi in Salute": an inventory item's identification (name, CAS, SDS
   reference) put into a new, empty Standard form, left unregistered for the assessor to complete.
   Never a hazard code, a score or a result. The form remembers its item: a new record registered
   from it is handed to the suite by `takePrepared`, which links it to the item. Adds the bridge
   answers `prepareItem` and `takePrepared` to TLN_ENGINE; loaded after mv-engine.js. */
(function (root) {
  'use strict';

  const Pg = root.MVPage;
  const P = root.MVProfessional;
  const REPLACE = 'Il modulo contiene una valutazione in compilazione non registrata. Sostituirla con il prodotto dell’inventario?';
  const FIELDS = [['s_nome', 'name'], ['s_cas', 'cas'], ['s_sds_ref', 'sds']];

  function byId(id) {
    return root.document.getElementById(id);
  }

  function filled(id) {
    const el = byId(id);
    return !!el && String(el.value).trim() !== '';
  }

  /** True when the form holds something a reset would lose. */
  function formInUse() {
    return Pg.state.editing >= 0 || filled('s_nome') || filled('a_materiale') || Pg.state.agents.length > 0;
  }

  function set(id, value) {
    const el = byId(id);
    if (!el) return;
    el.value = value;
    el.dispatchEvent(new root.Event('input', { bubbles: true }));
  }

  /** { prepared: false } when the assessor keeps the form in progress. */
  function prepareItem(args) {
    const item = args && typeof args === 'object' ? args : {};
    P.showView('assessment');
    if (formInUse() && !root.confirm(REPLACE)) return { prepared: false };
    const model = byId('model_mode');
    model.value = 'standard';
    model.dispatchEvent(new root.Event('change', { bubbles: true }));
    root.clearForm();
    const itemId = item.id === undefined || item.id === null ? '' : String(item.id);
    if (itemId && Number.isInteger(item.revision)) Pg.state.preparedFor = { item: itemId, revision: item.revision };
    for (const [id, key] of FIELDS) set(id, item[key] === undefined || item[key] === null ? '' : String(item[key]));
    const card = byId('moduloSostanza');
    if (card && card.scrollIntoView) card.scrollIntoView({ block: 'start' });
    if (root.TLNEngineBridge) root.TLNEngineBridge.notify('editing');
    return { prepared: true };
  }

  /** The records registered from a prepared form since the last call, { id, item, revision }. */
  function takePrepared() {
    return Pg.state.prepared.splice(0, Pg.state.prepared.length);
  }

  Object.assign(root.TLN_ENGINE.methods, { prepareItem, takePrepared });
})(globalThis);
