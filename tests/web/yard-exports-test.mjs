// The module's exports as the page calls them, through the one helper: the
// design's figures and cut list from one reading ("14,2" is the 14.0 MHz
// beam), the trim's sign and wires, a Touchstone file and analysers' CSV
// files read and ones refused, a file's size asked before it is read, a request refused by the
// field's name, and a long sweep thinned once.
//   node yard-exports-test.mjs quentravolis.wasm
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { ask, askText } from '../../web/program.js';

const module = new WebAssembly.Module(readFileSync(process.argv[2]));
const none = new Proxy({}, { get: () => () => { throw new Error('the exports make no system call'); } });
const exports = new WebAssembly.Instance(module, { wasi_snapshot_preview1: none }).exports;

// 14.0 MHz: a leg of 16.7142857 ft is 5.0945 m, cut with 6 in at both ends.
const design = ask(exports, 'design', { typed: '14,2', allowance_m: 0.1524 });
assert.deepEqual(design.figures.map((figure) => figure.name), ['driven', 'leg', 'director', 'space']);
assert.deepEqual(design.figures[1], { name: 'leg', feet: '16.7', metres: '5.09' });
assert.equal(design.frequency, '14.0', 'the design frequency as the run prints it');
assert.deepEqual(ask(exports, 'cut_list', { typed: '14,2', allowance_m: 0.1524 }), design.cut_list);
// Another allowance by the frequency the design read, as by its typed text.
assert.deepEqual(ask(exports, 'cut_list', { design_mhz: design.cut_list.design_mhz, allowance_m: 0.1524 }), design.cut_list);
assert.deepEqual(ask(exports, 'cut_list', { design_mhz: design.cut_list.design_mhz, allowance_m: 0.1 }),
  ask(exports, 'cut_list', { typed: '14,2', allowance_m: 0.1 }));
const cut = design.cut_list;
assert.equal(cut.design_mhz, 14);
assert.deepEqual(cut.rows.map((row) => row.wire), ['leg-a', 'leg-b', 'director', 'spacing']);
assert.equal(cut.rows[0].length_m.toFixed(4), '5.0945');
assert.equal((cut.rows[0].cut_m - cut.rows[0].length_m).toFixed(4), '0.3048');
assert.equal(cut.rows[3].cut_m, cut.rows[3].length_m);
assert.deepEqual(ask(exports, 'design', { typed: '' }), { fault: 'Domain', cut_list: { state: 'refused', reason: 'no design to cut' },
  hint: { words: 'No number was read: type a frequency in MHz, such as 14.2.', meant: null } });
// The hint beside the run comes from the same reading (tests/simulation/advice_test.cpp).
assert.deepEqual(design.hint, { words: 'The program reads 14,2 as 14.0: type 14.2 for 14.2 MHz.', meant: '14.2' });
assert.deepEqual(ask(exports, 'design', { typed: '14.2' }).hint, { words: '', meant: null });
// Figures the page cannot draw come with the reason it says instead.
for (const [typed, undrawn] of [['14.2', null], ['-14.2', 'Negative lengths cannot be drawn:'],
  ['100000', 'The lengths are too small to draw:'], ['3e-36', 'The lengths are too large to draw:']])
  assert.equal(ask(exports, 'design', { typed }).undrawn, undrawn, typed);
