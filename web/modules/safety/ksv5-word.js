/* The safety report (DOCX) of a safety dossier: `KSV5Word.create(block, mode, status)` with
   the four modes and the two export statuses. "EMESSO" is refused while any automatic check of
   the dossier or of the scenarios in scope is open; "BOZZA" always produces the document and
   reports the open checks. Chapters carry no numbering, the table of contents links to the
   chapters' bookmarks, there is no page number, attachments are references, names are never
   signatures. The scenario's judgement ("Giudizio dello scenario" and its paragraph) closes
   each scenario sheet, after the 44-question detail.
   Publishes KSV5Word. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const X = root.KSV5Docx;
  const M = root.KSV5WordMethod;
  const W = root.KSV5WordData;
  const C = root.KSCatalogue;
  const Q = root.KSQualify;
  const R = root.KSV5Review;
  const B = root.KSV5Block;
  const P = root.KSPlan;
  const D = root.KSV5Data;
  const { p, bullet } = X;

  const REGISTER_LIMIT = 150;
  const MSG_MODE = 'Documento non previsto: ';
  const MSG_STATUS = 'Stato di esportazione non previsto: ';

  const label = (pairs, key) => (pairs.find(([k]) => k === key) || [])[1];
  const filled = (v) => v !== undefined && v !== null && String(v).trim() !== '';
  const orNot = (v) => (filled(v) ? String(v) : U.NOT_REGISTERED);
  const joined = (parts) => parts.filter(filled).join(' · ');
  const h2 = (doc, text) => doc.heading(text, 2);

  /* ---------- scope and emission ---------- */

  /** The dossier's checks, then each scenario's blocking and open checks prefixed by its name. */
  function completeness(block) {
    const out = B.projectIssues(block).slice();
    block.scenarios.forEach((scene) => {
      const a = R.assess(scene);
      a.hard.concat(a.pending).forEach((m) => out.push(scene.name + ': ' + m));
    });
    return out;
  }

  /** The block limited to the scenarios the mode covers, with the assessments and the register. */
  function prepare(value, mode, status) {
    if (!label(W.MODES, mode)) throw new Error(MSG_MODE + String(mode));
    if (!label(W.STATUSES, status)) throw new Error(MSG_STATUS + String(status));
    const full = B.normalizeBlock(value);
    const activeOnly = mode === 'single' || mode === 'technical';
    const block = U.deepCopy(full);
    if (activeOnly) block.scenarios = block.scenarios.filter((s) => s.id === block.activeId);
    const register = completeness(block);
    if (status === 'EMESSO' && register.length) {
      throw new Error('Emissione non consentita: ' + register.length + ' verifiche automatiche aperte. Esportare in BOZZA oppure completare:\n'
        + register.slice(0, REGISTER_LIMIT).map((m) => '• ' + m).join('\n'));
    }
    const scenes = block.scenarios.map((scene, i) => ({ scene, a: R.assess(scene), number: i + 1 }));
    const excluded = activeOnly ? full.scenarios.filter((s) => s.id !== full.activeId).map((s) => s.name) : [];
    return { block, mode, status, scenes, register, excluded, charts: root.KSV5Charts.chartSpecs(block, R.assess) };
  }

  /* ---------- texts of a scenario ---------- */

  function numeric(a) {
    return a.result && !a.result.notApplicable ? a.result : null;
  }

  function lrText(result) {
    return 'LR ' + result.LR + ' · Classe ' + result.riskClass.number + ' — ' + result.riskClass.description;
  }

  function outcome(a) {
    const r = numeric(a);
    if (r) return { text: lrText(r), fill: M.CLASS_FILL[r.riskClass.number] };
    if (a.result && a.result.notApplicable) return { text: 'Non applicabile — ' + a.result.reason };
    if (a.hard.length) return { text: 'Dati non calcolabili: ' + a.hard.join(' ') };
    return { text: 'Valutazione non ancora calcolata.' };
  }

  function scaleText(scale, value, rationale) {
    const entry = scale.find((s) => String(s.value) === String(value));
    return (entry ? entry.label : orNot(value)) + '\nMotivazione: ' + orNot(rationale);
  }

  /* ---------- front matter ---------- */

  /** Width and height of a PNG from its header (bytes 16–23). */
  function pngSize(base64) {
    const bytes = root.atob(base64.slice(0, 44));
    const n = (i) => ((bytes.charCodeAt(i) << 24) | (bytes.charCodeAt(i + 1) << 16) | (bytes.charCodeAt(i + 2) << 8) | bytes.charCodeAt(i + 3)) >>> 0;
    return { width: n(16), height: n(20) };
  }

  function cover(doc, plan) {
    const { block } = plan;
    const logo = B.isPngDataUrl(block.company.logo) ? block.company.logo.slice(block.company.logo.indexOf(',') + 1) : null;
    const size = logo ? pngSize(logo) : null;
    return (logo && size.width && size.height ? doc.picture(logo, size.width, size.height, 'Logo aziendale', 2400) : '')
      + p(W.COVER.kicker, { color: '526775', size: 22, before: 400 })
      + p(W.COVER.title, { style: 'KSTitle' }) + p(W.COVER.subtitle, { size: 26, color: '0B6B72' })
      + p(orNot(block.company.name), { bold: true, size: 28, before: 480 }) + p(orNot(block.company.site))
      + p('Documento: ' + label(W.MODES, plan.mode) + ' · Codice ' + orNot(block.document.code) + ' · Revisione ' + orNot(block.document.revision)
        + ' · Data ' + U.formatDate(block.document.date, U.NOT_REGISTERED), { before: 240 })
      + p('Stato di esportazione: ' + label(W.STATUSES, plan.status), { bold: true })
      + p(plan.status === 'EMESSO' ? W.COVER.issued : W.COVER.draft, { style: 'KSNotice' }) + p(W.COVER.scope);
  }

  function exclusions(plan) {
    const scene = plan.scenes[0];
    return p('Documento limitato allo scenario attivo «' + (scene ? scene.scene.name : '') + '».'
      + (plan.excluded.length ? ' Esclusi dal documento: ' + plan.excluded.join('; ') + '.' : ' Il fascicolo non contiene altri scenari.'), { style: 'KSNotice' });
  }

  function dataChapter(doc, plan, chapter) {
    const { company, document } = plan.block;
    const rows = D.COMPANY_FIELDS.map(([key, text]) => [text, company[key]])
      .concat(D.DOCUMENT_FIELDS.map(([key, text, kind]) => [text, kind === 'date' ? U.formatDate(document[key], '') : document[key]]))
      .concat([['Stato di emissione del fascicolo', document.status], ['Stato di esportazione', label(W.STATUSES, plan.status)]]);
    return doc.heading(chapter.title, 1, chapter.anchor) + doc.table(['Voce', 'Dato registrato'], rows, [38, 62])
      + p('I nominativi sono riportati come dati anagrafici e non costituiscono firma.', { size: 18, color: '526775' });
  }

  function contents(doc, chapters, anchor) {
    return doc.heading('INDICE', 1, anchor, false) + chapters.map((c) => doc.anchorLink(c.title, c.anchor)).join('');
  }

  /* ---------- chapters of the dossier ---------- */

  function checklist(doc, plan, chapter) {
    const fill = { 'Sì': 'DFF4E8', 'N.P.': 'EEF3F6', No: 'FFD9B8', 'Da verificare': 'FFF0B8' };
    const rows = plan.block.checklist.map((item, i) => [String(i + 1), item.text, { text: item.status, fill: fill[item.status] }, orNot(item.evidence)]);
    return doc.heading(chapter.title, 1, chapter.anchor) + doc.table(['N.', 'Verifica', 'Stato', 'Evidenza'], rows, [7, 48, 15, 30]) + p(W.CHECKLIST_NOTE);
  }

  function scenarioTable(doc, plan) {
    const rows = plan.scenes.map(({ scene, a }) => {
      const f = scene.state.form.fields;
      const r = numeric(a);
      return [scene.name, joined([f.job, scene.review.fields.area]), joined([f.chemical, scene.review.fields.sds]),
        { text: a.status + '\n' + (r ? 'LR ' + r.LR + ' — ' + r.riskClass.description + ' (nel modello)' : outcome(a).text), fill: r ? M.CLASS_FILL[r.riskClass.number] : undefined }];
    });
    return doc.table(['Scenario', 'Mansione / area', 'Prodotto / SDS', 'Stato / LR'], rows, [24, 24, 24, 28]);
  }

  function scenarioData(doc, plan, chapter) {
    return doc.heading(chapter.title, 1, chapter.anchor) + scenarioTable(doc, plan);
  }

  /** The eight dashboard figures of the scenarios in scope (no aggregate LR is computed). */
  function indicators(doc, plan, chapter) {
    const scenes = plan.scenes;
    const numericOnes = scenes.filter(({ a }) => numeric(a));
    const items = scenes.flatMap(({ scene }) => P.planItems(scene.state.plan));
    const today = U.todayIso();
    const rows = [
      ['Scenari', scenes.length], ['Con calcolo numerico', numericOnes.length], ['Da integrare', scenes.filter(({ a }) => !a.ready).length],
      ['LR massimo numerico', numericOnes.length ? Math.max(...numericOnes.map(({ a }) => a.result.LR)) : U.MISSING],
      ['Classi numeriche 3–4', numericOnes.filter(({ a }) => a.result.riskClass.number >= 3).length],
      ['Azioni aperte', items.filter((it) => it.status !== 'Completata').length],
      ['Azioni scadute', scenes.reduce((n, { scene }) => n + P.overdueItems(scene.state.plan, today).length, 0)],
      ['Post documentati', scenes.filter(({ a }) => a.post).length],
    ].map(([k, v]) => [k, String(v)]);
    return doc.heading(chapter.title, 1, chapter.anchor)
      + p('La sintesi direzionale non sostituisce il fascicolo analitico: le schede scenario, le 44 verifiche e le evidenze restano nel documento completo.', { style: 'KSNotice' })
      + doc.table(['Indicatore', 'Valore'], rows, [60, 40])
      + p('I valori numerici comprendono le bozze calcolabili e non attestano completezza o conformità. Nessuna media degli LR viene usata come rischio aziendale.')
      + h2(doc, 'Scenari valutati') + doc.table(['Scenario', 'Stato ed esito numerico'], plan.scenes.map(({ scene, a }) => {
        const o = outcome(a);
        return [scene.name, { text: a.status + '\n' + o.text, fill: o.fill }];
      }), [35, 65]);
  }

  function charts(doc, plan, chapter, pictures) {
    return doc.heading(chapter.title, 1, chapter.anchor) + p(W.CHARTS_NOTICE)
      + plan.charts.map((spec, i) => {
        const pic = pictures[i];
        return h2(doc, spec.title) + (pic ? doc.picture(pic.base64, pic.width, pic.height, spec.title) : '')
          + doc.table(['Voce', spec.unit], spec.rows.map((r) => [r.label, U.formatNumber(r.value)]), [70, 30]);
      }).join('');
  }

  function questionRows(scene, a) {
    const trace = a.result && !a.result.notApplicable ? a.result.trace : null;
    const suspended = a.result && a.result.notApplicable;
    const answers = scene.state.form.answers || {};
    return C.QUESTIONS.map((q) => {
      const n = q.number;
      const review = scene.review.questions[n] || {};
      const answer = C.ANSWERS.includes(answers[n]) ? C.ANSWER_LABEL[answers[n]] : 'Senza risposta';
      const check = review.verified === true ? 'Confermata' : 'Da confermare';
      let qualification;
      let fill;
      let matched = [];
      const row = trace ? trace.find((t) => t.qNum === n) : null;
      if (row) {
        const key = row.manual || row.qualification;
        const unmatched = P.isUnmatched(row) && !row.manual;
        qualification = (unmatched ? 'Da qualificare' : Q.traceQualificationDisplay(row)) + (row.manual ? ' · integrazione del valutatore' : '') + '\n' + row.rule;
        fill = M.QUAL_FILL[unmatched ? 'DaQualificare' : key];
        matched = row.matchedCodes || [];
      } else if (suspended && n > 1) {
        qualification = 'Non valutata: questionario sospeso dalla domanda 1.';
      } else if (suspended) {
        qualification = 'Domanda di applicabilità: questionario sospeso.';
      } else {
        qualification = 'Non calcolata.';
      }
      const evidence = orNot(review.evidence) + '\n' + (matched.length ? 'Codici: ' + matched.join(', ') : 'Nessun codice determinante');
      return [q.text, answer + ' · ' + check, { text: qualification, fill }, evidence];
    });
  }

  function scenarioSheet(doc, plan, item, chapter) {
    const { scene, a } = item;
    const f = scene.state.form.fields;
    const rf = scene.review.fields;
    const r = numeric(a);
    const context = [
      ['Mansione / gruppo', f.job], ['Sostanza / prodotto', f.chemical], ['Area / fase', joined([rf.area, rf.phase])],
      ['Fornitore / SDS', joined([rf.supplier, rf.sds])], ['Quantità / contenitori', rf.quantity], ['Persone coinvolte / frequenza', joined([rf.persons, rf.frequency])],
      ['Condizioni operative', rf.conditions], ['Parametri e anomalie', f.scenarioNotes], ['Applicabilità motivata', rf.applicability],
      ['Verifica', joined([rf.reviewer, U.formatDate(rf.reviewDate, '')])], ['Raccordi specialistici', rf.specialist],
    ].map(([k, v]) => [k, orNot(v)]);
    const description = new Map(C.H_PHRASES.map((h) => [h.code, h.description]));
    const codes = (scene.state.form.selectedH || []).map((c) => [c, description.get(c) || 'Codice non compreso nella selezione operativa']);
    const result = [['Stato', a.status], ['Esito numerico', outcome(a)], ['Controlli confermati', a.reviewed + ' / ' + a.total]];
    if (r) {
      const raw = a.raw;
      result.push(['LE e motivazione', scaleText(C.LE_SCALE, f.le, f.leRationale)], ['LC e motivazione', scaleText(C.LC_SCALE, f.lc, f.lcRationale)],
        ['LPO', r.overall.value + ' — ' + C.QUAL_LABEL[r.overall.qualification]], ['Regola di sintesi', r.overall.rule],
        ['Formula', 'LPO × LE × LC = ' + r.overall.value + ' × ' + r.LE + ' × ' + r.LC + ' = ' + r.LR],
        ['Risultato del motore storico', lrText(raw)],
        ['Integrazione tecnica', raw.LR === r.LR && raw.overall.value === r.overall.value
          ? 'Nessuna modifica aritmetica rispetto al motore 4.7.'
          : 'Con le qualifiche confermate dal valutatore: ' + lrText(r) + '.']);
    }
    const open = a.hard.concat(a.pending);
    const notApplicable = a.result && a.result.notApplicable;
    return doc.heading(chapter.title, 1, chapter.anchor)
      + doc.table(['Contesto', 'Dato registrato'], context, [32, 68])
      + h2(doc, 'Indicazioni H/EUH selezionate') + doc.table(['Codice', 'Descrizione'], codes, [18, 82])
      + h2(doc, 'Risultato e controllo documentale') + doc.table(['Voce', 'Esito'], result, [32, 68])
      + (open.length ? p('Verifiche aperte dello scenario:', { bold: true }) + open.map(bullet).join('') : p(W.NO_FINDINGS))
      + (r ? h2(doc, 'Matrice specifica — LC ' + r.LC) + M.lrMatrix(doc, r.LC, { lpo: r.overall.value, le: r.LE }) : '')
      + h2(doc, 'Dettaglio domanda per domanda — tutte le 44 verifiche')
      + (notApplicable ? p('Tutte le risposte registrate sono riportate, ma non sono state valutate: la domanda 1 non è “Sì” e il questionario è sospeso.', { style: 'KSNotice' }) : '')
      + doc.table(['N. / domanda', 'Risposta e verifica', 'Qualifica / regola', 'Evidenza / codici'], questionRows(scene, a), [40, 16, 24, 20])
      + p('Giudizio dello scenario', { style: 'KSHeading2' }) + p(orNot(rf.conclusion));
  }

  function improvementPlan(doc, plan, chapter) {
    const blocks = plan.scenes.flatMap(({ scene }) => P.planItems(scene.state.plan).map((it) => h2(doc, scene.name + ' — domanda ' + it.qNum)
      + doc.table(['Voce', 'Registrazione'], [
        ['Carenza', it.deficiency],
        ['Qualifica / priorità', { text: (C.QUAL_LABEL[it.qualification] || it.qualification) + ' / ' + orNot(it.priority), fill: M.QUAL_FILL[it.qualification] }],
        ['Misura proposta', it.action], ['Responsabile / scadenza', joined([it.responsible, U.formatDate(it.deadline, '')])],
        ['Stato', it.status], ['Evidenza', it.notes], ['Efficacia dichiarata', it.verified === true ? 'Confermata' : 'Non confermata'],
        ['Verifica tecnica', joined([it.verifier, U.formatDate(it.verifiedDate, '')])],
      ].map(([k, v]) => [k, typeof v === 'object' ? v : orNot(v)]), [32, 68])));
    return doc.heading(chapter.title, 1, chapter.anchor)
      + (blocks.length ? blocks.join('') : p('Nessuna azione di miglioramento generata dagli scenari del documento.'));
  }

  function conclusions(doc, plan, chapter) {
    const d = plan.block.document;
    const rows = [
      ['Giudizio del valutatore', d.conclusions], ['Condizioni e limiti', d.limitations], ['Riesame', U.formatDate(d.reviewDate, '')],
      ['Eventi di riesame', d.reviewTriggers], ['Verifica dei riferimenti', d.lawCheck],
      ['Verifiche aperte', plan.register.length + ' — leggere le schede; non sono eliminate dallo stato di emissione.'],
    ].map(([k, v]) => [k, orNot(v)]);
    const register = plan.register.length
      ? h2(doc, 'Registro delle verifiche aperte') + doc.table(['N.', 'Verifica aperta'], plan.register.slice(0, REGISTER_LIMIT).map((m, i) => [String(i + 1), m]), [8, 92])
      : p('Nessun rilievo automatico; resta la validazione professionale.');
    return doc.heading(chapter.title, 1, chapter.anchor) + doc.table(['Voce', 'Registrazione'], rows, [32, 68]) + register
      + h2(doc, 'Condizioni di validità e aggiornamento') + W.VALIDITY.map(bullet).join('');
  }

  function signatures(doc, plan, chapter) {
    const { company, document } = plan.block;
    const rows = [['Datore di lavoro', company.employer], ['RSPP', company.rspp], ['Medico competente, ove nominato', company.mc],
      ['RLS / RLST — consultazione', company.rls], ['Valutatore', document.author]].map(([role, name]) => [role, orNot(name), { runs: '' }, { runs: '' }]);
    return doc.heading(chapter.title, 1, chapter.anchor) + p(W.SIGNATURES_INTRO)
      + doc.table(['Figura / funzione', 'Nominativo', 'Data', 'Firma da acquisire'], rows, [28, 32, 15, 25]) + p(W.SIGNATURES_NOTE)
      + p('Luogo e data: ' + orNot(company.site) + ', ' + U.formatDate(document.date, U.NOT_REGISTERED));
  }

  function references(doc, plan, chapter) {
    const attachments = plan.block.attachments.map((a) => ['Fascicolo', a.title, a.ref, a.date])
      .concat(plan.scenes.flatMap(({ scene }) => scene.attachments.map((a) => [scene.name, a.title, a.ref, a.date])))
      .map((r) => r.map(orNot));
    return doc.heading(chapter.title, 1, chapter.anchor) + h2(doc, 'Fonti ufficiali consultate')
      + W.REFERENCES.map(([ref, source, , url]) => p(X.run('[' + ref + '] ' + source + ' — ') + doc.externalLink('Fonte ufficiale', url),
        { raw: true, before: 0, after: 60 })).join('')
      + h2(doc, 'Avvertenze metodologiche') + W.WARNINGS.map(bullet).join('')
      + h2(doc, 'Allegati da richiamare') + doc.table(['Ambito', 'Documento', 'Riferimento / collocazione', 'Data / revisione'], attachments, [18, 32, 32, 18])
      + p(W.ATTACHMENTS_NOTE);
  }

  /* ---------- the document ---------- */

  const chapter = (key, title) => ({ key, title, anchor: 'KS_' + key });

  /** Chapters of a mode, in order: { key, title, anchor, build(doc, plan, chapter, pictures) }. */
  function chaptersOf(plan) {
    const sheets = plan.scenes.map((item) => Object.assign(chapter('scheda_' + item.number, 'Scheda scenario ' + item.number + ' — ' + item.scene.name),
      { build: (doc, pl, ch) => scenarioSheet(doc, pl, item, ch) }));
    const all = {
      data: Object.assign(chapter('dati', 'DATI AZIENDALI E DEL DOCUMENTO'), { build: dataChapter }),
      framework: Object.assign(chapter('quadro', 'QUADRO NORMATIVO E DOCUMENTALE'), { build: (doc, pl, ch) => M.framework(doc, ch) }),
      codes: Object.assign(chapter('codici', 'INDICAZIONI H/EUH AI FINI DELLA SICUREZZA'), { build: (doc, pl, ch) => M.hazardStatements(doc, ch) }),
      method: Object.assign(chapter('metodo', 'METODOLOGIA DI VALUTAZIONE'), { build: (doc, pl, ch) => M.method(doc, ch) }),
      matrices: Object.assign(chapter('matrici', 'MATRICI COLORATE DEL LIVELLO DI RISCHIO'), { build: (doc, pl, ch) => M.matrices(doc, ch) }),
      measures: Object.assign(chapter('misure', 'INTERPRETAZIONE, MISURE E PRIORITÀ'), { build: (doc, pl, ch) => M.measures(doc, ch) }),
      checklist: Object.assign(chapter('checklist', 'CHECKLIST DOCUMENTALE E TECNICA'), { build: checklist }),
      rules: Object.assign(chapter('regole', 'APPENDICE B - REGOLE DI QUALIFICAZIONE'), { build: (doc, pl, ch) => M.qualificationRules(doc, ch) }),
      scenarios: Object.assign(chapter('scenari', 'DATI DELLO SCENARIO VALUTATO'), { build: scenarioData }),
      indicators: Object.assign(chapter('quadro_aziendale', 'QUADRO AZIENDALE E INDICATORI'), { build: indicators }),
      charts: Object.assign(chapter('grafici', 'Dashboard, KPI e grafici'), { build: charts }),
      plan: Object.assign(chapter('piano', 'Piano di miglioramento'), { build: improvementPlan }),
      conclusions: Object.assign(chapter('conclusioni', 'CONCLUSIONI'), { build: conclusions }),
      signatures: Object.assign(chapter('firme', 'FIRME E CONSULTAZIONE'), { build: signatures }),
      references: Object.assign(chapter('riferimenti', 'RIFERIMENTI E NOTE FINALI'), { build: references }),
      forms: Object.assign(chapter('facsimili', 'Registrazioni future — facsimili'), { build: (doc, pl, ch) => M.forms(doc, ch) }),
    };
    const pick = (keys) => keys.flatMap((k) => (k === 'sheets' ? sheets : [all[k]]));
    if (plan.mode === 'summary') return pick(['data', 'indicators', 'charts', 'plan', 'conclusions', 'signatures']);
    if (plan.mode === 'technical') return pick(['scenarios', 'sheets', 'plan', 'charts', 'checklist', 'conclusions']);
    return pick(['data', 'framework', 'codes', 'method', 'matrices', 'measures', 'checklist', 'rules', 'scenarios', 'charts', 'sheets',
      'plan', 'conclusions', 'signatures', 'references', 'forms']);
  }

  /**
   * The body XML of the document. `pictures`: one { base64, width, height } per chart
   * definition of the plan (missing ones are left out).
   */
  function body(doc, plan, pictures) {
    const chapters = chaptersOf(plan);
    const listed = chapters.filter((c) => c.key !== 'dati');
    let front;
    if (plan.mode === 'technical') {
      const d = plan.block.document;
      front = p('Relazione tecnica — estratto (44 domande)', { style: 'KSTitle', before: 0 })
        + p('Estratto dello scenario attivo dal fascicolo ' + orNot(plan.block.name) + ' · codice ' + orNot(d.code) + ' · revisione ' + orNot(d.revision)
          + ' · stato di esportazione ' + label(W.STATUSES, plan.status) + '.') + exclusions(plan) + contents(doc, listed, 'KS_indice');
      return front + listed.map((c) => c.build(doc, plan, c, pictures)).join('');
    }
    front = cover(doc, plan) + (plan.mode === 'single' ? exclusions(plan) : '');
    const data = chapters[0];
    return front + data.build(doc, plan, data, pictures) + contents(doc, listed, 'KS_indice')
      + listed.map((c) => c.build(doc, plan, c, pictures)).join('');
  }

  /** The chart definitions drawn as PNG pictures with the engine's chart drawing. */
  function drawPictures(plan) {
    return plan.charts.map((spec) => {
      const canvas = root.KSV5Charts.drawChart(spec);
      const url = canvas.toDataURL('image/png');
      return { base64: url.slice(url.indexOf(',') + 1), width: canvas.width, height: canvas.height };
    });
  }

  /**
   * Builds the report of `block` in `mode` ("full", "single", "technical", "summary") with the
   * export `status` ("BOZZA" or "EMESSO"); resolves to the DOCX Blob. Refusals throw.
   */
  async function create(block, mode, status) {
    const plan = prepare(block, mode, status);
    const doc = X.createDocument();
    const xml = body(doc, plan, drawPictures(plan));
    return doc.pack(xml, {
      title: W.COVER.title + ' — ' + label(W.MODES, mode),
      author: filled(plan.block.document.author) ? plan.block.document.author : 'Valutatore',
      description: label(W.STATUSES, status) + ' — valutazione del rischio chimico per la sicurezza, verifica professionale richiesta',
    });
  }

  /** "DVR_Sicurezza_" + dossier name (letters, digits, "_" and "-") + mode + ".docx". */
  function fileName(block, mode) {
    const name = String((block && block.name) || 'fascicolo').replace(/[^A-Za-z0-9_-]/g, '_').slice(0, 80);
    return 'DVR_Sicurezza_' + name + '_' + mode + '.docx';
  }

  root.KSV5Word = Object.freeze({ create, prepare, completeness, body, fileName, pngSize });
})(globalThis);
