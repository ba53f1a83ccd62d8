// From the shack: the feed line between the beam and the rig, its figures
// at the rig end, the networks that match the feed to 50 Ω beside F′, and
// the Smith chart. The core decides and computes all of it (the module's
// feedlines and shack exports, simulation/shack.h); this asks it after
// each simulated design and each change of the line, and draws.
//   const shack = shackPanel(section, exports, panel);
import { element } from './controls.js';
import { ask } from './program.js';
import { saveFile, savedName } from './saves.js';
import { frequencyWords } from './plots.js';
import { smithChart } from './smith.js';

const fixed = (value, digits) => Number(value).toFixed(digits);
const span = (from, to) => (from === undefined ? 'not below 2' : `${fixed(from, 3)}\u2013${fixed(to, 3)} MHz`);

function labelled(text, control, after = '') {
  const wrapper = element('label', { class: 'choice' }, `${text} `);
  wrapper.append(control);
  if (after) wrapper.append(` ${after}`);
  return wrapper;
}

// The line's controls, their choices from the core: none by default, and
// 100 ft.
function lineControls(exports) {
  const select = element('select', { id: 'feedline' });
  const lines = ask(exports, 'feedlines').lines;
  for (const { name, label, z0, vf, loss_10: loss10, loss_100: loss100 } of lines) {
    const figures = z0 === undefined ? {} : { 'data-z0': z0, 'data-vf': vf, 'data-loss-10': loss10, 'data-loss-100': loss100 };
    select.append(element('option', { value: name, ...figures }, label));
  }
  select.value = 'none';
  const field = (id, value, label) => element('input', { id, value, inputmode: 'decimal', autocomplete: 'off', 'aria-label': label });
  const length = field('feedline-length', '100', 'Length of the feed line');
  const unit = element('select', { id: 'feedline-unit', 'aria-label': 'Unit of the length' });
  for (const name of ['ft', 'm']) unit.append(element('option', { value: name }, name));
  unit.value = 'ft';
  const z0 = field('feedline-z0', '50', 'Z0 of the line typed, in ohms');
  const vf = field('feedline-vf', '0.66', 'Velocity factor of the line typed');
  const loss10 = field('feedline-loss-10', '1.4', 'Matched loss at 10 MHz, dB per 100 ft');
  const loss100 = field('feedline-loss-100', '4.9', 'Matched loss at 100 MHz, dB per 100 ft');
  const custom = element('div', { class: 'choices', id: 'feedline-custom' });
  custom.append(labelled('Z0', z0, '\u03a9'), labelled('VF', vf), labelled('dB per 100 ft at 10 MHz', loss10), labelled('at 100 MHz', loss100));
  const row = element('div', { class: 'choices' });
  const lengthLabel = labelled('Length', length);
  lengthLabel.append(unit);
  // Where the analyser's sweep loaded in the yard was taken.
  const at = element('select', { id: 'measured-at' });
  at.append(element('option', { value: 'feed' }, 'at the feed'), element('option', { value: 'rig' }, 'at the rig, through this line'));
  row.append(labelled('Feed line', select), lengthLabel, labelled('A sweep you load is taken', at));
  const show = () => {
    custom.hidden = select.value !== 'custom';
    lengthLabel.hidden = select.value === 'none';
  };
  select.addEventListener('change', show);
  show();
  return {
    elements: [row, custom],
    inputs: [select, length, unit, z0, vf, loss10, loss100, at],
    measuredAt: () => at.value,
    fields: () => ({ line: select.value, length: length.value, unit: unit.value,
      ...(select.value === 'custom' ? { z0: z0.value, vf: vf.value, loss_10: loss10.value, loss_100: loss100.value } : {}) }),
  };
}