assert.equal(ask(exports, 'cut_list', { typed: '0', allowance_m: 0.1524 }).state, 'refused');
// Cut from F′ once its text is known, every wire 2 % long on top of the
// allowances, the spacing as designed; before it, the printed lengths.
const fromTarget = { typed: '14.2', allowance_m: 0.1524, basis: 'target', margin_text: '2', target_mhz: 14.2 };
const waiting = ask(exports, 'cut_list', fromTarget);
assert.equal(waiting.basis, 'printed');
assert.deepEqual(waiting.rows.map((row) => row.length_m), ask(exports, 'cut_list', { typed: '14.2' }).rows.map((row) => row.length_m));
assert.match(waiting.words, /until the simulation finds the design that centres the SWR minimum on your 14\.2 MHz; its lengths follow/);
const centredCut = ask(exports, 'cut_list', { ...fromTarget, target_text: '13.7473', basis_minimum_mhz: 14.2019 });
const centredRows = ask(exports, 'cut_list', { typed: '13.7473' }).rows;
assert.equal(centredCut.basis, 'target');
assert.equal(centredCut.margin_percent, 2);
centredCut.rows.forEach((row, i) => {
  assert.equal(row.length_m, centredRows[i].length_m, row.wire);
  assert.equal(row.cut_m, row.wire === 'spacing' ? row.length_m : row.length_m * 1.02 + 2 * 0.1524, row.wire);
});
assert.match(centredCut.words, /expect the lowest SWR near 13\.9 MHz; then trim\.$/);
// The trim is of the wires as this cut list hung them.
const asCut = ask(exports, 'trim', { ...fromTarget, target_text: '13.7473', measured_mhz: 13.9313 });
assert.ok(Math.abs(asCut.leg_cm - centredCut.rows[0].hung_m * (13.9313 / 14.2 - 1) * 100) < 1e-9, asCut.leg_cm);
for (const [fields, reason] of [[{ margin_text: '6' }, 'the margin must be from 0 to 5 %'], [{ basis: 'bought' }, 'no basis named bought'],
  [{ margin_text: 2 }, 'margin_text must be a string']]) {
  assert.deepEqual(ask(exports, 'cut_list', { ...fromTarget, ...fields }), { state: 'refused', reason }, JSON.stringify(fields));
}

// Refused by the field's name, not passed over.
for (const [request, reason] of [[{ typed: '14.2', allowance_in: 6 }, 'no field named allowance_in in the request'],
  [{ typed: '14.2', allowance_m: '6' }, 'allowance_m must be a number'], [{ typed: '14.2', allowance_m: NaN }, 'allowance_m must be a number']]) {
  assert.deepEqual(ask(exports, 'cut_list', request), { state: 'refused', reason });
}
assert.deepEqual(ask(exports, 'case_start', { typed: '14.2', ground: 'average', height: 10 }),
  { result: { state: 'unmodelled', reason: 'no field named height in the request' } });

// A minimum above the target: the wires are too short, every one lengthens.
// The beam as built is the cut list scaled by simulated / measured, then
// its wires trimmed, its spacing as built (tests/simulation/yard_checks_test.cpp).
const trimming = { typed: '14.2', allowance_m: 0.1524, measured_mhz: 14.3808, target_mhz: 14.2 };
const trim = ask(exports, 'trim', { ...trimming, simulated_mhz: 14.25 });
assert.ok(trim.leg_cm > 6.3 && trim.leg_cm < 6.5, trim.leg_cm);
assert.ok(trim.advice.includes('lengthen each leg by 6.4 cm'), trim.advice);
assert.equal(trim.checking, `${trim.advice} Simulating the trimmed beam\u2026`);
assert.ok(trim.redesign_mhz < 14.2);
assert.ok(Math.abs(trim.wires.spacing_m - 8.2394371 * 0.3048 * 14.25 / 14.3808) < 1e-6, trim.wires.spacing_m);
assert.ok(Math.abs(trim.wires.leg_m - (5.02276086 * 14.25 / 14.3808 + trim.leg_cm / 100)) < 1e-6, trim.wires.leg_m);
assert.equal(ask(exports, 'trim', trimming).wires, null, 'no beam as built before the cut list is simulated');
// Lengthened, and still above: the spacing left as built is why, and widens by its share.
const verdict = ask(exports, 'spacing', { ...trimming, trimmed_mhz: 14.25 });
assert.equal(verdict.spacing, 'widen');
assert.ok(Math.abs(verdict.spacing_cm - trim.spacing_cm) < 1e-9, verdict.spacing_cm);
assert.ok(verdict.words.startsWith(`${trim.advice} Trimmed so, with the spacing as it is, the simulation puts the minimum at 14.2500 MHz, 0.35 % above 14.2: widen the spacing by`), verdict.words);
assert.equal(ask(exports, 'spacing', { ...trimming, trimmed_mhz: 14.21 }).spacing, 'stays');
// A sweep's step coarser than 0.1 % is the tolerance: within it the spacing stays, and a minimum so near is left.
assert.equal(ask(exports, 'spacing', { ...trimming, trimmed_mhz: 14.25, sweep_step_mhz: 0.071 }).spacing, 'stays');
const near = ask(exports, 'trim', { ...trimming, measured_mhz: 14.2067, sweep_step_mhz: 0.0142 });
assert.equal(near.leave, true);
assert.match(near.advice, /: leave it\.$/);
assert.equal(ask(exports, 'trim', { ...trimming, sweep_step_mhz: 0 }).reason, 'sweep_step_mhz must be more than 0');
// A dipole's sweep against the beam's minimum: read, with the warning naming both.
assert.match(ask(exports, 'unlike', { measured_r: 70, measured_swr: 1.4, simulated_r: 36, simulated_swr: 1.07 }).warning,
  /^Not like this beam: 70 \u03a9 at its minimum where the beam has 36 \u03a9/);
