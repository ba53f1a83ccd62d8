// From the yard back to the page, under node with the page's own core and
// nec2c's module: beams built long and short (every length of the design
// scaled), simulated, their feed written as analysers write Touchstone in
// several dialects, read by the module's reader as the page reads a file.
// The measured minimum lies within 0.1 % of the simulated truth in every
// dialect; the trim is the exact length times (truth / target − 1) within
// 0.5 cm; the built wires trimmed so and simulated again have their
// minimum within 0.2 % of the target. Then the refusals, each with its
// reason, and the .s1p the page saves read back as the simulated sweep.
//   node yard-trim-test.mjs quentravolis.wasm nec2c.wasm
import { saved } from '../../web/core.js';
import { feedPoints, touchstone, yardOf } from './yard-sweeps.mjs';

const [programPath, enginePath] = process.argv.slice(2);
const yard = yardOf(programPath, enginePath);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

const dialects = [
  { unit: 'MHz', parameter: 'S', format: 'RI' },
  { unit: 'Hz', parameter: 'S', format: 'RI', crlf: true, comments: true },
  { unit: 'kHz', parameter: 'S', format: 'MA' },
  { unit: 'GHz', parameter: 'S', format: 'DB', crlf: true },
  { unit: 'MHz', parameter: 'Z', format: 'RI', ohms: 75 },
  { unit: 'Hz', parameter: 'Z', format: 'MA', comments: true },
  { unit: 'MHz', parameter: 'S', format: 'DB', s2p: true, every: 2 },
];
const named = (d) => `${d.unit} ${d.parameter} ${d.format} R ${d.ohms ?? 50}${d.crlf ? ' CRLF' : ''}${d.comments ? ' !' : ''}${d.s2p ? ' .s2p' : ''}${d.every ? ` every ${d.every}` : ''}`;

// [typed, scale]: how much longer than the cut list the beam was built.
const built = [['14.2', 1.03], ['14.2', 0.98], ['7.1', 1.02], ['28.5', 0.99]];
const designed = {};  // the cut list of each typed design, simulated
console.log('design  built   truth MHz  measured (worst of dialects)  leg cm page/expected  director cm page/expected  trimmed minimum');
for (const [typed, scale] of built) {
  const target = Number(typed);
  const wires = yard.wiresOf(typed);
  const as = { leg_m: wires.leg_m * scale, director_m: wires.director_m * scale, spacing_m: wires.spacing_m * scale };
  const sweep = await yard.simulateWires(as, wires.design_mhz);
  if (sweep.state !== 'done') { failures.push(`${typed} ×${scale}: ${sweep.reason}`); continue; }
  const truth = sweep.minimum.mhz;
  let worst = 0;
  let measured = null;
  for (const dialect of dialects) {
    const read = yard.ask('measured', touchstone(feedPoints(sweep), dialect), target);
    if (read.state !== 'done') { failures.push(`${typed} ×${scale} ${named(dialect)}: refused: ${read.reason}`); continue; }
    const off = Math.abs(read.minimum.mhz / truth - 1);
    check(off < 0.001, `${typed} ×${scale} ${named(dialect)}: minimum ${read.minimum.mhz} MHz, the truth ${truth}`);
    if (off >= worst) { worst = off; measured = read.minimum.mhz; }
  }
  if (measured === null) continue;
  const trim = yard.ask('trim', { typed, allowance_m: 0.1524, measured_mhz: measured, target_mhz: target });
  const expected = { leg: wires.leg_m * (truth / target - 1) * 100, director: wires.director_m * (truth / target - 1) * 100 };
  check(Math.abs(trim.leg_cm - expected.leg) < 0.5, `${typed} ×${scale}: leg ${trim.leg_cm} cm, expected ${expected.leg}`);
  check(Math.abs(trim.director_cm - expected.director) < 0.5, `${typed} ×${scale}: director ${trim.director_cm} cm, expected ${expected.director}`);
  // The trim on the wire as built: each leg at its outer end, the director
  // at its two ends, the spacing as it is.
  const trimmed = await yard.simulateWires({ leg_m: as.leg_m + trim.leg_cm / 100, director_m: as.director_m + trim.director_cm / 100,
    spacing_m: as.spacing_m }, wires.design_mhz);
  const lands = trimmed.state === 'done' ? trimmed.minimum.mhz : NaN;
  check(Math.abs(lands / target - 1) < 0.002, `${typed} ×${scale}: trimmed, the minimum at ${lands} MHz, not within 0.2 % of ${target}`);
  // The core's own check, as the page asks it: the beam as built modelled
  // from the cut list's simulated minimum, its wires trimmed, its spacing as
  // built; simulated, its minimum where this test's beam, built and trimmed,
  // has its own, and the word on the spacing for where it lands.
  designed[typed] ??= await yard.simulateTyped(typed);
  const asked = { typed, allowance_m: 0.1524, measured_mhz: measured, target_mhz: target };
  const model = yard.ask('trim', { ...asked, simulated_mhz: designed[typed].minimum.mhz });
  const checked = await yard.simulateWires(model.wires, wires.design_mhz);
  check(Math.abs(checked.minimum?.mhz / lands - 1) < 0.0003, `${typed} ×${scale}: the core's trimmed beam at ${checked.minimum?.mhz} MHz, this test's at ${lands}`);
  const verdict = checked.state === 'done' ? yard.ask('spacing', { ...asked, trimmed_mhz: checked.minimum.mhz }) : { state: checked.reason };
  const off = (checked.minimum?.mhz / target - 1) * 100;
  check(verdict.state === 'done' && Math.abs(verdict.off_percent - off) < 1e-9 && (verdict.spacing === 'stays') === (Math.abs(off) <= 0.1 || (off > 0) !== (measured > target)) &&
    verdict.words.startsWith(`${model.advice} Trimmed so, with the spacing as it is, the simulation puts the minimum at ${checked.minimum?.mhz.toFixed(4)} MHz`),
    `${typed} ×${scale}: the spacing's word ${verdict.state}: ${verdict.words}`);
  console.log(`${typed.padEnd(6)} ×${scale.toFixed(2)}  ${truth.toFixed(4).padStart(9)}  ${measured.toFixed(4)} (${(worst * 100).toFixed(3)} %)` +
    `            ${trim.leg_cm.toFixed(2).padStart(6)} / ${expected.leg.toFixed(2).padStart(6)}          ` +
    `${trim.director_cm.toFixed(2).padStart(6)} / ${expected.director.toFixed(2).padStart(6)}          ` +
    `${lands.toFixed(4)} (${((lands / target - 1) * 100).toFixed(3)} %)   the core's check ${checked.minimum?.mhz.toFixed(4)}: ` +
    `spacing ${verdict.spacing} ${verdict.spacing === 'stays' ? '' : `by ${verdict.spacing_cm?.toFixed(1)} cm`}`);
}

