/* Word-compatible files (.doc) of the health engine: an HTML document that Word opens in print
   layout on A4 pages. Every .doc the engine saves (result tables, substance card) goes through
   this one writer. Pure: text in, text out. Publishes MVWordDoc. */
(function (root) {
  'use strict';

  const MIME = 'application/msword';
  const BOM = '\ufeff';

  const STYLE = [
    '@page Section1 { size: 21cm 29.7cm; margin: 1.45cm; mso-header-margin: 0.6cm; mso-footer-margin: 0.6cm; }',
    'div.Section1 { page: Section1; }',
    'body { font-family: Calibri, Arial, sans-serif; font-size: 9.5pt; }',
    'table { border-collapse: collapse; table-layout: fixed; width: 100%; }',
    'th, td { border: 1pt solid #000; padding: 6px 8px; vertical-align: top; }',
    '.mv-badge { display: inline-block; padding: 1px 6px; font-weight: bold; color: #fff; }',
    '.mv-badge.green { background: #16a34a; }',
    '.mv-badge.orange { background: #eab308; color: #111; }',
    '.mv-badge.red { background: #b91c1c; }',
  ].join('\n');

  const WORD_SETTINGS = '<!--[if gte mso 9]><xml><w:WordDocument><w:View>Print</w:View>'
    + '<w:Zoom>90</w:Zoom><w:DoNotOptimizeForBrowser/></w:WordDocument></xml><![endif]-->';

  function escapeHtml(value) {
    return root.TLNUtil.escapeHtml(value);
  }

  /**
   * The content as Word lays it out: a fixed width of 16.5 cm becomes the full width, and a
   * blank paragraph separates consecutive tables (Word would otherwise merge them).
   */
  function prepareBody(html) {
    return String(html)
      .replace(/(width\s*[:=]\s*["']?\s*)16[.,]5\s*cm/gi, '$1100%')
      .replace(/<\/table>\s*<table/gi, '</table><p>&nbsp;</p><table');
  }

  /**
   * The whole file text, starting with the UTF-8 byte-order mark.
   * options: title (plain text), body (HTML), css (extra rules after the writer's own), lang.
   */
  function documentText(options) {
    return BOM + '<html xmlns:o="urn:schemas-microsoft-com:office:office"'
      + ' xmlns:w="urn:schemas-microsoft-com:office:word" xmlns="http://www.w3.org/TR/REC-html40"'
      + ' lang="' + escapeHtml(options.lang || 'it') + '">'
      + '<head><meta charset="utf-8"><meta http-equiv="Content-Type" content="text/html; charset=utf-8">'
      + '<title>' + escapeHtml(options.title || '') + '</title>' + WORD_SETTINGS
      + '<style>' + STYLE + (options.css ? '\n' + options.css : '') + '</style></head>'
      + '<body><div class="Section1">' + prepareBody(options.body || '') + '</div></body></html>';
  }

  // Inline look of the tables copied to Word or saved as .doc, so that word processors reading only
  // inline styles show the same grid: collapsed black 1 pt borders, full width, fixed layout,
  // cells padded 6 px by 8 px, 12 px text, top aligned, headings bold and left aligned, text
  // justified, numbers right aligned.
  const CELL = 'border:1pt solid #000;padding:6px 8px;font-size:12px;vertical-align:top;';
  const LOOK = Object.freeze({
    table: 'border-collapse:collapse;width:100%;table-layout:fixed;',
    th: CELL + 'font-weight:bold;text-align:left;',
    td: CELL + 'text-align:justify;',
    num: CELL + 'text-align:right;',
  });

  /** The context's own name for a file: "Valutazione per " + worker/job, site and date that are set; '' when none is. */
  function contextName(context) {
    const c = context || {};
    const parts = [c.mans, c.sito, c.data].map((v) => (v == null ? '' : String(v).trim())).filter(Boolean);
    return parts.length ? 'Valutazione per ' + parts.join(' + ') : '';
  }

  /**
   * The .doc file name of a table: the context's name, or `base` + "_" + hhmm of `now` when the
   * context names nothing. Characters Windows forbids in file names and control characters
   * become "_".
   */
  function fileName(context, base, now) {
    let name = contextName(context);
    if (!name) {
      const at = now instanceof Date ? now : new Date(now);
      const two = (n) => String(n).padStart(2, '0');
      name = base + '_' + two(at.getHours()) + two(at.getMinutes());
    }
    return name.replace(/[<>:"/\\|?*\u0000-\u001f\u007f]/g, '_') + '.doc';
  }

  root.MVWordDoc = Object.freeze({ MIME, LOOK, documentText, prepareBody, contextName, fileName });
})(globalThis);
