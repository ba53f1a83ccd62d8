// From the page to the yard, under the simulation panel: the cut list of
// the design shown, the beam's measured sweep (an analyser's Touchstone file
// or the frequency of an SWR meter's lowest reading) drawn over the
// simulated one, and the trim that moves the measured minimum onto the
// target. The program's module computes and reads everything (its exports,
// web/exports.cpp); this module asks and shows. A file or a
// reading that is refused changes nothing already shown.
//   const yard = yardPanel(section, programModule, panel, sweeps)  sweeps: the
//     store of each design's sweeps (web/state.js), drawn and listed by web/history.js
//   yard.allowance()                the allowance typed, in metres, or null
//   yard.cutChoices(), yard.keepCutChoices({ basis, margin })  the cut list's basis and margin;
//                                   given back, if the core reads them
//   yard.designed(typed, cut, m)    the design export's cut list of `typed`, cut with m
import { ask, exportsOf } from './program.js';
import { element } from './controls.js';
import { sweepHistory } from './history.js';

const cm = (value) => Number(value).toFixed(1);

export function yardPanel(section, program, panel, sweeps) {
  const yard = exportsOf(program);

  const allowance = element('input', { id: 'allowance', inputmode: 'decimal', value: '6', autocomplete: 'off' });
  const unit = element('select', { id: 'allowance-unit' });
  unit.append(element('option', { value: 'in' }, 'in'), element('option', { value: 'cm' }, 'cm'));
  // What the wires are cut from, and how much longer: a beam cut long
  // needs only shortening once swept.
  const basis = element('select', { id: 'cut-basis' });
  basis.append(element('option', { value: 'target' }, 'the design centred on the target'),
    element('option', { value: 'printed' }, 'the program\u2019s printed lengths'));
  const cutLong = element('input', { id: 'cut-long', inputmode: 'decimal', value: '2', autocomplete: 'off' });
  const cutlist = element('table', { id: 'cutlist' });
  const cutWords = element('p', { id: 'cut-words', 'aria-live': 'polite' });
  const file = element('input', { id: 'measured-file', type: 'file', accept: '.s1p,.s2p,.snp,.csv,.txt' });
  const reading = element('input', { id: 'measured-mhz', inputmode: 'decimal', autocomplete: 'off' });
  const measuredWords = element('p', { id: 'measured', 'aria-live': 'polite' });
  const trimWords = element('p', { id: 'trim', 'aria-live': 'polite' });
  // The beam as built against its model, with the offer to carry that to the next design.
  const apparentWords = element('p', { id: 'apparent' });
  const carry = element('button', { type: 'button', id: 'carry', hidden: '' });
  const carriedWords = element('p', { id: 'carried' });
  const uncarry = element('button', { type: 'button', id: 'uncarry', hidden: '' }, 'Cut without it');
  const listed = element('ol', { id: 'history', 'aria-label': 'The sweeps loaded for this design, the newest last' });
  const labelled = (words, control) => {
    const label = element('label', { class: 'choice' }, `${words} `);
    label.append(control);
    return label;
  };
  // Two groups, which a wide page sets side by side.
  const group = (...children) => {
    const made = element('div', { class: 'yard-group' });
    made.append(...children);
    return made;
  };
  section.replaceChildren(group(element('h2', {}, 'The cut list'),
    labelled('Allowance for each insulator\u2019s loop', allowance), unit, labelled('Cut from', basis),
    labelled('Every wire longer by, in per cent (0 to 5)', cutLong), cutlist, cutWords, carriedWords, uncarry),
  group(element('h2', {}, 'Measured'), labelled('The analyser\u2019s file (.s1p, .s2p, .csv)', file),
    labelled('or the frequency of the lowest SWR reading, MHz', reading), measuredWords, listed, trimWords, apparentWords, carry));
  unit.setAttribute('aria-label', 'Unit of the allowance');

  let shown = null;  // { result, request } of the design shown
  let measuredMhz = null;
  let measuredStep = null;  // the sweep's step beside its minimum; none for a reading
  // The yard's two lanes: the file being read, the trimmed beam being
  // simulated; a newer request of each cancels the older by its signal.
  let fileRead = null;
  let checking = null;
  const anew = (lane, why) => {
    lane?.abort(why);
    return new AbortController();
  };
  // A result asked for one beam holds for another with the same typed text
  // and target: another wire or ground simulates the same cut.
  const sameBeam = (a, b) => Boolean(a && b) && a.request.typed === b.request.typed && a.result.target_mhz === b.result.target_mhz;

  // The allowance as the core reads it, in metres; none for one refused.
  const allowanceRead = (shownUnit = unit.value, typedUnit = unit.value) =>
    ask(yard, 'allowance', { text: allowance.value, unit: typedUnit, shown_unit: shownUnit });
  const allowanceMetres = () => {
    const read = allowanceRead();
    return read.state === 'done' ? read.metres : null;
  };

  // The cut list the design's own reading gave, kept so that another
  // allowance asks by the frequency it read, never reading the text again.
  let designedCut = null;  // { typed, metres, cut }
  // The apparent factor of a beam measured before, once carried; and the one
  // offered, carried from the next design on.
  let carried = null;
  let offered = null;
  let carryNext = null;
  const carriedField = () => (carried === null ? {} : { carried_factor: carried });
  // What the cut list is cut from, as the core is asked it: the design
  // that centres the minimum on the target once the simulation has found
  // it (its text), the margin typed, where the basis design's minimum lies.
  const cutFields = () => {
    const { result, request } = shown;
    // A design whose own minimum is on the target (F′ designed) is the one cut.
    const onTarget = result.minimum.on_target && result.target_mhz !== result.design_mhz;
    const centreText = onTarget ? request.typed : result.centre.text;
    const centred = basis.value === 'target' && centreText !== null;
    // No design centres it (the search gave up): the printed lengths, said as such.
    return { basis: centred ? 'target' : 'printed', margin_text: cutLong.value, target_mhz: result.target_mhz,
      ...(centred ? { target_text: centreText } : {}),
      basis_minimum_mhz: centred && !onTarget ? result.centre.minimum_mhz : result.minimum.mhz, ...carriedField() };
  };
  const cutFor = (typed, metres) => {
    const read = designedCut?.typed === typed && designedCut.cut.state === 'done' ? { design_mhz: designedCut.cut.design_mhz } : { typed };
    return ask(yard, 'cut_list', { ...read, allowance_m: metres, ...cutFields() });
  };

  function showCutList() {
    const metres = allowanceMetres();
    if (metres === null) return;
    drawCut(cutFor(shown.request.typed, metres));
  }

  function drawCut(cut) {
    if (cut.state !== 'done') {
      cutWords.textContent = `Not cut: ${cut.reason}.`;
      return;
    }
    Object.assign(cutlist.dataset, { basis: cut.basis, cutLongPercent: cut.margin_percent });
    cutWords.textContent = cut.words;
    carriedWords.textContent = cut.carried?.words ?? '';
    uncarry.hidden = !cut.carried;
    if (cut.carried) cutlist.dataset.carriedFactor = cut.carried.factor;
    else delete cutlist.dataset.carriedFactor;
    const loop = allowanceRead();
    const head = `<caption>Wires for the design shown, with ${loop.shown_text}\u00a0${unit.value} at both ends of each wire for the insulators\u2019 loops</caption>` +
      '<tr><th scope="col">Wire</th><th scope="col">Length</th><th scope="col">Cut to</th></tr>';
    cutlist.innerHTML = head + cut.rows.map(() => '<tr><th scope="row"></th><td></td><td></td></tr>').join('');
    cut.rows.forEach((row, at) => {
      const line = cutlist.rows[at + 1];
      Object.assign(line.dataset, { wire: row.wire, lengthM: row.length_m.toFixed(4), cutM: row.cut_m.toFixed(4) });
      const cells = [row.name, row.length_text, row.wire === 'spacing' ? `${row.cut_text} (as it is)` : row.cut_text];
      cells.forEach((words, i) => { line.cells[i].textContent = words.replaceAll(' ', '\u00a0').replace('\u00a0\u00b7\u00a0', ' \u00b7 '); });
    });
  }

  // The beam as this cut list hangs it, simulated once for each cut: its
  // minimum is what the trim models the beam as built by. The printed
  // lengths with no margin are the design the panel simulated.
  let hung = null;  // { key, minimum: Promise of MHz or null }
  function hungMinimum(trimming) {
    const { result, request } = shown;
    const cut = cutFor(request.typed, trimming.allowance_m);
    if (cut.state !== 'done') return Promise.resolve(null);
    if (cut.basis === 'printed' && cut.margin_percent === 0) return Promise.resolve(result.minimum.mhz);
    const length = (wire) => cut.rows.find((row) => row.wire === wire).hung_m;
    const wires = { leg_m: length('leg-a'), director_m: length('director'), spacing_m: length('spacing') };
    const key = JSON.stringify([request, wires]);
    if (hung?.key !== key) {
      // Its own lane: a newer trim of the same cut waits for the same answer.
      hung = { key, minimum: panel.check({ ...request, wires, design_mhz: cut.design_mhz, centre: false })
        .then((simulated) => (simulated.state === 'done' ? simulated.minimum.mhz : null)) };
    }
    return hung.minimum;
  }

  function refuse(reason) {
    for (const name of Object.keys(measuredWords.dataset)) delete measuredWords.dataset[name];
    Object.assign(measuredWords.dataset, { state: 'refused', reason });
    measuredWords.textContent = `Not read: ${reason}.${measuredMhz === null ? '' : ' The measurement shown before stays.'}`;
  }

  // A file's sweep or a reading, each with the core's words for it.
  function accept(minimum, points, sweep, words) {
    for (const name of Object.keys(measuredWords.dataset)) delete measuredWords.dataset[name];
    const count = sweep?.count ?? points.length;
    Object.assign(measuredWords.dataset, { state: 'done', minimumMhz: minimum.mhz, points: count,
      ...(minimum.swr === undefined ? {} : { minimumSwr: minimum.swr }), ...(sweep?.impedance === false ? { impedance: 'none' } : {}) });
    measuredMhz = minimum.mhz;
    measuredStep = minimum.step_mhz ?? null;
    // A sweep unlike the beam's is read all the same, with the core's word on it.
    const { warning } = minimum.r == null ? { warning: null } : ask(yard, 'unlike', { measured_r: minimum.r,
      measured_swr: minimum.swr, simulated_r: shown.result.minimum.r, simulated_swr: shown.result.minimum.swr });
    if (warning) measuredWords.dataset.warning = warning;
    measuredWords.textContent = [sweep ? sweep.words : words, warning].filter(Boolean).join(' ');
    panel.measured(sweep ? history.drawn() : null);
    trim();
  }

  // The file: the module's word on its size first, so that a large file is
  // refused without reading it; its text then, which the module's reader
  // checks byte by byte.
  async function readFile(chosen) {
    if (!shown) return refuse('design a beam first');
    const size = ask(yard, 'file_size', chosen.name, chosen.size);
    if (size.state !== 'done') return refuse(size.reason);
    fileRead = anew(fileRead, 'another file was chosen');
    const { signal } = fileRead;
    const text = await chosen.text();
    if (signal.aborted) return;  // the newer reading says what it found
    const asked = shown;
    if (!asked) return refuse('design a beam first');
    const sweep = await panel.read(text, asked.result.target_mhz, signal);
    if (sweep.state === 'cancelled') return;
    // Read while the design changed: applied when it is the same beam, else said so.
    if (!sameBeam(asked, shown)) return refuse(`${chosen.name} was read for the beam designed before; choose it again for this one`);
    if (sweep.state !== 'done') return refuse(sweep.reason);
    history.add({ sweep, name: chosen.name, time_ms: Date.now() }, text);
    accept(sweep.minimum, sweep.points, sweep);
  }

  // A design's history: another design starts its own, and the sweeps the
  // storage kept for it are read again by the core, in the file's lane, the
  // newest then described and trimmed as if loaded now.
  const designOf = ({ request, result }) => `${request.typed}\u0000${result.target_mhz}`;
  const history = sweepHistory(listed, sweeps, (newest) => {
    if (newest) accept(newest.sweep.minimum, newest.sweep.points, newest.sweep);
    else forgetMeasured();
  });
  async function reopen() {
    const asked = shown;
    const design = designOf(asked);
    history.open(design);
    const stored = sweeps.of(design);
    if (stored.length === 0) return;
    fileRead = anew(fileRead, 'the design\u2019s sweeps are read again');
    const { signal } = fileRead;
    const read = [];
    for (const one of stored) {
      const sweep = await panel.read(one.text, asked.result.target_mhz, signal);
      if (sweep.state === 'cancelled' || !sameBeam(asked, shown)) return;
      if (sweep.state === 'done') read.push({ sweep, name: String(one.name), time_ms: Number(one.time_ms) });
    }
    if (read.length === 0) return;
    history.restored(read);
    const newest = history.newest();
    accept(newest.sweep.minimum, newest.sweep.points, newest.sweep);
  }

  // What was measured, gone: no words, no curve, no trim.
  function forgetMeasured() {
    checking = anew(checking, 'another design');
    measuredMhz = null;
    measuredStep = null;
    file.value = '';
    reading.value = '';
    measuredWords.textContent = '';
    trimWords.textContent = '';
    apparentWords.textContent = '';
    carry.hidden = true;
    for (const words of [measuredWords, trimWords, apparentWords]) for (const name of Object.keys(words.dataset)) delete words.dataset[name];
    panel.measured(null);
  }

  // The reading as the core reads it, with the other outside numbers.
  function readReading() {
    fileRead = anew(fileRead, 'a reading was typed');
    if (!shown) return refuse('design a beam first');
    const read = panel.referred(ask(yard, 'reading', { typed: reading.value, target_mhz: shown.result.target_mhz }));
    if (read.state !== 'done') return refuse(read.reason);
    accept({ mhz: read.mhz }, [], null, read.words);
  }

  // The trim, then the core's word on the spacing: it models the beam as
  // built from the cut list's simulated minimum and the measured one, and
  // trims its wires; the page simulates that beam and hands the core its
  // minimum.
  async function trim() {
    const { result, request } = shown;
    // The trim is of the lengths as hung: an allowance refused leaves it be.
    const trimming = { typed: request.typed, allowance_m: allowanceMetres() ?? 0, measured_mhz: measuredMhz,
      target_mhz: result.target_mhz, ...cutFields(), ...(measuredStep === null ? {} : { sweep_step_mhz: measuredStep }) };
    const done = ask(yard, 'trim', trimming);
    for (const name of Object.keys(trimWords.dataset)) delete trimWords.dataset[name];
    checking = anew(checking, 'a newer trim');
    for (const name of Object.keys(apparentWords.dataset)) delete apparentWords.dataset[name];
    carry.hidden = true;
    apparentWords.textContent = '';
    if (done.state !== 'done') { trimWords.textContent = ''; return; }
    Object.assign(trimWords.dataset, { factor: done.factor, legCm: cm(done.leg_cm), directorCm: cm(done.director_cm),
      redesignMhz: done.redesign_mhz, spacing: 'checking' });
    // Nearer the target than the sweep tells: nothing to trim, nothing to check.
    if (done.leave) {
      Object.assign(trimWords.dataset, { spacing: 'stays', spacingCm: cm(0), leave: '' });
      trimWords.textContent = done.advice;
      return;
    }
    trimWords.textContent = done.checking;
    const asked = shown;
    const { signal } = checking;
    const simulatedMhz = await hungMinimum(trimming);
    if (signal.aborted || asked !== shown) return;
    if (simulatedMhz === null) {
      trimWords.dataset.spacing = 'unmodelled';
      trimWords.textContent = `${done.advice} The beam as cut could not be simulated.`;
      return;
    }
    const { wires, apparent } = ask(yard, 'trim', { ...trimming, simulated_mhz: simulatedMhz });
    offered = apparent?.factor ?? null;
    apparentWords.textContent = apparent?.words ?? '';
    if (apparent) apparentWords.dataset.factor = apparent.factor;
    carry.textContent = apparent?.carry ?? '';
    carry.hidden = !apparent;
    carry.disabled = false;
    panel.check({ ...request, wires, design_mhz: result.design_mhz, centre: false }, signal).then((trimmed) => {
      if (trimmed.state === 'cancelled' || asked !== shown) return;
      if (trimmed.state !== 'done') {
        trimWords.dataset.spacing = 'unmodelled';
        trimWords.textContent = `${done.advice} The trimmed beam could not be simulated: ${trimmed.reason}`;
        return;
      }
      const verdict = ask(yard, 'spacing', { ...trimming, trimmed_mhz: trimmed.minimum.mhz });
      if (verdict.state !== 'done') return;
      Object.assign(trimWords.dataset, { spacing: verdict.spacing, spacingCm: cm(verdict.spacing_cm), trimmedMhz: trimmed.minimum.mhz });
      trimWords.textContent = verdict.words;
    });
  }

  panel.shown((result, request) => {
    const same = shown && shown.request.typed === request.typed && shown.result.target_mhz === result.target_mhz;
    // A choice refused (a height mistyped) refuses the simulation only: the
    // cut list, what was measured and the trim stay for the same design.
    if (result.choices && shown?.request.typed === request.typed) return;
    if (result.state !== 'done') {
      section.hidden = true;
      shown = null;
      checking = anew(checking, 'the design cannot be simulated');
      return;
    }
    shown = { result, request };
    section.hidden = false;
    if (!same && carryNext !== null) {
      carried = carryNext;
      carryNext = null;
    }
    showCutList();
    if (!same) {
      // Another design: what was measured was the beam cut before.
      forgetMeasured();
      reopen();
    } else if (measuredMhz !== null) {
      trim();
    }
  });
  allowance.addEventListener('input', () => { if (shown) showCutList(); });
  // Another basis or margin cuts another beam: the trim follows it.
  for (const control of [basis, cutLong]) {
    control.addEventListener(control === basis ? 'change' : 'input', () => {
      if (!shown) return;
      showCutList();
      if (measuredMhz !== null) trim();
    });
  }
  unit.addEventListener('change', () => {
    // The same allowance in the unit chosen, as typed in the one before.
    const read = allowanceRead(unit.value, unit.value === 'cm' ? 'in' : 'cm');
    if (read.state === 'done') allowance.value = read.shown_text;
    if (shown) showCutList();
  });
  file.addEventListener('change', () => { if (file.files[0]) readFile(file.files[0]); });
  // Carried from the next design on: this one's cut list is the beam measured.
  carry.addEventListener('click', () => {
    carryNext = offered;
    carry.disabled = true;
    carry.textContent = 'Carried to the next design';
  });
  uncarry.addEventListener('click', () => {
    carried = null;
    carryNext = null;
    if (shown) showCutList();
  });
  reading.addEventListener('change', readReading);
  return {
    allowance: allowanceMetres,
    // What the cut list is cut from and its margin, for whatever keeps the
    // page's state; and such given back, taken only where the core reads them.
    cutChoices: () => ({ basis: basis.value, margin: cutLong.value }),
    keepCutChoices({ basis: named, margin }) {
      const read = ask(yard, 'cut_list', { typed: '14.2', basis: String(named), margin_text: String(margin) });
      if (read.state !== 'done') return false;
      basis.value = String(named);
      cutLong.value = String(margin);
      if (shown) showCutList();
      return true;
    },
    designed(typed, cut, metres) {
      designedCut = { typed, metres, cut };
      // Another design while the yard is shown: its printed lengths at once,
      // saying that the target's follow once the simulation has found them.
      if (!shown || typed === shown.request.typed || cut.state !== 'done') return;
      const kept = typed === shown.result.centre.text ? { target_mhz: shown.result.target_mhz } : {};
      drawCut(ask(yard, 'cut_list', { design_mhz: cut.design_mhz, allowance_m: metres, basis: basis.value,
        margin_text: cutLong.value, ...kept }));
    },
  };
}
