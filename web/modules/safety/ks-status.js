/* Indicators of the scenario being edited, computed from its plain data: completion (0–100 %),
   the seven step markers, the status text and the plain-text summary.
   Pure; publishes KSStatus. Input `s`: { fields, answers, selectedH, initial, residual,
   postEnabled, plan, dirty }. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const S = root.KSSynthesis;
  const P = root.KSPlan;

  const filled = (value) => typeof value === 'string' && value.trim() !== '';
  const notApplicable = (s) => s.answers[1] === 'no' || s.answers[1] === 'np';
  const allAnswered = (s) => S.invalidAnswers(s.answers, C.QUESTIONS.map((q) => q.number)).length === 0;
  const parametersSet = (s) => S.parameterProblems(s.fields.le, s.fields.lc).length === 0;
  const planReady = (s) => !!s.initial && P.isPlanComplete(s.plan);
  const postDone = (s) => !s.postEnabled || (!!s.residual && P.isPlanVerified(s.plan));

  function stepMarkers(s) {
    return [
      filled(s.fields.companyName) && filled(s.fields.job),
      notApplicable(s) || (filled(s.fields.chemical) && s.selectedH.length > 0),
      true,
      parametersSet(s),
      !!s.initial,
      planReady(s),
      postDone(s),
    ];
  }

  function completion(s) {
    let total = 0;
    if (filled(s.fields.companyName) && filled(s.fields.job)) total += 20;
    if (notApplicable(s) || (filled(s.fields.chemical) && s.selectedH.length > 0)) total += 15;
    if (notApplicable(s) || allAnswered(s)) total += 20;
    if (notApplicable(s) || parametersSet(s)) total += 10;
    if (s.initial) total += 15;
    if (planReady(s)) total += s.postEnabled ? 10 : 20;
    if (s.postEnabled && s.residual && P.isPlanVerified(s.plan)) total += 10;
    return Math.min(100, total);
  }

  function statusText(s) {
    if (s.initial && s.initial.notApplicable) return 'Non applicabile';
    if (s.initial && s.dirty) return 'Da ricalcolare';
    if (s.postEnabled && s.residual) return 'Iniziale e post calcolati';
    if (s.initial && s.postEnabled) return 'Calcolata · post da verificare';
    if (s.initial) return 'Calcolata';
    return 'Bozza';
  }

  function resultLine(prefix, r) {
    return prefix + ': LPO ' + C.QUAL_LABEL[r.overall.qualification] + ' (' + r.overall.value + '), LE ' + r.LE
      + ', LC ' + r.LC + ', LR ' + r.LR + ', Classe ' + r.riskClass.number + '.';
  }

  function plainSummary(s) {
    const value = (v) => (filled(v) ? v.trim() : '—');
    const lines = [
      'VALUTAZIONE DEL RISCHIO CHIMICO PER LA SICUREZZA',
      'Azienda: ' + value(s.fields.companyName),
      'Mansione: ' + value(s.fields.job),
      'Sostanza/prodotto: ' + value(s.fields.chemical),
      'Frasi H/EUH: ' + (s.selectedH.length ? s.selectedH.join(', ') : 'Nessuna'),
    ];
    if (s.initial && s.initial.notApplicable) lines.push('Esito: Valutazione non applicabile.');
    else if (s.initial) lines.push(resultLine('Ante', s.initial));
    if (s.postEnabled && s.residual && !s.residual.notApplicable) lines.push(resultLine('Post', s.residual));
    lines.push('', 'Piano di miglioramento:');
    P.planItems(s.plan).forEach((item) => {
      lines.push(['D' + item.qNum, item.action, 'Priorità ' + item.priority, 'Stato ' + item.status].join(' — ')
        + (item.verified === true ? ' — efficacia verificata' : ''));
    });
    return lines.join('\n');
  }

  root.KSStatus = Object.freeze({ stepMarkers, completion, statusText, plainSummary });
})(globalThis);
