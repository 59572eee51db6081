/* Preventive measures proposed for the health records: the baseline of a risk band, the measures
   of the hazard families found in the hazard codes, and the table of one row per record. Pure:
   records in, rows out. Publishes MVMeasures and the page functions measuresFor,
   parseHazardCodes, hazardTagsFromCodes, hazardMeasuresFromTags, mergeMeasures. */
(function (root) {
  'use strict';

  const MD = root.MVMeasuresData;

  const CODE_PATTERN = /EUH\d{3}[A-Z]?|H\d{3}[A-Z]{0,2}/g;

  /** Index of the band of R in the baseline list; a value below 0.1 falls in the first band. */
  function bandIndex(r) {
    if (!(r >= 15)) return 0;
    if (r < 21) return 1;
    if (r <= 40) return 2;
    if (r <= 80) return 3;
    return 4;
  }

  function measuresFor(r, skin) {
    const base = MD.BASELINES[bandIndex(r)].slice();
    return skin ? base.concat(MD.SKIN) : base;
  }

  function unique(list) {
    return Array.from(new Set(list));
  }

  function parseHazardCodes(h) {
    return unique(String(h == null ? '' : h).toUpperCase().match(CODE_PATTERN) || []);
  }

  function hazardTagsFromCodes(codes) {
    const present = new Set(codes);
    return new Set(MD.FAMILIES.filter((f) => f.codes.some((c) => present.has(c))).map((f) => f.tag));
  }

  function hazardMeasuresFromTags(tags) {
    return unique(MD.FAMILIES.filter((f) => tags.has(f.tag)).flatMap((f) => f.measures));
  }

  function mergeMeasures(baseline, specific) {
    return unique(baseline.concat(specific));
  }

  function isNumeric(record) {
    return record.applicability === 'applicable' && typeof record.Rcum === 'number' && Number.isFinite(record.Rcum);
  }

  function hasSkin(record) {
    return typeof record.Ecute === 'number' && record.Ecute > 0;
  }

  function label(record) {
    return (record.klass && record.klass.lab) || root.TLNUtil.MISSING;
  }

  function name(record) {
    return record.nome || root.TLNUtil.NOT_REGISTERED;
  }

  /** The completion item of a forced record: its open issues after ": ", ending in one full stop. */
  function forcedItem(issues) {
    const joined = (issues || []).map((i) => String(i).trim()).filter(Boolean).join('; ').replace(/\.+$/, '');
    return MD.FORCED_COMPLETE + (joined ? ': ' + joined : '') + '.';
  }

  function numericRow(record) {
    const specific = hazardMeasuresFromTags(hazardTagsFromCodes(parseHazardCodes(record.h)));
    let items = mergeMeasures(measuresFor(record.Rcum, hasSkin(record)), specific);
    if (record.model === 'attivita') items = mergeMeasures(items, MD.ACTIVITY);
    if (record.forcedRegistration) items = mergeMeasures(items, [forcedItem(record.forcedIssues), MD.FORCED_REVIEW]);
    return { left: name(record) + ' · R=' + root.mv32Format(record.Rcum) + ' · ' + label(record), items };
  }

  function exclusionRow(record) {
    const items = record.applicability === 'excluded_cmr' ? MD.EXCLUDED_CMR : MD.EXCLUDED_OTHER;
    return { left: name(record) + ' · ' + label(record), items: items.slice() };
  }

  /**
   * The measures table of the records: { rMax, rows }, the general row first when a numeric
   * record exists, then the numeric records and the exclusions, each in list order. null
   * without records.
   */
  function measuresTable(records) {
    if (!records || !records.length) return null;
    const numeric = records.filter(isNumeric);
    const rows = [];
    let rMax = 0;
    if (numeric.length) {
      rMax = Math.max(...numeric.map((r) => r.Rcum));
      rows.push({ left: 'Piano generale — R max ' + String(rMax), items: measuresFor(rMax, numeric.some(hasSkin)), general: true });
    }
    for (const r of numeric) rows.push(numericRow(r));
    for (const r of records) if (!isNumeric(r)) rows.push(exclusionRow(r));
    return { rMax, rows };
  }

  Object.assign(root, { measuresFor, parseHazardCodes, hazardTagsFromCodes, hazardMeasuresFromTags, mergeMeasures });
  root.MVMeasures = Object.freeze({ HEAD: Object.freeze(['Voce', 'Misure/azioni']), measuresTable, isNumeric });
})(globalThis);
