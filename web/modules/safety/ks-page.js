/* Start of the safety page: draws the editor with a new evaluation. The scenario layer loaded
   after this file takes over from here. Publishes nothing. */
(function (root) {
  'use strict';

  root.KSFormView.init();
  root.KSPlanView.init();
  root.KSMethodView.init();
  root.KSResultView.render();
  root.KSPlanView.render();
  root.KSResultView.renderStatus();
})(globalThis);