assert.equal(ask(exports, 'unlike', { measured_r: 38, measured_swr: 1.1, simulated_r: 36, simulated_swr: 1.07 }).warning, null);
// The trim and the word on its spacing refuse alike what is no trim, in the same words.
for (const [request, reason] of [[{ ...trimming, typed: 'fourteen' }, 'no design to trim'],
  [{ ...trimming, measured_mhz: 0 }, 'the measured and the wanted frequency must be more than 0 MHz'],
  [{ ...trimming, target_mhz: -14.2 }, 'the measured and the wanted frequency must be more than 0 MHz'],
  [{ ...trimming, margin_text: '9' }, 'the margin must be from 0 to 5 %']]) {
  for (const name of ['trim', 'spacing']) {
    assert.deepEqual(ask(exports, name, { ...request, trimmed_mhz: 14.25 }), { state: 'refused', reason }, `${name} ${JSON.stringify(request)}`);
  }
}
assert.deepEqual(ask(exports, 'spacing', trimming), { state: 'refused', reason: 'the trimmed frequency must be more than 0 MHz' });

// The allowance typed, read in the core, and shown in the unit chosen next
// (tests/simulation/yard_checks_test.cpp).
for (const [request, metres, shown] of [[{ text: '6', unit: 'in', shown_unit: 'cm' }, 0.1524, '15.2'], [{ text: '15.2', unit: 'cm', shown_unit: 'in' }, 0.152, '6']]) {
  const read = ask(exports, 'allowance', request);
  assert.ok(read.state === 'done' && Math.abs(read.metres - metres) < 1e-15 && read.shown_text === shown, JSON.stringify(read));
}
assert.deepEqual(ask(exports, 'allowance', { text: '-1', unit: 'cm' }), { state: 'refused', reason: 'the allowance must be 0 or more' });
assert.deepEqual(ask(exports, 'allowance', { text: '6', unit: 'mm' }), { state: 'refused', reason: 'no unit named mm' });

// An SWR meter's reading, read in the core; its comma said beside the figure.
assert.deepEqual(ask(exports, 'reading', { typed: ' 14,15 ', target_mhz: 14.2 }),
  { state: 'done', mhz: 14.15, comma: true, words: 'Measured: the lowest SWR at 14.15 MHz (14,15 read with its comma as the decimal point).' });
assert.deepEqual(ask(exports, 'reading', { typed: '17.1', target_mhz: 14.2 }),
  { state: 'refused', reason: '17.1 MHz is more than 20 % from the beam\'s 14.2 MHz: not a reading of this beam' });
assert.deepEqual(ask(exports, 'reading', { typed: '14.15' }), { state: 'refused', reason: 'target_mhz must be more than 0' });

// NanoVNA-Saver's dialect, whole hertz; and the analysers' CSV exports through
// the same export (tests/simulation/analyser_csv_test.cpp has each layout's source).
const nanovna = '# HZ S RI R 50\r\n14000000 0.5 0.1\r\n14100000 0.2 0.1\r\n14200000 0.1 0\r\n14300000 0.2 -0.1\r\n14400000 0.5 -0.1\r\n';
const measured = ask(exports, 'measured', nanovna, 14.2);
assert.equal(measured.state, 'done');
assert.equal(measured.points.length, 5);
assert.ok(Math.abs(measured.minimum.mhz - 14.2) < 1e-9, measured.minimum.mhz);
const csv = ask(exports, 'measured', 'MHz,SWR\n14.0,1.5\n14.1,1.2\n', 14.2);
assert.deepEqual(csv, { state: 'refused', reason: 'the file has 2 points; a sweep needs at least 3' });
// AntScope2's export, and the same sweep as S11 in hertz: one minimum.
const antscope = ask(exports, 'measured', '#Frequency(MHz);R;X\r\n14.000000,90.00,0.00\r\n14.100000,60.00,0.00\r\n' +
  '14.200000,50.00,0.00\r\n14.300000,60.00,0.00\r\n14.400000,90.00,0.00\r\n', 14.2);
