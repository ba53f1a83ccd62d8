// What the page saves of the simulated design beside the run's design.txt:
// its NEC-2 deck (the core's deck writer, case_deck), its simulated feed as
// a Touchstone .s1p (yard_s1p) and its sweep as CSV for a spreadsheet. Each
// is made when its button is pressed, from the design the panel shows, and
// saved offline as Save saves the run.
//   savesRow(programModule, panel)  the buttons, on once a design is simulated
import { instantiate } from './wasi.js';
import { element } from './controls.js';

export function saveFile(name, text, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The sweep's points as yard_s1p reads them, "MHz R X" a line, every digit kept.
export const pointsText = (sweep) => sweep.map(([mhz, , , r, x]) => `${mhz} ${r} ${x}\n`).join('');

// MHz, SWR against 50 and 70 ohms, R and X; an SWR of all power reflected is left empty.
export function sweepCsv(sweep) {
  const cell = (value, digits) => (value === null ? '' : value.toFixed(digits));
  return ['MHz,SWR 50 \u03a9,SWR 70 \u03a9,R \u03a9,X \u03a9', ...sweep.map(([mhz, swr50, swr70, r, x]) =>
    [cell(mhz, 4), cell(swr50, 3), cell(swr70, 3), cell(r, 3), cell(x, 3)].join(','))].join('\r\n') + '\r\n';
}

export function savesRow(program, panel) {
  const core = instantiate(program, { args: ['quentravolis'] }).instance.exports;
  const answer = (text, hand, call) => {
    const bytes = new TextEncoder().encode(text);
    new Uint8Array(core.memory.buffer, hand(bytes.length), bytes.length).set(bytes);
    const pointer = call();
    const memory = new Uint8Array(core.memory.buffer);
    return new TextDecoder().decode(memory.subarray(pointer, memory.indexOf(0, pointer)));
  };
  let shown = null;
  const row = element('p', { class: 'saves' });
  const button = (id, words, save) => {
    const made = element('button', { type: 'button', id, disabled: '' }, words);
    made.addEventListener('click', () => { if (shown) save(shown); });
    row.append(made);
    return made;
  };
  const buttons = [
    button('save-nec', 'Save the NEC deck', ({ request }) => {
      const made = JSON.parse(answer(JSON.stringify(request), core.case_text, core.case_deck));
      if (made.deck) saveFile('design.nec', made.deck, 'text/plain');
    }),
    button('save-s1p', 'Save the sweep as .s1p', ({ result }) =>
      saveFile('design.s1p', answer(pointsText(result.sweep), core.yard_text, core.yard_s1p), 'text/plain')),
    button('save-csv', 'Save the sweep as .csv', ({ result }) => saveFile('design.csv', sweepCsv(result.sweep), 'text/csv')),
  ];
  panel.shown((result, request) => {
    shown = result.state === 'done' ? { result, request } : null;
    for (const made of buttons) made.disabled = shown === null;
  });
  return row;
}
