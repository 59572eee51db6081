/* Cross-cutting actions of the integrated plan: the form's fields, a new action's defaults and
   the verified-status rule (a verified action carries evidence, verifier and date).
   Pure: no page, no storage, no timers. Publishes TLNActions. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const P = root.TLNProject;

  /** Form fields in order: [key, label, kind]. */
  const FIELDS = Object.freeze([
    ['title', 'Misura da attuare', 'long'],
    ['scope', 'Ambito / riferimenti', 'text'],
    ['owner', 'Responsabile', 'text'],
    ['due', 'Scadenza', 'date'],
    ['priority', 'Priorità', 'text'],
    ['status', 'Stato (Pianificata / In corso / Completata / Verificata)', 'text'],
    ['evidence', 'Evidenza e criterio di efficacia', 'long'],
    ['verifier', 'Verificatore', 'text'],
    ['verifiedDate', 'Data verifica', 'date'],
  ]);
  const STATUSES = Object.freeze(['Pianificata', 'In corso', 'Completata', 'Verificata']);
  const PRIORITIES = Object.freeze(['Alta', 'Media', 'Bassa']);
  const TITLE_REQUIRED = 'Indicare la misura da attuare.';
  const VERIFICATION_INCOMPLETE = 'Per verificare l’efficacia occorrono evidenza, verificatore e data.';
  const NOT_FOUND = 'Intervento non più presente.';

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function blank(value) {
    return text(value).trim() === '';
  }

  /** A status counts as verified whatever its letter case and surrounding blanks. */
  function isVerified(status) {
    return text(status).trim().toLowerCase() === 'verificata';
  }

  /** The rule's message when `action` claims a verification it cannot show, else null. */
  function verificationProblem(action) {
    if (!isVerified(action.status)) return null;
    return blank(action.evidence) || blank(action.verifier) || blank(action.verifiedDate) ? VERIFICATION_INCOMPLETE : null;
  }

  function newAction(makeId) {
    return { id: makeId ? makeId() : U.uuid('act-'), scope: 'Salute e sicurezza', priority: 'Alta', status: 'Pianificata' };
  }

  /** The form's starting point: a deep copy of the dossier's action `id`, or a new action. */
  function formAction(p, id, makeId) {
    if (!id) return newAction(makeId);
    const action = p.actions.find((a) => P.isObject(a) && a.id === id);
    if (!action) throw new Error(NOT_FOUND);
    return U.deepCopy(action);
  }

  /**
   * Stores the submitted form over `base` (from formAction): replaces the action with the same
   * id or appends a new one. Refuses a blank title and an incomplete verification.
   */
  function saveAction(p, base, form) {
    const action = U.deepCopy(base);
    for (const [key] of FIELDS) action[key] = text(form[key]);
    if (blank(action.title)) throw new Error(TITLE_REQUIRED);
    const problem = verificationProblem(action);
    if (problem) throw new Error(problem);
    const index = p.actions.findIndex((a) => P.isObject(a) && a.id === action.id);
    if (index >= 0) p.actions[index] = action; else p.actions.push(action);
    return action;
  }

  root.TLNActions = Object.freeze({
    FIELDS, STATUSES, PRIORITIES, isVerified, verificationProblem, newAction, formAction, saveAction,
  });
})(globalThis);
