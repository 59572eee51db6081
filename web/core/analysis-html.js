/* The HTML of the group workspace "Mansioni e gruppi": the group register, the selected group
   and scope with their figures, explanation, per-agent register, bar charts and time line, the
   historical syntheses, and the workspace's dialogs (groups and assignments, scope form, Note 5
   gate and preview, art. 224 check, record and scenario details). Every value is escaped; the
   figures come from the analysis report, never computed here. Publishes TLNAnalysisHtml. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const A = root.TLNAnalysis;
  const E = root.TLNAnalysisEdit;
  const esc = U.escapeHtml;
  const fmt = A.fmt;
  const { arr, id, kind } = A;

  const FILTERS = [['all', 'Tutte le righe'], ['issues', 'Con collegamenti da verificare'], ['high', 'R ≥ 15 oppure LR ≥ 50']];
  const TIME_MODES = [['manual', 'Totale documentato, senza doppio conteggio'], ['intervals', 'Cronologia: unione degli intervalli']];
  const NOTE7 = [['review', 'Da verificare'], ['not_applicable', 'Non pertinente — motivare'], ['verified', 'Pertinente e documentata nel modulo Salute']];
  const MEASURES = [['review', 'Da verificare'], ['sufficienti', 'Sufficienti — con evidenza'], ['insufficienti', 'Insufficienti']];
  const LETTERS = 'abcdefg';

  function text(value) {
    return value === undefined || value === null ? '' : String(value).trim();
  }

  function attrs(map) {
    return Object.entries(map || {}).filter(([, v]) => v !== undefined && v !== null)
      .map(([k, v]) => ' ' + k + '="' + esc(v) + '"').join('');
  }

  function button(action, label, data, style) {
    return '<button type="button"' + (style ? ' class="' + style + '"' : '') + attrs(Object.assign({ 'data-action': action }, data))
      + '>' + esc(label) + '</button>';
  }

  function options(list, selected) {
    return list.map(([value, label]) => '<option value="' + esc(value) + '"' + (String(value) === String(selected) ? ' selected' : '')
      + '>' + esc(label) + '</option>').join('');
  }

  function recordName(record, fallback) {
    return text(record && record.nome) || text(fallback) || text(id(record));
  }

  function scenarioName(scenario, fallback) {
    return text(scenario && scenario.name) || text(fallback);
  }

  function list(items) {
    return items.length ? '<ul class="tln-issues">' + items.map((m) => '<li>' + esc(m) + '</li>').join('') + '</ul>' : '';
  }

  function rOf(record) {
    return A.valid(record) ? A.num(record.Rcum) : null;
  }

  /* ---------- header, register and group ---------- */

  function header() {
    return '<section class="card tln-card"><div class="tln-head"><div><p class="tln-eyebrow">GRUPPI OMOGENEI · GIORNATE · NOTA 5</p>'
      + '<h2>Mansioni e gruppi omogenei</h2></div><div class="tln-toolbar">'
      + button('groupForm', 'Gestisci gruppi e mansioni') + button('scopeNew', 'Nuova giornata / perimetro', null, 'btn-primary')
      + button('analysisHelp', 'R combinazione: metodo ed esempi') + '</div></div>'
      + '<p>Due giudizi distinti. Il massimo individuale, la combinazione Nota 5 e l’additività Nota 7 non sono confusi. I tempi di giornate diverse non vengono sommati.</p>'
      + '</section>';
  }

  function valueWithSource(value, source) {
    return '<strong>' + esc(fmt(value)) + '</strong>' + (source ? '<br><small>' + esc(source) + '</small>' : '');
  }

  function registerRow(g) {
    const combos = g.scopes.length
      ? g.scopes.map((s) => '<div>' + esc(s.combo ? fmt(s.combo.Rcum) : s.comboStatus) + ' <small>· ' + esc(s.label) + '</small></div>').join('')
      : 'Da verificare';
    const determinant = g.determinant === null ? 'Perimetri da completare' : valueWithSource(g.determinant, g.healthSource);
    return '<tr data-group-row="' + esc(g.id) + '">'
      + '<td>' + button('groupSelect', g.label || 'Gruppo senza nome', { 'data-group': g.id }, 'tln-link')
      + '<br><small>Mansione: ' + esc(text(g.job) || 'Da registrare') + '</small><br><small>' + esc(g.site) + '</small></td>'
      + '<td>' + esc(fmt(g.knownIndividual)) + '</td>'
      + '<td>' + combos + '</td>'
      + '<td>' + determinant + '</td>'
      + '<td>' + valueWithSource(g.safetyMax, g.safetySource) + '</td>'
      + '<td><span class="tln-badge tln-badge-health">' + esc(g.hLabel) + '</span> <span class="tln-badge tln-badge-safety">'
      + esc(g.sLabel) + '</span><br><small>' + esc(g.article) + '</small></td></tr>';
  }

  function register(report) {
    return '<section class="card tln-card"><h2>Registro conclusivo dei gruppi</h2>'
      + '<div class="tln-scroll"><table class="tln-table tln-group-register"><thead><tr><th>Gruppo / mansione / sito</th><th>R massimo individuale</th>'
      + '<th>R combinazione · Nota 5</th><th>R Salute determinante</th><th>LR Sicurezza massimo</th>'
      + '<th>Giudizi e condizioni art. 224, c. 2</th></tr></thead><tbody>'
      + (report.groups.length ? report.groups.map(registerRow).join('') : '<tr><td colspan="6">Nessun gruppo registrato.</td></tr>')
      + '</tbody></table></div></section>';
  }

  function unassigned(report) {
    if (!report.unassigned.length) return '';
    return '<p class="tln-notice-box tln-alert" role="alert"><strong>Valutazioni senza gruppo:</strong> ' + esc(report.unassigned.join('; '))
      + '. Non sono ignorate e impediscono una conclusione aziendale favorevole.</p>';
  }

  function groupLabel(g) {
    return text(g.name) + ' — ' + (text(g.job) || 'Mansione da definire');
  }

  function groupCard(groups, g, scopeId) {
    const select = '<label class="tln-field"><span>Gruppo / mansione</span><select data-analysis="group">'
      + options(groups.map((x) => [x.id, groupLabel(x)]), g.id) + '</select></label>'
      + '<label class="tln-field"><span>Giornata / scenario</span><select data-analysis="scope">'
      + options([['', 'Selezionare']].concat(g.scopes.map((s) => [s.id, s.label])), scopeId) + '</select></label>';
    return '<section class="card tln-card"><div class="tln-form-grid tln-selects">' + select
      + '<div class="tln-field tln-field-action">' + button('check224', 'Misure e giudizio art. 224', { 'data-group': g.id }) + '</div></div>'
      + '<h2>Gruppo ' + esc(g.label) + ' · ' + esc(text(g.job) || 'Mansione da registrare') + '</h2>'
      + '<p><strong>Sito:</strong> ' + esc(text(g.site) || '—') + ' · <strong>Perimetri:</strong> ' + esc(g.scopes.length) + '</p>'
      + '<p>La sintesi assume separatamente la componente Salute più gravosa e quella Sicurezza più gravosa, anche se derivano da scenari differenti.</p>'
      + list(g.issues)
      + '<p><strong>Art. 224, comma 2:</strong> ' + esc(g.article) + '</p>'
      + '<p class="tln-note">La sufficienza delle misure generali non deriva da un punteggio. Verifica e adozione restano del valutatore e dei soggetti aziendali competenti.</p>'
      + '</section>';
  }

  function noGroups() {
    return '<section class="card tln-card"><h2>Nessun gruppo registrato</h2>'
      + '<p>Crea un gruppo indicando separatamente denominazione del gruppo, mansione e sito, poi associa le valutazioni.</p></section>';
  }

  function noScope() {
    return '<section class="card tln-card"><h2>Giornata da documentare</h2>'
      + '<p>Crea un perimetro per ogni giornata/scenario rappresentativo. Non unire esposizioni di giorni o lavoratori incompatibili.</p></section>';
  }

  function historical(report) {
    if (!report.historical.length) return '';
    return '<section class="card tln-card"><h2>Sintesi storiche non adottate dalla nuova analisi</h2>'
      + '<p>Le registrazioni originali restano archiviate. Prima di usare i risultati occorre verificarne le condizioni e associarle al perimetro appropriato.</p>'
      + '<table class="tln-table"><thead><tr><th>Scheda</th><th>Tipo</th><th>R storico</th><th>Motivo</th></tr></thead><tbody>'
      + report.historical.map((h) => '<tr><td>' + esc(h.name) + '</td><td>' + esc(h.type) + '</td><td>' + esc(fmt(h.value))
        + '</td><td>' + esc(h.reason) + '</td></tr>').join('')
      + '</tbody></table></section>';
  }

  /* ---------- scope section ---------- */

  function figure(label, value, note) {
    return '<div class="tln-figure"><span class="tln-figure-label">' + esc(label) + '</span>'
      + '<strong class="tln-figure-value">' + esc(value) + '</strong><small>' + esc(note || '') + '</small></div>';
  }

  function figures(a) {
    return '<div class="tln-figures tln-figures-5">'
      + figure('R individuale massimo', fmt(a.healthMax), a.healthMaxSource)
      + figure('R combinazione Nota 5', a.combo ? fmt(a.combo.Rcum) : '—', a.comboStatus)
      + figure('R additivo Nota 7', fmt(a.additiveMax), 'Solo caso specifico documentato')
      + figure('R Salute determinante', fmt(a.healthDeterminant), a.rule)
      + figure('LR Sicurezza massimo', fmt(a.safetyMax), a.safetySource)
      + '</div>';
  }

  function formula(combo, times) {
    const ecute = A.num(combo.Ecute);
    const line = 'P ' + fmt(combo.p) + ' × I ' + fmt(combo.I) + ' × d ' + fmt(combo.dist) + ' = Rinal ' + fmt(combo.Rinal)
      + (ecute !== null && ecute > 0 ? '; Ecute ' + fmt(ecute) + ' → Rcum ' + fmt(combo.Rcum) : '');
    return '<p class="tln-formula">' + esc(line) + '</p>'
      + '<p><strong>Tempo complessivo:</strong> ' + esc(fmt(times.total)) + ' minuti · <strong>agente determinante:</strong> '
      + esc(text(combo.combinationDeterminingName) || recordName(combo)) + ' · Nessuna somma dei singoli R.</p>';
  }

  function why(a) {
    return '<section class="card tln-card"><h2>Perché questo risultato?</h2>'
      + '<p><strong>' + esc(a.reason) + '</strong></p>'
      + '<p><strong>Salute:</strong> ' + esc(a.healthJudgment) + ' · <strong>Sicurezza:</strong> ' + esc(a.safetyClass) + '</p>'
      + (a.combo ? formula(a.combo, a.times) : '')
      + list(a.issues.concat(a.safetyIssues))
      + '<div class="tln-toolbar">' + button('analysisHelp', 'Spiegazione completa · Note 4, 5, 6 e 7') + '</div></section>';
  }

  function detailButton(module, recordId, label, value) {
    return button('analysisDetail', label + ' · ' + fmt(value), { 'data-record': U.recordKey(module, recordId) }, 'tln-chip');
  }

  function registryRow(row) {
    const health = row.health.length
      ? row.health.map((r) => detailButton('health', id(r), recordName(r), rOf(r))).join(' ') : 'Non collegata';
    const safety = row.safety.length
      ? row.safety.map((e) => detailButton('safety', e.id, scenarioName(e.scenario, e.id), e.value)).join(' ') : 'Non collegata';
    return '<tr><td><strong>' + esc(row.name) + '</strong><br><small>' + esc(row.type) + (text(row.phase) ? ' · ' + esc(row.phase) : '')
      + '</small></td><td>' + health + '</td><td>' + safety + '</td><td>'
      + esc(row.pending.length ? row.pending.join('; ') : 'Raccordo confermato') + '</td></tr>';
  }

  function registry(rows, view) {
    return '<section class="card tln-card"><h2>Registro analitico · sostanze, miscele e processi</h2>'
      + '<div class="tln-form-grid"><label class="tln-field"><span>Ricerca</span><input type="search" data-analysis="search"'
      + ' placeholder="Prodotto, miscela, processo o fase" value="' + esc(view.search) + '"></label>'
      + '<label class="tln-field"><span>Filtro</span><select data-analysis="filter">' + options(FILTERS, view.filter) + '</select></label></div>'
      + '<p class="tln-note">I filtri cambiano le righe e i due grafici individuali, non i valori di sintesi, il confronto o il documento Word.</p>'
      + '<div class="tln-scroll"><table class="tln-table"><thead><tr><th>Agente / processo e fase</th><th>Salute — schede individuali</th>'
      + '<th>Sicurezza — scenari</th><th>Raccordo</th></tr></thead><tbody>'
      + (rows.length ? rows.map(registryRow).join('') : '<tr><td colspan="4">Nessuna riga corrisponde ai filtri.</td></tr>')
      + '</tbody></table></div></section>';
  }

  /**
   * One bar chart: items { name, value, record (record key, opens its detail) }. `health`
   * chooses the scale floor (21 for R, 150 for LR) and the scale sentence.
   */
  function chart(items, health) {
    if (!items.length) return '<p class="tln-note">Nessun risultato pertinente.</p>';
    const { max, widths } = E.bars(items.map((i) => i.value), health ? 21 : 150);
    const scale = health ? 'scala MoVaRisCh R; 15–<21 = incertezza' : 'scala LR; soglia interna classe 1 <50';
    return '<p class="tln-note">' + esc('Valori assoluti · ' + scale + '. Seleziona una barra per i dettagli.') + '</p>'
      + '<div class="tln-bars' + (health ? ' tln-bars-health' : ' tln-bars-safety') + '">'
      + items.map((item, i) => '<button type="button" class="tln-bar"' + attrs(item.record ? { 'data-action': 'analysisDetail', 'data-record': item.record } : {})
        + (item.record ? '' : ' disabled') + '><span class="tln-bar-name">' + esc(item.name) + '</span><span class="tln-bar-track">'
        + (widths[i] === null ? '' : '<span class="tln-bar-fill" style="width:' + widths[i].toFixed(2) + '%"></span>')
        + '</span><span class="tln-bar-value">' + esc(fmt(item.value)) + '</span></button>').join('')
      + '</div><p class="tln-note">Scala 0–' + esc(fmt(max)) + '. Non confrontare l’altezza delle barre Salute con quella del grafico Sicurezza.</p>';
  }

  /** Records and scenarios of the visible register rows, each once, for the two charts. */
  function chartItems(rows) {
    const health = new Map();
    const safety = new Map();
    for (const row of rows) {
      for (const r of row.health) if (!health.has(id(r))) health.set(id(r), { name: recordName(r), value: rOf(r), record: U.recordKey('health', id(r)) });
      for (const e of row.safety) if (!safety.has(e.id)) safety.set(e.id, { name: scenarioName(e.scenario, e.id), value: e.value, record: U.recordKey('safety', e.id) });
    }
    return { health: [...health.values()], safety: [...safety.values()] };
  }

  function comparison(a) {
    const maxRecord = a.individuals.find((r) => rOf(r) !== null && rOf(r) === a.healthMax);
    const additive = a.addValid.find((r) => A.num(r.Rcum) === a.additiveMax);
    const key = (r) => (r ? U.recordKey('health', id(r)) : null);
    const determinantRecord = a.addValid.length && a.healthDeterminant === a.additiveMax ? additive
      : a.combo && a.healthDeterminant === A.num(a.combo.Rcum) ? a.combo : maxRecord;
    const items = [
      { name: 'R massimo individuale', value: a.healthMax, record: key(maxRecord) },
      { name: 'R combinazione — Nota 5', value: a.combo ? A.num(a.combo.Rcum) : null, record: key(a.combo) },
      { name: 'R additivo — Nota 7', value: a.additiveMax, record: key(additive) },
      { name: 'R determinante — ' + a.rule, value: a.healthDeterminant, record: a.healthDeterminant === null ? null : key(determinantRecord) },
    ];
    return '<section class="card tln-card"><h2>Confronto individuale / combinazione / additività</h2>' + chart(items, true)
      + '<p class="tln-note">Il valore determinante mostra la regola effettivamente applicata; i valori storici sono esclusi.</p></section>';
  }

  function chronology(a, nameOf) {
    const intervals = arr(a.scope.intervals);
    const spans = E.timeline(intervals);
    const lines = intervals.length ? intervals.map((i, n) => '<div class="tln-time-line"><span class="tln-time-name">'
      + esc(nameOf(i.sourceId) || 'Scheda mancante') + ' <small>' + esc(text(i.start) || '—') + '–' + esc(text(i.end) || '—') + '</small></span>'
      + '<span class="tln-bar-track">' + (spans[n] ? '<span class="tln-bar-fill tln-time-fill" style="left:' + spans[n].left.toFixed(2)
        + '%;width:' + Math.max(0.8, spans[n].width).toFixed(2) + '%"></span>' : '') + '</span></div>').join('')
      : '<p class="tln-note">Nessun intervallo.</p>';
    return '<section class="card tln-card"><h2>Cronologia delle esposizioni</h2><div class="tln-timeline">' + lines + '</div>'
      + '<p><strong>Somma dei tempi individuali:</strong> ' + esc(fmt(a.times.sum)) + ' min · <strong>Tempo dell’unione:</strong> '
      + esc(fmt(a.times.total)) + ' min. Le sovrapposizioni non sono contate due volte.</p></section>';
  }

  /**
   * The selected scope: heading and commands, five figures, explanation, per-agent register
   * (`rows`: the visible rows), the two charts of the visible rows, the comparison and, in
   * intervals mode, the time line. `nameOf(id)` names a health record, or null.
   */
  function scopeSection(a, rows, view, nameOf) {
    const charts = chartItems(rows);
    return '<section class="card tln-card tln-scope" data-scope="' + esc(a.id) + '"><div class="tln-head"><div>'
      + '<p class="tln-eyebrow">PERIMETRO ' + esc(a.label) + '</p><h2>' + esc(text(a.day) || 'Giornata non indicata') + '</h2></div>'
      + '<div class="tln-toolbar">' + button('scopeEdit', 'Dati, fonti e tempi', { 'data-scope': a.id })
      + button('scopeCalculate', 'Calcola R combinazione', { 'data-scope': a.id }, 'btn-primary')
      + button('scopeDelete', 'Elimina perimetro', { 'data-scope': a.id }, 'btn-danger') + '</div></div>'
      + figures(a) + '</section>'
      + why(a) + registry(rows, view)
      + '<div class="tln-charts"><section class="card tln-card"><h2>Salute · grafico interattivo</h2>' + chart(charts.health, true) + '</section>'
      + '<section class="card tln-card"><h2>Sicurezza · grafico interattivo</h2>' + chart(charts.safety, false) + '</section></div>'
      + comparison(a)
      + (a.times.mode === 'intervals' ? chronology(a, nameOf) : '');
  }

  /**
   * The whole view. model: { report, groups (of the dossier), group (report of the selected
   * group or null), scope (its selected assessment or null), rows (visible register rows),
   * view ({ search, filter }), nameOf }.
   */
  function view(model) {
    const { report, group, scope } = model;
    return '<div class="tln-workspace">' + header() + register(report) + unassigned(report)
      + (group ? groupCard(model.groups, group, scope ? scope.id : '') : noGroups())
      + (group ? (scope ? scopeSection(scope, model.rows, model.view, model.nameOf) : noScope()) : '')
      + historical(report) + '</div>';
  }

  /* ---------- groups and assignments dialog ---------- */

  function groupRow(g) {
    return '<tr data-group="' + esc(g.id) + '"><td><input type="text" name="name" required maxlength="300" aria-label="Nome del gruppo" value="' + esc(g.name) + '"></td>'
      + '<td><input type="text" name="job" required maxlength="300" aria-label="Mansione" value="' + esc(g.job) + '"></td>'
      + '<td><input type="text" name="site" maxlength="300" aria-label="Sito / reparto" value="' + esc(g.site) + '"></td>'
      + '<td>' + button('groupDelete', 'Elimina', { 'data-group': g.id }, 'btn-danger') + '</td></tr>';
  }

  function assignmentRow(row, groups, chosen) {
    const k = U.recordKey(row.module, row.id);
    return '<tr><td><span class="tln-badge tln-badge-' + esc(row.module) + '">' + (row.module === 'health' ? 'Salute' : 'Sicurezza') + '</span> '
      + esc(row.name || U.NOT_REGISTERED) + (row.kind && row.kind !== 'individual' && row.kind !== 'scenario' ? ' <small>(' + esc(row.kind) + ')</small>' : '')
      + '</td><td><select data-assign="' + esc(k) + '" aria-label="Associazione di ' + esc(row.name) + '">'
      + options([['', 'Non associata']].concat(groups.map((g) => [g.id, g.name])), chosen[k] || '') + '</select></td></tr>';
  }

  /**
   * The dialog "Mansioni e gruppi omogenei": draft = { groups, assignments (record key → group
   * id) }, rows = every health record and safety scenario of the shell.
   */
  function groupsDialog(draft, rows) {
    const all = rows.health.concat(rows.safety);
    return '<p>Gruppo e mansione sono campi distinti. Non aggregare lavoratori con attività o giornate incompatibili.</p>'
      + '<form class="tln-form" data-form="groupAdd"><div class="tln-form-grid">'
      + '<label class="tln-field"><span>Nome del gruppo</span><input type="text" name="name" required maxlength="300"></label>'
      + '<label class="tln-field"><span>Mansione</span><input type="text" name="job" required maxlength="300"></label>'
      + '<label class="tln-field"><span>Sito / reparto</span><input type="text" name="site" maxlength="300"></label></div>'
      + '<p class="tln-form-error" role="alert" hidden></p>'
      + '<div class="tln-toolbar"><button type="submit">Aggiungi gruppo</button></div></form>'
      + '<form class="tln-form" data-form="groupsSave">'
      + '<table class="tln-table"><thead><tr><th>Nome del gruppo</th><th>Mansione</th><th>Sito / reparto</th><th></th></tr></thead><tbody>'
      + (draft.groups.length ? draft.groups.map(groupRow).join('') : '<tr><td colspan="4">Nessun gruppo registrato.</td></tr>')
      + '</tbody></table>'
      + '<div class="tln-scroll tln-assignments"><table class="tln-table"><thead><tr><th>Valutazione</th><th>Associazione esplicita</th></tr></thead><tbody>'
      + (all.length ? all.map((r) => assignmentRow(r, draft.groups, draft.assignments)).join('') : '<tr><td colspan="2">Nessuna valutazione nei moduli.</td></tr>')
      + '</tbody></table></div><p class="tln-form-error" role="alert" hidden></p>'
      + '<div class="tln-toolbar"><button type="submit" class="btn-primary">Conserva gruppi e associazioni</button></div></form>';
  }

  /* ---------- scope form ---------- */

  function check(name, value, label, checked) {
    return '<label class="tln-check"><input type="checkbox" name="' + esc(name) + '" value="' + esc(value) + '"' + (checked ? ' checked' : '') + '> '
      + label + '</label>';
  }

  function healthChoice(c, checked) {
    const r = c.record;
    const label = r
      ? esc(recordName(r)) + ' — P ' + esc(fmt(r.p)) + '; R ' + esc(fmt(rOf(r))) + '; ' + esc(fmt(r.timeMinutes)) + ' min'
      : esc(c.id);
    return '<li>' + check('healthIds', c.id, label + (c.flag ? ' <span class="tln-badge tln-badge-alert">' + esc(c.flag) + '</span>' : ''), checked) + '</li>';
  }

  function safetyChoice(c, checked) {
    const label = esc(c.scenario ? scenarioName(c.scenario, c.id) : c.id);
    return '<li>' + check('safetyIds', c.id, label + (c.flag ? ' <span class="tln-badge tln-badge-alert">' + esc(c.flag) + '</span>' : ''), checked) + '</li>';
  }

  /** One interval row; `choices` are the health records offered in the form. */
  function intervalRow(interval, choices) {
    const i = interval || {};
    const offered = choices.map((c) => [c.id, c.record ? recordName(c.record) : c.id]);
    if (text(i.sourceId) && !offered.some(([v]) => v === text(i.sourceId))) offered.push([text(i.sourceId), text(i.sourceId)]);
    return '<div class="tln-interval" data-interval><select name="intervalSource" aria-label="Scheda dell’intervallo">'
      + options([['', 'Seleziona scheda']].concat(offered), text(i.sourceId)) + '</select>'
      + '<input type="text" name="intervalStart" placeholder="08:00" pattern="\\d{1,2}:\\d{2}" aria-label="Inizio" value="' + esc(text(i.start)) + '">'
      + '<input type="text" name="intervalEnd" placeholder="09:00" pattern="\\d{1,2}:\\d{2}" aria-label="Fine" value="' + esc(text(i.end)) + '">'
      + button('intervalRemove', '×', { 'aria-label': 'Rimuovi intervallo' }) + '</div>';
  }

  function field(label, name, value, type) {
    return '<label class="tln-field"><span>' + esc(label) + '</span><input type="' + (type || 'text') + '" name="' + esc(name) + '"'
      + (type === 'date' ? '' : ' maxlength="3000"') + ' value="' + esc(text(value)) + '"></label>';
  }

  function area(label, name, value) {
    return '<label class="tln-field tln-wide"><span>' + esc(label) + '</span><textarea name="' + esc(name) + '" rows="3" maxlength="16000">'
      + esc(text(value)) + '</textarea></label>';
  }

  /** The scope form over a scope (new or existing) and its choices (TLNAnalysisEdit.scopeChoices). */
  function scopeForm(scope, choices) {
    const inScope = new Set(arr(scope.healthIds).map(String));
    const inSafety = new Set(arr(scope.safetyIds).map(String));
    const inAdditive = new Set(arr(scope.additiveIds).map(String));
    const total = A.num(scope.totalMinutes);
    return '<form class="tln-form" data-form="scope">'
      + '<p class="tln-notice-box">Le schede selezionate devono coprire gli agenti della stessa giornata/scenario per un lavoratore o un gruppo effettivamente omogeneo. Per giornate diverse crea perimetri distinti.</p>'
      + '<div class="tln-form-grid">' + field('Nome del perimetro', 'label', scope.label) + field('Giornata più gravosa / scenario', 'day', scope.day)
      + field('Valutatore', 'author', scope.author) + field('Data di verifica', 'date', scope.date, 'date') + '</div>'
      + '<h3>Agenti / schede Salute individuali</h3>'
      + (choices.health.length ? '<ul class="tln-checklist">' + choices.health.map((c) => healthChoice(c, inScope.has(c.id))).join('') + '</ul>'
        : '<p class="tln-note">Nessuna scheda assegnata a questo gruppo.</p>')
      + '<h3>Scenari Sicurezza</h3>'
      + (choices.safety.length ? '<ul class="tln-checklist">' + choices.safety.map((c) => safetyChoice(c, inSafety.has(c.id))).join('') + '</ul>'
        : '<p class="tln-note">Nessuno scenario assegnato.</p>')
      + '<h3>Tempi di esposizione</h3><div class="tln-form-grid">'
      + '<label class="tln-field"><span>Metodo del tempo complessivo</span><select name="timeMode">' + options(TIME_MODES, scope.timeMode || 'manual') + '</select></label>'
      + '<label class="tln-field"><span>Tempo totale manuale (minuti)</span><input type="number" name="totalMinutes" min="0" max="1440" step="any" value="'
      + (total === null ? '' : esc(total)) + '"></label></div>'
      + '<div class="tln-intervals" data-intervals>' + arr(scope.intervals).map((i) => intervalRow(i, choices.health)).join('') + '</div>'
      + '<template data-interval-template>' + intervalRow(null, choices.health) + '</template>'
      + '<div class="tln-toolbar">' + button('intervalAdd', 'Aggiungi intervallo') + '</div>'
      + '<p class="tln-note">La cronologia deve riprodurre i tempi delle singole schede; una scheda può avere più intervalli; le sovrapposizioni sono contate una sola volta; gli orari sono compresi fra 00:00 e 24:00.</p>'
      + area('Fasi comprese, motivazione dei tempi e condizioni adottate', 'reason', scope.reason)
      + '<h3>Conferme documentali (nessuna precompilazione)</h3><div class="tln-confirmations">'
      + E.CONFIRMATIONS.map(([name, label]) => check(name, 'true', esc(label), scope[name] === true)).join('') + '</div>'
      + '<h3>Nota 7 — caso additivo specifico</h3><div class="tln-form-grid">'
      + '<label class="tln-field"><span>Pertinenza Nota 7</span><select name="note7Status">' + options(NOTE7, scope.note7Status || 'review') + '</select></label>'
      + area('Motivazione Nota 7', 'note7Reason', scope.note7Reason) + '</div>'
      + (choices.additive.length ? '<ul class="tln-checklist">' + choices.additive.map((c) => '<li>'
        + check('additiveIds', c.id, esc(recordName(c.record)) + ' — R ' + esc(fmt(c.record.Rcum)), inAdditive.has(c.id)) + '</li>').join('') + '</ul>' : '')
      + '<p class="tln-notice-box">Il salvataggio delle conferme non calcola R combinazione e non valida automaticamente il DVR. Una modifica ai dati invalida la combinazione precedente.</p>'
      + '<p class="tln-form-error" role="alert" hidden></p>'
      + '<div class="tln-toolbar"><button type="submit" class="btn-primary">Conserva perimetro e conferme</button></div></form>';
  }

  /* ---------- Note 5 assistant ---------- */

  function gateDialog(a) {
    return '<p>' + esc(a.reason) + '</p><p><strong>R massimo individuale:</strong> ' + esc(fmt(a.healthMax)) + '</p>'
      + '<p>Nessun R di combinazione viene attribuito.</p>'
      + '<div class="tln-toolbar">' + button('analysisHelp', 'Leggi metodo ed esempi') + '</div>';
  }

  function prerequisitesDialog(a) {
    return list(a.prerequisites) + '<div class="tln-toolbar">' + button('scopeEdit', 'Completa il perimetro', { 'data-scope': a.id }, 'btn-primary')
      + button('analysisHelp', 'Metodo ed esempi') + '</div>';
  }

  /** The verifiable preview of a combination response for the assessed scope. */
  function preview(a, answer) {
    const r = answer.record || {};
    const names = arr(r.combinationSourceNames).length ? arr(r.combinationSourceNames) : a.individuals.map((x) => recordName(x));
    const rows = [
      ['Agenti', names.join('; ')],
      ['R individuale massimo', fmt(answer.sourceMax)],
      ['P massimo', fmt(answer.pmax)],
      ['Tempo complessivo', fmt(answer.total) + ' minuti'],
      ['Agente determinante', text(r.combinationDeterminingName) || recordName(r)],
      ['C / I / d', [r.C, r.I, r.dist].map(fmt).join(' / ')],
      ['Rinal / Rcute / Rcum', [r.Rinal, r.Rcute, r.Rcum].map(fmt).join(' / ')],
      ['Classe', A.classH(r.Rcum)],
    ];
    return '<p><strong>Motivo:</strong> ' + esc('tutti i singoli R < 15, stessa giornata e insieme documentato (Nota 5).') + '</p>'
      + '<table class="tln-table"><thead><tr><th>Passaggio</th><th>Risultato</th></tr></thead><tbody>'
      + rows.map(([k, v]) => '<tr><th scope="row">' + esc(k) + '</th><td>' + esc(v) + '</td></tr>').join('') + '</tbody></table>'
      + '<p class="tln-note">' + esc(answer.tieRule) + '</p>'
      + '<table class="tln-table tln-candidates"><thead><tr><th>Candidato Pmax</th><th>R precedente</th><th>I prima</th><th>I dopo</th><th>R con tempo totale</th></tr></thead><tbody>'
      + arr(answer.candidates).map((c) => '<tr><td>' + esc(c.name) + '</td><td>' + esc(fmt(c.oldR)) + '</td><td>' + esc(fmt(c.oldI))
        + '</td><td>' + esc(fmt(c.I)) + '</td><td>' + esc(fmt(c.newR)) + '</td></tr>').join('') + '</tbody></table>'
      + '<p class="tln-notice-box">Non è una somma degli R né una dose misurata. Conservando si registra una nuova scheda nel modulo Salute; l’eventuale precedente rimane nella cronologia.</p>'
      + '<div class="tln-toolbar">' + button('combinationAdopt', 'Conserva il calcolo tracciato', { 'data-scope': a.id }, 'btn-primary') + '</div>';
  }

  /* ---------- art. 224 check ---------- */

  function checkForm(stored) {
    const c = stored || {};
    const measures = arr(c.measures);
    return '<form class="tln-form" data-form="check224"><p>La conclusione richiede salute irrilevante, sicurezza bassa e misure generali sufficienti. I punteggi da soli non attribuiscono un’esenzione.</p>'
      + A.measureLabels.map((label, i) => {
        const m = measures[i] || {};
        return '<fieldset class="tln-measure"><legend>' + LETTERS[i] + ') ' + esc(label) + '</legend>'
          + '<select name="status' + i + '" aria-label="Esito ' + LETTERS[i] + ')">' + options(MEASURES, m.status || 'review') + '</select>'
          + '<textarea name="evidence' + i + '" rows="2" maxlength="16000" placeholder="Evidenza, documento, controllo, data" aria-label="Evidenza ' + LETTERS[i] + ')">'
          + esc(text(m.evidence)) + '</textarea></fieldset>';
      }).join('')
      + '<div class="tln-form-grid">' + field('Valutatore', 'author', c.author) + field('Data', 'date', c.date, 'date')
      + area('Giudizio motivato e limiti del perimetro', 'conclusion', c.conclusion) + '</div>'
      + check('confirmed', 'true', 'Confermo il giudizio e la sufficienza delle evidenze per il perimetro documentato; restano gli obblighi e i rischi specifici pertinenti.', c.confirmed === true)
      + '<p class="tln-form-error" role="alert" hidden></p>'
      + '<div class="tln-toolbar"><button type="submit" class="btn-primary">Conserva verifica</button></div></form>';
  }

  /* ---------- details ---------- */

  function table(rows) {
    return '<table class="tln-table"><thead><tr><th>Grandezza</th><th>Valore</th></tr></thead><tbody>'
      + rows.map(([k, v]) => '<tr><th scope="row">' + esc(k) + '</th><td>' + esc(v) + '</td></tr>').join('') + '</tbody></table>';
  }

  function first(...values) {
    return values.map(text).find(Boolean) || '—';
  }

  function healthDetail(r) {
    const c = r.contextSnapshot || {};
    return table([
      ['Tipo', kind(r)],
      ['Mansione / sito', first(c.mans) + ' / ' + first(c.sito)],
      ['P / D / U / C / I', [r.p, r.D, r.U, r.C, r.I].map(fmt).join(' / ')],
      ['Tempo / d', fmt(r.timeMinutes) + ' min / ' + fmt(r.dist)],
      ['Rinal / Rcute / Rcum', [r.Rinal, r.Rcute, r.Rcum].map(fmt).join(' / ')],
      ['Classe', first(r.klass && r.klass.lab)],
      ['SDS / fonte', first(r.sdsReference, r.pSource, r.applicabilityReason)],
      ['Motivazione', first(r.referenceScenario, r.combinationReason, r.exclusionReason)],
    ]) + '<div class="tln-toolbar">' + button('analysisOpen', 'Apri nell’editor Salute', { 'data-record': U.recordKey('health', id(r)) }, 'btn-primary') + '</div>';
  }

  function safetyDetail(scenario, assessment) {
    const fields = (scenario.state && scenario.state.form && scenario.state.form.fields) || {};
    const a = assessment || {};
    const result = a.result && typeof a.result === 'object' && !a.result.notApplicable ? a.result : null;
    return table([
      ['Prodotto', first(fields.chemical)],
      ['LPO / LE / LC', result ? [result.overall && result.overall.value, result.LE, result.LC].map(fmt).join(' / ') : '—'],
      ['LR', fmt(result && result.LR)],
      ['Stato', first(a.status)],
      ['Verifiche', arr(a.hard).concat(arr(a.pending)).join('; ') || '—'],
    ]) + '<div class="tln-toolbar">' + button('analysisOpen', 'Apri modulo Sicurezza', { 'data-record': U.recordKey('safety', scenario.id) }, 'btn-primary') + '</div>';
  }

  root.TLNAnalysisHtml = Object.freeze({
    view, groupsDialog, scopeForm, gateDialog, prerequisitesDialog, preview, checkForm, healthDetail, safetyDetail,
    recordName, scenarioName,
  });
})(globalThis);
