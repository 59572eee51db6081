/* The suite view "Azienda e DVR": the company card with the optional logo and the document
   card. Every field carries its path, so the shell stores each edit at once. The logo is checked
   by its own bytes (TLNLogo), decoded, reduced and kept as PNG. Also the reconciliation dialog of
   imported data. Registers the view `company` and the actions `removeLogo`, `resolveImports`.
   Publishes TLNCompanyView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const F = root.TLNForms;
  const Logo = root.TLNLogo;
  const Inv = root.TLNInventory;
  const esc = U.escapeHtml;

  const COMPANY_FIELDS = Object.freeze([
    ['name', 'Ragione sociale'], ['site', 'Sito / unità produttiva'], ['legalAddress', 'Sede legale'],
    ['activity', 'Attività economica'], ['ateco', 'Codice ATECO'], ['vat', 'Partita IVA / codice fiscale'],
    ['contacts', 'Contatti'], ['workers', 'Lavoratori (numero, non somma dei gruppi)'], ['employer', 'Datore di lavoro'],
    ['rspp', 'RSPP'], ['aspp', 'ASPP'], ['mc', 'Medico competente, secondo pertinenza'], ['rls', 'RLS / RLST'],
    ['managers', 'Dirigenti e preposti'], ['emergency', 'Addetti emergenze'],
  ]);
  const DOCUMENT_FIELDS = Object.freeze([
    ['code', 'Codice documento', 'text'], ['revision', 'Revisione', 'text'], ['date', 'Data documento', 'date'],
    ['author', 'Redatto da', 'text'], ['reviewer', 'Verificato da', 'text'],
    ['approver', 'Approvato da — firma da acquisire', 'text'], ['scope', 'Campo di applicazione', 'long'],
    ['healthConclusion', 'Conclusioni Salute', 'long'], ['safetyConclusion', 'Conclusioni Sicurezza', 'long'],
    ['integratedConclusion', 'Giudizio integrato del valutatore', 'long'], ['limitations', 'Condizioni e limitazioni', 'long'],
    ['reviewDate', 'Riesame programmato', 'date'], ['reviewTriggers', 'Eventi di riesame', 'long'],
    ['lawCheck', 'Verifica dei riferimenti: data, autore, esito', 'long'],
  ]);
  const LOGO_LABEL = 'Logo aziendale opzionale — PNG/JPEG, massimo 2 MB';

  function obj(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {};
  }

  function logoHtml(logo) {
    const has = logo && logo.base64;
    return '<div class="tln-field tln-wide tln-logo"><span>' + esc(LOGO_LABEL) + '</span>'
      + '<input type="file" id="companyLogo" accept="image/png,image/jpeg">'
      + (has
        ? '<img class="tln-logo-preview" alt="Logo aziendale" src="data:image/png;base64,' + esc(logo.base64) + '">'
          + '<small>' + esc(logo.width) + ' × ' + esc(logo.height) + ' pixel</small>'
          + '<button type="button" class="btn-danger" data-action="removeLogo">Rimuovi logo</button>'
        : '')
      + '</div>';
  }

  /** Both cards of the view for dossier `p`. */
  function html(p) {
    const c = obj(p.company);
    const d = obj(p.document);
    return '<section class="card tln-card"><h2>Azienda e responsabilità</h2>'
      + '<p class="tln-note">Dati comuni riportati nei due percorsi e nel Word. I nominativi non costituiscono firme.</p>'
      + '<div class="tln-form-grid">'
      + COMPANY_FIELDS.map(([key, label]) => F.field(label, 'text', c[key], { path: 'company.' + key })).join('')
      + logoHtml(c.logo) + '</div></section>'
      + '<section class="card tln-card"><h2>Documento e giudizi distinti</h2><div class="tln-form-grid">'
      + DOCUMENT_FIELDS.map(([key, label, kind]) => F.field(label, kind, d[key], { path: 'document.' + key })).join('')
      + '</div><div class="tln-toolbar">'
      + '<button type="button" data-action="resolveImports">Verifica raccordo importazioni</button>'
      + '<button type="button" class="btn-primary" data-action="applyCompany">Applica l’anagrafica ai moduli</button></div>'
      + '<p class="tln-note">La sincronizzazione riguarda l’identificazione aziendale, non score, formule, risposte o risultati.</p>'
      + '</section>';
  }

  /* ---------- logo ---------- */

  function readBytes(file) {
    return file.arrayBuffer().then((buffer) => new Uint8Array(buffer));
  }

  async function decode(bytes, info) {
    const blob = new root.Blob([bytes], { type: info.type });
    let bitmap;
    try {
      bitmap = await root.createImageBitmap(blob);
    } catch (_) {
      throw new Error(Logo.UNREADABLE);
    }
    // A JPEG's orientation tag may turn the picture: its sides swap, its area stays.
    const same = bitmap.width === info.width && bitmap.height === info.height;
    const turned = bitmap.width === info.height && bitmap.height === info.width;
    if (!same && !turned) {
      bitmap.close();
      throw new Error(Logo.UNREADABLE);
    }
    return bitmap;
  }

  /** The accepted logo as stored: { base64 (PNG), width, height } after the reduction. */
  async function reduce(file) {
    Logo.checkSize(file.size);
    const bytes = await readBytes(file);
    const info = Logo.inspect(bytes);
    const bitmap = await decode(bytes, info);
    const size = Logo.fit(bitmap.width, bitmap.height);
    const canvas = root.document.createElement('canvas');
    canvas.width = size.width;
    canvas.height = size.height;
    const g = canvas.getContext('2d');
    g.imageSmoothingQuality = 'high';
    g.drawImage(bitmap, 0, 0, size.width, size.height);
    bitmap.close();
    const base64 = canvas.toDataURL('image/png').replace(/^data:image\/png;base64,/, '');
    return { base64, width: size.width, height: size.height };
  }

  async function onLogo(input, api) {
    const file = input.files && input.files[0];
    if (!file) return;
    try {
      const logo = await reduce(file);
      api.state.p.company.logo = logo;
      api.changed('Logo aziendale aggiornato.');
      redraw(api);
    } catch (err) {
      input.value = '';
      api.toast(err.message);
    }
  }

  function removeLogo(button, api) {
    api.ensureReady();
    delete api.state.p.company.logo;
    api.changed('Logo aziendale rimosso.');
    redraw(api);
  }

  /* ---------- reconciliation of imports ---------- */

  function importsHtml(open) {
    if (!open.length) return '<p>Nessun raccordo di importazione da confermare.</p>';
    const today = U.todayIso();
    return '<form class="tln-form">'
      + '<p>Confronta i dati importati con quelli del fascicolo, annota la giustificazione e chiudi le voci verificate.</p>'
      + '<ul class="tln-checklist">' + open.map(({ index, entry }) => '<li><label class="tln-check">'
        + '<input type="checkbox" name="entry" value="' + esc(index) + '" checked> '
        + esc(entry.note || 'Raccordo dei dati da confermare.')
        + (entry.at ? ' <small>' + esc(U.formatDateTime(entry.at)) + '</small>' : '') + '</label></li>').join('') + '</ul>'
      + '<div class="tln-form-grid">' + F.field('Verificatore', 'text', '', { name: 'verifier', required: true })
      + F.field('Data', 'date', today, { name: 'date', required: true })
      + F.field('Giustificazione del raccordo', 'long', '', { name: 'note', required: true }) + '</div>'
      + F.errorLine + '<div class="tln-toolbar"><button type="submit" class="btn-primary">Conferma raccordo</button></div></form>';
  }

  function resolveImports(button, api) {
    api.ensureReady();
    const p = api.state.p;
    const open = Inv.openImports(p);
    if (!open.length) {
      api.dialog('Raccordo importazioni', importsHtml(open));
      return;
    }
    F.openForm(api, 'Raccordo importazioni', importsHtml(open), (form) => {
      const indices = [...form.querySelectorAll('input[name="entry"]:checked')].map((el) => Number(el.value));
      const closed = Inv.resolveImports(p, indices, F.read(form));
      api.runAction('closeDialog');
      if (!closed) return;
      api.changed('Raccordo importazioni confermato: ' + closed + ' voci.');
      api.toast(closed + ' voci di raccordo chiuse.');
      redraw(api);
    });
  }

  /* ---------- drawing ---------- */

  function render(container, api) {
    container.innerHTML = html(api.state.p);
    const input = container.querySelector('#companyLogo');
    input.addEventListener('change', () => onLogo(input, api));
  }

  function redraw(api) {
    if (api.state.view !== 'company') return;
    const container = root.document.getElementById('content');
    render(container, api);
  }

  (root.TLNPlugins = root.TLNPlugins || []).push((api) => {
    api.registerView('company', { label: 'Azienda e DVR', render });
    api.registerAction('removeLogo', removeLogo);
    api.registerAction('resolveImports', resolveImports);
  });

  root.TLNCompanyView = Object.freeze({ COMPANY_FIELDS, DOCUMENT_FIELDS, html, importsHtml });
})(globalThis);