assert.equal(antscope.state, 'done', antscope.reason);
assert.equal(antscope.impedance, true);
assert.ok(Math.abs(antscope.minimum.mhz - 14.2) < 1e-9, antscope.minimum.mhz);
assert.deepEqual(antscope.points[2], [14.2, 50, 0, 1]);
// The SWR alone: a minimum, said to have no impedance, its R and X null.
const swr = ask(exports, 'measured', 'Frequency,S11_VSWR,\n14000000,1.8,\n14100000,1.2,\n14200000,1.05,\n14300000,1.2,\n' +
  '14400000,1.8,\n', 14.2);
assert.equal(swr.state, 'done', swr.reason);
assert.equal(swr.impedance, false);
assert.deepEqual(swr.points[2], [14.2, null, null, 1.05]);
assert.ok(swr.words.includes('The file gives the SWR alone, without the impedance.'), swr.words);
assert.ok(swr.words.includes('Read the frequencies as hertz, which the header does not name.'), swr.words);
assert.equal(ask(exports, 'measured', 'Frequency;R;X\n14,0;50;0\n14,1;-1;0\n', 14.2).reason,
  "line 3: '-1' is a negative resistance: a feed's is 0 or more");
// Nothing simulated yet: nothing to save.
assert.equal(ask(exports, 'saved_s1p').state, 'refused');
console.log('exports: design, cut list, trim, Touchstone and refusals as the page asks them');

// What the page's #measured is given: every figure a number, a span only
// where the minimum is below 2, what was not read named, the refusals with
// their line; never NaN or null.
const read = (text) => {
  const json = askText(exports, 'measured', text, 14.2);
  assert.ok(!json.includes('null'), json.slice(0, 300));
  return JSON.parse(json);
};
const s2p = '# MHz S RI R 50\n14.0 0.5 0 0 0 0 0 0 0\n14.1\f0.1 0 0 0 0 0 0 0\n14.2 0.5 0 0 0 0 0 0 0\n' +
  '14.0 1.2 0.3 40 0.5\n14.2 1.3 0.3 42 0.5\n';
const noise = read(s2p);
assert.equal(noise.state, 'done', noise.reason);
assert.equal(noise.ignored, 'the noise parameters on lines 5 to 6');
assert.ok(Number.isFinite(noise.span.low) && Number.isFinite(noise.span.high), JSON.stringify(noise.span));
assert.equal('ignored' in measured, false);
const above2 = read('# MHz S RI R 50\r14.0 0.6 0\r14.1 0.5 0\r14.2 0.6 0\r');
assert.equal(above2.state, 'done', above2.reason);
assert.equal('span' in above2, false);
// The page's sentence, written by the core from the same figures.
assert.equal(noise.words, `Measured: the lowest SWR, ${noise.minimum.swr.toFixed(2)}, at ${noise.minimum.mhz.toFixed(4)} MHz, ` +
  `from 3 points. It is below 2 from ${noise.span.low.toFixed(4)} to ${noise.span.high.toFixed(4)} MHz. ` +
  'Ignored: the noise parameters on lines 5 to 6.');
assert.equal(above2.words, `Measured: the lowest SWR, ${above2.minimum.swr.toFixed(2)}, at ${above2.minimum.mhz.toFixed(4)} MHz, from 3 points.`);
// An open circuit just below the 2:1 span: no crossing there.
const open = read('# MHz S RI R 50\n14.0 1 0\n14.1 0.2 0\n14.2 0.1 0\n14.3 0.2 0\n14.4 0.5 0\n');
assert.equal(open.state, 'refused');
assert.equal(open.reason, 'line 2: 14 MHz, beside the 2:1 span, reflects all the power: not a sweep of a beam');
assert.match(read('# MHz S RI R 50\n-1000 0.1 0\n14.1 0.2 0\n14.2 0.1 0\n').reason, /^line 2: -1000 MHz is not a frequency/);
assert.match(read('# MHz S MA R 50\n14.0 -0.5 0\n14.1 0.2 0\n14.2 0.1 0\n').reason, /^line 2: '-0.5' is a negative magnitude/);
const word = read('x'.repeat(5 * 1024 * 1024));
assert.ok(word.reason.length < 200 && word.reason.includes(`'${'x'.repeat(40)}\u2026'`), word.reason.slice(0, 300));

