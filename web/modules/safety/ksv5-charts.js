/* Charts of the safety dossier: the twelve chart definitions computed from a block and
   the assessments of its scenarios (pure), and their drawing as bar charts on a canvas
   (the same images serve the Word report). Publishes KSV5Charts. */
(function (root) {
  'use strict';

  const C = root.KSCatalogue;
  const P = root.KSPlan;
  const D = root.KSV5Data;

  const LR_THRESHOLDS = Object.freeze([50, 150, 600]);
  const QUALIFICATION_ROWS = [['Accettabile', 'Accettabile'], ['Migliorabile', 'Migliorabile'], ['Carente', 'Carente'],
    ['MoltoCarente', 'Molto carente']];

  function spec(title, unit, rows, thresholds) {
    return { title, unit, rows, thresholds: thresholds || [] };
  }

  /** Rows of a count chart; none when every count is zero (nothing to show). */
  function countRows(labels, count) {
    const rows = labels.map((label, i) => ({ label, value: count(label, i) }));
    return rows.some((r) => r.value > 0) ? rows : [];
  }

  /**
   * Chart definitions { title, unit, rows: [{ label, value }], thresholds } of a block, in
   * their fixed order; charts without rows are left out. `assess` gives a scenario's
   * assessment. Evaluated scenarios are those with an applicable result.
   */
  function chartSpecs(block, assess) {
    const scenes = block.scenarios.map((scene) => ({ scene, a: assess(scene) }));
    const evaluated = scenes.filter(({ a }) => a.result && !a.result.notApplicable);
    const items = scenes.flatMap(({ scene }) => P.planItems(scene.state && scene.state.plan));
    const perScene = (value) => evaluated.map(({ scene, a }) => ({ label: scene.name, value: value(a.result) }));

    const qualification = () => {
      const open = evaluated.reduce((n, { a }) => n + a.result.trace.filter(P.isUnmatched).length, 0);
      const sums = QUALIFICATION_ROWS.map(([key, label]) => ({
        label, value: evaluated.reduce((n, { a }) => n + a.result.counts[key], 0) - (key === 'Accettabile' ? open : 0),
      }));
      sums.push({ label: 'Da qualificare', value: open });
      return evaluated.length ? sums : [];
    };
    const families = C.QUESTION_GROUPS.slice(1);

    const specs = [
      spec('LR numerico per scenario — incluse bozze', 'Indice LR',
        evaluated.map(({ scene, a }) => ({ label: scene.name + (a.ready ? '' : ' [bozza]'), value: a.result.LR })), LR_THRESHOLDS),
      spec('Distribuzione delle classi numeriche', 'Scenari',
        countRows(['Classe 1', 'Classe 2', 'Classe 3', 'Classe 4'], (_, i) => evaluated.filter(({ a }) => a.result.riskClass.number === i + 1).length)),
      spec('LPO per scenario', 'Indice LPO', perScene((r) => r.overall.value)),
      spec('LE per scenario', 'Scala LE', perScene((r) => r.LE)),
      spec('LC per scenario', 'Scala LC', perScene((r) => r.LC)),
      spec('Qualifiche delle domande — con riesami aperti', 'Domande', qualification()),
      spec('Carenze per famiglia di verifica', 'Azioni collegate',
        countRows(families.map((g) => g.title), (_, i) => items.filter((it) => it.qNum >= families[i].from && it.qNum <= families[i].to).length)),
      spec('Stato delle azioni', 'Azioni', countRows(C.PLAN_STATUSES, (status) => items.filter((it) => it.status === status).length)),
      spec('Priorità del piano', 'Azioni', countRows(C.PRIORITIES, (priority) => items.filter((it) => it.priority === priority).length)),
      spec('Controlli confermati per scenario', 'Domande confermate', scenes.map(({ scene, a }) => ({ label: scene.name, value: a.reviewed }))),
      spec('Completezza dei controlli documentali', 'Verifiche',
        countRows(D.CHECKLIST_STATUSES, (status) => block.checklist.filter((c) => c.status === status).length)),
      spec('Prima e dopo — solo verifiche post documentate', 'Indice LR', scenes.filter(({ a }) => a.post && a.result).flatMap(({ scene, a }) => [
        { label: scene.name + ' · iniziale', value: a.result.LR },
        { label: scene.name + ' · post', value: a.post.LR },
      ])),
    ];
    return specs.filter((s) => s.rows.length > 0);
  }

  const BAR_COLOURS = ['#0b6b72', '#2457a6', '#b46a00', '#b42318', '#596f80'];
  const WIDTH = 1400;
  const ROW = 58;
  const TRACK_X = 480;
  const TRACK_W = 820;

  function fitLabel(ctx, label) {
    let text = String(label);
    if (ctx.measureText(text).width <= 430) return text;
    while (text.length > 0 && ctx.measureText(text + '…').width > 430) text = text.slice(0, -2);
    return text + '…';
  }

  /** Draws a chart definition as a bar chart; creates the canvas when none is given. */
  function drawChart(chart, canvas) {
    const target = canvas || root.document.createElement('canvas');
    const rows = chart.rows || [];
    const thresholds = chart.thresholds || [];
    const height = Math.max(400, 150 + ROW * rows.length);
    target.width = WIDTH;
    target.height = height;
    const ctx = target.getContext('2d');
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, WIDTH, height);
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = '#0b2436';
    ctx.font = 'bold 29px Arial';
    ctx.fillText(chart.title, 28, 44);
    ctx.fillStyle = '#526775';
    ctx.font = '17px Arial';
    ctx.fillText(chart.unit, 28, 76);
    const max = Math.max(1, ...rows.map((r) => r.value), ...thresholds);
    rows.forEach((row, i) => {
      const y = 105 + ROW * i;
      ctx.font = '18px Arial';
      ctx.fillStyle = '#213a4a';
      ctx.fillText(fitLabel(ctx, row.label), 28, y + 21);
      ctx.fillStyle = '#eef3f6';
      ctx.fillRect(TRACK_X, y, TRACK_W, 30);
      ctx.fillStyle = BAR_COLOURS[i % BAR_COLOURS.length];
      ctx.fillRect(TRACK_X, y, TRACK_W * row.value / max, 30);
      ctx.fillStyle = '#213a4a';
      ctx.font = 'bold 18px Arial';
      ctx.fillText(String(row.value), 1312, y + 21);
    });
    thresholds.forEach((t) => {
      const x = TRACK_X + TRACK_W * t / max;
      ctx.save();
      ctx.strokeStyle = '#8b4636';
      ctx.setLineDash([5, 5]);
      ctx.beginPath();
      ctx.moveTo(x, 95);
      ctx.lineTo(x, height - 33);
      ctx.stroke();
      ctx.restore();
      ctx.fillStyle = '#8b4636';
      ctx.font = '14px Arial';
      ctx.fillText(String(t), x + 4, height - 16);
    });
    return target;
  }

  root.KSV5Charts = Object.freeze({ LR_THRESHOLDS, chartSpecs, drawChart });
})(globalThis);