// Refused, each with its reason: what the page shows in words.
const good = touchstone([[13.9, 30, -20], [14.0, 40, -10], [14.2, 50, 0], [14.4, 45, 15], [14.5, 35, 30]]);
const refusals = [
  ['empty', '', /empty/],
  ['blanks only', ' \r\n\n', /empty/],
  ['binary', '\0\x01\x02PK\x03\x04', /binary/],
  ['a CSV too short', 'MHz,R,X\n14.0,40,-10\n14.1,45,-5\n', /^the file has 2 points; a sweep needs at least 3$/],
  ['a bad number on line 4', good.replace('14.2 ', '14.2x '), /^line 4: .*not a number/],
  ['the minimum at the first point', touchstone([[14.2, 50, 0], [14.3, 40, 10], [14.4, 35, 20]]), /measure wider/],
  ['the minimum at the last point', touchstone([[13.9, 35, -20], [14.0, 40, -10], [14.2, 50, 0]]), /measure wider/],
  ['21 % from the target', touchstone([[17.0, 30, -20], [17.18, 50, 0], [17.4, 35, 20]]), /not a sweep of this beam/],
  ['no option line', '14.0 0.1 0.2\n14.1 0.1 0.1\n14.2 0.2 0.1\n', /option line/],
];
for (const [what, text, reason] of refusals) {
  const read = yard.ask('measured', text, 14.2);
  check(read.state === 'refused' && reason.test(read.reason), `${what}: ${read.state} (${read.reason})`);
  console.log(`refused: ${what}: ${read.reason}`);
}

// The .s1p the page saves is the sweep the core holds, every point of the
// typed design it last simulated, to the digits the file prints; a check
// of other wires since leaves it be.
const design = await yard.simulateTyped('14.2');
const { design_mhz: other, ...otherWires } = yard.wiresOf('7.1');
const checked = await yard.simulateWires(otherWires, other);
check(checked.state === 'done', `the check of other wires: ${checked.state} ${checked.reason ?? ''}`);
const s1p = saved(yard.core, 's1p');
const rows = s1p.trim().split('\n').filter((line) => !/^[!#]/.test(line));
const printed = (value, digits) => String(Number(value.toPrecision(digits)));
const unequal = design.sweep.map(([mhz, , , r, x], i) => {
  const [re, im] = [((r - 50) * (r + 50) + x * x) / ((r + 50) ** 2 + x * x), (2 * 50 * x) / ((r + 50) ** 2 + x * x)];
  const expected = [printed(mhz, 10), printed(re, 9), printed(im, 9)].join(' ');
  const row = (rows[i] ?? '').split(' ').map((text) => String(Number(text))).join(' ');
  return row === expected ? null : `point ${i}: ${rows[i]} where the sweep gives ${expected}`;
}).filter(Boolean);
check(rows.length === design.sweep.length && unequal.length === 0,
  `the saved .s1p: ${rows.length} points of ${design.sweep.length}; ${unequal.slice(0, 3).join('; ')}`);
const back = yard.ask('measured', s1p, 14.2);
const worstSwr = Math.max(...design.sweep.map((point, i) => Math.abs((back.points?.[i]?.[3] ?? Infinity) - point[1])));
check(back.state === 'done' && back.points.length === design.sweep.length && worstSwr < 1e-6,
  `the saved .s1p read back: ${back.state} ${back.reason ?? ''}, ${back.points?.length} points, SWR off by ${worstSwr}`);
console.log(`yard: ${built.length} beams built long and short in ${dialects.length} dialects, ${refusals.length} refusals, ` +
  `the .s1p read back (SWR within ${worstSwr.toExponential(1)}); ${failures.length} failures`);
for (const failure of failures) console.log(`yard: FAILED: ${failure}`);
process.exit(failures.length === 0 ? 0 : 1);
