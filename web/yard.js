// From the page to the yard, under the simulation panel: the cut list of
// the design shown, the beam's measured sweep (an analyser's Touchstone file
// or the frequency of an SWR meter's lowest reading) drawn over the
// simulated one, and the trim that moves the measured minimum onto the
// target. The program's module computes and reads everything (its exports,
// web/exports.cpp); this module asks and shows. A file or a
// reading that is refused changes nothing already shown.
//   const yard = yardPanel(section, programModule, panel)
//   yard.allowance()                the allowance typed, in metres, or null
//   yard.designed(typed, cut, m)    the design export's cut list of `typed`, cut with m
import { ask, exportsOf } from './program.js';
import { element } from './controls.js';

const cm = (value) => Number(value).toFixed(1);

export function yardPanel(section, program, panel) {
  const yard = exportsOf(program);

  const allowance = element('input', { id: 'allowance', inputmode: 'decimal', value: '6', autocomplete: 'off' });
  const unit = element('select', { id: 'allowance-unit' });
  unit.append(element('option', { value: 'in' }, 'in'), element('option', { value: 'cm' }, 'cm'));
  const cutlist = element('table', { id: 'cutlist' });
  const file = element('input', { id: 'measured-file', type: 'file', accept: '.s1p,.s2p,.snp,.txt' });
  const reading = element('input', { id: 'measured-mhz', inputmode: 'decimal', autocomplete: 'off' });
  const measuredWords = element('p', { id: 'measured', 'aria-live': 'polite' });
  const trimWords = element('p', { id: 'trim', 'aria-live': 'polite' });
  const labelled = (words, control) => {
    const label = element('label', { class: 'choice' }, `${words} `);
    label.append(control);
    return label;
  };
  section.replaceChildren(element('h2', {}, 'The cut list'),
    labelled('Allowance for each insulator\u2019s loop', allowance), unit, cutlist,
    element('h2', {}, 'Measured'), labelled('The analyser\u2019s Touchstone file (.s1p, .s2p)', file),
    labelled('or the frequency of the lowest SWR reading, MHz', reading), measuredWords, trimWords);
  unit.setAttribute('aria-label', 'Unit of the allowance');

  let shown = null;  // { result, request } of the design shown
  let measuredMhz = null;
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
  const cutFor = (typed, metres) => {
    if (designedCut?.typed === typed && designedCut.metres === metres) return designedCut.cut;
    const read = designedCut?.typed === typed && designedCut.cut.state === 'done' ? { design_mhz: designedCut.cut.design_mhz } : { typed };
    designedCut = { typed, metres, cut: ask(yard, 'cut_list', { ...read, allowance_m: metres }) };
    return designedCut.cut;
  };

  function showCutList() {
    const metres = allowanceMetres();
    if (metres === null) return;
    const cut = cutFor(shown.request.typed, metres);
    if (cut.state !== 'done') return;
    const head = '<caption>Wires for the design shown, with the allowance at both ends of each wire</caption>' +
      '<tr><th scope="col">Wire</th><th scope="col">Length</th><th scope="col">Cut to</th></tr>';
    cutlist.innerHTML = head + cut.rows.map(() => '<tr><th scope="row"></th><td></td><td></td></tr>').join('');
    cut.rows.forEach((row, at) => {
      const line = cutlist.rows[at + 1];
      Object.assign(line.dataset, { wire: row.wire, lengthM: row.length_m.toFixed(4), cutM: row.cut_m.toFixed(4) });
      const cells = [row.name, row.length_text, row.wire === 'spacing' ? `${row.cut_text} (as it is)` : row.cut_text];
      cells.forEach((words, i) => { line.cells[i].textContent = words.replaceAll(' ', '\u00a0').replace('\u00a0\u00b7\u00a0', ' \u00b7 '); });
    });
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
      ...(minimum.swr === undefined ? {} : { minimumSwr: minimum.swr }) });
    measuredMhz = minimum.mhz;
    measuredWords.textContent = sweep ? sweep.words : words;
    panel.measured(sweep);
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
    accept(sweep.minimum, sweep.points, sweep);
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
  function trim() {
    const { result, request } = shown;
    // The trim is of the exact lengths: an allowance refused leaves it be.
    const trimming = { typed: request.typed, allowance_m: allowanceMetres() ?? 0, measured_mhz: measuredMhz,
      target_mhz: result.target_mhz };
    const done = ask(yard, 'trim', { ...trimming, simulated_mhz: result.minimum.mhz });
    for (const name of Object.keys(trimWords.dataset)) delete trimWords.dataset[name];
    if (done.state !== 'done') { trimWords.textContent = ''; return; }
    Object.assign(trimWords.dataset, { factor: done.factor, legCm: cm(done.leg_cm), directorCm: cm(done.director_cm),
      spacingCm: cm(done.spacing_cm), redesignMhz: done.redesign_mhz, spacing: 'checking' });
    trimWords.textContent = done.checking;
    checking = anew(checking, 'a newer trim');
    const asked = shown;
    panel.check({ ...request, wires: done.wires, design_mhz: result.design_mhz, centre: false }, checking.signal).then((trimmed) => {
      if (trimmed.state === 'cancelled' || asked !== shown) return;
      if (trimmed.state !== 'done') {
        trimWords.dataset.spacing = 'unmodelled';
        trimWords.textContent = `${done.advice} The trimmed beam could not be simulated: ${trimmed.reason}`;
        return;
      }
      const verdict = ask(yard, 'spacing', { ...trimming, trimmed_mhz: trimmed.minimum.mhz });
      if (verdict.state !== 'done') return;
      Object.assign(trimWords.dataset, { spacing: verdict.stays ? 'stays' : 'changes', trimmedMhz: trimmed.minimum.mhz });
      trimWords.textContent = verdict.words;
    });
  }

  panel.shown((result, request) => {
    const same = shown && shown.request.typed === request.typed && shown.result.target_mhz === result.target_mhz;
    if (result.state !== 'done') {
      section.hidden = true;
      shown = null;
      checking = anew(checking, 'the design cannot be simulated');
      return;
    }
    shown = { result, request };
    section.hidden = false;
    showCutList();
    if (!same) {
      // Another design: what was measured was the beam cut before.
      checking = anew(checking, 'another design');
      measuredMhz = null;
      file.value = '';
      reading.value = '';
      measuredWords.textContent = '';
      trimWords.textContent = '';
      for (const words of [measuredWords, trimWords]) for (const name of Object.keys(words.dataset)) delete words.dataset[name];
      panel.measured(null);
    } else if (measuredMhz !== null) {
      trim();
    }
  });
  allowance.addEventListener('input', () => { if (shown) showCutList(); });
  unit.addEventListener('change', () => {
    // The same allowance in the unit chosen, as typed in the one before.
    const read = allowanceRead(unit.value, unit.value === 'cm' ? 'in' : 'cm');
    if (read.state === 'done') allowance.value = read.shown_text;
    if (shown) showCutList();
  });
  file.addEventListener('change', () => { if (file.files[0]) readFile(file.files[0]); });
  reading.addEventListener('change', readReading);
  return {
    allowance: allowanceMetres,
    designed(typed, cut, metres) { designedCut = { typed, metres, cut }; },
  };
}
