/* Tab "Azienda e DVR": dossier name, company and document data, issue status and the optional
   company logo (reduced in the page and kept as a PNG data URL). Publishes KSV5CompanyView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const D = root.KSV5Data;
  const B = root.KSV5Block;
  const esc = U.escapeHtml;
  const doc = root.document;

  const LOGO_MAX_BYTES = 2 * 1024 * 1024;
  const LOGO_MAX_SIDE = 600;
  const K = () => root.KSV5;
  const panel = () => doc.getElementById('ksv5-panel-company');

  function input(id, attrs, value, kind) {
    if (kind === 'area') return '<textarea id="' + id + '" rows="3" ' + attrs + '>' + esc(value) + '</textarea>';
    return '<input id="' + id + '" type="' + (kind === 'date' ? 'date' : 'text') + '" ' + attrs + ' value="' + esc(value) + '">';
  }

  function field(id, label, control) {
    return '<div class="ks-field"><label for="' + id + '">' + esc(label) + '</label>' + control + '</div>';
  }

  function html() {
    const block = K().state.project;
    const company = block.company;
    const document = block.document;
    const logo = B.isPngDataUrl(company.logo)
      ? '<img class="ksv5-logo" alt="Logo aziendale" src="' + esc(company.logo) + '"> <button type="button" class="ks-btn ks-btn-light" data-ksv5-logo-remove>Rimuovi logo</button>'
      : '';
    const statusOptions = D.DOCUMENT_STATUSES.map((s) => '<option' + (document.status === s ? ' selected' : '') + '>' + esc(s) + '</option>').join('');
    return '<h2>Azienda e DVR</h2><div class="ksv5-grid">'
      + field('ksv5-dossier-name', 'Nome fascicolo', input('ksv5-dossier-name', 'data-ksv5-dossier="name"', block.name))
      + '</div><h3>Azienda</h3><div class="ksv5-grid">'
      + D.COMPANY_FIELDS.map(([key, label]) => field('ksv5-co-' + key, label, input('ksv5-co-' + key, 'data-ksv5-company="' + key + '"', company[key] || ''))).join('')
      + '</div><div class="ks-field"><label for="ksv5-logo-file">Logo aziendale opzionale (PNG/JPG; massimo 2 MB)</label>'
      + '<input id="ksv5-logo-file" type="file" accept="image/png,image/jpeg" data-ksv5-logo>' + logo + '</div>'
      + '<h3>Documento</h3><div class="ksv5-grid">'
      + D.DOCUMENT_FIELDS.map(([key, label, kind]) => field('ksv5-doc-' + key, label, input('ksv5-doc-' + key, 'data-ksv5-document="' + key + '"', document[key] || '', kind))).join('')
      + field('ksv5-doc-status', 'Stato di emissione', '<select id="ksv5-doc-status" data-ksv5-document="status">' + statusOptions + '</select>')
      + '</div><p class="ks-muted">Non equivale a firma né a validazione automatica.</p>';
  }

  function render() {
    const el = panel();
    if (el && K() && K().state.tab === 'company') el.innerHTML = html();
  }

  function store(el) {
    const k = K();
    const d = el.dataset;
    const block = k.state.project;
    if (d.ksv5Dossier) block.name = el.value;
    else if (d.ksv5Company) {
      block.company[d.ksv5Company] = el.value;
      if (d.ksv5Company === 'name') root.KSEditor.state.fields.companyName = el.value;
    } else if (d.ksv5Document) block.document[d.ksv5Document] = el.value;
    else return;
    k.markChanged();
  }

  /** Reads an image, reduces it to at most LOGO_MAX_SIDE pixels a side and returns a PNG data URL. */
  function reduceImage(file) {
    return new Promise((resolve, reject) => {
      const url = URL.createObjectURL(file);
      const img = new root.Image();
      img.onload = () => {
        const scale = Math.min(1, LOGO_MAX_SIDE / Math.max(img.width, img.height));
        const canvas = doc.createElement('canvas');
        canvas.width = Math.max(1, Math.round(img.width * scale));
        canvas.height = Math.max(1, Math.round(img.height * scale));
        canvas.getContext('2d').drawImage(img, 0, 0, canvas.width, canvas.height);
        URL.revokeObjectURL(url);
        resolve(canvas.toDataURL('image/png'));
      };
      img.onerror = () => { URL.revokeObjectURL(url); reject(new Error('Immagine non leggibile.')); };
      img.src = url;
    });
  }

  async function onLogo(el) {
    const file = el.files && el.files[0];
    if (!file) return;
    if (file.size > LOGO_MAX_BYTES) { root.alert('Immagine troppo grande.'); el.value = ''; return; }
    try {
      const png = await reduceImage(file);
      if (!B.isPngDataUrl(png)) throw new Error('Immagine non leggibile.');
      K().state.project.company.logo = png;
      K().markChanged();
      render();
    } catch (err) {
      root.alert(err.message);
    }
  }

  const el = panel();
  if (el) {
    el.addEventListener('input', (event) => { if (event.target.tagName !== 'SELECT') store(event.target); });
    el.addEventListener('change', (event) => {
      if (event.target.dataset.ksv5Logo !== undefined) onLogo(event.target);
      else if (event.target.tagName === 'SELECT') store(event.target);
    });
    el.addEventListener('click', (event) => {
      if (event.target.closest('[data-ksv5-logo-remove]')) {
        delete K().state.project.company.logo;
        K().markChanged();
        render();
      }
    });
  }

  root.KSV5CompanyView = Object.freeze({ render });
})(globalThis);
