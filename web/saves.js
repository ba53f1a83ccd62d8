// What the page saves of the simulated design beside the run's design.txt:
// its NEC-2 deck and its simulated feed as a Touchstone .s1p, both made by
// the core that simulated it from the design it holds (the deck the sweep
// ran, the sweep it read), and its sweep as CSV for a spreadsheet. Each is
// made when its button is pressed, from the design the panel shows, and
// saved offline as Save saves the run.
//   savesRow(panel, exports)  the buttons, on once a design is simulated
import { element } from './controls.js';
import { ask } from './program.js';

// The name the core gives a file of the design shown: for its target, the
// frequency the ham typed, whatever the lengths are for.
export const savedName = (exports, typed, target, extension, part) => ask(exports, 'saved_name',
  { typed, extension, ...(target === null ? {} : { target_mhz: target }), ...(part ? { part } : {}) }).name ?? `quentravolis.${extension}`;

export function saveFile(name, text, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// MHz, SWR against 50 and 70 ohms, R and X; an SWR of all power reflected
// is left empty. UTF-8 with its byte order mark, without which a
// spreadsheet reads the header's ohms as another code page's two letters.
export function sweepCsv(sweep) {
  const cell = (value, digits) => (value === null ? '' : value.toFixed(digits));
  return '\ufeff' + ['MHz,SWR 50 \u03a9,SWR 70 \u03a9,R \u03a9,X \u03a9', ...sweep.map(([mhz, swr50, swr70, r, x]) =>
    [cell(mhz, 4), cell(swr50, 3), cell(swr70, 3), cell(r, 3), cell(x, 3)].join(','))].join('\r\n') + '\r\n';
}

export function savesRow(panel, exports) {
  let shown = null;
  const row = element('p', { class: 'saves' });
  const named = (extension) => savedName(exports, shown.request.typed, shown.result.target_mhz, extension);
  const button = (id, words, save) => {
    const made = element('button', { type: 'button', id, disabled: '' }, words);
    made.addEventListener('click', () => { if (shown) save(shown); });
    row.append(made);
    return made;
  };
  const buttons = [
    button('save-nec', 'Save the NEC deck', () => panel.save('deck').then((deck) => {
      if (deck !== null) saveFile(named('nec'), deck, 'text/plain');
    })),
    button('save-s1p', 'Save the sweep as .s1p', () => panel.save('s1p').then((s1p) => {
      if (s1p !== null) saveFile(named('s1p'), s1p, 'text/plain');
    })),
    button('save-csv', 'Save the sweep as .csv', ({ result }) => saveFile(named('csv'), sweepCsv(result.sweep), 'text/csv')),
  ];
  panel.shown((result, request) => {
    // A choice refused (a height mistyped) leaves the design simulated before to save.
    if (result.choices && shown?.request.typed === request.typed) return;
    shown = result.state === 'done' ? { result, request } : null;
    for (const made of buttons) made.disabled = shown === null;
  });
  return row;
}
