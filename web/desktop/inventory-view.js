/* The suite view "Inventario comune": the catalogue with its search, the item form, the links
   and review form, items proposed from the engines, preparing an item in an engine and removal.
   The rules live in TLNInventory. Registers the view `inventory` and its actions.
   Publishes TLNInventoryView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const F = root.TLNForms;
  const Inv = root.TLNInventory;
  const esc = U.escapeHtml;
  const MODULE_BADGES = { health: 'Salute', safety: 'Sicurezza' };
  const ENGINE_TARGETS = { inventoryHealth: 'health', inventorySafety: 'safety' };

  let query = '';

  function button(action, label, id, style) {
    return '<button type="button"' + (style ? ' class="' + style + '"' : '') + ' data-action="' + action + '"'
      + (id === undefined ? '' : ' data-item="' + esc(id) + '"') + '>' + esc(label) + '</button>';
  }

  function card(item) {
    const line = [item.kind, item.id, 'revisione ' + item.revision, item.codes || 'H/EUH da verificare'].map(String).join(' · ');
    return '<article class="card tln-card tln-item" data-item-card="' + esc(item.id) + '">'
      + '<h3>' + esc(item.name || 'Senza nome') + '</h3>'
      + '<p class="tln-note">' + esc(line) + '</p>'
      + '<p>SDS / fonte: ' + esc(item.sds || 'Non registrata') + '</p>'
      + '<p class="tln-badges">' + (item.verified
        ? '<span class="tln-badge tln-badge-ok">Identificazione confermata</span>'
        : '<span class="tln-badge tln-badge-warn">Identificazione da verificare</span>')
      + (Inv.needsReview(item) ? ' <span class="tln-badge tln-badge-alert">Valutazioni da riesaminare</span>' : '') + '</p>'
      + '<div class="tln-toolbar">' + button('inventoryEdit', 'Modifica', item.id) + button('inventoryLink', 'Collega / riesamina schede', item.id)
      + button('inventoryHealth', 'Predisponi in Salute', item.id) + button('inventorySafety', 'Predisponi in Sicurezza', item.id)
      + button('inventoryRemove', 'Rimuovi', item.id, 'btn-danger') + '</div></article>';
  }

  /** The catalogue of `items` filtered by `search`. */
  function html(items, search) {
    const shown = Inv.search(items, search);
    return '<section class="card tln-card"><div class="tln-head"><div><p class="tln-eyebrow">UN’IDENTITÀ · DUE PERCORSI</p>'
      + '<h2>Inventario comune</h2></div><div class="tln-toolbar">'
      + button('productAdd', 'Nuovo prodotto / processo', undefined, 'btn-primary') + button('deriveInventory', 'Proponi dai moduli')
      + '</div></div>'
      + '<p class="tln-notice-box">La classificazione non viene trasferita automaticamente fra i metodi. Una modifica crea una nuova revisione dell’inventario; le valutazioni collegate vengono segnalate per riesame.</p>'
      + '<input type="search" id="inventorySearch" class="tln-search" placeholder="Cerca per nome, codice o CAS" aria-label="Cerca nell’inventario" value="' + esc(search) + '">'
      + '</section>'
      + (shown.length ? shown.map(card).join('')
        : '<p class="card tln-card">Nessun prodotto registrato. Le biblioteche originali restano nei moduli specialistici.</p>');
  }

  /** The item form (a deep copy of the item, or a new one). */
  function formHtml(item) {
    return '<form class="tln-form"><div class="tln-form-grid">'
      + Inv.FIELDS.map(([key, label, kind]) => F.field(label, kind, item[key], {
        name: key, required: key === 'name', list: key === 'kind' ? 'inventoryKinds' : '', wide: key === 'name',
      })).join('')
      + F.datalist('inventoryKinds', Inv.KINDS) + '</div>' + F.errorLine
      + '<div class="tln-toolbar"><button type="submit" class="btn-primary">Conserva nell’inventario</button></div></form>';
  }

  function rowOption(row, item, keys) {
    const key = U.recordKey(row.module, row.id);
    const link = (item.links || []).find((l) => l && l.module + ':' + l.id === key);
    const stale = link && link.revision !== item.revision;
    return '<li><label class="tln-check"><input type="checkbox" name="link" value="' + esc(key) + '"' + (keys.has(key) ? ' checked' : '') + '> '
      + '<span class="tln-badge tln-badge-' + esc(row.module) + '">' + esc(MODULE_BADGES[row.module]) + '</span> '
      + esc(row.name || U.NOT_REGISTERED) + (row.job ? ' · ' + esc(row.job) : '') + (stale ? ' · RIESAME RICHIESTO' : '')
      + '</label></li>';
  }

  /** The links and review form of `item` over the shell's rows. */
  function linkFormHtml(item, rowSet, today) {
    const keys = Inv.linkedKeys(item);
    const rowList = [...rowSet.health, ...rowSet.safety];
    return '<form class="tln-form"><p>Seleziona le schede pertinenti. La conferma non cambia i dati delle valutazioni: confrontali prima con la revisione '
      + esc(item.revision) + ' dell’inventario.</p>'
      + (rowList.length ? '<ul class="tln-checklist">' + rowList.map((row) => rowOption(row, item, keys)).join('') + '</ul>'
        : '<p class="tln-note">Nessuna scheda nei moduli.</p>')
      + '<div class="tln-form-grid">' + F.field('Verificatore', 'text', '', { name: 'verifier', required: true })
      + F.field('Data', 'date', today, { name: 'date', required: true })
      + F.field('Motivazione e riscontro di coerenza', 'long', '', { name: 'note', required: true }) + '</div>' + F.errorLine
      + '<div class="tln-toolbar"><button type="submit" class="btn-primary">Conferma collegamenti e riesame</button></div></form>';
  }

  /* ---------- drawing ---------- */

  function render(container, api) {
    container.innerHTML = html(api.state.p.inventory, query);
    const search = container.querySelector('#inventorySearch');
    search.addEventListener('input', () => {
      const caret = search.selectionStart;
      query = search.value;
      render(container, api);
      const again = container.querySelector('#inventorySearch');
      again.focus();
      again.setSelectionRange(caret, caret);
    });
  }

  function redraw(api) {
    if (api.state.view === 'inventory') render(root.document.getElementById('content'), api);
  }

  /* ---------- commands ---------- */

  function itemForm(el, api) {
    api.ensureReady();
    const p = api.state.p;
    const id = el.dataset.item || null;
    const item = Inv.formItem(p, id);
    F.openForm(api, id ? 'Modifica inventario' : 'Nuovo prodotto o processo', formHtml(item), (form) => {
      const saved = Inv.saveItem(p, id, F.read(form));
      api.changed('Inventario modificato: ' + saved.name);
      api.runAction('closeDialog');
      redraw(api);
    });
  }

  async function linkForm(el, api) {
    api.ensureReady();
    await api.sync();
    const p = api.state.p;
    const item = Inv.formItem(p, el.dataset.item);
    F.openForm(api, 'Associazioni e riesame — ' + (item.name || 'Senza nome'), linkFormHtml(item, api.rows(), U.todayIso()), (form) => {
      const keys = [...form.querySelectorAll('input[name="link"]:checked')].map((box) => box.value);
      Inv.confirmLinks(p, item.id, keys, F.read(form));
      api.changed('Collegamenti confermati: ' + item.name);
      api.runAction('closeDialog');
      redraw(api);
    });
  }

  async function propose(el, api) {
    api.ensureReady();
    await api.sync();
    const added = Inv.propose(api.state.p, api.rows());
    if (added.length) api.changed('Voci proposte dai moduli: ' + added.length);
    redraw(api);
    api.toast(added.length + ' voci proposte senza fusione per somiglianza del nome.');
  }

  /**
   * "Predisponi in Salute / Sicurezza": the engine prepares a record or scenario of the item. The
   * scenario exists at once and is linked now; a health record is linked once it is registered
   * (the shell takes it from the engine at the next synchronisation).
   */
  async function prepare(el, api) {
    api.ensureReady();
    const module = ENGINE_TARGETS[el.dataset.action];
    const item = Inv.formItem(api.state.p, el.dataset.item);
    await api.view(module);
    const answer = await api.rpc(module, 'prepareItem', Inv.identification(item));
    if (!answer || !answer.prepared || module !== 'safety') return;
    await api.sync();
    api.changed('Scenario Sicurezza predisposto: ' + item.name);
    api.linkPrepared('safety', [{ id: answer.id, item: item.id, revision: item.revision }]);
  }

  function remove(el, api) {
    api.ensureReady();
    const p = api.state.p;
    const item = Inv.formItem(p, el.dataset.item);
    const name = item.name || 'Senza nome';
    if (!root.confirm('Rimuovere «' + name + '» dall’inventario? Le valutazioni dei moduli restano invariate.')) return;
    Inv.removeItem(p, item.id);
    api.changed('Voce rimossa dall’inventario: ' + name);
    redraw(api);
    api.toast('Voce rimossa dall’inventario: ' + name);
  }

  (root.TLNPlugins = root.TLNPlugins || []).push((api) => {
    api.registerView('inventory', { label: 'Inventario comune', render });
    api.registerAction('productAdd', itemForm);
    api.registerAction('inventoryEdit', itemForm);
    api.registerAction('inventoryLink', linkForm);
    api.registerAction('inventoryHealth', prepare);
    api.registerAction('inventorySafety', prepare);
    api.registerAction('inventoryRemove', remove);
    api.registerAction('deriveInventory', propose);
  });

  root.TLNInventoryView = Object.freeze({ html, card, formHtml, linkFormHtml });
})(globalThis);
