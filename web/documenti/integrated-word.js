/* The integrated DVR for chemical risk (DOCX), composed in the browser: the suite's own
   chapters (cover, clickable index, document control, company, common inventory, summary by
   group, charts, joined action plan), the bodies of the specialist documents of the two
   engines merged whole, the closing register by group and the conclusions with the signature
   table. Health R and safety LR are never combined; the document is always a draft. The
   dossier and the specialist packages are only read.
   Adds `build` to TLNWord (next to `markup`). */
(function (root) {
  'use strict';

  const U = root.TLNUtil;
  const M = () => root.TLNWord.markup;
  const X = () => root.TLNDocxMerge;

  const DOCX = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
  const WML = 'application/vnd.openxmlformats-officedocument.wordprocessingml.';
  const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/';
  const PKG = 'http://schemas.openxmlformats.org/package/2006/';
  const PRODUCT_LINE = 'TALVEN Desktop · versione 3.0.0';
  const CHART_BLOCK = 9;
  const LOGO_HEIGHT = 1300000;
  const LOGO_MAX_WIDTH = 2600000;

  const T = Object.freeze({
    titles: { health: 'RISCHIO CHIMICO PER LA SALUTE', safety: 'RISCHIO CHIMICO PER LA SICUREZZA', other: 'RISCHIO CHIMICO\nSALUTE E SICUREZZA' },
    documentOf: 'DOCUMENTO DI\nVALUTAZIONE DEI RISCHI',
    annex: 'Allegato specialistico al DVR aziendale\nValutazioni distinte, gestione e documentazione coordinate',
    draft: 'BOZZA — da riesaminare e sottoscrivere',
    healthPerimeter: 'Salute — MoVaRisCh 2026',
    safetyPerimeter: 'Sicurezza — LPO × LE × LC',
    example: 'ESEMPIO DIDATTICO — DATI FITTIZI\nNon utilizzare come valutazione aziendale reale.',
    registered: 'Documento generato dai dati registrati; verifica tecnica ed evidenze da completare.',
    indexTitle: 'Indice navigabile',
    indexIntro: 'Le parti specialistiche conservano struttura, terminologia e criteri dei rispettivi modelli. Le numerazioni interne, quando presenti, appartengono al singolo percorso.',
    controlTitle: 'Controllo documentale e prefazione',
    control1: 'Il fascicolo raccoglie in un unico documento le valutazioni disponibili del rischio chimico per la salute e per la sicurezza. Le conclusioni dei due percorsi restano autonome. R, Rinal, Rcute e Rcum del metodo MoVaRisCh non sono sommati, mediati o convertiti nell’indice LR del modello per la sicurezza.',
    control2: 'La valutazione prende a riferimento prodotti, materiali, processi, mansioni e condizioni operative registrati. Le classificazioni, i risultati e le verifiche aperte sono conservati; i dati mancanti e le esclusioni metodologiche non diventano esiti favorevoli. Il documento non sostituisce gli approfondimenti specifici per agenti C/M/R, atmosfere esplosive, incendio, pressione o altri rischi pertinenti.',
    control3: 'Le metodologie e le informazioni normative dei modelli forniti sono riprese nei capitoli specialistici. L’unificazione documentale non equivale a una revisione integrale del quadro normativo. I riferimenti devono essere verificati per sito e data di emissione.',
    control4: 'La presenza contemporanea di valori numerici favorevoli non dimostra da sola tutte le condizioni dell’art. 224, comma 2, del D.Lgs. 81/2008. Il giudizio professionale e l’adeguatezza delle misure restano da documentare.',
    companyTitle: 'Anagrafica e organizzazione',
    toSpecify: 'Da specificare',
    inventoryTitle: 'Inventario comune e collegamenti',
    inventoryIntro: 'Le voci non sono fuse per sola somiglianza del nome. L’inventario propone riferimenti comuni; classificazioni, score e condizioni applicative restano verificati separatamente nei moduli.',
    codesMissing: 'Indicazioni da verificare',
    sdsMissing: 'Fonte non registrata',
    confirmed: 'Identificazione confermata',
    unconfirmed: 'Identificazione da verificare',
    review: 'VALUTAZIONI DA RIESAMINARE',
    links: ' collegamenti',
    indicatorsTitle: 'Indicatori — scale separate',
    indicatorsIntro: 'I grafici sono letture descrittive di indici semiquantitativi. Non esprimono probabilità reali, percentuali di sicurezza né riduzioni del danno. Schede escluse e incomplete sono descritte nei capitoli specialistici.',
    noResult: 'Nessun risultato numerico pertinente.',
    planTitle: 'Piano integrato degli interventi',
    planIntro: 'Le azioni dei percorsi specialistici mantengono il proprio riferimento. Le azioni trasversali non riducono automaticamente alcun indice: attuazione ed efficacia devono essere riscontrate e la rivalutazione avviene nel metodo pertinente.',
    noActions: 'Non sono registrate azioni: verificare il piano professionale, senza dedurre assenza di necessità.',
    healthPart: 'PARTE SALUTE — metodo e valutazioni',
    safetyPart: 'PARTE SICUREZZA — metodo e valutazioni',
    healthMethod: 'Metodo MoVaRisCh 28/02/2026. Si conservano valutazioni Standard, Processi, sintesi, esclusioni e controlli della pratica.',
    safetyMethod: 'Metodo semiquantitativo LPO × LE × LC. Si conservano le 44 verifiche per scenario, qualifiche tecniche, misure e verifiche post pertinenti.',
    missingEntry: { health: 'PARTE SALUTE — non inclusa in questa esportazione', safety: 'PARTE SICUREZZA — non inclusa in questa esportazione' },
    missingNote: { health: 'Parte specialistica Salute non inclusa: ', safety: 'Parte specialistica Sicurezza non inclusa: ' },
    registerEntry: 'Registro conclusivo — mansioni, agenti e combinazioni',
    conclusionsTitle: 'Conclusioni integrate, verifiche e firme',
    conclusionsIntro: 'I giudizi sono riferiti ai dati registrati. L’adozione richiede la verifica delle fonti, delle condizioni reali, delle misure e degli approfondimenti pertinenti.',
    outside: 'Non incluso in questa esportazione.',
    partial: 'L’esportazione contiene un solo percorso: non costituisce una conclusione completa Salute e Sicurezza. ',
    findingsTitle: 'Rilievi aperti nel fascicolo',
    noCompliance: 'Non trasformare la mera assenza di errori automatici in un’attestazione di conformità. Gli allegati citati nei moduli sono richiamati, non necessariamente incorporati.',
    signaturesTitle: 'Sottoscrizioni e consultazione',
    signaturesNote: 'I nominativi non costituiscono firma, approvazione automatica o sottoscrizione digitale.',
    descriptionStart: 'BOZZA — ',
    descriptionEnd: ' — valutazioni distinte, verifica professionale richiesta',
  });

  /* ---------- values ---------- */

  const list = (value) => (Array.isArray(value) ? value : []);
  const obj = (value) => (value && typeof value === 'object' && !Array.isArray(value) ? value : {});
  const blank = (value) => value === null || value === undefined || String(value).trim() === '';
  const cell = (value) => M().cell(value);
  /** A date of the dossier in Italian form; other texts as written; missing → "Non registrato". */
  const date = (value) => (blank(value) ? U.NOT_REGISTERED : U.formatDate(value, String(value)));
  const joined = (values) => values.filter((v) => !blank(v)).join(' / ');

  function included(parts) {
    const kinds = new Set(list(parts).map((part) => obj(part).kind));
    return { health: kinds.has('health'), safety: kinds.has('safety') };
  }

  function scopeTitle(mode) {
    return T.titles[mode === 'health' || mode === 'safety' ? mode : 'other'];
  }

  /* ---------- front chapters ---------- */

  function logo(company, b) {
    const l = obj(company.logo);
    const width = Number(l.width);
    const height = Number(l.height);
    if (blank(l.base64) || !(width > 0) || !(height > 0)) return '';
    let cx = LOGO_HEIGHT * width / height;
    let cy = LOGO_HEIGHT;
    if (cx > LOGO_MAX_WIDTH) {
      cy = LOGO_MAX_WIDTH * height / width;
      cx = LOGO_MAX_WIDTH;
    }
    return b.addImage(String(l.base64).replace(/^data:[^,]*,/, ''), 'Logo aziendale', Math.round(cx), Math.round(cy));
  }

  function cover(ctx, inc, b) {
    const p = obj(ctx.project);
    const company = obj(p.company);
    const d = obj(p.document);
    const perimeter = [inc.health ? T.healthPerimeter : '', inc.safety ? T.safetyPerimeter : ''].filter(Boolean).join(' + ');
    return b.p(PRODUCT_LINE, { size: 23, bold: true, color: '087A7E', before: 500, after: 1000 })
      + b.p(T.documentOf, { size: 50, bold: true, color: '102D43', after: 300 })
      + b.p(scopeTitle(ctx.mode), { size: 42, bold: true, color: '087A7E', after: 450 })
      + b.p(T.annex, { size: 23, after: 350 })
      + logo(company, b)
      + b.table(['Identificazione', 'Dati del documento'], [
        ['Azienda', company.name],
        ['Sito / unità produttiva', company.site],
        ['Codice / revisione', cell(d.code) + ' / ' + cell(d.revision)],
        ['Data / redattore', date(d.date) + ' / ' + cell(d.author)],
        ['Stato', T.draft],
        ['Perimetro', perimeter],
      ], [3200, 7000])
      + b.p(p.demonstration === true ? T.example : T.registered, { bold: true, size: 23, color: '9D303D', after: 100 });
  }

  function indexEntry(text, id) {
    const e = U.escapeXml;
    return '<w:p><w:pPr><w:spacing w:after="140"/></w:pPr><w:hyperlink w:anchor="TL_' + e(id) + '" w:history="1">'
      + '<w:r><w:rPr><w:color w:val="087A7E"/><w:sz w:val="22"/><w:u w:val="single"/></w:rPr><w:t xml:space="preserve">'
      + e(text) + '</w:t></w:r></w:hyperlink></w:p>';
  }

  /** The index; a path whose part could not be had is listed as not included, without a link. */
  function index(ctx, inc, b) {
    const missing = (kind) => (inc[kind] ? null : missingOf(ctx, kind));
    const entries = [
      [T.controlTitle, 101], [T.companyTitle, 102], [T.inventoryTitle, 103],
      ['Sintesi integrata per mansione', ctx.analysis ? 104 : null], [T.indicatorsTitle, 105], [T.planTitle, 106],
    ];
    let text = b.h(T.indexTitle, 100) + b.p(T.indexIntro)
      + entries.filter((entry) => entry[1] !== null).map(([label, id]) => indexEntry(label, id)).join('');
    for (const kind of ['health', 'safety']) {
      if (inc[kind]) text += indexEntry(kind === 'health' ? T.healthPart : T.safetyPart, kind === 'health' ? 201 : 202);
      else if (missing(kind)) text += b.p(T.missingEntry[kind], { bold: true, color: '9D303D', after: 140 });
    }
    if (ctx.analysis) text += indexEntry(T.registerEntry, 401);
    return text + indexEntry(T.conclusionsTitle, 301);
  }

  function control(ctx, b) {
    const d = obj(obj(ctx.project).document);
    return b.h(T.controlTitle, 101) + b.p(T.control1) + b.p(T.control2)
      + b.table(['Campo', 'Contenuto'], [
        ['Perimetro', d.scope], ['Redatto da', d.author], ['Verificato da', d.reviewer],
        ['Approvazione da acquisire', d.approver], ['Riesame dei riferimenti', d.lawCheck],
        ['Eventi di aggiornamento', d.reviewTriggers], ['Data riesame programmata', blank(d.reviewDate) ? '' : date(d.reviewDate)],
      ], [2700, 7500])
      + b.p(T.control3) + b.p(T.control4);
  }

  function companyChapter(ctx, b) {
    const p = obj(ctx.project);
    const c = obj(p.company);
    return b.h(T.companyTitle, 102)
      + b.table(['Dato aziendale', 'Valore'], [
        ['Ragione sociale', c.name], ['Sito', c.site], ['Sede legale', c.legalAddress],
        ['Attività / ATECO', joined([c.activity, c.ateco])], ['Contatti', c.contacts], ['Lavoratori', c.workers],
        ['Datore di lavoro', c.employer], ['RSPP / ASPP', joined([c.rspp, c.aspp])], ['Medico competente', c.mc],
        ['RLS / RLST', c.rls], ['Dirigenti / preposti', c.managers], ['Emergenze', c.emergency],
      ], [3000, 7200])
      + b.table(['Gruppo omogeneo', 'Mansione', 'Sito / reparto'], list(p.groups).map(obj)
        .map((g) => [g.name, blank(g.job) ? T.toSpecify : g.job, g.site]), [3400, 3400, 3400]);
  }

  function inventoryRow(item) {
    const links = list(item.links).map(obj);
    const stale = links.some((link) => link.revision !== item.revision);
    return [
      [cell(item.id), cell(item.name), cell(item.kind)].join('\n'),
      [blank(item.codes) ? T.codesMissing : String(item.codes), blank(item.sds) ? T.sdsMissing : String(item.sds)].join('\n'),
      ['Rev. ' + cell(item.revision), item.verified === true ? T.confirmed : T.unconfirmed,
        stale ? T.review : links.length + T.links].join('\n'),
    ];
  }

  function inventory(ctx, b) {
    return b.h(T.inventoryTitle, 103) + b.p(T.inventoryIntro)
      + b.table(['ID / prodotto o processo', 'Classificazione / fonte', 'Revisione e stato'],
        list(obj(ctx.project).inventory).map(obj).map(inventoryRow), [3400, 4300, 2500]);
  }

  function chartBlocks(spec, b) {
    const labels = list(spec.labels);
    const values = list(spec.values);
    const title = (text) => b.p(text, { size: 26, bold: true, after: 90 });
    if (!labels.length) return title(spec.title) + b.p(T.noResult);
    let text = '';
    for (let at = 0; at < labels.length; at += CHART_BLOCK) {
      const blockLabels = labels.slice(at, at + CHART_BLOCK).map((l) => (l === null || l === undefined ? '' : String(l)));
      const blockValues = values.slice(at, at + CHART_BLOCK);
      text += title(spec.title)
        + M().chartPicture(b.addImage, spec.title, blockLabels, blockValues, spec.color, spec.sub)
        + b.table(['Valutazione', 'Indice'], blockLabels.map((label, i) => [label, blockValues[i]]), [7900, 2300]);
    }
    return text;
  }

  function indicators(ctx, inc, b) {
    const kept = list(ctx.charts).map(obj).filter((spec) => {
      const title = String(spec.title || '');
      return !(title.startsWith('Salute') && !inc.health) && !(title.startsWith('Sicurezza') && !inc.safety);
    });
    return b.h(T.indicatorsTitle, 105) + b.p(T.indicatorsIntro) + kept.map((spec) => chartBlocks(spec, b)).join('');
  }

  function actionPlan(ctx, inc, b) {
    const kept = list(ctx.actions).map(obj).filter((a) => a.origin === 'Integrata'
      || (a.origin === 'Salute' && inc.health) || (a.origin === 'Sicurezza' && inc.safety));
    const body = kept.length ? kept.map((a) => b.p(cell(a.title), { bold: true, size: 23, before: 160 })
      + b.table(['Elemento', 'Registrazione'], [
        ['Ambito', cell(a.origin) + ' — ' + cell(a.scope)],
        ['Responsabile / scadenza', cell(a.owner) + ' / ' + date(a.due)],
        ['Priorità / stato', cell(a.priority) + ' / ' + cell(a.status)],
        ['Evidenza', a.evidence],
        ['Efficacia: autore / data', cell(a.verifier) + ' / ' + date(a.verifiedDate)],
      ], [2800, 7400])).join('') : b.p(T.noActions);
    return b.h(T.planTitle, 106) + b.p(T.planIntro) + body;
  }

  /* ---------- closing chapters ---------- */

  function conclusions(ctx, inc, b) {
    const p = obj(ctx.project);
    const d = obj(p.document);
    const c = obj(p.company);
    const rows = [
      inc.health ? ['Salute', d.healthConclusion] : ['Salute fuori perimetro', T.outside],
      inc.safety ? ['Sicurezza', d.safetyConclusion] : ['Sicurezza fuori perimetro', T.outside],
      inc.health && inc.safety
        ? ['Giudizio integrato', d.integratedConclusion]
        : ['Nota del fascicolo aziendale — perimetro parziale', T.partial + cell(d.integratedConclusion)],
      ['Condizioni e limiti', d.limitations],
    ];
    return b.h(T.conclusionsTitle, 301) + b.p(T.conclusionsIntro)
      + b.table(['Percorso', 'Giudizio del valutatore'], rows, [2300, 7900])
      + b.p(T.findingsTitle, { bold: true, size: 26 })
      + b.table(['Ambito', 'Verifica da completare'], list(ctx.issues).map(obj).map((f) => [f.scope, f.issue]), [2900, 7300])
      + b.p(T.noCompliance)
      + b.p(T.signaturesTitle, { bold: true, size: 27, before: 220 })
      + b.table(['Figura / funzione', 'Nominativo', 'Data', 'Firma'], [
        ['Datore di lavoro', c.employer, '', ''], ['RSPP', c.rspp, '', ''], ['Medico competente, per competenza', c.mc, '', ''],
        ['RLS / RLST — consultazione', c.rls, '', ''], ['Valutatore', d.author, '', ''],
      ], [2800, 3500, 1400, 2500])
      + b.p(T.signaturesNote);
  }

  /** Why a path the scope asked for has no specialist part: the caller's reason, or null. */
  function missingOf(ctx, kind) {
    const found = list(ctx.missing).map(obj).find((m) => m.kind === kind);
    return found ? String(found.reason || '') : null;
  }

  function missingNotes(ctx, inc, b) {
    return ['health', 'safety'].filter((kind) => !inc[kind] && missingOf(ctx, kind) !== null)
      .map((kind) => b.p(T.missingNote[kind] + missingOf(ctx, kind), { bold: true, color: '9D303D', before: 200 })).join('');
  }

  /* ---------- package ---------- */

  function stylesPart() {
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles xmlns:w="' + M().NS.w + '">'
      + '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/><w:sz w:val="21"/></w:rPr></w:rPrDefault>'
      + '<w:pPrDefault><w:pPr><w:spacing w:after="100" w:line="260" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>'
      + '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>'
      + '<w:style w:type="paragraph" w:styleId="TLHeading1"><w:name w:val="TLN Titolo 1"/><w:basedOn w:val="Normal"/><w:qFormat/>'
      + '<w:pPr><w:keepNext/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:color w:val="0B6B72"/><w:sz w:val="30"/></w:rPr></w:style>'
      + '</w:styles>';
  }

  function coreProperties(ctx) {
    const e = U.escapeXml;
    const author = obj(obj(ctx.project).document).author;
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
      + '<cp:coreProperties xmlns:cp="' + PKG + 'metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/">'
      + '<dc:title>' + e(scopeTitle(ctx.mode).replace(/\n/g, ' ')) + '</dc:title>'
      + '<dc:creator>' + e(blank(author) ? 'Valutatore' : author) + '</dc:creator>'
      + '<dc:description>' + e(T.descriptionStart + String(ctx.mode || '') + T.descriptionEnd) + '</dc:description>'
      + '</cp:coreProperties>';
  }

  function contentTypes(state) {
    const e = U.escapeXml;
    const defaults = new Map([['rels', 'application/vnd.openxmlformats-package.relationships+xml'], ['xml', 'application/xml'], ['png', 'image/png']]);
    for (const [ext, type] of state.defaults) if (!defaults.has(ext)) defaults.set(ext, type);
    const overrides = new Map([
      ['/word/document.xml', WML + 'document.main+xml'], ['/word/styles.xml', WML + 'styles+xml'],
      ['/word/numbering.xml', WML + 'numbering+xml'], ['/word/settings.xml', WML + 'settings+xml'],
      ['/docProps/core.xml', 'application/vnd.openxmlformats-package.core-properties+xml'],
    ]);
    for (const [part, type] of state.overrides) overrides.set(part, type);
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="' + PKG + 'content-types">'
      + [...defaults].map(([ext, type]) => '<Default Extension="' + e(ext) + '" ContentType="' + e(type) + '"/>').join('')
      + [...overrides].map(([part, type]) => '<Override PartName="' + e(part) + '" ContentType="' + e(type) + '"/>').join('')
      + '</Types>';
  }

  function documentRelationships(state, pictures) {
    const e = U.escapeXml;
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="' + PKG + 'relationships">'
      + '<Relationship Id="rStyles" Type="' + REL + 'styles" Target="styles.xml"/>'
      + '<Relationship Id="rNumbering" Type="' + REL + 'numbering" Target="numbering.xml"/>'
      + '<Relationship Id="rSettings" Type="' + REL + 'settings" Target="settings.xml"/>'
      + pictures.relationships()
      + state.relationships.map((r) => '<Relationship Id="' + e(r.id) + '" Type="' + e(r.type) + '" Target="' + e(r.target) + '"'
        + (r.external ? ' TargetMode="External"' : '') + '/>').join('')
      + '</Relationships>';
  }

  function packageRelationships() {
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="' + PKG + 'relationships">'
      + '<Relationship Id="rDoc" Type="' + REL + 'officeDocument" Target="word/document.xml"/>'
      + '<Relationship Id="rCore" Type="' + PKG + 'relationships/metadata/core-properties" Target="docProps/core.xml"/>'
      + '</Relationships>';
  }

  /* ---------- composition ---------- */

  /**
   * The integrated DVR of `ctx` { project, mode, charts, actions, issues, analysis, missing } with
   * the specialist `parts` [{ kind: 'health' | 'safety', buffer: DOCX bytes }], health first.
   * `missing` lists the paths of the scope whose part could not be had, each { kind, reason }:
   * the index and a note say so. Resolves to a DOCX Blob.
   */
  async function build(ctx, parts) {
    const c = obj(ctx);
    const markup = M();
    const inc = included(parts);
    const zip = new root.JSZip();
    const pictures = markup.pictures(zip);
    const b = { p: markup.p, h: markup.h, table: markup.table, addImage: pictures.addImage };
    const appendix = root.TLNAnalysisWord;

    const front = cover(c, inc, b) + index(c, inc, b) + control(c, b) + companyChapter(c, b) + inventory(c, b)
      + appendix.summary(c, b) + indicators(c, inc, b) + actionPlan(c, inc, b);
    const doc = X().parse('<w:document ' + markup.DECLARATIONS + '><w:body>' + front + '</w:body></w:document>');
    const state = X().create(doc, zip,
      X().parse(stylesPart()), X().parse('<w:numbering xmlns:w="' + markup.NS.w + '"/>'));
    const append = (fragment) => { for (const el of markup.nodes(fragment, doc)) state.body.appendChild(el); };
    const standardSection = () => markup.nodes(markup.section(), doc)[0];

    const ordered = list(parts).map(obj).filter((part) => X().KINDS[part.kind]);
    if (ordered.length) append('<w:p><w:pPr>' + markup.section() + '</w:pPr></w:p>');
    for (const part of ordered) {
      const opening = part.kind === 'health'
        ? markup.h(T.healthPart, 201, false) + markup.p(T.healthMethod)
        : markup.h(T.safetyPart, 202, false) + markup.p(T.safetyMethod);
      await X().merge(state, part.kind, part.buffer, markup.nodes(opening, doc), standardSection);
    }
    append(missingNotes(c, inc, b) + appendix.detail(c, b) + conclusions(c, inc, b) + markup.section());
    X().dropSeparators(state.body);
    X().orderNumbering(state.numbering);

    zip.file('[Content_Types].xml', contentTypes(state));
    zip.file('_rels/.rels', packageRelationships());
    zip.file('docProps/core.xml', coreProperties(c));
    zip.file('word/document.xml', X().serialize(doc));
    zip.file('word/styles.xml', X().serialize(state.styles));
    zip.file('word/numbering.xml', X().serialize(state.numbering));
    zip.file('word/settings.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:settings xmlns:w="' + markup.NS.w + '"><w:zoom w:percent="100"/></w:settings>');
    zip.file('word/_rels/document.xml.rels', documentRelationships(state, pictures));
    return zip.generateAsync({ type: 'blob', mimeType: DOCX, compression: 'DEFLATE', compressionOptions: { level: 6 } });
  }

  const TLNWord = root.TLNWord || {};
  TLNWord.build = build;
  root.TLNWord = TLNWord;
})(globalThis);
