/* The group-analysis chapters of the integrated DVR, written from the analysis report: the
   summary by homogeneous group (bookmark 104) among the front chapters, and the closing register
   (bookmark 401) that documents, group by group and day by day, the health and safety results
   behind the judgement, the Note 5 trace, the Note 7 case and the art. 224, c. 2 check. Health
   R and safety LR stay in separate columns, tables and charts; nothing is summed. Both
   operations take the composer's context { analysis, mode } and the builders { p, h, table,
   addImage } and return WordprocessingML text. Publishes TLNAnalysisWord. */
(function (root) {
  'use strict';

  const U = root.TLNUtil;

  const OUT = 'Fuori perimetro';
  const RED = 'A12828';
  const HEALTH_COLOR = '#087a7e';
  const SAFETY_COLOR = '#286693';
  const CHART_SUBTITLE = 'Indici del rispettivo modello; dati di riscontro nella tabella.';
  const FAVOURABLE = 'Condizioni congiunte documentate';

  const T = Object.freeze({
    noAnalysis: 'Analisi per mansione non disponibile.',
    summaryTitle: 'Sintesi per mansione e gruppo omogeneo',
    summaryIntro: 'Per ogni gruppo si riportano separatamente i massimi pertinenti per Salute e Sicurezza. I valori possono derivare da agenti o scenari differenti. Non si sommano R e LR e non si costruisce una giornata fittizia unendo attività di persone diverse. Le giornate/perimetri che sostengono il giudizio sono dettagliati nel registro conclusivo.',
    unassigned: 'Valutazioni non associate a un gruppo: ',
    summaryNotes: 'Nota 5: solo se tutti i singoli risultati pertinenti sono inferiori a 15, si ricalcola l’agente con P massimo con il tempo complessivo della stessa giornata. Nota 7: solo nel caso specifico di esposizione diretta e indiretta simultanea, con condizioni documentate. Le sintesi storiche non riesaminate non sono adottate automaticamente.',
    covered: 'Copertura documentata; validazione professionale richiesta.',
    open: 'VERIFICHE APERTE: il massimo noto non costituisce conclusione completa.',
    registerTitle: 'Registro conclusivo — agenti, mansioni e combinazioni',
    source: 'Fonte metodologica: MoVaRisCh, aggiornamento approvato del 28 febbraio 2026, Allegato “Indicazioni per l’uso del modello”, note 1–7 (pagine stampate 29–30; pagine PDF 30–31). Le note 2/4 individuano il risultato individuale più elevato; la nota 5 disciplina la combinazione quando tutti i singoli risultati sono irrilevanti. L’indice rimane semiquantitativo: non è una dose, non misura sinergie tossicologiche e non sostituisce gli approfondimenti necessari.',
    timeRules: 'Il totale temporale e la conferma della giornata sono controlli operativi della suite. Le sovrapposizioni sono conteggiate una sola volta. In caso di parità di P massimo, il calcolo comparato dei candidati e la proposta più cautelativa sono una convenzione software dichiarata, non una nuova regola testuale attribuita al metodo. Per quantità, proprietà, uso e controllo si mantiene sempre il candidato effettivamente selezionato.',
    partial: 'PERIMETRO PARZIALE: il documento include un solo percorso. Non formula una conclusione completa Salute + Sicurezza né dimostra le condizioni congiunte dell’art. 224, comma 2.',
    groupIssues: 'Verifiche di gruppo: ',
    articleTitle: 'Verifica documentata delle condizioni congiunte — art. 224, comma 2',
    articlePartial: 'Perimetro parziale: condizioni congiunte non verificabili da questo estratto.',
    articleRule: 'La previsione richiede rischio basso per la sicurezza, irrilevante per la salute e misure generali sufficienti, tenendo conto di tipo e quantità degli agenti, modalità e frequenza di esposizione. Il software non dispone automaticamente la non applicazione degli artt. 225, 226, 229 e 230. Restano gli obblighi pertinenti, la valutazione, le misure generali, l’informazione e le discipline specialistiche applicabili.',
    historicalTitle: 'Sintesi storiche conservate ma non adottate',
    closing: 'I registri precedenti non sono cancellati: le sintesi escluse da questa esportazione restano nel progetto originale. Il fascicolo deve essere riesaminato alla modifica di SDS, contesto, agenti, tempi, collegamenti o misure. Le conferme e i risultati diventati incoerenti non supportano una conclusione favorevole.',
    day: 'Giornata / perimetro: ',
    dayComplete: 'Controlli di perimetro compilati.',
    dayOpen: 'Sono presenti verifiche da completare.',
    registryTitle: 'Sostanze, miscele e processi associati',
    registryRule: 'Le righe riuniscono soltanto collegamenti espliciti dell’inventario. Quando un agente è utilizzato in più fasi, sono riportate tutte le schede collegate. Un trattino indica dato non determinato o non pertinente, mai rischio zero.',
    linkConfirmed: 'Corrispondenza confermata per il perimetro descritto.',
    individualsTitle: 'Risultati individuali Salute — distinta degli agenti',
    individualsChart: 'Salute — R individuali: ',
    traceTitle: 'Tracciabilità della combinazione — Nota 5',
    notRequired: 'Non è prodotto un R combinazione adottato per questo perimetro. Il risultato individuale più elevato rimane riconoscibile; le esclusioni e le verifiche aperte non sono eliminate. La valutazione delle esposizioni multiple pertinenti resta da documentare anche quando non ricorre la specifica procedura della Nota 5.',
    notAdopted: 'Non ancora adottato',
    intervalsMode: 'unione degli intervalli',
    manualMode: 'totale manuale documentato',
    sumNote: ' minuti; non usata automaticamente se esistono sovrapposizioni',
    noDetermining: 'Il calcolo richiede il candidato determinante e i suoi parametri, non una miscela di parametri di più agenti.',
    skinConfirmed: 'Verifica Nota 6 confermata: mantenuta la via dell’agente determinante e conservati i risultati individuali.',
    skinOpen: 'Da verificare, combinazione non adottabile.',
    comboMissing: 'NON ADOTTATO',
    skinNotComputed: ' Via cutanea non calcolata nel perimetro dichiarato; R = ',
    notSum: 'Il risultato non deriva dalla somma degli R individuali: la fascia del tempo complessivo determina il nuovo I dell’agente a P massimo. Gli indici conservati prima e dopo il ricalcolo sono tracciati nella tabella seguente.',
    tie: 'Parità di P: ',
    tieDefault: 'Convenzione conservativa software: confronto dei candidati e proposta del risultato più alto; verificare la motivazione.',
    comboErrors: 'Verifiche della combinazione: ',
    chronologyTitle: 'Cronologia delle esposizioni',
    chronology: 'Tempo effettivo ottenuto dall’unione degli intervalli: ',
    chronologyEnd: ' minuti. Nessuna duplicazione dei minuti contemporanei. La cronologia non sostituisce la verifica professionale della giornata reale.',
    note7Title: 'Caso additivo specifico — Nota 7',
    noAdditive: 'Nessun R additivo adottato. Non è consentita una somma generica degli agenti.',
    originChart: 'Salute — origine del risultato determinante',
    safetyTitle: 'Scenari incidentali Sicurezza',
    safetyChart: 'Sicurezza — LR, scala distinta da R',
    scenarioReady: 'Verifiche dello scenario confermate',
    scenarioOpen: 'Verifiche aperte / dato non determinabile',
    safetyEnd: '. Gli LR non vengono sommati. Gli scenari con più agenti, incompatibilità o interferenze devono essere valutati espressamente.',
    openTitle: 'Verifiche ancora aperte',
    noChart: 'Grafico non prodotto: nessun dato numerico pertinente.',
  });

  const NOTE7 = { not_applicable: 'Non applicabile', verified: 'Caso verificato' };

  /* ---------- values ---------- */

  const A = () => root.TLNAnalysis;
  const list = (value) => (Array.isArray(value) ? value : []);
  const obj = (value) => (value && typeof value === 'object' ? value : {});
  const blank = (value) => value === null || value === undefined || String(value).trim() === '';
  /** A free text that may be empty. */
  const text = (value) => (blank(value) ? U.NOT_REGISTERED : String(value));
  const fmt = (value) => A().fmt(value);
  const date = (value) => (blank(value) ? U.NOT_REGISTERED : U.formatDate(value, String(value)));
  const nameOf = (record) => text(obj(record).nome || A().id(obj(record)));

  function scopeFlags(mode) {
    return { H: mode !== 'safety', S: mode !== 'health' };
  }

  /* ---------- local blocks ---------- */

  function heading(b, value) {
    return b.p(value, { bold: true, size: 25, before: 200, after: 120, keepNext: true });
  }

  function alert(b, value) {
    return b.p(value, { bold: true, color: RED });
  }

  /** A bar chart of `bars` ([label, value] pairs), or the fixed sentence when there is none. */
  function chart(b, title, bars, color) {
    if (!bars.length) return b.p(T.noChart);
    return root.TLNWord.markup.chartPicture(b.addImage, title, bars.map((bar) => String(bar[0])),
      bars.map((bar) => A().num(bar[1])), color, CHART_SUBTITLE);
  }

  /* ---------- summary chapter ---------- */

  function summaryRow(g, f) {
    const scopes = list(g.scopes);
    const combos = scopes.length
      ? scopes.map((s) => (s.combo ? fmt(s.combo.Rcum) : text(s.comboStatus)) + ' — ' + text(s.label)).join('\n')
      : 'Da verificare';
    const judgement = [];
    if (f.H) judgement.push('Salute: ' + text(g.hLabel));
    if (f.S) judgement.push('Sicurezza: ' + text(g.sLabel));
    judgement.push(g.complete ? T.covered : T.open);
    return [
      [text(g.label), 'Mansione: ' + (blank(g.job) ? 'DA INDICARE' : g.job), text(g.site)].join('\n'),
      f.H ? fmt(g.knownIndividual) : OUT,
      f.H ? combos : OUT,
      f.H ? fmt(g.determinant) + '\n' + (blank(g.healthSource) ? 'Da determinare' : g.healthSource) : OUT,
      f.S ? fmt(g.safetyMax) + '\n' + (blank(g.safetySource) ? 'Da determinare' : g.safetySource) : OUT,
      judgement.join('\n'),
    ];
  }

  /** The chapter "Sintesi per mansione e gruppo omogeneo" (bookmark 104). */
  function summary(ctx, b) {
    const report = obj(ctx).analysis;
    if (!report) return b.p(T.noAnalysis);
    const f = scopeFlags(ctx.mode);
    const unassigned = list(report.unassigned);
    return b.h(T.summaryTitle, 104)
      + b.p(T.summaryIntro)
      + b.table(['Gruppo / mansione / sito', 'R individuale massimo', 'R combinazione Nota 5', 'R Salute determinante',
        'LR Sicurezza massimo', 'Giudizi e copertura'], list(report.groups).map((g) => summaryRow(obj(g), f)),
      [2100, 1100, 1700, 1800, 1500, 2000])
      + (unassigned.length ? alert(b, T.unassigned + unassigned.join('; ')) : '')
      + b.p(T.summaryNotes);
  }

  /* ---------- closing register: one working day ---------- */

  function dayTable(s, f, b) {
    const scope = obj(s.scope);
    const outcome = (f.H ? text(s.healthJudgment) + '; ' : '') + (f.S ? text(s.safetyClass) + '; ' : '')
      + (s.complete ? T.dayComplete : T.dayOpen);
    return heading(b, T.day + text(s.label)) + b.table(['Elemento', 'Registrazione'], [
      ['Giornata di riferimento', text(s.day)],
      ['Valutatore / data', text(scope.author) + ' / ' + date(scope.date)],
      ['Regola Salute', f.H ? text(s.rule) : OUT],
      ['Motivo Nota 5', f.H ? text(s.reason) : OUT],
      ['R individuale / R combinazione / R additivo', f.H
        ? fmt(s.healthMax) + ' / ' + (s.combo ? fmt(s.combo.Rcum) : text(s.comboStatus)) + ' / ' + fmt(s.additiveMax) : OUT],
      ['Esito adottabile e copertura', outcome],
    ], [3300, 6900]);
  }

  function scenarioName(entry) {
    const e = obj(entry);
    return text(obj(e.scenario).name || e.id);
  }

  function registryTable(s, f, b) {
    const rows = list(s.registry).map((row) => {
      const r = obj(row);
      const health = [fmt(r.hmax) + ' — ' + A().classH(r.hmax)]
        .concat(list(r.health).map((rec) => nameOf(rec) + ' [' + text(A().id(obj(rec))) + ']'));
      const safety = [fmt(r.smax) + ' — ' + A().classS(r.smax)]
        .concat(list(r.safety).map((e) => scenarioName(e) + ' [' + text(obj(e).id) + ']'));
      const pending = list(r.pending);
      return [
        [text(r.name), text(r.type), text(r.phase)].join('\n'),
        f.H ? health.join('\n') : OUT,
        f.S ? safety.join('\n') : OUT,
        pending.length ? pending.join('\n') : T.linkConfirmed,
      ];
    });
    return heading(b, T.registryTitle) + b.p(T.registryRule)
      + b.table(['Agente / processo e fase', 'R Salute / origine', 'LR Sicurezza / origine', 'Verifiche del collegamento'],
        rows, [2800, 2600, 2600, 2200]);
  }

  function recordState(r) {
    if (A().valid(r)) return A().classH(r.Rcum);
    if (!blank(r.exclusionReason)) return String(r.exclusionReason);
    if (!blank(r.applicability) && r.applicability !== 'applicable') return String(r.applicability);
    return 'Dati insufficienti';
  }

  function individualsPart(s, g, b) {
    const individuals = list(s.individuals).map(obj);
    const rows = individuals.map((r) => [
      nameOf(r) + '\n' + text(A().id(r)), fmt(r.p), fmt(r.timeMinutes),
      A().valid(r) ? fmt(r.Rcum) : 'Non classificabile', recordState(r),
    ]);
    const bars = individuals.filter((r) => A().valid(r)).map((r) => [nameOf(r), r.Rcum]);
    return heading(b, T.individualsTitle)
      + b.table(['Scheda / agente', 'P', 'Tempo min', 'R individuale', 'Stato / classe'], rows, [3700, 1000, 1300, 1400, 2800])
      + chart(b, T.individualsChart + text(g.label), bars, HEALTH_COLOR);
  }

  /** The individual record that decided the adopted combination, or null. */
  function determining(s) {
    const uid = String(obj(s.combo).combinationDeterminingUid || '');
    return list(s.individuals).map(obj).find((r) => uid && String(A().id(r)) === uid) || null;
  }

  function parameters(r) {
    return [['Modello', r.model], ['Proprietà', r.props], ['Quantità', r.qty], ['Uso', r.uso],
      ['Controllo', blank(r.ctrlBis) ? r.ctrl : r.ctrlBis], ['Distanza d', r.dist]]
      .map(([label, value]) => label + ': ' + text(value)).join('; ');
  }

  function calculation(c) {
    const skin = A().num(c.Ecute) > 0
      ? ' Rcute = ' + fmt(c.Rcute) + '; Rcum = √(Rinal² + Rcute²) = ' + fmt(c.Rcum) + '.'
      : T.skinNotComputed + fmt(c.Rcum) + '.';
    return 'Calcolo: Einal = I × d = ' + fmt(c.I) + ' × ' + fmt(c.dist) + ' = ' + fmt(c.Einal)
      + '; Rinal = P × Einal = ' + fmt(c.p) + ' × ' + fmt(c.Einal) + ' = ' + fmt(c.Rinal) + '.' + skin;
  }

  function tieText(rule) {
    if (blank(rule)) return T.tie + T.tieDefault;
    return String(rule).startsWith(T.tie) ? String(rule) : T.tie + rule;
  }

  function tracePart(s, b) {
    if (s.gate !== 'required') return heading(b, T.traceTitle) + b.p(text(s.reason), { bold: true }) + b.p(T.notRequired);
    const scope = obj(s.scope);
    const trace = obj(scope.combinationTrace);
    const times = obj(s.times);
    const combo = s.combo ? obj(s.combo) : null;
    const individuals = list(s.individuals).map(obj);
    const source = determining(s);
    // The combination record is a copy of the deciding source: its parameters are the same.
    const decider = combo && (source || combo);
    const deciderName = combo && (!blank(combo.combinationDeterminingName) ? combo.combinationDeterminingName
      : source ? nameOf(source) : '');
    let out = heading(b, T.traceTitle) + b.table(['Passaggio', 'Dato e motivazione'], [
      ['Presupposto', text(s.reason)],
      ['Agenti inclusi', individuals.map((r) => nameOf(r) + ' — R ' + fmt(r.Rcum)).join('\n')],
      ['P massimo', fmt(trace.pmax)],
      ['Agente determinante', combo ? text(deciderName) : T.notAdopted],
      ['Tempo totale effettivo', fmt(times.total) + '; ' + (scope.timeMode === 'intervals' ? T.intervalsMode : T.manualMode)],
      ['Somma dei tempi individuali', fmt(times.sum) + T.sumNote],
      ['Motivazione del tempo', text(scope.reason)],
      ['Conservazione dei parametri', decider ? parameters(obj(decider)) : T.noDetermining],
      ['Via cutanea', scope.skinReview ? T.skinConfirmed : T.skinOpen],
      ['Stato del risultato', text(s.comboStatus)],
      ['R combinazione', combo ? fmt(combo.Rcum) + ' — ' + A().classH(combo.Rcum) : T.comboMissing],
      ['R Salute determinante', fmt(s.healthDeterminant) + ' — ' + text(s.rule)],
    ], [3300, 6900]);
    if (combo) out += b.p(calculation(combo), { bold: true }) + b.p(T.notSum);
    const candidates = list(trace.candidates).map(obj);
    if (candidates.length) {
      out += b.table(['Candidato Pmax', 'R / I originari', 'Tempo totale / I nuovo', 'R ricalcolato'], candidates.map((c) => [
        text(c.name || c.nome || c.uid || c.id), fmt(c.oldR) + ' / ' + fmt(c.oldI), fmt(trace.total) + ' / ' + fmt(c.I),
        fmt(c.newR !== undefined && c.newR !== null ? c.newR : c.Rcum),
      ]), [3800, 2100, 2300, 2000]);
      if (candidates.length > 1) out += b.p(tieText(trace.tieRule));
    }
    if (list(s.comboErrors).length) out += alert(b, T.comboErrors + list(s.comboErrors).join(' · '));
    return out;
  }

  function sourceName(s, sourceId) {
    const found = list(s.individuals).find((r) => String(A().id(obj(r))) === String(sourceId));
    return found ? nameOf(found) : text(sourceId);
  }

  function chronologyPart(s, b) {
    const scope = obj(s.scope);
    const intervals = list(scope.intervals).map(obj);
    if (scope.timeMode !== 'intervals' || !intervals.length) return '';
    return heading(b, T.chronologyTitle)
      + b.table(['Scheda sorgente', 'Inizio', 'Fine'], intervals.map((i) => [sourceName(s, i.sourceId), i.start, i.end]), [6600, 1800, 1800])
      + b.p(T.chronology + fmt(obj(s.times).total) + T.chronologyEnd);
  }

  function note7Part(s, b) {
    const scope = obj(s.scope);
    const additives = list(s.addValid).map(obj);
    return heading(b, T.note7Title)
      + b.p('Stato: ' + (NOTE7[scope.note7Status] || 'Da verificare') + '. Motivazione: ' + text(scope.note7Reason))
      + (additives.length
        ? b.table(['Scheda', 'Sorgente diretta', 'Sorgente indiretta', 'R additivo'], additives.map((r) => [
          nameOf(r), sourceName(s, r.directUid), sourceName(s, r.indirectUid), fmt(r.Rcum),
        ]), [3000, 2600, 2600, 2000])
        : b.p(T.noAdditive));
  }

  function originChart(s, b) {
    if (A().num(s.healthMax) === null) return '';
    const bars = [['Individuale massimo', s.healthMax]];
    if (s.combo) bars.push(['Combinazione Nota 5', s.combo.Rcum]);
    if (A().num(s.additiveMax) !== null) bars.push(['Additivo Nota 7', s.additiveMax]);
    if (A().num(s.healthDeterminant) !== null) bars.push(['Salute determinante', s.healthDeterminant]);
    return chart(b, T.originChart, bars, HEALTH_COLOR);
  }

  function safetyPart(s, b) {
    const entries = list(s.safety).map(obj);
    const rows = entries.map((e) => [scenarioName(e), fmt(e.value), A().classS(e.value),
      obj(e.assessment).ready === true ? T.scenarioReady : T.scenarioOpen]);
    const bars = entries.filter((e) => A().num(e.value) !== null).map((e) => [scenarioName(e), e.value]);
    return heading(b, T.safetyTitle)
      + b.table(['Scenario / prodotto', 'LR', 'Esito', 'Stato'], rows, [4500, 1100, 2200, 2400])
      + chart(b, T.safetyChart, bars, SAFETY_COLOR)
      + b.p('LR massimo = ' + fmt(s.safetyMax) + '. Scenario determinante: ' + text(s.safetySource) + T.safetyEnd);
  }

  function openChecks(s, f, b) {
    const checks = [...new Set([].concat(f.H ? list(s.issues) : [], f.S ? list(s.safetyIssues) : []))];
    if (!checks.length) return '';
    return heading(b, T.openTitle) + b.table(['Controllo da completare'], checks.map((c) => [c]), [10200]);
  }

  function dayBlock(s, g, f, b) {
    return dayTable(s, f, b) + registryTable(s, f, b)
      + (f.H ? individualsPart(s, g, b) + tracePart(s, b) + chronologyPart(s, b) + note7Part(s, b) + originChart(s, b) : '')
      + (f.S ? safetyPart(s, b) : '')
      + openChecks(s, f, b);
  }

  /* ---------- closing register: one group ---------- */

  function measureRows(check) {
    const measures = list(check.measures).map(obj);
    return A().measureLabels.map((label, i) => {
      const m = obj(measures[i]);
      return [label, blank(m.status) || m.status === 'review' ? 'Non verificata' : m.status, blank(m.evidence) ? 'Non registrata' : m.evidence];
    });
  }

  function groupBlock(g, index, f, b) {
    const scopes = list(g.scopes).map(obj);
    const check = obj(g.check);
    const article = f.H && f.S ? text(g.article) : T.articlePartial;
    const issues = list(g.issues);
    return b.h(text(g.label) + ' — ' + (blank(g.job) ? 'Mansione da specificare' : g.job), 450 + index)
      + b.table(['Identificazione e sintesi', 'Riscontro'], [
        ['Gruppo omogeneo', text(g.label)],
        ['Mansione', text(g.job)],
        ['Sito / reparto', text(g.site)],
        ['Giornate / perimetri', scopes.length ? scopes.map((s) => text(s.label) + ' — ' + text(s.day)).join('\n') : 'Non documentati'],
        ['Salute', text(g.hLabel)],
        ['Sicurezza', text(g.sLabel)],
        ['R individuale massimo noto', fmt(g.knownIndividual)],
        ['R Salute determinante', fmt(g.determinant) + ' — ' + (blank(g.healthSource) ? 'Non determinato' : g.healthSource)],
        ['LR Sicurezza massimo noto', fmt(g.safetyMax) + ' — ' + (blank(g.safetySource) ? 'Non determinato' : g.safetySource)],
      ], [3100, 7100])
      + (issues.length ? alert(b, T.groupIssues + issues.join(' · ')) : '')
      + scopes.map((s) => dayBlock(s, g, f, b)).join('')
      + heading(b, T.articleTitle)
      // Green only for the favourable text itself: a partial extract never reads as favourable.
      + b.p(article, { bold: true, color: article.startsWith(FAVOURABLE) ? '087A7E' : '9D303D' })
      + b.p(T.articleRule)
      + b.table(['Misura generale art. 224, comma 1', 'Esito dichiarato', 'Evidenza'], measureRows(check), [4200, 1800, 4200])
      + b.table(['Validazione del gruppo', 'Registrazione'], [
        ['Valutatore / data', text(check.author) + ' / ' + date(check.date)],
        ['Giudizio motivato', text(check.conclusion)],
        ['Conferma esplicita', check.confirmed === true ? 'Registrata; non equivale a firma' : 'Non registrata'],
      ], [3000, 7200]);
  }

  /** The closing register "Registro conclusivo — agenti, mansioni e combinazioni" (bookmark 401); "" without analysis. */
  function detail(ctx, b) {
    const report = obj(ctx).analysis;
    if (!report) return '';
    const f = scopeFlags(ctx.mode);
    const historical = list(report.historical).map(obj);
    return b.h(T.registerTitle, 401) + b.p(T.source) + b.p(T.timeRules)
      + (f.H && f.S ? '' : alert(b, T.partial))
      + list(report.groups).map((g, i) => groupBlock(obj(g), i, f, b)).join('')
      + (f.H && historical.length
        ? heading(b, T.historicalTitle) + b.table(['Scheda', 'Tipo / valore storico', 'Motivo'],
          historical.map((x) => [text(x.name), text(x.type) + ' / ' + fmt(x.value), text(x.reason)]), [3600, 1900, 4700])
        : '')
      + b.p(T.closing);
  }

  root.TLNAnalysisWord = Object.freeze({ summary, detail });
})(globalThis);
