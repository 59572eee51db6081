'use strict';
// Result tables: the quick table on the worst record, the summary with stored values and dashes,
// the detail tables of activity, excluded, combination and additive records, names kept as text.
const test = require('node:test');
const assert = require('node:assert/strict');
const F = require('./health-form-fixtures');
const { load } = require('./harness');

const g = load(F.FILES.concat(['modules/health/mv-word-doc.js', 'modules/health/mv-results.js']));
const R = g.MVResults;
const S = g.MVSynthesis;
const REASON = 'Fasi di travaso e pulizia in sequenza, senza sovrapposizioni.';
// The text of the HTML as a reader sees it, tags dropped and entities decoded.
const textOf = (html) => html.replace(/<[^>]+>/g, ' ')
  .replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&').replace(/\s+/g, ' ');

test('quick table and summary on the teaching example', () => {
  const records = F.teachingExample(g);
  records[1].nome = '<b>x</b> & co';
  const quick = R.quickTable(records, { mans: 'Saldatore', sito: '', data: '' });
  assert.match(textOf(quick), /RIFERIMENTO: Mansione: Saldatore Reparto: — R/);
  assert.doesNotMatch(quick, /Data:/);
  assert.match(textOf(quick), /27,00 \/ 27,00 \/ 38,18 Valore di rischio RISCHIO SUPERIORE ALL’IRRILEVANTE/);
  assert.match(R.quickTable(records, F.CONTEXT), /Data: 02\/03\/2026/);
  assert.equal(R.quickTable([], {}), '<p>Nessun risultato numerico: consultare le esclusioni registrate.</p>');

  const summary = R.summary(records, F.CONTEXT);
  assert.doesNotMatch(summary, /<b>x<\/b>/);
  const words = textOf(summary);
  assert.ok(words.includes('Voce / modello / tipo <b>x</b> & co Standard · Individuale'));
  assert.ok(words.includes('Rcum=38.18376618407357'));
  assert.ok(words.includes('Mansione / sito / data Operatore di linea · Reparto verniciatura · 02/03/2026'));
  assert.ok(words.includes('Misure generali preliminari Confermate — Procedure'));
  const lines = R.summaryText(records).split('\n');
  assert.equal(lines.length, 5);
  assert.equal(lines[1].split('\t').length, 10);
});

test('detail tables: activity, exclusion, forced, combination and additive', () => {
  const records = F.teachingExample(g);
  const thermal = textOf(R.detail(records[4], 4, F.CONTEXT));
  for (const part of ['Dettaglio valutazione #5', 'Processo / temperatura', '220 °C', 'Agente sviluppato 1', 'Determinazione P',
    'Quantità materiale 150 kg/giorno → >100', 'Indici C=3 · I=10', 'Rinal / Rcute / Rcum']) assert.ok(thermal.includes(part), part);

  const excluded = Object.assign(F.clone(records[0]), { applicability: 'excluded_cmr', exclusionReason: 'Cancerogeno 1B.', p: null,
    Rcum: null, Rinal: null, Rcute: null, Einal: null, Ecute: null, forcedRegistration: true, forcedIssues: ['SDS da aggiornare'],
    klass: { lab: 'FUORI CAMPO MoVaRisCh — C/M/R 1A–1B' } });
  const ex = textOf(R.detail(excluded, 0, F.CONTEXT));
  assert.ok(ex.includes('Esclusione FUORI CAMPO MoVaRisCh — C/M/R 1A–1B Cancerogeno 1B.'));
  assert.ok(ex.includes('Stato documentale REGISTRAZIONE FORZATA CON DOCUMENTAZIONE INCOMPLETA DA INTEGRARE • SDS da aggiornare'));
  assert.doesNotMatch(ex, /Indici/);
  assert.ok(textOf(R.summary([excluded], F.CONTEXT)).includes('Rinal=— · Rcute=— · Rcum=—'));

  const a = F.standard(g, { uid: 'A', nome: 'Agente A', codes: ['H372'], props: 'solid', qtyValue: 0.5, qty: '0.1–1', timeMinutes: 45, time: '15–120' });
  const b = F.standard(g, { uid: 'B', nome: 'Agente B', codes: ['H372'], props: 'midHigh', qtyValue: 2, qty: '1–10', timeMinutes: 10, time: '<15' });
  const combo = textOf(R.detail(S.buildCombination([a, b], 55, REASON, 'C1'), 2, F.CONTEXT));
  assert.match(combo, /Origine combinazione Agente determinante: Agente B · tempo totale de-duplicato 55 min · sorgenti: Agente A, Agente B Criterio: Fasi/);

  const additive = textOf(R.detail(S.buildAdditive(records[2], records[4], REASON, 'ADD1'), 5, F.CONTEXT));
  assert.match(additive, /Dettaglio risultato additivo .*Formula R = 35 \+ 37.5 = 72,50 Esito Zona di rischio elevato\./);
});
