/* Output of the health engine's tables: copying to the clipboard as HTML with a plain-text
   alternative, and saving a file. Every copy and download of the engine goes through here.
   Publishes MVOutput. */
(function (root) {
  'use strict';

  const COPY_FAILED = 'Copia non riuscita: prova Seleziona tutto + Ctrl/Cmd+C.';

  /** Places the HTML in a hidden editable element, selects it and runs the browser's copy command. */
  function copyBySelection(html) {
    const doc = root.document;
    const box = doc.createElement('div');
    box.contentEditable = 'true';
    box.setAttribute('aria-hidden', 'true');
    box.style.cssText = 'position:fixed;left:-10000px;top:0;opacity:0;';
    box.innerHTML = html;
    doc.body.appendChild(box);
    const selection = root.getSelection();
    const range = doc.createRange();
    range.selectNodeContents(box);
    selection.removeAllRanges();
    selection.addRange(range);
    let done = false;
    try { done = doc.execCommand('copy'); } catch (err) { done = false; }
    selection.removeAllRanges();
    box.remove();
    return done;
  }

  /** Copies `html` with its plain-text version `text`; resolves true when the copy succeeded. */
  async function copy(html, text) {
    const clipboard = root.navigator && root.navigator.clipboard;
    if (clipboard && typeof clipboard.write === 'function' && typeof root.ClipboardItem === 'function') {
      try {
        await clipboard.write([new root.ClipboardItem({
          'text/html': new Blob([html], { type: 'text/html' }),
          'text/plain': new Blob([text], { type: 'text/plain' }),
        })]);
        return true;
      } catch (err) {
        // Rich writing refused (permissions, focus): fall back to the copy command.
      }
    }
    return copyBySelection(html);
  }

  /** Copies and tells the user the outcome: `confirmation` on success, the fixed failure text otherwise. */
  async function copyAndTell(html, text, confirmation) {
    const done = await copy(html, text);
    root.alert(done ? confirmation : COPY_FAILED);
    return done;
  }

  /** Saves `text` as a file named `name` of media type `type`. */
  function save(text, type, name) {
    const url = root.URL.createObjectURL(new Blob([text], { type }));
    const link = root.document.createElement('a');
    link.href = url;
    link.download = name;
    root.document.body.appendChild(link);
    link.click();
    link.remove();
    root.setTimeout(() => root.URL.revokeObjectURL(url), 60000);
  }

  root.MVOutput = Object.freeze({ COPY_FAILED, copy, copyAndTell, save });
})(globalThis);