// The match table: a row a network, then F′, each with what it costs.
function matchTable(answer, result, centre) {
  const table = element('table', { id: 'match' });
  table.append(element('caption', {}, `Matching the feed to 50\u00a0\u03a9 at ${frequencyWords(answer.match.mhz)} MHz, or designing for F\u2032`));
  const head = element('tr');
  for (const words of ['Match', 'Parts', 'Loaded Q', 'SWR (parts \u00b15 %, \u00b110 %)', 'Below 2:1', 'F/B, gain'])
    head.append(element('th', { scope: 'col' }, words));
  table.append(head);
  const names = { 'series-l': 'series coil', 'series-c': 'series capacitor', 'l-network-1': 'L-network', 'l-network-2': 'L-network, other',
    hairpin: 'hairpin' };
  // A network changes nothing of the pattern: the design's own F/B and gain.
  const pattern = `${fixed(result.lobe.front_back_db, 1)} dB, ${fixed(result.lobe.gain_dbi, 2)} dBi`;
  for (const row of answer.match.rows) {
    const tr = element('tr', { 'data-kind': row.kind, 'data-swr-target': fixed(row.swr_target, 3),
      ...(row.l_uh === undefined ? {} : { 'data-l-uh': row.l_uh }), ...(row.c_pf === undefined ? {} : { 'data-c-pf': row.c_pf }),
      ...(row.below_2_from === undefined ? {} : { 'data-below-2-from-mhz': fixed(row.below_2_from, 3), 'data-below-2-to-mhz': fixed(row.below_2_to, 3) }) });
    for (const words of [names[row.kind], row.parts, fixed(row.q, 2),
      `${fixed(row.swr_target, 2)} (${fixed(row.swr_off_5, 2)}, ${fixed(row.swr_off_10, 2)})`,
      `${span(row.below_2_from, row.below_2_to)} (\u00b110 %: ${span(row.below_2_off_10_from, row.below_2_off_10_to)})`, pattern])
      tr.append(element('td', {}, words));
    table.append(tr);
  }
  if (answer.match.hairpin) {
    const hairpin = element('tr', { 'data-kind': 'hairpin' });
    hairpin.append(element('td', {}, 'hairpin'), element('td', { colspan: '5' }, `Does not apply: ${answer.match.hairpin}.`));
    table.append(hairpin);
  }
  if (centre) table.append(centre);
  return table;
}

// F′'s row once its design is simulated: its minimum, on the target, with
// its pattern there.
function centreRow(text, result) {
  const tr = element('tr', { 'data-kind': 'centre', 'data-centre-mhz': text });
  const figures = result?.state === 'done'
    ? [fixed(result.minimum.swr, 2), span(result.span?.low, result.span?.high),
      `${fixed(result.minimum.front_back_db, 1)} dB, ${fixed(result.minimum.gain_dbi, 2)} dBi`]
    : [result ? result.reason ?? 'not simulated' : 'simulating\u2026', '', ''];
  for (const words of [`design for F\u2032`, `${text} MHz lengths, no network`, '\u2014', ...figures]) tr.append(element('td', {}, words));
  return tr;
}

