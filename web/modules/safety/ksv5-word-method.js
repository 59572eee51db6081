/* The fixed chapters of the safety report that describe the framework and the method: the
   regulatory framework, the operative hazard statements, the method, the coloured LR
   matrices, measures and priorities, the qualification rules appendix, the official sources
   and warnings, and the blank forms. Each chapter is a function (doc, chapter) → XML text,
   where `doc` is a KSV5Docx document and `chapter` the chapter { title, anchor }.
   Pure; publishes KSV5WordMethod. */
(function (root) {
  'use strict';

  const X = root.KSV5Docx;
  const W = root.KSV5WordData;
  const C = root.KSCatalogue;
  const S = root.KSSynthesis;
  const { p, bullet } = X;

  /** Cell fills of the qualifications and of the risk classes. */
  const QUAL_FILL = { Accettabile: 'DFF4E8', Migliorabile: 'FFF0B8', Carente: 'FFD9B8', MoltoCarente: 'F7C5C0', DaQualificare: 'EEF3F6' };
  const CLASS_FILL = { 1: 'DFF4E8', 2: 'FFF0B8', 3: 'FFD9B8', 4: 'F7C5C0' };
  const LPO_KEYS = ['Accettabile', 'Migliorabile', 'Carente', 'MoltoCarente'];

  const h2 = (doc, text) => doc.heading(text, 2);
  const classOf = (lr) => S.classifyRisk(lr);

  function framework(doc, chapter) {
    const rows = W.REFERENCES.map(([ref, source, relevance, url]) => [ref, source, relevance, { runs: doc.externalLink('Apri fonte ufficiale', url) }]);
    return doc.heading(chapter.title, 1, chapter.anchor) + p(W.FRAMEWORK_INTRO)
      + doc.table(['Rif.', 'Fonte', 'Rilevanza per il documento', 'Collegamento ufficiale'], rows, [8, 30, 42, 20])
      + h2(doc, 'Principi normativi da recepire nella valutazione') + W.PRINCIPLES.map(bullet).join('')
      + h2(doc, 'Documenti e fonti da acquisire') + doc.table(['Fonte', 'Contenuto minimo da verificare'], W.SOURCES_TO_ACQUIRE.map((r) => r.slice()), [30, 70]);
  }

  function hazardStatements(doc, chapter) {
    const description = new Map(C.H_PHRASES.map((h) => [h.code, h.description]));
    return doc.heading(chapter.title, 1, chapter.anchor) + p(W.H_RULE)
      + W.H_FAMILIES.map(([family, codes]) => h2(doc, family)
        + doc.table(['Codice', 'Indicazione di pericolo / informazione supplementare'], codes.map((code) => [code, description.get(code)]), [18, 82])).join('')
      + h2(doc, 'Codici non operativi per questa valutazione') + doc.table(['Codici', 'Trattamento'], W.NON_OPERATIVE.map((r) => r.slice()), [35, 65]);
  }

  function method(doc, chapter) {
    const classes = W.CLASS_RANGES.map(([n, range]) => {
      const row = C.RISK_CLASSES.find((r) => String(r.number) === n);
      return [{ text: 'Classe ' + n, fill: CLASS_FILL[n], bold: true }, range, row.description, row.action];
    });
    return doc.heading(chapter.title, 1, chapter.anchor)
      + doc.table(['Passo', 'Contenuto'], W.METHOD_STEPS.map((t, i) => [String(i + 1), t]), [10, 90])
      + h2(doc, 'Verifica di applicabilità - domanda 1') + p(W.APPLICABILITY)
      + h2(doc, 'Regole per le risposte') + doc.table(['Risposta', 'Regola'], W.ANSWER_RULES.map((r) => r.slice()), [22, 78])
      + h2(doc, 'Livello di Pericolosità Oggettiva (LPO)')
      + doc.table(['Qualifica', 'Valore', 'Significato'], W.LPO_LEVELS.map(([label, value, meaning], i) => [{ text: label, fill: QUAL_FILL[LPO_KEYS[i]] }, value, meaning]), [22, 12, 66])
      + h2(doc, 'Controllo documentale e integrazione del valutatore') + W.REVIEW_INTEGRATION.map(bullet).join('')
      + h2(doc, 'Sintesi della qualifica complessiva') + W.SYNTHESIS_RULES.map(bullet).join('')
      + h2(doc, 'Regole speciali') + doc.table(['Caso', 'Regola'], W.SPECIAL_RULES.map((r) => r.slice()), [22, 78])
      + h2(doc, 'Livello di Esposizione (LE)') + doc.table(['LE', 'Descrizione', 'Lettura'], C.LE_SCALE.map((s) => [String(s.value), s.description, s.reading]), [10, 35, 55])
      + h2(doc, 'Livello di Conseguenze (LC)') + doc.table(['LC', 'Descrizione', 'Lettura'], C.LC_SCALE.map((s) => [String(s.value), s.description, s.reading]), [10, 35, 55])
      + h2(doc, 'Calcolo del Livello di Rischio (LR)') + p('LR = LPO × LE × LC', { bold: true })
      + doc.table(['Classe', 'Intervallo LR', 'Descrizione', 'Azione'], classes, [14, 22, 30, 34]) + p(W.METHOD_LIMIT, { style: 'KSNotice' });
  }

  /** The LPO × LE matrix for one LC; `selected` { lpo, le } marks the scenario's cell. */
  function lrMatrix(doc, lc, selected) {
    const rows = LPO_KEYS.map((key) => {
      const lpo = C.QUAL_VALUE[key];
      return [{ text: 'LPO ' + lpo + ' — ' + C.QUAL_LABEL[key], bold: true }].concat(C.LE_SCALE.map((s) => {
        const lr = lpo * s.value * lc;
        const chosen = selected && selected.lpo === lpo && selected.le === s.value;
        return { text: 'LR ' + lr + '\nClasse ' + classOf(lr).number + (chosen ? '\nSELEZIONE' : ''), fill: CLASS_FILL[classOf(lr).number], bold: chosen };
      }));
    });
    return doc.table(['LPO \\ LE'].concat(C.LE_SCALE.map((s) => 'LE ' + s.value)), rows, [28, 18, 18, 18, 18]);
  }

  function matrices(doc, chapter) {
    const legend = C.RISK_CLASSES.slice(0, 4).map((r) => [{ text: 'Classe ' + r.number, fill: CLASS_FILL[r.number], bold: true }, r.description]);
    const examples = W.READING_EXAMPLES.map(([lpo, le, lc]) => {
      const lr = lpo * le * lc;
      return bullet('LPO ' + lpo + ', LE ' + le + ', LC ' + lc + ' → LR = ' + lpo + ' × ' + le + ' × ' + lc + ' = ' + lr + ', classe ' + classOf(lr).number + '.');
    });
    return doc.heading(chapter.title, 1, chapter.anchor) + doc.table(['Classe', 'Descrizione'], legend, [20, 80])
      + C.LC_SCALE.map((s) => h2(doc, 'Matrice LR per LC = ' + s.value) + lrMatrix(doc, s.value, null)).join('')
      + h2(doc, 'Esempi di lettura') + examples.join('');
  }

  function measures(doc, chapter) {
    return doc.heading(chapter.title, 1, chapter.anchor)
      + h2(doc, 'Gerarchia delle misure') + W.HIERARCHY.map(bullet).join('')
      + h2(doc, 'Criteri minimi del piano di miglioramento') + doc.table(['Campo', 'Contenuto minimo'], W.PLAN_CRITERIA.map((r) => r.slice()), [28, 72])
      + h2(doc, 'Verifica post-intervento - facoltativa') + p(W.POST_VERIFICATION);
  }

  function qualificationRules(doc, chapter) {
    const operative = new Set(C.H_PHRASES.map((h) => h.code));
    const fixed = C.TABLE_LEVELS.map((key) => [{ text: C.QUAL_LABEL[key] + ' (' + C.QUAL_VALUE[key] + ')', fill: QUAL_FILL[key], bold: true },
      C.FIXED_RULES[key].join(', ')]);
    const rows = W.TABLE_GROUPS.map((questions) => {
      const rule = C.TABLE_RULES[questions[0]];
      return [questions.join(', ')].concat(C.TABLE_LEVELS.map((level) => {
        const codes = [...new Set(rule[level])].filter((c) => operative.has(c));
        return codes.length ? codes.join(', ') : '—';
      }));
    });
    return doc.heading(chapter.title, 1, chapter.anchor)
      + h2(doc, 'Qualifiche fisse per risposta “No”') + doc.table(['Qualifica', 'Domande'], fixed, [30, 70])
      + h2(doc, 'Tabella di correlazione — selezione operativa')
      + doc.table(['Domande', 'Molto carente', 'Carente', 'Migliorabile'], rows, [22, 30, 26, 22])
      + h2(doc, 'Nota sulle righe senza corrispondenze operative') + p(W.QUALIFICATION_RULES_NOTE);
  }

  function forms(doc, chapter) {
    return doc.heading(chapter.title, 1, chapter.anchor)
      + W.FORMS.map(([title, fields]) => h2(doc, title) + doc.table(['Campo', 'Registrazione'], fields.map((f) => [f, { runs: '' }]), [32, 68])).join('');
  }

  root.KSV5WordMethod = Object.freeze({
    QUAL_FILL, CLASS_FILL, framework, hazardStatements, method, matrices, lrMatrix, measures, qualificationRules, forms,
  });
})(globalThis);
