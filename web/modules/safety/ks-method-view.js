/* Method views of the safety page: the complete rule table of the 44 questions, the LPO × LE
   and risk matrices, and the guided LE/LC proposal dialog (applied only on "Applica proposta").
   Publishes KSMethodView and the page globals buildQuestionRulesHtml, buildLpoLeMatrixHtml,
   buildRiskMatrixHtml, openParameterGuide. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const Q = root.KSQualify;
  const S = root.KSSynthesis;
  const E = root.KSEditor;
  const esc = root.TLNUtil.escapeHtml;
  const doc = root.document;
  const $ = (sel) => doc.querySelector(sel);
  const CLASS_TONE = { 1: 'green', 2: 'amber', 3: 'orange', 4: 'red' };

  function codeChips(codes) {
    if (!codes || !codes.length) return '—';
    return codes.map((code) => {
      const scope = Q.methodCodeScope(code);
      return '<span class="ks-chip ks-scope-' + scope + '" title="' + esc(Q.methodCodeScopeLabel(scope)) + '">' + esc(code) + '</span>';
    }).join(' ');
  }

  function ruleCells(n) {
    const badge = (key) => '<span class="ks-badge ks-tone-' + C.QUAL_TONE[key] + '">' + esc(C.QUAL_LABEL[key]) + '</span>';
    if (n === 1) return ['<strong>Non applicabile</strong>', 'Con No o Non pertinente il questionario viene sospeso e non si attribuiscono LPO, LR o classe.'];
    if (n === 44) return ['No = nessuna ulteriore carenza', 'Con Sì l’utente descrive la carenza e assegna manualmente Migliorabile, Carente o Molto carente.'];
    const fixed = Q.fixedRuleOf(n);
    if (fixed) return [badge(fixed), 'Qualifica fissa assegnata alla risposta No.'];
    if (C.TABLE_RULES[n]) {
      return ['Incrocio con H/EUH', 'Prima corrispondenza nell’ordine cautelativo Molto carente → Carente → Migliorabile. I chip arancio documentano codici salute della tabella sorgente, esclusi dalla selezione operativa.'];
    }
    return ['Nessuna regola specifica', 'La risposta deve essere riesaminata tecnicamente: il motore non dispone di una correlazione tabellare specifica.'];
  }

  function buildQuestionRulesHtml() {
    const rows = C.QUESTIONS.map((q) => {
      const row = C.TABLE_RULES[q.number];
      const [effect, note] = ruleCells(q.number);
      const levels = C.TABLE_LEVELS.map((level) => '<td>' + codeChips(row ? row[level] : []) + '</td>').join('');
      return '<tr><td>' + q.number + '</td><td>' + esc(root.KSFormView.questionText(q)) + '</td><td>' + effect + '</td>' + levels + '<td>' + esc(note) + '</td></tr>';
    }).join('');
    return '<p class="ks-notice">I codici contrassegnati “Salute · tabella sorgente” sono mostrati solo per trasparenza metodologica e non possono essere selezionati.</p>'
      + '<table class="ks-table ks-rules"><thead><tr><th>D.</th><th>Verifica</th><th>Effetto del No</th><th>Molto carente</th><th>Carente</th><th>Migliorabile</th><th>Nota applicativa</th></tr></thead><tbody>'
      + rows + '</tbody></table>';
  }

  function buildLpoLeMatrixHtml() {
    const head = '<tr><th>LPO \\ LE</th>' + C.LE_SCALE.map((s) => '<th>LE ' + s.value + '</th>').join('') + '</tr>';
    const rows = C.QUAL_KEYS.map((key) => '<tr><th>' + esc(C.QUAL_LABEL[key]) + '<br><span class="ks-muted">LPO ' + C.QUAL_VALUE[key] + '</span></th>'
      + C.LE_SCALE.map((s) => '<td class="ks-tone-' + C.QUAL_TONE[key] + '"><strong>' + C.QUAL_VALUE[key] * s.value + '</strong><br><small>LPO × LE</small></td>').join('') + '</tr>').join('');
    return '<table class="ks-table ks-matrix"><thead>' + head + '</thead><tbody>' + rows + '</tbody></table>';
  }

  function buildRiskMatrixHtml() {
    const legend = ['Classe 1 · basso', 'Classe 2 · programmata', 'Classe 3 · urgente breve termine', 'Classe 4 · urgente']
      .map((t, i) => '<span class="ks-badge ks-tone-' + CLASS_TONE[i + 1] + '">' + esc(t) + '</span>').join(' ');
    const head = '<tr><th>LC \\ LPO×LE</th>' + S.REACHABLE_PRODUCTS.map((p) => '<th>' + p + '</th>').join('') + '</tr>';
    const rows = C.LC_SCALE.map((s) => '<tr><th>LC ' + s.value + '</th>' + S.REACHABLE_PRODUCTS.map((p) => {
      const lr = p * s.value;
      const cls = S.methodRiskClassNumber(lr);
      return '<td class="ks-tone-' + CLASS_TONE[cls] + '"><strong>' + lr + '</strong><br><small>Classe ' + cls + '</small></td>';
    }).join('') + '</tr>').join('');
    return '<p>' + legend + '</p><table class="ks-table ks-matrix"><thead>' + head + '</thead><tbody>' + rows + '</tbody></table>';
  }

  /* ---- guided proposals ---- */

  const GUIDES = {
    le: {
      title: 'Assistente guidato LE',
      intro: 'La proposta LE utilizza il valore più cautelativo fra frequenza e durata, con un incremento in presenza di condizioni anomale prevedibili.',
      selects: [
        ['Frequenza', [[1, 'Occasionale / meno di una volta al mese'], [2, 'Periodica / alcune volte al mese o settimana'], [3, 'Più volte nella giornata'], [4, 'Continua o quasi continua']]],
        ['Durata tipica', [[1, 'Fino a 15 minuti'], [2, '15–60 minuti'], [3, '1–4 ore'], [4, 'Oltre 4 ore']]],
        ['Condizioni anomale prevedibili', [[0, 'Non rilevanti o adeguatamente controllate'], [1, 'Possibili anomalie che aumentano l’esposizione']]],
      ],
      propose: (v) => S.proposeLe(v[0], v[1], v[2]),
      label: 'LE',
    },
    lc: {
      title: 'Assistente guidato LC',
      intro: 'La proposta LC parte dalla gravità base e aumenta di un livello quando quantità, propagazione o numero di persone possono amplificare il danno.',
      selects: [
        ['Danno base atteso', [[0, 'Piccole lesioni'], [1, 'Lesioni normalmente reversibili'], [2, 'Lesioni gravi o irreversibili'], [3, 'Possibile presenza di vittime']]],
        ['Persone coinvolgibili', [[0, 'Una persona / area controllata'], [1, 'Più persone o presenza di terzi']]],
        ['Quantità coinvolgibile', [[0, 'Limitata e confinata'], [1, 'Rilevante rispetto allo scenario']]],
        ['Propagazione', [[0, 'Evento localizzato'], [1, 'Possibile propagazione / effetto domino']]],
      ],
      propose: (v) => S.proposeLc(v[0], v[1], v[2], v[3]),
      label: 'LC',
    },
  };

  /** Opens the LE or LC proposal dialog for `target` ("le", "lc", "postLe" or "postLc"). */
  function openParameterGuide(kind, target) {
    const guide = GUIDES[kind];
    const dialog = $('#ks-guide');
    if (!guide || !dialog) return;
    dialog.innerHTML = '<form method="dialog" class="ks-dialog"><h3>' + esc(guide.title) + '</h3><p>' + esc(guide.intro) + '</p>'
      + guide.selects.map(([label, opts], i) => '<label class="ks-field">' + esc(label) + '<select data-guide-index="' + i + '">'
        + opts.map(([v, t]) => '<option value="' + v + '">' + esc(t) + '</option>').join('') + '</select></label>').join('')
      + '<p class="ks-proposal"><strong id="ks-guide-proposal"></strong></p><p id="ks-guide-rationale" class="ks-muted"></p>'
      + '<div class="ks-actions"><button type="button" class="ks-btn ks-btn-light" data-guide-cancel>Annulla</button>'
      + '<button type="button" class="ks-btn ks-btn-primary" data-guide-apply>Applica proposta</button></div></form>';
    const current = () => guide.propose(Array.from(dialog.querySelectorAll('[data-guide-index]')).map((el) => Number(el.value)));
    const refresh = () => {
      const p = current();
      $('#ks-guide-proposal').textContent = 'Proposta: ' + guide.label + ' ' + p.value;
      $('#ks-guide-rationale').textContent = p.rationale;
    };
    const close = () => {
      if (typeof dialog.close === 'function') dialog.close();
      else dialog.removeAttribute('open');
    };
    dialog.onchange = refresh;
    dialog.querySelector('[data-guide-cancel]').addEventListener('click', close);
    dialog.querySelector('[data-guide-apply]').addEventListener('click', () => {
      const p = current();
      E.state.fields[target] = String(p.value);
      E.state.fields[target + 'Rationale'] = p.rationale;
      close();
      root.KSFormView.render();
      root.KSFormView.notify('Proposta applicata: ' + guide.label + ' ' + p.value + '.', 'ok');
      E.changed({ kind: 'field', field: target });
    });
    refresh();
    if (typeof dialog.showModal === 'function') dialog.showModal();
    else dialog.setAttribute('open', '');
  }

  function init() {
    const method = $('#ks-method');
    if (!method) return;
    method.addEventListener('toggle', () => {
      if (method.open && !method.dataset.drawn) {
        $('#ks-method-body').innerHTML = '<h3>Regole complete</h3>' + buildQuestionRulesHtml()
          + '<h3>Matrice LPO × LE</h3>' + buildLpoLeMatrixHtml() + '<h3>Matrice del rischio</h3>' + buildRiskMatrixHtml();
        method.dataset.drawn = '1';
      }
    });
  }

  root.KSMethodView = Object.freeze({ init });
  Object.assign(root, { buildQuestionRulesHtml, buildLpoLeMatrixHtml, buildRiskMatrixHtml, openParameterGuide });
})(globalThis);