export function shackPanel(section, exports, panel) {
  const controls = lineControls(exports);
  const words = element('p', { id: 'feedline-words', role: 'status' });
  const chart = element('div', { id: 'smith' });
  // The table scrolls on a narrow screen: it takes the keyboard's focus to.
  const matches = element('div', { id: 'matches', tabindex: '0', role: 'region', 'aria-label': 'Matching networks' });
  // The saves: the deck with the line and the match chosen, the sweep at the rig.
  const network = element('select', { id: 'deck-network' });
  network.append(element('option', { value: 'none' }, 'no match'));
  const saveDeck = element('button', { type: 'button', id: 'save-nec-shack', disabled: '' }, 'Save the NEC deck with the line');
  const saveRig = element('button', { type: 'button', id: 'save-s1p-rig', disabled: '' }, 'Save the sweep at the rig as .s1p');
  const saves = element('p', { class: 'saves' });
  saves.append(labelled('Match in the deck', network), saveDeck, saveRig);
  section.replaceChildren(element('h3', {}, 'From the shack: the feed line, the match, the Smith chart'), ...controls.elements, words, chart, matches, saves);
  let rigS1p = null;
  let result = null;
  let asked = null;
  let measured = null;  // the yard's sweep loaded, points of MHz, R, X, SWR
  let centre = null;  // F′'s row, and its check's AbortController
  let checking = null;

  const simulated = () => document.getElementById('simulated');
  const rigFigures = ['rigSwr', 'lineLossDb', 'rigResistance', 'rigReactance'];

  // The core's answer for the design shown and the line as chosen; on a
  // refusal the reason alone, and nothing else shown changes.
  function update() {
    if (result?.state !== 'done') return;
    const figuresMhz = Number(simulated().dataset.figuresMhz ?? result.design_mhz);
    const answer = ask(exports, 'shack', { sweep: result.sweep.map(([mhz, , , r, x]) => [mhz, r, x]), figures_mhz: figuresMhz,
      target_mhz: result.target_mhz, design_mhz: result.design_mhz, minimum_mhz: result.minimum.mhz, ...controls.fields(),
      ...(measured ? { measured: measured.points.map(([mhz, r, x]) => [mhz, r, x]), measured_at: 'feed' } : {}) });
    if (answer.state !== 'done') {
      words.textContent = `${answer.reason[0].toUpperCase()}${answer.reason.slice(1)}.`;
      words.dataset.state = 'refused';
      return;
    }
    words.dataset.state = 'done';
    words.textContent = [answer.words, answer.measured_words].filter(Boolean).join(' ');
    const dataset = simulated().dataset;
    for (const name of rigFigures) delete dataset[name];
    if (answer.at) {
      Object.assign(dataset, { rigSwr: answer.at.swr50, lineLossDb: answer.at.line_loss_db, rigResistance: answer.at.r,
        rigReactance: answer.at.x });
    }
    panel.rig(answer.at ? answer.rig : null);
    rigS1p = answer.rig_s1p ?? null;
    saveRig.disabled = rigS1p === null;
    saveDeck.disabled = false;
    const kinds = answer.match.rows.map((row) => row.kind);
    if (network.options.length !== kinds.length + 1 || kinds.some((kind, i) => network.options[i + 1].value !== kind)) {
      const chosen = network.value;
      network.replaceChildren(element('option', { value: 'none' }, 'no match'),
        ...answer.match.rows.map((row) => element('option', { value: row.kind }, row.parts)));
      network.value = kinds.includes(chosen) ? chosen : 'none';
    }
    chart.innerHTML = smithChart(answer, result);
    matches.replaceChildren(matchTable(answer, result, centre));
  }

  // F′ beside the match: its design simulated in the checks' lane.
  function askCentre() {
    checking?.abort('a newer design');
    centre = null;
    const text = result.centre.text;
    if (text === null || asked === null || text === asked.typed) return;
    centre = centreRow(text, null);
    checking = new AbortController();
    panel.check({ ...asked, typed: text, target_mhz: result.target_mhz, centre: false }, checking.signal).then((done) => {
      if (done.state === 'cancelled') return;
      centre = centreRow(text, done);
      update();
    });
  }

  panel.shown((shown, request) => {
    result = shown;
    asked = request;
    if (shown.state !== 'done') return;
    askCentre();
    update();
  });
  saveRig.addEventListener('click', () => { if (rigS1p !== null) saveFile(savedName(exports, asked?.typed ?? '', result?.target_mhz ?? null, 's1p', 'at-rig'), rigS1p, 'text/plain'); });
  saveDeck.addEventListener('click', () => {
    if (result?.state !== 'done') return;
    const shown = result;
    panel.save('deck').then((deck) => {
      if (deck === null || shown !== result) return;
      const made = ask(exports, 'shack_deck', { deck, sweep: shown.sweep.map(([mhz, , , r, x]) => [mhz, r, x]),
        target_mhz: shown.target_mhz, network: network.value, ...controls.fields() });
      if (made.state === 'done') saveFile(savedName(exports, asked?.typed ?? '', shown.target_mhz, 'nec', 'with-line'), made.deck, 'text/plain');
      else words.textContent = `${made.reason[0].toUpperCase()}${made.reason.slice(1)}.`;
    });
  });
  // A sweep taken at the rig is referred to the feed as it is read, before
  // the yard finds its minimum and trims; refused through a line too lossy.
  panel.referMeasured((sweep) => {
    if (controls.measuredAt() !== 'rig' || result?.state !== 'done') return sweep;
    // A sweep of the SWR alone has no R and X: the core refers it by the loss.
    const swrAlone = sweep.points.every(([, r, x]) => r === null && x === null);
    return ask(exports, 'refer', { points: sweep.points.map(([mhz, r, x, swr]) => (swrAlone ? [mhz, swr] : [mhz, r, x])),
      target_mhz: result.target_mhz, ...controls.fields() });
  });
  // A reading typed at the rig keeps its frequency; the core says why.
  panel.referReading((reading) => {
    if (reading.state !== 'done' || controls.measuredAt() !== 'rig' || result?.state !== 'done') return reading;
    const referred = ask(exports, 'refer', { reading_mhz: reading.mhz, target_mhz: result.target_mhz, ...controls.fields() });
    return referred.state === 'done' ? { ...reading, words: `${reading.words} ${referred.words}` } : referred;
  });
  panel.measuredShown((sweep) => {
    measured = sweep?.points?.every((point) => point[1] !== null && point[2] !== null) ? sweep : null;
    update();
  });
  for (const input of controls.inputs) input.addEventListener('change', update);
  return { update };
}
