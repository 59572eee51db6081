/* Fixed data of the health evaluation form: the options of its selects, the labels of generated
   agents, the four documentary issues a forced registration may leave open and the table that
   leads each completeness issue to its control. Data only. Publishes MVFormData. */
(function (root) {
  'use strict';

  function freeze(value) {
    if (value && typeof value === 'object') {
      Object.values(value).forEach(freeze);
      Object.freeze(value);
    }
    return value;
  }
  function option(value, label, short) {
    return short === undefined ? { value, label } : { value, label, short };
  }

  const OPTIONS = {
    model_mode: [option('standard', 'Standard – sostanze/miscele (MoVaRisCh)'),
      option('attivita', 'Attività lavorative – sviluppo agenti chimici (1/bis + 2/bis)')],
    s_skin_relevance: [option('none', 'Non ricorrono le condizioni previste dal metodo'),
      option('hcode', 'Indicazione H con pericolo per via cutanea'),
      option('sds', 'SDS: probabile pericolo/assorbimento cutaneo'),
      option('oel_skin', 'VLEP con nota di assorbimento cutaneo')],
    s_skin_contact_possible: [option('yes', 'Possibile contatto diretto'), option('no', 'Contatto diretto escluso con motivazione')],
    s_cmr: [option('no', 'Nessuna classificazione C/M/R 1A–1B identificata'),
      option('yes', 'Presente o plausibile agente C/M/R 1A–1B — fuori dal criterio di rischio irrilevante'),
      option('unknown', 'Non verificato / dubbio da risolvere')],
    a_model_applicable: [option('yes', 'Sì — agenti ed emissione sono identificabili con sufficiente attendibilità'),
      option('no', 'No — il modello non è sufficientemente specifico; occorre approfondimento'),
      option('uncertain', 'Da verificare — dati tecnici insufficienti')],
    a_process_type: [option('welding_arc', 'Saldatura ad arco / processi ad emissione generalmente elevata'),
      option('welding_tig', 'Saldatura TIG / saldobrasatura da qualificare'),
      option('thermal', 'Processo termico / degradazione termica'),
      option('combustion', 'Combustione / pirolisi'),
      option('mechanical', 'Lavorazione meccanica con sviluppo di polveri/fumi'),
      option('other', 'Altro processo')],
    a_emission: [option('high', 'Emissione elevata'), option('low', 'Emissione bassa')],
    a_emission_basis: [option('method_example', 'Esempio/criterio esplicito del metodo MoVaRisCh'),
      option('temperature', 'Temperatura operativa e condizioni di degradazione'),
      option('literature', 'Letteratura tecnica / banca dati / norma tecnica'),
      option('measurement', 'Misurazioni, prove di processo o dati del fabbricante'),
      option('expert', 'Valutazione tecnica documentata'),
      option('other', 'Altro criterio documentato')],
    a_agent_type: [option('pericolosa_sostanza', 'Sostanza / singolo agente'),
      option('pericolosa_miscela', 'Miscela classificata pericolosa')],
    a_agent_route: [option('inhalation', 'Pericolo specifico per inalazione', 'Inalatoria'),
      option('systemic', 'Effetto sistemico/STOT/sensibilizzazione compatibile con inalazione', 'Sistemica compatibile con inalazione'),
      option('noninhalation', 'Solo via cutanea/ingestiva — non determina P inalatorio di processo', 'Solo non inalatoria')],
    a_agent_cmr: [option('none', 'Nessuna classificazione C/M/R 1A–1B identificata', 'Nessuna C/M/R 1A–1B'),
      option('c1a', 'Cancerogeno 1A', 'Cancerogeno 1A'), option('c1b', 'Cancerogeno 1B', 'Cancerogeno 1B'),
      option('m1a', 'Mutageno 1A', 'Mutageno 1A'), option('m1b', 'Mutageno 1B', 'Mutageno 1B'),
      option('r1a', 'Tossico per la riproduzione 1A', 'Reprotossico 1A'),
      option('r1b', 'Tossico per la riproduzione 1B', 'Reprotossico 1B'),
      option('unknown', 'Non verificato / dubbio da risolvere', 'Non verificato')],
  };

  /** What the class outputs show for the Standard quantity classes. */
  const QTY_CLASS_OUT = { '<0.1': '< 0,1 kg', '0.1–1': '0,1–<1 kg', '1–10': '1–<10 kg', '10–100': '10–100 kg', '>100': '>100 kg' };

  /** The only issues a forced registration may leave open. */
  const DOCUMENTARY_ISSUES = [
    'indicare SDS/classificazione, revisione e sezioni consultate',
    'documentare l’efficacia e l’adeguatezza del controllo selezionato',
    'confermare la tenuta completa e l’assenza di rilasci ordinari',
    'descrivere la giornata/scenario di maggiore esposizione',
  ];

  /**
   * Issue text (lower case, by substring) → control; the first match wins. `withQty` picks
   * another control when the text also names a quantity; `activity` when the model is the
   * activity model. The last two rows lead the Note 6 texts to the skin-route controls.
   */
  const ISSUE_TARGETS = [
    [['lavoratore/mansione'], 'ctxMansione'],
    [['reparto/sito'], 'ctxSito'],
    [['data della valutazione'], 'ctxData'],
    [['attuazione preliminare delle misure generali'], 'ctx_general_measures'],
    [['misure generali preliminari'], 'ctx_general_evidence'],
    [['esito della verifica di eliminazione/sostituzione', 'concludere la verifica di eliminazione/sostituzione'], 'ctx_substitution_status'],
    [['documentare la verifica di eliminazione/sostituzione'], 'ctx_substitution_evidence'],
    [['selezionare il modello'], 'model_mode'],
    [['sostanza o miscela', 'attività/processo'], 's_nome'],
    [['applicabilità del modello'], 'a_model_applicable'],
    [['motivare puntualmente applicabilità'], 'a_applicability_reason'],
    [['materiale di partenza'], 'a_materiale', { withQty: 'a_qty_value' }],
    [['descrivere processo e condizioni'], 'a_process_description'],
    [['tipologia di processo'], 'a_process_type'],
    [['temperatura operativa'], 'a_temp_operativa'],
    [['almeno un agente chimico'], 'a_agent_name'],
    [['screening c/m/r per'], 'a_agent_cmr'],
    [['selezionare emissione'], 'a_emission'],
    [['criterio/fonte dell’emissione'], 'a_emission_basis'],
    [['attribuzione dell’emissione'], 'a_emission_reason'],
    [['eccezione per l’emissione bassa'], 'a_emission_override'],
    [['p di processo'], 'a_agents_table'],
    [['quantità giornaliera del materiale'], 'a_qty_value'],
    [['tipologia di controllo del processo'], 'a_ctrl'],
    [['sds/classificazione'], 's_sds_ref'],
    [['screening c/m/r 1a–1b'], 's_cmr'],
    [['dubbio c/m/r'], 's_cmr'],
    [['agente c/m/r'], 's_cmr_details'],
    [['determinare p mediante', 'registrare h/euh'], 'wizard-p'],
    [['modalità inalatoria/cutanea'], 's_eval'],
    [['obbligatorietà della via cutanea', 'riesaminare la via cutanea'], 's_skin_relevance'],
    [['attivare la valutazione inalatoria'], 's_eval'],
    [['proprietà chimico-fisiche'], 's_props'],
    [['quantità giornaliera in uso'], 's_qty_value'],
    [['tipologia d’uso'], 's_uso'],
    [['tipologia di controllo'], 's_ctrl', { activity: 'a_ctrl' }],
    [['efficacia e l’adeguatezza del controllo'], 'ctrl_basis'],
    [['tenuta completa'], 'ctrl_closed_confirm'],
    [['captazione lev'], 'ctrl_lev_source'],
    [['efficacia verificata della lev'], 'ctrl_lev_effective'],
    [['manutenzione e controlli periodici della lev'], 'ctrl_lev_maintenance'],
    [['manipolazione diretta'], 'ctrl_direct_confirm'],
    [['contatto cutaneo'], 's_contact'],
    [['tempo effettivo'], 's_time_minutes'],
    [['distanza effettiva'], 's_distance_m'],
    [['giornata/scenario'], 's_reference_scenario'],
    [['possibilità di contatto'], 's_skin_contact_possible'],
    [['pertinenza o l’esclusione della via cutanea'], 's_skin_basis'],
  ];
  const ISSUE_FALLBACK = 'moduloSostanza';

  root.MVFormData = freeze({ OPTIONS, QTY_CLASS_OUT, DOCUMENTARY_ISSUES, ISSUE_TARGETS, ISSUE_FALLBACK });
})(globalThis);
