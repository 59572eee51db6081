/* The health page's floating "🧪" button and the overlay "Database sostanze chimiche" that shows
   the substance classification reference (chimico.html) in a frame. The frame is loaded on the
   first opening only. The overlay closes with "Chiudi", a click on the backdrop, Escape, or the
   reference page's own Escape message. Publishes MVEchaOverlay ({ open, close }). */
(function (root) {
  'use strict';

  const doc = root.document;
  const PAGE = 'chimico.html';
  const TITLE = 'Database sostanze chimiche';
  const CHANNEL = 'TLN_ECHA';
  let dialog = null;
  let frame = null;

  function build() {
    const button = doc.createElement('button');
    button.type = 'button';
    button.id = 'mvEchaOpen';
    button.className = 'mv-echa-fab';
    button.textContent = '🧪';
    button.title = 'Apri database sostanze chimiche';
    button.setAttribute('aria-label', 'Apri database sostanze chimiche');
    button.addEventListener('click', open);

    dialog = doc.createElement('dialog');
    dialog.id = 'mvEchaDialog';
    dialog.className = 'mv-echa-dialog';
    dialog.setAttribute('aria-labelledby', 'mvEchaTitle');
    dialog.innerHTML = '<div class="mv-echa-head"><h2 id="mvEchaTitle" class="h6 mb-0">' + TITLE + '</h2>'
      + '<button type="button" class="btn btn-sm btn-outline-secondary" data-echa-close>Chiudi</button></div>'
      + '<iframe class="mv-echa-frame" title="' + TITLE + '"></iframe>';
    frame = dialog.querySelector('iframe');
    dialog.querySelector('[data-echa-close]').addEventListener('click', close);
    dialog.addEventListener('click', (event) => {
      if (event.target !== dialog) return;
      const r = dialog.getBoundingClientRect();
      const inside = event.clientX >= r.left && event.clientX <= r.right && event.clientY >= r.top && event.clientY <= r.bottom;
      if (!inside) close();
    });
    doc.body.append(button, dialog);
  }

  function open() {
    if (!frame.getAttribute('src')) frame.setAttribute('src', PAGE);
    if (!dialog.open) dialog.showModal();
  }

  function close() {
    if (dialog.open) dialog.close();
  }

  root.addEventListener('message', (event) => {
    if (!frame || event.source !== frame.contentWindow) return;
    if (/^https?:$/.test(root.location.protocol) && event.origin !== root.location.origin) return;
    const data = event.data;
    if (data && data.channel === CHANNEL && data.type === 'close') close();
  });

  if (doc.body) build();
  else doc.addEventListener('DOMContentLoaded', build, { once: true });

  root.MVEchaOverlay = Object.freeze({ open, close });
})(globalThis);
