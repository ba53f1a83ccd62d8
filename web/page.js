// The page itself: the run on the typed frequency, its screen, the beam drawn
// to scale, the advice beside the run, Save, and the panels of the simulation
// and the yard under the drawing. page.html starts it with the modules built
// for WebAssembly, gzipped, as base64, and the workers' source:
//   startPage({ program, engine, workerSource })
import { gunzip } from './inflate.js';
import { svg } from './markup.js';
import { ask, exportsOf, runProgram } from './program.js';
import { simulationPanel } from './panel.js';
import { frequencyWords } from './plots.js';
import { yardPanel } from './yard.js';
import { saveFile, savedName, savesRow } from './saves.js';
import { pageState } from './state.js';
import { shackPanel } from './shack.js';

const field = document.getElementById('frequency');
const terminal = document.getElementById('screen');
const announcement = document.getElementById('announcement');
const beam = document.getElementById('beam');
const save = document.getElementById('save');
const hint = document.getElementById('hint');
const [hintText, hintButton] = hint.children;
const designedFor = document.getElementById('designed-for');
let designed = null;  // the text of the last complete design
let module = null;  // the program's, its exports, and the panel that simulates its designs, from startPage
let exports = null;
let panel = null;
let yard = null;

const text = (bytes) => new TextDecoder().decode(bytes).replaceAll('\r\n', '\n');

// The drawing is made with svg() of web/markup.js, as the plots are.
// Words instead of a drawing, a line each.
function say(lines) {
  beam.setAttribute('viewBox', '0 0 400 200');
  beam.innerHTML = lines.map((line, i) => svg('text', { x: 200, y: 80 + 20 * i, class: 'middle' }, line)).join('');
  beam.setAttribute('aria-label', lines.join(' '));
}

// The figures as the design export gives them, each with its feet and metres as the run shows them,
// and why they are not drawn when the export says so.
function draw(design) {
  if (design.fault) return say(['No beam to draw:', `Floating point error: ${design.fault}.`]);
  const lines = design.figures.map(({ name, feet, metres }) => [name, feet, metres]);
  const [driven, leg, director, space] = lines.map(([, feet, metres]) => ({ feet, metres, size: Number(metres) }));
  const label = (figure) => `${figure.feet} ft · ${figure.metres} m`;
  const described = `driven element ${label(driven)}`;
  // A line each, as the figures may have forty digits.
  const why = (reason) => say([reason, 'the driven element is', `${driven.feet} ft`, `${driven.metres} m.`]);
  if (design.undrawn !== null) return why(design.undrawn);

  // To scale: the driven element spans 360 units, centred on x = 200.
  const scale = 360 / driven.size;
  const wireY = 70;
  const directorY = wireY + space.size * scale;
  const half = (figure) => (figure.size * scale) / 2;
  beam.innerHTML = [
    svg('line', { class: 'measure', x1: 200 - half(driven), x2: 200 + half(driven), y1: 38, y2: 38 }),
    ...[200 - half(driven), 200 + half(driven)].map((x) => svg('line', { class: 'measure', x1: x, x2: x, y1: 32, y2: 44 })),
    svg('text', { x: 200, y: 28, class: 'middle' }, `driven element ${label(driven)}`),
    svg('line', { class: 'wire', x1: 200 - half(driven), x2: 200 + half(driven), y1: wireY, y2: wireY }),
    svg('text', { x: 200 - half(driven) / 2, y: wireY - 8, class: 'middle' }, `leg A ${label(leg)}`),
    svg('text', { x: 200 + half(driven) / 2, y: wireY - 8, class: 'middle' }, `leg B ${label(leg)}`),
    svg('circle', { class: 'feed', cx: 200, cy: wireY, r: 4 }),
    svg('text', { x: 200, y: wireY + 18, class: 'middle' }, 'feed point'),
    svg('line', { class: 'director', x1: 200 - half(director), x2: 200 + half(director), y1: directorY, y2: directorY }),
    svg('text', { x: 200, y: directorY + 18, class: 'middle' }, `director ${label(director)}`),
    svg('line', { class: 'arrow', x1: 340, x2: 340, y1: directorY + 8, y2: directorY + 36 }),
    svg('path', { d: `M334 ${directorY + 34}l6 10 6-10z` }),
    svg('text', { x: 330, y: directorY + 42, 'text-anchor': 'end' }, 'fires this way'),
    svg('line', { class: 'measure', x1: 110, x2: 110, y1: wireY, y2: directorY }),
    ...[wireY, directorY].map((y) => svg('line', { class: 'measure', x1: 104, x2: 116, y1: y, y2: y })),
    svg('text', { x: 120, y: (wireY + directorY) / 2 - 2 }, `spacing ${space.feet} ft`),
    svg('text', { x: 120, y: (wireY + directorY) / 2 + 13 }, `${space.metres} m`),
  ].join('');
  beam.setAttribute('viewBox', `0 0 400 ${Math.ceil(directorY + 50)}`);
  beam.setAttribute('aria-label', `The beam seen from above: ${described}, legs A and B ${label(leg)} each, ` +
    `director ${label(director)}, spacing ${label(space)}; it fires toward the director.`);
}

