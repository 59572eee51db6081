/* Result tables of the health engine, laid out for Word: the quick table of the worst numeric
   result, the project summary and the detail table of one record. Pure: records and context in,
   escaped HTML out; every cell carries its look inline. Publishes MVResults. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const D = root.MVData;
  const W = root.MVWordDoc;
  const L = W.LOOK;
  const esc = (v) => U.escapeHtml(v);
  const fmt = (v) => root.mv32Format(v);
  const P = () => root.MVProfessional;

  /** A stored value as it is, or "—" when missing. */
  function plain(v) {
    return v === null || v === undefined || v === '' || (typeof v === 'number' && !Number.isFinite(v)) ? U.MISSING : String(v);
  }
  function day(v) {
    return v ? U.formatDate(v, String(v)) : U.MISSING;
  }
  function or(v) {
    return v === null || v === undefined || String(v).trim() === '' ? U.MISSING : String(v);
  }

  const th = (html, span) => '<th style="' + L.th + '"' + (span ? ' colspan="' + span + '"' : '') + '>' + html + '</th>';
  const td = (html, extra) => '<td style="' + L.td + (extra || '') + '">' + html + '</td>';
  const row = (label, html) => '<tr>' + th(esc(label)) + td(html) + '</tr>';
  const table = (rows) => '<table class="mv-word-table" style="' + L.table + '"><colgroup><col style="width:30%"><col></colgroup><tbody>'
    + rows.join('') + '</tbody></table>';
  const bullets = (items) => items.map((i) => '<div>' + esc('• ' + i) + '</div>').join('');

  function isNumeric(r) {
    return r.applicability === 'applicable' && typeof r.Rcum === 'number' && Number.isFinite(r.Rcum);
  }

  function worst(records) {
    let best = null;
    for (const r of records) if (isNumeric(r) && (!best || r.Rcum > best.Rcum)) best = r;
    return best;
  }

  // Class colours, inline so that a copy pasted into Word keeps them.
  const COLOURS = { green: ['#16a34a', '#fff'], orange: ['#eab308', '#111'], red: ['#b91c1c', '#fff'] };

  function badge(klass) {
    const [bg, fg] = COLOURS[klass.cls] || ['#6b7280', '#fff'];
    return '<span class="mv-badge ' + esc(klass.cls || '') + '" style="background:' + bg + ';color:' + fg
      + ';font-weight:bold;padding:1px 6px;">' + esc(klass.lab) + '</span>';
  }

  // ---- quick table -------------------------------------------------------------------------

  function quickTable(records, context) {
    const r = worst(records);
    if (!r) return '<p>Nessun risultato numerico: consultare le esclusioni registrate.</p>';
    const c = context || {};
    const klass = root.classify(r.Rcum);
    const ref = '<div>Mansione: ' + esc(or(c.mans)) + '</div><div>Reparto: ' + esc(or(c.sito)) + '</div>'
      + (c.data ? '<div>Data: ' + esc(day(c.data)) + '</div>' : '');
    return '<table class="mv-word-table" style="' + L.table + '"><colgroup><col style="width:30%"><col></colgroup><tbody>'
      + '<tr>' + th('VALUTAZIONE DEL RISCHIO CHIMICO PER LA SALUTE DEI LAVORATORI MEDIANTE METODOLOGIA<br>Mo.Va.Ris.Ch', 2) + '</tr>'
      + row('RIFERIMENTO:', ref)
      + '<tr>' + th('R<sub>inal</sub> / R<sub>cute</sub> / R<sub>cum</sub>') + td(esc(fmt(r.Rinal)) + ' / ' + esc(fmt(r.Rcute)) + ' / <b>' + esc(fmt(r.Rcum)) + '</b>') + '</tr>'
      + row('Valore di rischio', badge(klass))
      + row('Classificazione', '<b style="color:' + (COLOURS[klass.cls] || ['#111'])[0] + ';">' + esc(klass.full) + '</b>')
      + '</tbody></table>';
  }

  // ---- summary -----------------------------------------------------------------------------

  function substitutionText(c) {
    const opt = D.SUBSTITUTION.find((o) => o.value === c.substitutionStatus);
    return (opt ? opt.label : or(c.substitutionStatus)) + ' — ' + or(c.substitutionEvidence);
  }

  function contextTable(c) {
    return '<table class="mv-word-table" style="' + L.table + '"><colgroup><col style="width:30%"><col></colgroup><tbody>'
      + '<tr>' + th('Contesto e prerequisiti', 2) + '</tr>'
      + row('Mansione / sito / data', esc(or(c.mans) + ' · ' + or(c.sito) + ' · ' + day(c.data)))
      + row('Misure generali preliminari', esc((c.generalMeasures ? 'Confermate' : 'Non confermate') + ' — ' + or(c.generalEvidence)))
      + row('Eliminazione/sostituzione', esc(substitutionText(c)))
      + '</tbody></table>';
  }

  function summaryBlock(r, i) {
    const forced = !!r.forcedRegistration;
    const rows = [
      '<tr>' + th(esc('Valutazione ' + (i + 1) + (forced ? ' — ⚠ documentazione incompleta' : '')), 2) + '</tr>',
      row('Voce / modello / tipo', '<b>' + esc(or(r.nome)) + '</b><br>' + esc(P().modelText(r) + ' · ' + P().typeText(r))),
      row('H/EUH e P', esc(or(r.h) + ' · P=' + plain(r.p))),
      row('Esposizione', esc('Einal=' + plain(r.Einal) + ' · Ecute=' + plain(r.Ecute))),
      row('Rischio', esc('Rinal=' + plain(r.Rinal) + ' · Rcute=' + plain(r.Rcute) + ' · ') + '<b>' + esc('Rcum=' + plain(r.Rcum)) + '</b>'),
      row('Esito', '<b>' + esc(or(r.klass && r.klass.lab)) + '</b><br>' + esc(or(r.klass && r.klass.full))),
    ];
    if (forced) {
      rows.push('<tr>' + th('Carenze da integrare') + td('<b>DOCUMENTAZIONE DA COMPLETARE</b>' + bullets(r.forcedIssues || []), 'background:#fef9c3;') + '</tr>');
    }
    return rows.join('');
  }

  function summary(records, context) {
    if (!records.length) return '<p>Nessun record.</p>';
    const c = context || {};
    const note = root.MVForm.methodNote(records);
    const noteTable = '<table class="mv-word-table" style="' + L.table + '"><tbody><tr>' + th('Nota metodologica di sintesi') + '</tr>'
      + note.map((line) => '<tr>' + td(esc('• ' + line)) + '</tr>').join('') + '</tbody></table>';
    const gap = '<tr><td colspan="2" style="border:1pt solid #000;padding:0;height:6px;font-size:4px;">&nbsp;</td></tr>';
    const blocks = records.map(summaryBlock).join(gap);
    return contextTable(c) + noteTable
      + '<table class="mv-word-table" style="' + L.table + '"><colgroup><col style="width:30%"><col></colgroup><tbody>'
      + '<tr>' + th('Riepilogo sintetico della valutazione', 2) + '</tr>' + blocks + '</tbody></table>';
  }

  /** Plain text of the summary: one tab-separated line per record. */
  function summaryText(records) {
    return records.map((r) => [or(r.nome), or(r.cas), or(r.h), plain(r.p), plain(r.Einal), plain(r.Ecute), plain(r.Rinal),
      plain(r.Rcute), plain(r.Rcum), or(r.klass && r.klass.lab)].join('\t')).join('\n');
  }

  // ---- detail ------------------------------------------------------------------------------

  function contextRows(r, current) {
    const c = r.contextSnapshot || current || {};
    const rows = [row('Mansione:', esc(or(c.mans))), row('Reparto:', esc(or(c.sito))), row('Data:', esc(day(c.data))),
      row('Prerequisiti', esc('Misure generali: ' + (c.generalMeasures ? 'confermate' : 'non confermate') + ' — ' + or(c.generalEvidence))
        + '<br>' + esc('Eliminazione/sostituzione: ' + substitutionText(c)))];
    if (r.forcedRegistration) {
      rows.push(row('Stato documentale', '<b>REGISTRAZIONE FORZATA CON DOCUMENTAZIONE INCOMPLETA DA INTEGRARE</b>' + bullets(r.forcedIssues || [])));
    }
    return rows;
  }

  function label(group, value) {
    return P().labelValue(group, value);
  }

  function optionLabel(set, value) {
    const found = root.MVFormData.OPTIONS[set].find((o) => o.value === value);
    return found ? found.label : or(value);
  }

  function controlText(r, group) {
    const basis = r.controlValidation && r.controlValidation.basis;
    return esc(label('ctrl', r[group])) + (basis ? '<br>' + esc(basis) : '');
  }

  function activityRows(r, numeric) {
    const rows = [
      row('Materiale di partenza', esc(or(r.material))),
      row('Descrizione del processo', esc(or(r.processDescription))),
      row('Applicabilità', esc(or(r.applicabilityReason))),
      row('Processo / temperatura', esc(r.processType ? optionLabel('a_process_type', r.processType)
        + (U.isNum(r.operatingTemperature) ? ' · ' + U.formatUpTo(r.operatingTemperature, 2) + ' °C' : '') : U.MISSING)),
      row('Emissione', esc((r.emissionLevel ? label('emission', r.emissionLevel) : U.MISSING) + ' · ' + (r.emissionBasis ? optionLabel('a_emission_basis', r.emissionBasis) : U.MISSING))
        + '<br>' + esc(or(r.emissionReason)) + (r.emissionOverride ? '<br>Eccezione cautelativa confermata.' : '')),
    ];
    (r.agentsList || []).forEach((a, i) => {
      rows.push(row('Agente sviluppato ' + (i + 1), ['Agente: ' + or(a.name), 'H/EUH: ' + or(a.codes), 'Score: ' + (U.isNum(a.score) ? U.formatNumber(a.score, 2) : U.MISSING),
        'Pertinenza: ' + root.MVAgents.routeLabel(a.route), 'CMR/R: ' + root.MVAgents.cmrLabel(a.cmr), 'Fonte: ' + or(a.source), 'Note tecniche: ' + or(a.notes)]
        .map((t) => '<div>' + esc(t) + '</div>').join('')));
    });
    if (numeric) {
      rows.push(row('Determinazione P', esc('Agente determinante: ' + or(r.determiningAgent) + ' · score intrinseco ' + (U.isNum(r.intrinsicScoreMax) ? U.formatNumber(r.intrinsicScoreMax, 2) : U.MISSING)
        + ' · ' + or(r.processPBand))));
      rows.push(row('Quantità materiale', esc(plain(r.qtyValue) + ' kg/giorno → ' + or(r.qtyBis))));
      rows.push(row('Controllo', controlText(r, 'ctrlBis')));
    }
    return rows;
  }

  const PROPS = { solid: 'Solido/nebbie', low: 'Liquido a bassa volatilità', midHigh: 'Liquido a media/alta volatilità o polveri fini', gas: 'Stato gassoso' };

  function standardRows(r, numeric) {
    const rows = [
      row('CAS', esc(or(r.cas))),
      row('SDS / classificazione', esc(or(r.sdsReference))),
      row('H/EUH o scenario P', esc(or(r.h))),
      row('Screening C/M/R 1A–1B', esc(or(r.cmrStatus) + (r.cmrDetails ? ' · ' + r.cmrDetails : ''))),
    ];
    if (numeric) {
      rows.push(row('Proprietà / quantità', esc((PROPS[r.props] || or(r.props)) + ' · ' + plain(r.qtyValue) + ' kg/giorno → ' + or(r.qty))));
      rows.push(row('Uso / controllo', esc(label('uso', r.uso) + ' · ') + controlText(r, 'ctrl')));
      rows.push(row('Via cutanea', esc(or(r.skinRelevance) + ' · ' + label('contact', r.contact))));
    }
    return rows;
  }

  function outcomeRows(r, numeric) {
    if (!numeric) {
      return [row('Esclusione', '<b>' + esc(or(r.klass && r.klass.lab)) + '</b><br>' + esc(or(r.exclusionReason)))];
    }
    const indices = r.model === 'attivita' ? 'C=' + plain(r.C) + ' · I=' + plain(r.I)
      : 'D=' + plain(r.D) + ' · U=' + plain(r.U) + ' · C=' + plain(r.C) + ' · I=' + plain(r.I);
    const rows = [
      row('Scenario di riferimento', esc(or(r.referenceScenario))),
      row('P', esc(fmt(r.p))),
      row('Tempo / distanza', esc(plain(r.timeMinutes) + ' min/giorno → ' + or(r.time) + '; ' + plain(r.distanceMeters) + ' m → ' + or(r.dist))),
      row('Indici', esc(indices)),
      row('Einal / Ecute', esc(fmt(r.Einal) + ' / ' + fmt(r.Ecute))),
      row('Rinal / Rcute / Rcum', esc(fmt(r.Rinal) + ' / ' + fmt(r.Rcute) + ' / ') + '<b>' + esc(fmt(r.Rcum)) + '</b>'),
      row('Esito', '<b>' + esc(or(r.klass && r.klass.lab)) + '</b><br>' + esc(or(r.klass && r.klass.full))),
    ];
    if (r.recordType === 'combination') {
      rows.push(row('Origine combinazione', esc('Agente determinante: ' + or(r.combinationDeterminingName) + ' · tempo totale de-duplicato '
        + plain(r.timeMinutes) + ' min · sorgenti: ' + (r.combinationSourceNames || []).join(', ')) + '<br>' + esc('Criterio: ' + or(r.combinationReason))));
    }
    return rows;
  }

  /** The detail table of the record at list position `index` (from 0). */
  function detail(r, index, context) {
    if (r.recordType === 'additive') {
      return table(['<tr>' + th('Dettaglio risultato additivo', 2) + '</tr>', ...contextRows(r, context),
        row('Descrizione', esc(or(r.nome))),
        row('Sorgente diretta', esc(or(r.directName) + ' — R=' + plain(r.directR))),
        row('Sorgente a distanza', esc(or(r.indirectName) + ' — R=' + plain(r.indirectR))),
        row('Motivazione simultaneità', esc(or(r.additiveReason))),
        row('Formula', esc('R = ' + plain(r.directR) + ' + ' + plain(r.indirectR) + ' = ') + '<b>' + esc(fmt(r.Rcum)) + '</b>'),
        row('Esito', esc(or(r.klass && r.klass.full)))]);
    }
    const numeric = isNumeric(r);
    return table(['<tr>' + th(esc('Dettaglio valutazione #' + (index + 1)), 2) + '</tr>', ...contextRows(r, context),
      row('Modello / tipo record', esc(P().modelText(r) + ' · ' + P().typeText(r))),
      row('Voce', esc(or(r.nome))),
      ...(r.model === 'attivita' ? activityRows(r, numeric) : standardRows(r, numeric)),
      ...outcomeRows(r, numeric)]);
  }

  function details(records, context) {
    return records.map((r, i) => detail(r, i, context)).join('');
  }

  root.MVResults = Object.freeze({ worst, quickTable, summary, summaryText, detail, details });
})(globalThis);
