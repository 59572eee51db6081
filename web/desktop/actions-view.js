/* The suite view "Misure e interventi": the joined action table (dossier, health and safety
   actions with their origin) and the form of cross-cutting actions with the verified-status
   rule of TLNActions. Registers the view `actions` and the actions `actionAdd`, `actionEdit`.
   Publishes TLNActionsView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const F = root.TLNForms;
  const A = root.TLNActions;
  const esc = U.escapeHtml;

  function filled(value) {
    return value !== undefined && value !== null && String(value).trim() !== '';
  }

  function row(action) {
    const due = filled(action.due) ? U.formatDate(action.due, String(action.due)) : 'Scadenza da definire';
    return '<tr><td><strong>' + esc(action.origin) + '</strong><br><small>' + esc(action.scope) + '</small></td>'
      + '<td>' + esc(action.title) + '</td>'
      + '<td>' + esc(filled(action.owner) ? action.owner : 'Da assegnare') + '<br><small>' + esc(due) + '</small></td>'
      + '<td>' + esc(action.priority) + '<br><small>' + esc(action.status) + '</small></td>'
      + '<td>' + esc(filled(action.evidence) ? action.evidence : 'Da acquisire')
      + (action.origin === 'Integrata'
        ? ' <button type="button" data-action="actionEdit" data-item="' + esc(action.id) + '">Modifica</button>' : '')
      + '</td></tr>';
  }

  /** The view over the joined actions of the shell. */
  function html(actions) {
    return '<section class="card tln-card"><h2>Piano integrato degli interventi</h2>'
      + '<p>Le azioni dei due moduli sono conservate con origine e riferimenti distinti. Aggiungi interventi trasversali senza duplicare o cancellare automaticamente quelli specialistici.</p>'
      + '<div class="tln-toolbar"><button type="button" class="btn-primary" data-action="actionAdd">Nuova azione trasversale</button>'
      + '<button type="button" data-module="health" data-sub="actions">Azioni Salute</button>'
      + '<button type="button" data-module="safety" data-sub="editor">Azioni Sicurezza</button></div>'
      + '<table class="tln-table tln-actions"><thead><tr><th>Ambito</th><th>Intervento</th><th>Responsabile / termine</th>'
      + '<th>Priorità / stato</th><th>Evidenza / comandi</th></tr></thead><tbody>'
      + (actions.length ? actions.map(row).join('') : '<tr><td colspan="5">Nessuna registrazione.</td></tr>')
      + '</tbody></table></section>';
  }

  function formHtml(action) {
    const lists = { priority: 'actionPriorities', status: 'actionStatuses' };
    return '<form class="tln-form"><p class="tln-notice-box">Nessuna riduzione automatica dei risultati. La nuova valutazione avviene nel percorso pertinente.</p>'
      + '<div class="tln-form-grid">' + A.FIELDS.map(([key, label, kind]) => F.field(label, kind, action[key], {
        name: key, required: key === 'title', list: lists[key] || '',
      })).join('')
      + F.datalist('actionPriorities', A.PRIORITIES) + F.datalist('actionStatuses', A.STATUSES) + '</div>' + F.errorLine
      + '<div class="tln-toolbar"><button type="submit" class="btn-primary">Conserva intervento</button></div></form>';
  }

  function render(container, api) {
    container.innerHTML = html(api.combinedActions());
  }

  function actionForm(el, api) {
    api.ensureReady();
    const p = api.state.p;
    const base = A.formAction(p, el.dataset.item || null);
    F.openForm(api, 'Intervento trasversale', formHtml(base), (form) => {
      const saved = A.saveAction(p, base, F.read(form));
      api.changed('Intervento trasversale registrato: ' + saved.title);
      api.runAction('closeDialog');
      if (api.state.view === 'actions') render(root.document.getElementById('content'), api);
    });
  }

  (root.TLNPlugins = root.TLNPlugins || []).push((api) => {
    api.registerView('actions', { label: 'Misure e interventi', render });
    api.registerAction('actionAdd', actionForm);
    api.registerAction('actionEdit', actionForm);
  });

  root.TLNActionsView = Object.freeze({ html, formHtml });
})(globalThis);
