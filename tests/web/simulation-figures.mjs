// The page's simulation, its own code (web/engine-worker.js) run in node on
// the page's two modules, against the performance study:
//   node simulation-figures.mjs engine-worker.js quentravolis.wasm nec2c.wasm performance.tsv NEC_DECK
// For the study's 11 bands in free space with 2 mm wire: the figures at the
// design frequency (R, X, SWR against 50 ohms, gain, front-to-back) equal
// docs/performance.tsv's to its printed digits, and the SWR minimum lies
// within 0.05 % of the study's; the frequency the page proposes, designed
// and simulated again, has its minimum within 0.1 % of the band's; and
// every deck the page wrote is the deck nec_deck writes for the same
// frequency and options, byte for byte.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const [workerPath, programPath, enginePath, studyPath, necDeck] = process.argv.slice(2);
const context = vm.createContext({ TextEncoder, TextDecoder, WebAssembly, performance });
vm.runInContext(readFileSync(workerPath, 'utf8'), context);
const exports = context.programExports(new WebAssembly.Module(readFileSync(programPath)));
const engine = new WebAssembly.Module(readFileSync(enginePath));

// The decks the page asks for, with the options it asked them with.
const decks = [];
let typedAt = null;
const text = (pointer, size) => new TextDecoder().decode(new Uint8Array(exports.memory.buffer, pointer, size));
const program = {
  memory: exports.memory,
  simulation_text(slot, size) {
    const pointer = exports.simulation_text(slot, size);
    if (slot === 0) typedAt = { pointer, size };
    return pointer;
  },
  simulation_deck(...options) {
    const typed = text(typedAt.pointer, typedAt.size);
    const pointer = exports.simulation_deck(...options);
    const memory = new Uint8Array(exports.memory.buffer);
    decks.push({ typed, options, deck: new TextDecoder().decode(memory.subarray(pointer, memory.indexOf(0, pointer))) });
    return pointer;
  },
  simulation_sweep: () => exports.simulation_sweep(),
  simulation_pattern: () => exports.simulation_pattern(),
  simulation_forward_back: () => exports.simulation_forward_back(),
};

const [header, ...rows] = readFileSync(studyPath, 'utf8').trim().split('\n').map((line) => line.split('\t'));
const column = (row, name) => row[header.indexOf(name)];
const studied = rows.filter((row) => column(row, 'environment') === 'free' && column(row, 'segments') === '51' &&
  column(row, 'diameter_mm') === '2');

const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
console.log('band     R       X      SWR   gain  F/B    minimum MHz (study)      F\u2032 MHz   its minimum');
for (const row of studied) {
  const band = column(row, 'band_mhz');
  const page = context.simulate(program, engine, band, 'free', '2');
  if (page.state !== 'done') { failures.push(`${band}: ${page.reason}`); continue; }
  const shown = { r_ohm: page.r, x_ohm: page.x, swr_50: page.swr50, gain_dbi: page.gain, front_to_back_db: page.frontBack };
  for (const [name, value] of Object.entries(shown)) {
    check(value.toFixed(2) === column(row, name), `${band}: ${name} ${value.toFixed(2)}, the study ${column(row, name)}`);
  }
  const minimum = Number(column(row, 'minimum_mhz'));
  check(Math.abs(page.minimum.mhz / minimum - 1) <= 0.0005, `${band}: the minimum at ${page.minimum.mhz} MHz, the study ${minimum}`);
  if (page.centre.text === null) { failures.push(`${band}: no frequency centres the minimum: ${page.centre.reason}`); continue; }
  const centred = context.simulate(program, engine, page.centre.text, 'free', '2');
  const centredAt = centred.minimum?.mhz;
  check(centred.state === 'done' && Math.abs(centredAt / Number(band) - 1) < 0.001,
    `${band}: designed for ${page.centre.text} MHz, the minimum at ${centredAt} MHz`);
  console.log(`${band.padEnd(6)} ${page.r.toFixed(2).padStart(6)} ${page.x.toFixed(2).padStart(7)} ${page.swr50.toFixed(2)} ` +
    `${page.gain.toFixed(2)} ${page.frontBack.toFixed(2).padStart(5)}  ${page.minimum.mhz.toFixed(4).padStart(9)} (${minimum.toFixed(3)})` +
    `  ${page.centre.text.padStart(9)}  ${centredAt?.toFixed(4)} (${((centredAt / Number(band) - 1) * 100).toFixed(3)} %)`);
}

// nec_deck's command line for the options the page gave the module.
const patterns = [[], ['--hemisphere'], ['--forward-back']];
let same = 0;
for (const { typed, options: [height, diameter, from, step, count, pattern, elevation], deck } of decks) {
  const words = ['--diameter', String(diameter), ...(height > 0 ? ['--height', String(height)] : []),
    '--frequencies', String(from), String(step), String(count), ...patterns[pattern], ...(pattern === 2 ? [String(elevation)] : []), typed];
  const written = execFileSync(necDeck, words, { encoding: 'utf8' });
  if (written === deck) same++;
  else if (failures.length < 20) failures.push(`nec_deck ${words.join(' ')} writes another deck than the page's`);
}
console.log(`simulation figures: ${studied.length} bands against docs/performance.tsv, ${same} of ${decks.length} page decks as nec_deck writes them`);
for (const failure of failures) console.log(`simulation figures: FAILED: ${failure}`);
process.exit(failures.length === 0 && studied.length === 11 ? 0 : 1);
