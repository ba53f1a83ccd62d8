// What the page saves of the simulated design beside the run's design.txt:
// its NEC-2 deck and its simulated feed as a Touchstone .s1p, both made by
// the core that simulated it from the design it holds (the deck the sweep
// ran, the sweep it read), and its sweep as CSV for a spreadsheet. Each is
// made when its button is pressed, from the design the panel shows, and
// saved offline as Save saves the run.
//   savesRow(panel)  the buttons, on once a design is simulated
import { element } from './controls.js';

export function saveFile(name, text, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// MHz, SWR against 50 and 70 ohms, R and X; an SWR of all power reflected is left empty.
export function sweepCsv(sweep) {
  const cell = (value, digits) => (value === null ? '' : value.toFixed(digits));
  return ['MHz,SWR 50 \u03a9,SWR 70 \u03a9,R \u03a9,X \u03a9', ...sweep.map(([mhz, swr50, swr70, r, x]) =>
    [cell(mhz, 4), cell(swr50, 3), cell(swr70, 3), cell(r, 3), cell(x, 3)].join(','))].join('\r\n') + '\r\n';
}

export function savesRow(panel) {
  let shown = null;
  const row = element('p', { class: 'saves' });
  const button = (id, words, save) => {
    const made = element('button', { type: 'button', id, disabled: '' }, words);
    made.addEventListener('click', () => { if (shown) save(shown); });
    row.append(made);
    return made;
  };
  const buttons = [
    button('save-nec', 'Save the NEC deck', () => panel.save('deck').then((deck) => {
      if (deck !== null) saveFile('design.nec', deck, 'text/plain');
    })),
    button('save-s1p', 'Save the sweep as .s1p', () => panel.save('s1p').then((s1p) => {
      if (s1p !== null) saveFile('design.s1p', s1p, 'text/plain');
    })),
    button('save-csv', 'Save the sweep as .csv', ({ result }) => saveFile('design.csv', sweepCsv(result.sweep), 'text/csv')),
  ];
  panel.shown((result, request) => {
    // A choice refused (a height mistyped) leaves the design simulated before to save.
    if (result.choices && shown?.request.typed === request.typed) return;
    shown = result.state === 'done' ? { result, request } : null;
    for (const made of buttons) made.disabled = shown === null;
  });
  return row;
}
