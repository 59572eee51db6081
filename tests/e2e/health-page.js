'use strict';
// The health page opened on its own in the launched browser, for the health end-to-end tests.

/**
 * Goes to the health page and waits until its engine is ready. Every browser dialog is accepted
 * and its message collected in `dialogs`. Returns { page, dialogs }.
 */
async function openHealthPage(app) {
  const { page } = app;
  const dialogs = [];
  page.on('dialog', (dialog) => { dialogs.push(dialog.message()); dialog.accept(); });
  await page.goto(app.base + '/modules/health/index.html');
  await page.waitForFunction(() => window.MVProfessional && window.MVProfessional.ready
    && window.TLN_ENGINE && window.TLN_ENGINE.isReady());
  return { page, dialogs };
}

module.exports = { openHealthPage };
