/* Form pieces shared by the suite's data views: labelled fields drawn as escaped HTML with their
   length limits (3000 characters for text, 16000 for long text), reading a submitted form, the
   error line inside a dialog form and the submit binding of the shell's dialog.
   Publishes TLNForms. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const esc = U.escapeHtml;
  const TEXT_MAX = 3000;
  const LONG_MAX = 16000;

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  /**
   * One labelled field. kind: "text", "long", "date" or "check". options: { name, path (stored
   * at once by the shell), required, wide, list (id of a datalist), placeholder }.
   */
  function field(label, kind, value, options) {
    const o = options || {};
    const attrs = (o.name ? ' name="' + esc(o.name) + '"' : '') + (o.path ? ' data-path="' + esc(o.path) + '"' : '')
      + (o.required ? ' required' : '');
    if (kind === 'check') {
      return '<label class="tln-check tln-wide"><input type="checkbox"' + attrs + (value === true ? ' checked' : '') + '> '
        + esc(label) + '</label>';
    }
    let control;
    if (kind === 'long') {
      control = '<textarea rows="3" maxlength="' + LONG_MAX + '"' + attrs + '>' + esc(text(value)) + '</textarea>';
    } else {
      control = '<input type="' + (kind === 'date' ? 'date' : 'text') + '"' + (kind === 'date' ? '' : ' maxlength="' + TEXT_MAX + '"')
        + attrs + (o.list ? ' list="' + esc(o.list) + '"' : '') + (o.placeholder ? ' placeholder="' + esc(o.placeholder) + '"' : '')
        + ' value="' + esc(text(value)) + '">';
    }
    return '<label class="tln-field' + (o.wide || kind === 'long' ? ' tln-wide' : '') + '"><span>' + esc(label) + '</span>'
      + control + '</label>';
  }

  function datalist(id, options) {
    return '<datalist id="' + esc(id) + '">' + options.map((o) => '<option value="' + esc(o) + '"></option>').join('') + '</datalist>';
  }

  /** The named single fields of a form: check boxes as booleans, the rest as text. */
  function read(form) {
    const values = {};
    for (const el of form.elements) {
      if (!el.name || el.type === 'submit') continue;
      values[el.name] = el.type === 'checkbox' ? el.checked : el.value;
    }
    return values;
  }

  function showError(form, message) {
    const box = form.querySelector('.tln-form-error');
    if (!box) return;
    box.textContent = message;
    box.hidden = !message;
  }

  const errorLine = '<p class="tln-form-error" role="alert" hidden></p>';

  /**
   * Runs `submit(form)` when the form is submitted (after the browser's own field checks); a
   * thrown error is shown inside the form, which stays as it is.
   */
  function bind(form, submit) {
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      showError(form, '');
      try {
        await submit(form);
      } catch (err) {
        showError(form, err && err.message ? err.message : String(err));
      }
    });
    return form;
  }

  /**
   * Opens the shell's dialog with a form and runs `submit(form)` on submission; a thrown error
   * is shown inside the form and the dialog stays open.
   */
  function openForm(api, title, html, submit) {
    api.dialog(title, html);
    const form = bind(root.document.getElementById('dialogBody').querySelector('form'), submit);
    const first = form.querySelector('input:not([type="hidden"]), textarea');
    if (first) first.focus();
    return form;
  }

  root.TLNForms = Object.freeze({ TEXT_MAX, LONG_MAX, field, datalist, read, errorLine, showError, bind, openForm });
})(globalThis);
