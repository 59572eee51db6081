'use strict';
// Steps on the suite page shared by the end-to-end tests: waiting for start-up, the example
// dossier, switching views.

/** Waits until the suite has a dossier, is not loading, and both engines have announced themselves. */
async function booted(page) {
  await page.waitForFunction(() => window.Talven360 && Talven360.state.p && !Talven360.state.loading
    && Talven360.state.ready.health && Talven360.state.ready.safety, null, { timeout: 90000 });
  return page;
}

/** "Carica esempio", then waits until the example dossier is loaded in both engines. */
async function loadExample(page) {
  await page.click('.top [data-action="example"]');
  await page.waitForFunction(() => Talven360.state.p.demonstration === true && !Talven360.state.loading);
}

/** Switches to a view through the navigation and waits until it is shown (an engine's frame, or the content area). */
async function show(page, view) {
  await page.click('#nav [data-view="' + view + '"]');
  await page.waitForFunction((name) => {
    const box = document.getElementById(name === 'health' || name === 'safety' ? 'editor-' + name : 'content');
    return Talven360.state.view === name && !box.hidden;
  }, view);
}

module.exports = { booted, loadExample, show };
