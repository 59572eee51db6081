/* HTML of the projects view "Progetti e revisioni" and of its dialogs: archive figures, draft
   banner, filters, rows, the save form, managing, revision history with comparison, trash,
   earlier-version backups and the import of single candidates. Every value is escaped; buttons
   carry the desktop command in data-command (and data-id where needed).
   Publishes TLNProjectsView. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const C = root.TLNProjectsCore;
  const esc = U.escapeHtml;
  const NAME_MAX = 180;
  const NOTE_MAX = 300;
  const COPY_CONTENTS = Object.freeze([['all', 'Tutti i dati del fascicolo'], ['inventory', 'Azienda e inventario · schede vuote'],
    ['company', 'Sola azienda · schede vuote']]);
  const CANDIDATE_TYPES = Object.freeze({ suite: 'Fascicolo della suite', safety: 'Progetto Sicurezza', health: 'Sessione Salute',
    safetyLegacy: 'Questionario Sicurezza storico' });

  function button(command, label, options) {
    const o = options || {};
    return '<button type="button" class="' + esc(o.kind || 'btn-light') + '" data-action="desktop" data-command="' + esc(command) + '"'
      + (o.id !== undefined ? ' data-id="' + esc(o.id) + '"' : '') + '>' + esc(label) + '</button>';
  }

  function select(name, label, options, selected, attrs) {
    return '<label class="tln-field"><span>' + esc(label) + '</span><select name="' + esc(name) + '"' + (attrs || '') + '>'
      + options.map(([value, text]) => '<option value="' + esc(value) + '"' + (String(value) === String(selected) ? ' selected' : '') + '>'
        + esc(text) + '</option>').join('') + '</select></label>';
  }

  function when(value) {
    return U.formatDateTime(value, U.MISSING);
  }

  /* ---------- the view ---------- */

  function header() {
    return '<section class="tln-head"><div><p class="tln-eyebrow">ARCHIVIO DESKTOP</p><h1>Progetti e revisioni</h1>'
      + '<p>Apri un fascicolo, confronta le revisioni o riprendi la compilazione dalla bozza.</p></div>'
      + '<div class="tln-toolbar">' + button('open-file', 'Apri file JSON…') + button('settings', 'Impostazioni desktop') + '</div></section>';
  }

  function figuresHtml(list) {
    const f = C.figures(list);
    const figure = (label, value) => '<div class="tln-figure"><span class="tln-figure-label">' + esc(label) + '</span>'
      + '<strong class="tln-figure-value">' + esc(value) + '</strong></div>';
    return '<section class="tln-figures">' + figure('Fascicoli in archivio', f.projects) + figure('Revisioni conservate', f.revisions)
      + figure('Ultimo salvataggio', when(f.last)) + '</section>';
  }

  function draftBanner(draft) {
    if (!draft || !draft.snapshot) return '';
    return '<section class="tln-notice-box tln-draft-banner"><strong>Bozza disponibile · ' + esc(draft.snapshot.name || 'Fascicolo') + '</strong>'
      + ' <span>' + esc(when(draft.at)) + '</span> ' + button('draft', 'Esamina bozza', { kind: 'btn-primary' }) + '</section>';
  }

  function filtersHtml(f) {
    const folded = !!(f.stage || f.from || f.to);
    return '<div class="tln-form-grid tln-project-filters">'
      + '<label class="tln-field"><span>Cerca nel progetto</span><input type="search" data-filter="search" maxlength="200"'
      + ' placeholder="Nome, azienda, sito o codice documento" value="' + esc(f.search) + '"></label>'
      + select('type', 'Tipo', C.TYPES, f.type, ' data-filter="type"')
      + select('sort', 'Ordina per', C.SORTS, f.sort, ' data-filter="sort"')
      + '</div><details class="tln-project-period"' + (folded ? ' open' : '') + '><summary>Filtra per stato e periodo</summary>'
      + '<div class="tln-form-grid">'
      + select('stage', 'Stato del progetto', [['', 'Tutti gli stati']].concat(C.STAGES.map((s) => [s, s])), f.stage, ' data-filter="stage"')
      + '<label class="tln-field"><span>Aggiornato dal</span><input type="date" data-filter="from" value="' + esc(f.from) + '"></label>'
      + '<label class="tln-field"><span>Aggiornato al</span><input type="date" data-filter="to" value="' + esc(f.to) + '"></label>'
      + '</div></details>';
  }

  function row(entry, openId) {
    const s = entry.summary || {};
    const who = [s.company, s.site, s.documentCode].filter((v) => v).join(' · ') || 'Anagrafica da completare';
    const line = (entry.id === openId ? 'Fascicolo aperto · ' : '') + (s.demonstration ? 'Esempio · ' : '')
      + (s.stage || C.DEFAULT_STAGE) + ' · Salute ' + (s.health || 0) + ' · Sicurezza ' + (s.safety || 0);
    return '<article class="tln-item tln-project-row" data-project="' + esc(entry.id) + '">'
      + '<div><h3>' + esc(entry.name || 'Fascicolo') + '</h3><p>' + esc(who) + '</p><p class="tln-note">' + esc(line) + '</p></div>'
      + '<div><span class="tln-badge">Rev. ' + esc(entry.revision) + '</span> <small>' + esc(when(entry.updatedAt)) + '</small></div>'
      + '<div class="tln-toolbar">' + button('open', 'Apri', { kind: 'btn-primary', id: entry.id })
      + button('history', 'Revisioni', { id: entry.id }) + button('manage', 'Gestisci', { id: entry.id }) + '</div></article>';
  }

  /** The list part, redrawn at each filter change without reading the archive again. */
  function listHtml(list, filters, openId) {
    if (!list.length) {
      return '<div class="tln-empty"><h3>Il tuo archivio è pronto</h3>'
        + '<p>Inizia con una pratica vuota oppure apri il fascicolo di esempio per esplorare entrambi i metodi.</p>'
        + '<div class="tln-toolbar"><button type="button" class="btn-primary" data-action="new">Nuovo fascicolo</button>'
        + '<button type="button" data-action="example">Carica esempio completo</button></div></div>';
    }
    const shown = C.sortEntries(C.filterEntries(list, filters), filters.sort);
    if (!shown.length) {
      return '<div class="tln-empty"><h3>Nessun fascicolo corrispondente</h3><p>Modifica la ricerca o il tipo di fascicolo.</p></div>';
    }
    return shown.map((entry) => row(entry, openId)).join('');
  }

  /** The whole view: model { list, filters, draft, openId }. */
  function projectsHtml(model) {
    return '<div class="tln-projects">' + header() + figuresHtml(model.list) + draftBanner(model.draft)
      + '<section class="card tln-card"><div class="tln-head"><h2>Archivio progetti</h2><div class="tln-toolbar">'
      + button('migrate', 'Importa da versioni precedenti') + button('trash-list', 'Cestino')
      + '<button type="button" data-action="backup">Backup e ripristino</button></div></div>'
      + filtersHtml(model.filters) + '<div id="projectList" class="tln-project-list">'
      + listHtml(model.list, model.filters, model.openId) + '</div></section></div>';
  }

  /* ---------- save form ---------- */

  /**
   * The save form. options: { name, stage, note, duplicate (content choice), portable (copy
   * choice), dataDir }.
   */
  function saveFormHtml(o) {
    return '<form class="tln-form tln-save-form"><div class="tln-form-grid">'
      + '<label class="tln-field tln-wide"><span>Nome del fascicolo</span><input type="text" name="name" required maxlength="' + NAME_MAX + '"'
      + ' value="' + esc(o.name) + '" autocomplete="off"></label>'
      + select('stage', 'Stato del progetto', C.STAGES.map((s) => [s, s]), o.stage || C.DEFAULT_STAGE)
      + (o.duplicate ? select('content', 'Contenuto della copia', COPY_CONTENTS, 'all') : '')
      + '<label class="tln-field tln-wide"><span>Nota di revisione (facoltativa)</span><input type="text" name="note" maxlength="' + NOTE_MAX + '"'
      + ' placeholder="Per esempio: aggiornamento SDS reparto verniciatura" value="' + esc(o.note || '') + '"></label>'
      + '</div>'
      + (o.portable
        ? '<fieldset class="tln-portable"><legend>Copia portabile in formato JSON</legend>'
          + '<label class="tln-check"><input type="radio" name="target" value="default" checked> Cartella esportazioni predefinita</label>'
          + '<label class="tln-check"><input type="radio" name="target" value="choose"> Scegli cartella e nome del file…</label>'
          + '<p class="tln-note">La copia portabile si apre con Apri file JSON. Il comando Salva aggiorna le revisioni del fascicolo nell’archivio desktop.</p>'
          + '</fieldset>'
        : '')
      + '<p class="tln-note">Archivio · ' + esc(o.dataDir || U.MISSING) + '</p>'
      + '<p class="tln-form-error" role="alert" hidden></p>'
      + '<div class="tln-toolbar"><button type="submit" class="btn-primary">Conferma salvataggio</button>'
      + '<button type="button" data-action="closeDialog">Annulla</button></div></form>';
  }

  /* ---------- dialogs ---------- */

  function manageHtml(p) {
    const company = p.company && p.company.name ? p.company.name : 'Da indicare';
    return '<p><strong>' + esc(p.name || 'Fascicolo') + '</strong></p>'
      + '<p>Azienda · ' + esc(company) + ' · Revisione ' + esc(p.desktopRevision) + '</p>'
      + '<div class="tln-toolbar">' + button('rename', 'Rinomina o cambia stato', { id: p.id }) + button('duplicate', 'Duplica', { id: p.id })
      + button('portable', 'Esporta copia JSON', { id: p.id }) + button('trash', 'Rimuovi dall’archivio', { kind: 'btn-danger', id: p.id })
      + '</div>';
  }

  function historyHtml(id, revisions) {
    if (!revisions.length) return '<p>Nessuna revisione disponibile.</p>';
    const newest = revisions[0].revision;
    const options = revisions.map((r) => [r.revision, 'Rev. ' + r.revision + ' · ' + when(r.updatedAt || r.createdAt)]);
    const chooser = revisions.length < 2 ? '' : '<div class="tln-form-grid tln-compare">'
      + select('from', 'Da', options, revisions[1].revision, ' id="compareFrom"') + select('to', 'A', options, newest, ' id="compareTo"')
      + '<div class="tln-toolbar">' + button('compare', 'Confronta', { id }) + '</div></div><div id="compareOut"></div>';
    const rows = revisions.map((r) => {
      const ref = C.revisionRef(id, r.revision);
      const note = r.summary && r.summary.revisionNote ? r.summary.revisionNote : r.name;
      return '<article class="tln-item tln-revision-row" data-revision="' + esc(r.revision) + '"><div><h3>Revisione ' + esc(r.revision) + '</h3>'
        + '<p><small>' + esc(when(r.updatedAt || r.createdAt)) + '</small> ' + esc(note) + '</p></div><div class="tln-toolbar">'
        + (r.revision === newest ? '' : button('revision-restore', 'Ripristina', { id: ref }))
        + button('revision-copy', 'Crea copia', { id: ref }) + '</div></article>';
    }).join('');
    return '<p>Ogni salvataggio esplicito conserva la storia del progetto. Un ripristino genera una nuova revisione.</p>' + chooser + rows;
  }

  function compareHtml(result, first, second) {
    if (!result.total) return '<p>I dati confrontati coincidono.</p>';
    return '<p><strong>' + esc(result.total) + ' differenze nei dati</strong></p>'
      + '<table class="tln-table tln-compare-table"><thead><tr><th>Campo</th><th>Rev. ' + esc(first) + '</th><th>Rev. ' + esc(second) + '</th></tr></thead><tbody>'
      + result.rows.map((r) => '<tr><td>' + esc(r.label || r.path)
        + (r.label && r.label !== r.path ? '<br><small class="tln-note">' + esc(r.path) + '</small>' : '')
        + '</td><td>' + esc(r.from) + '</td><td>' + esc(r.to) + '</td></tr>').join('')
      + '</tbody></table>' + (result.truncated ? '<p class="tln-note">Prime ' + C.COMPARE_ROWS + ' differenze visualizzate.</p>' : '');
  }

  function trashHtml(entries) {
    const body = entries.length
      ? entries.map((e) => '<article class="tln-item tln-trash-row"><div><h3>' + esc(e.name || 'Fascicolo') + '</h3>'
        + '<p>Rev. ' + esc(e.revision) + ' · ' + esc(when(e.updatedAt)) + '</p></div>'
        + '<div class="tln-toolbar">' + button('untrash', 'Recupera', { id: e.id }) + '</div></article>').join('')
      : '<p>Il cestino è vuoto.</p>';
    return '<p>Ripristina un fascicolo rimosso insieme alle sue revisioni.</p>' + body;
  }

  function legacyHtml(counts, dossiers) {
    return '<p>' + esc(counts.projects) + ' fascicoli salvati · ' + esc(counts.revisions)
      + ' revisioni storiche. La copia corrente è inclusa quando distinta dalla versione archiviata.</p>'
      + '<ul class="tln-checklist">' + dossiers.map((d) => '<li><strong>' + esc(d.name) + '</strong> · ' + esc(d.company || 'Azienda da indicare')
        + ' · ' + esc(d.contents) + ' · ' + esc(d.versions.length) + ' revisioni</li>').join('') + '</ul>'
      + '<div class="tln-toolbar">' + button('commit-migration', 'Importa intero archivio con revisioni', { kind: 'btn-primary' })
      + button('choose-historical', 'Seleziona una pratica') + '</div>';
  }

  function legacyChoiceHtml(dossiers) {
    return '<p>Scegli la pratica da portare nell’archivio desktop con le sue revisioni.</p>'
      + dossiers.map((d, i) => '<article class="tln-item"><div><h3>' + esc(d.name) + '</h3><p>' + esc(d.company || 'Azienda da indicare')
        + ' · ' + esc(d.contents) + ' · ' + esc(d.versions.length) + ' revisioni</p></div><div class="tln-toolbar">'
        + button('commit-migration', 'Importa', { id: i }) + '</div></article>').join('');
  }

  function importHtml(fileName, candidates) {
    if (!candidates.length) return '<p>Il file ' + esc(fileName) + ' non contiene dati importabili.</p>';
    return '<form class="tln-form"><p>Contenuto riconosciuto nel file ' + esc(fileName) + '. Seleziona ciò che entra nel fascicolo aperto:'
      + ' i dati importati vanno poi raccordati con quelli esistenti.</p><ul class="tln-checklist">'
      + candidates.map((c, i) => '<li><label class="tln-check"><input type="checkbox" name="candidate" value="' + i + '" checked> '
        + esc(CANDIDATE_TYPES[c.type] || c.type) + ' · ' + esc(c.name) + '</label></li>').join('') + '</ul>'
      + '<p class="tln-form-error" role="alert" hidden></p>'
      + '<div class="tln-toolbar"><button type="submit" class="btn-primary">Importa selezionati</button>'
      + '<button type="button" data-action="closeDialog">Annulla</button></div></form>';
  }

  root.TLNProjectsView = Object.freeze({
    NAME_MAX, NOTE_MAX, COPY_CONTENTS, button, select, projectsHtml, listHtml, saveFormHtml, manageHtml, historyHtml,
    compareHtml, trashHtml, legacyHtml, legacyChoiceHtml, importHtml,
  });
})(globalThis);