// What to type instead, said beside the run, as the design export decides
// it from the typed text and what the run came to (simulation/advice.h):
// the words, and where one is meant the text to design instead.
function advise({ words, meant }) {
  hint.hidden = words === '';
  hintText.textContent = words;
  hintButton.hidden = meant === null;
  hintButton.textContent = meant === null ? '' : `Design ${meant}`;
  hintButton.dataset.meant = meant ?? '';
  return words;
}

// `keepTarget`: the design of F′, whose lengths are for F′ while the
// target stays the frequency first typed.
function design(typed, keepTarget = false) {
  const run = runProgram(module, typed, { terminal: true });
  // The figures drawn, the hint and the yard's cut list, from one reading of the typed text.
  const allowance = yard.allowance();
  const answer = ask(exports, 'design', { typed, allowance_m: allowance ?? 0 });
  if (allowance !== null) yard.designed(typed, answer.cut_list, allowance);
  terminal.textContent = text(run.screen);
  draw(answer);
  designed = run.status === 0 ? typed : null;
  // The panel after the transcript, which the run shows first.
  setTimeout(() => panel.simulate(typed, keepTarget), 0);
  const printed = answer.frequency;
  designedFor.hidden = !keepTarget || panel.target() === null;
  designedFor.textContent = designedFor.hidden ? '' : `These lengths are for ${typed.trim()} MHz, to put the SWR minimum on ` +
    `your ${frequencyWords(panel.target())} MHz (the program prints one decimal: "Design frequency ${printed}").`;
  save.disabled = designed === null;
  const said = advise(answer.hint);
  announcement.textContent = [run.status === 0
    ? beam.getAttribute('aria-label').replace(/^The beam seen from above: /, 'Designed: ')
    : text(run.stderr).trim(), said].filter(Boolean).join(' ');
}

document.getElementById('design').addEventListener('submit', (event) => {
  event.preventDefault();
  design(field.value);
});

hintButton.addEventListener('click', () => {
  field.value = hintButton.dataset.meant;
  design(field.value);
  field.focus();
});

// What `quentravolis < input > design.txt` writes: standard output on a file.
save.addEventListener('click', () => {
  if (designed === null) return;
  saveFile(savedName(exports, designed, panel.target(), 'txt'), runProgram(module, designed, { terminal: false }).stdout, 'text/plain');
});

const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

export function startPage({ program, engine, workerSource }) {
  // The program's module is unpacked at once (inflate.js): the page runs it on load.
  module = new WebAssembly.Module(gunzip(bytesOf(program)));
  exports = exportsOf(module);
  // nec2c (public domain, same as the original FORTRAN source) is unpacked
  // by the browser; the panel simulates each design with it.
  const engineReady = new Response(new Blob([bytesOf(engine)]).stream()
    .pipeThrough(new DecompressionStream('gzip'))).arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  panel = simulationPanel(document.getElementById('simulation'), module, engineReady, workerSource, (typed) => {
    field.value = typed;
    design(typed, true);
  });
  const state = pageState(exports, { panel, design: (typed, keepTarget) => {
    field.value = typed;
    design(typed, keepTarget);
  } });
  // The shack's side of each design, under the simulation's plots.
  const shack = Object.assign(document.createElement('section'), { id: 'shack' });
  shack.setAttribute('aria-label', 'From the shack');
  document.getElementById('simulation').append(shack);
  shackPanel(shack, exports, panel);
  const yardSection = document.getElementById('yard');
  yard = yardPanel(yardSection, module, panel, state.sweeps);
  yardSection.append(savesRow(panel, exports));

  terminal.textContent = text(runProgram(module, '', { terminal: true, awaiting: true }).screen);
  say(['Type a frequency and press Enter', 'to see the beam drawn to scale.']);
  // The design a link or the storage names, once the page stands.
  state.start();
}
