/* Starts the safety dossier layer and answers the suite's requests through the shared engine
   bridge (TLN_MODULE "safety"). */
(function (root) {
  'use strict';

  const K = root.KSV5;
  const B = root.KSV5Block;
  const D = root.KSV5Data;

  K.start();
  root.KSV5ArchiveView.start();
  root.KSV5HistoryView.start();

  /** { project, assessments (id, name and the assessment of each scenario), documentary }. */
  function summary() {
    const project = K.snapshot();
    return {
      project,
      assessments: project.scenarios.map((scene) => Object.assign({ id: scene.id, name: scene.name }, K.assess(scene))),
      documentary: K.projectIssues(project),
    };
  }

  root.TLN_MODULE = 'safety';
  root.TLN_ENGINE = {
    isReady: () => K.state.ready === true,
    methods: {
      load(block) {
        K.loadProject(block);
        K.switchTab('editor');
        return summary();
      },
      snapshot() {
        const s = summary();
        return { project: s.project, summary: s };
      },
      summary,
      view(name) {
        if (!D.TABS.some(([key]) => key === name)) throw new Error('Vista non disponibile nel modulo sicurezza: ' + String(name));
        return K.switchTab(name);
      },
      fresh() {
        return B.newBlock(K.env);
      },
      /** The suite's "Nuovo scenario": appends a scenario, opens it in the editor. */
      newScenario(args) {
        const scene = K.addScene(args && typeof args.name === 'string' ? args.name : 'Nuovo scenario');
        K.switchTab('editor');
        return { id: scene.id, summary: summary() };
      },
    },
  };
})(globalThis);