// A file's size, asked before it is read, its name handed in.
const big = ask(exports, 'file_size', 'big.s1p', 11 * 1024 * 1024);
assert.deepEqual(big, { state: 'refused', reason: 'big.s1p is 11.0 MB, more than an analyser\'s sweep: not a Touchstone file' });
assert.equal(ask(exports, 'file_size', 'sweep.s1p', 10 * 1024 * 1024).state, 'done');
assert.equal(ask(exports, 'file_size', 'sweep.s1p', 0).reason, 'the file is empty');
assert.equal(ask(exports, 'file_size', 'sweep.s1p', NaN).state, 'refused');
assert.equal(ask(exports, 'file_size', 'big.csv', 11 * 1024 * 1024).reason,
  'big.csv is 11.0 MB, more than an analyser\'s sweep: not an analyser\'s CSV file');
// A link's or the storage's settings, each checked by the core: the page
// sets those it gives back and says the rest (tests/simulation/page_state_test.cpp).
assert.deepEqual(ask(exports, 'page_state', { from: 'link', fields: { f: '14.2', ground: 'average', height: 'ten', au: 'cm', allow: '15' } }),
  { values: [['f', '14.2'], ['ground', 'average'], ['au', 'cm'], ['allow', '15']],
    notes: ['From the link: The height \u201cten\u201d is not a number of feet: type one, such as 33; the page\'s own setting stays.'] });
assert.deepEqual(ask(exports, 'page_state', '{"fields":'), { values: [], notes: ['From the link: its settings cannot be read; the page\'s own setting stays.'] });
// Which stored sweeps stay: the newest five of a design, within 2 MB; one not as written goes.
const stored = Array.from({ length: 7 }, (_, at) => ({ design: '14.2', bytes: 1000, time_ms: 1e12 + at }));
assert.deepEqual(ask(exports, 'kept_sweeps', { sweeps: [...stored, { design: '14.2', bytes: '1', time_ms: 2e12 }] }).kept, [2, 3, 4, 5, 6]);
assert.equal(ask(exports, 'kept_sweeps', { sweeps: 3 }).state, 'refused');
console.log('yard exports: the reading checks, the figures finite, what was not read named');

// A long sweep keeps its count and its minimum, and is drawn from at most
// 600 of its points, the last among them: thinned once, in the reader.
const { coreOf, readMeasured } = await import('../../web/core.js');
const core = coreOf(module);
const lines = ['# MHz S RI R 50'];
for (let at = 0; at < 5000; at++) {
  const off = (at - 2600) / 5000;
  lines.push(`${(14 + at * 0.0001).toFixed(4)} ${(0.05 + off * off).toFixed(6)} 0`);
}
const long = readMeasured(core, lines.join('\n'), 14.2);
assert.equal(long.state, 'done');
assert.equal(long.count, 5000);
assert.ok(long.points.length <= 600 && long.points.length > 500, long.points.length);
assert.equal(long.points.at(-1)[0], 14.4999);
assert.ok(Math.abs(long.minimum.mhz - 14.26) < 1e-3, long.minimum.mhz);
assert.equal(readMeasured(core, 'MHz,SWR\n14,1.5\n', 14.2).state, 'refused');
console.log('exports: a long sweep read in the reader worker\'s way');

// A sweep of the SWR alone taken at the rig, and a reading typed there, as
// the page hands them on: referred by the line's loss alone, each
// frequency kept (tests/simulation/shack_test.cpp).
const rg58 = { line: 'rg58', length: '30', unit: 'm', target_mhz: 14.2 };
const alone = ask(exports, 'refer', { points: [[14, 2], [14.2, 1.5], [14.4, 1.8]], ...rg58 });
assert.equal(alone.referred, 'loss', JSON.stringify(alone));
assert.deepEqual(alone.points.map(([mhz, r, x]) => [mhz, r, x]), [[14, null, null], [14.2, null, null], [14.4, null, null]]);
assert.ok(alone.points.every(([, , , swr], at) => swr > alone.at_rig[at][1]), JSON.stringify(alone.points));
assert.ok(alone.words.startsWith('Referred to the feed by the loss alone of 30 m of RG-58'), alone.words);
const typed = ask(exports, 'refer', { reading_mhz: 14.1, ...rg58 });
assert.equal(typed.mhz, 14.1);
assert.ok(typed.words.endsWith('so it stays at 14.1 MHz.'), typed.words);
