// The page's simulation over real ground, in Debian's headless Chromium
// (tests/web/engines.mjs), against Debian's native nec2c on decks this test
// writes itself from the design's exact figures (468/f, 234/f, 444.6/f and
// 117/f ft in single precision, as the program computes them), never the
// core's:
//   node ground-test.mjs PAGE NEC_CASE SHOTS
// For heights typed in feet and in metres over each ground, and in free
// space: the feed impedance and the SWR against 50 ohms to 0.1 %, the
// take-off angle to 1 degree, the gain there to 0.05 dB. The same height
// typed in feet, metres and wavelengths gives the same figures; a height
// that is no number, or at or below the wire's radius, gives the sentence
// and no plot; under 0.1 wavelength the page says the figures are
// uncertain. While a new simulation runs the last plots stay where they
// were. axe-core's rules pass over ground. Prints the take-off angles at 10 m beside nec_case's, and leaves
// screenshots over ground at 360 and 1280 px, light and dark, in SHOTS.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';
import { open } from './engines.mjs';

const [pagePath, necCase, shots] = process.argv.slice(2);
const pageUrl = pathToFileURL(resolve(pagePath)).href;
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

// The grounds as the page names them, with nec2c's constants.
const grounds = { poor: [5, 0.001], average: [13, 0.005], good: [20, 0.0303] };
const feetPerMetre = 1 / 0.3048;
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The deck of this test's own: both wires at `height` metres (0: free
// space), the driven element's 51 segments, the director's the odd count
// nearest its share, 2 mm copper, fed at the centre, the gain toward the
// director and away at every degree of elevation.
function ownDeck(typedMhz, ground, height) {
  const f = Math.fround(typedMhz);
  const [leg, director, space] = [234, 444.6, 117].map((k) => Math.fround(k / f) * 0.3048);
  const directorSegments = 2 * Math.round((51 * director / (2 * leg) - 1) / 2) + 1;
  const z = height;
  const lines = ['CM own deck', 'CE',
    `GW 1 51 0 ${-leg} ${z} 0 ${leg} ${z} 0.001`,
    `GW 2 ${directorSegments} ${space} ${-director / 2} ${z} ${space} ${director / 2} ${z} 0.001`,
    ground === 'free' ? 'GE 0' : 'GE 1', ...(ground === 'free' ? [] : [`GN 2 0 0 0 ${grounds[ground].join(' ')}`]),
    'LD 5 0 0 0 5.8e7', 'EX 0 1 26 0 1 0', `FR 0 1 0 0 ${f} 0`, 'RP 0 91 2 1000 0 0 1 180', 'EN'];
  return `${lines.join('\n')}\n`;
}

// nec2c's feed impedance and its gain rows, read by this test.
function native(deck) {
  const folder = mkdtempSync(join(tmpdir(), 'quentravolis-ground-'));
  try {
    writeFileSync(join(folder, 'deck.nec'), deck);
    execFileSync('nec2c', [`-i${join(folder, 'deck.nec')}`, `-o${join(folder, 'deck.out')}`], { stdio: 'ignore' });
    const text = readFileSync(join(folder, 'deck.out'), 'latin1');
    const words = (line) => line.trim().split(/\s+/);
    const feed = text.split('\n').slice(text.split('\n').findIndex((line) => line.includes('ANTENNA INPUT PARAMETERS')))
      .map(words).find((row) => row.length >= 11 && /^\d+$/.test(row[0]) && /^\d+$/.test(row[1]));
    const rows = text.slice(text.indexOf('RADIATION PATTERNS')).split('\n').map(words)
      .filter((row) => row.length >= 12 && row.slice(0, 5).every((word) => Number.isFinite(Number(word))))
      .map((row) => ({ theta: Number(row[0]), phi: Number(row[1]), dbi: Number(row[4]) }));
    const [r, x] = [Number(feed[6]), Number(feed[7])];
    const forward = rows.filter((row) => row.phi === 0);
    const best = forward.reduce((a, b) => (b.dbi > a.dbi ? b : a));
    const magnitude = Math.hypot(r - 50, x) / Math.hypot(r + 50, x);
    return { r, x, swr: (1 + magnitude) / (1 - magnitude), takeoff: 90 - best.theta, gain: best.dbi,
      horizon: rows.find((row) => row.theta === 90 && row.phi === 0)?.dbi };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const tab = await open('chromium', { width: 1280, height: 800 });
// The choices set as typed, then the design submitted: one simulation, of
// them all; its figures once it has ended.
async function simulated(typed, ground, height = '10', unit = 'm') {
  await tab.evaluate((...[frequency, g, h, u]) => {
    const set = (id, value) => { const e = document.getElementById(id); e.value = value; e.dispatchEvent(new Event('input', { bubbles: true })); };
    set('frequency', frequency);
    set('ground', g);
    set('height-unit', u);
    set('height', h);
    const state = document.getElementById('simulated');
    if (state) state.dataset.state = 'stale';
    document.getElementById('design').requestSubmit();
  }, typed, ground, height, unit);
  return ended(`${typed} MHz, ${ground} ${height} ${unit}`);
}
async function ended(where) {
  for (let i = 0; i < 300; i++) {
    const result = await tab.evaluate(() => {
      const e = document.getElementById('simulated');
      return { ...e.dataset, text: e.textContent, plots: [...e.querySelectorAll('svg')].map((plot) => plot.classList[1]) };
    });
    if (result.state === 'done' || result.state === 'unmodelled') return result;
    await sleep(100);
  }
  failures.push(`${where}: the simulation did not end within 30 s`);
  return null;
}

await tab.goto(pageUrl);
const cases = [
  ...Object.keys(grounds).flatMap((ground) => [['33', 'ft'], ['10', 'm'], ['66', 'ft'], ['20', 'm']]
    .map(([height, unit]) => ({ typed: '14.2', ground, height, unit }))),
  ...Object.keys(grounds).flatMap((ground) => ['7.1', '28.5'].map((typed) => ({ typed, ground, height: '10', unit: 'm' }))),
  { typed: '14.2', ground: 'free' },
];
const table = [];
for (const one of cases) {
  const where = `${one.typed} MHz, ${one.ground === 'free' ? 'free space' : `${one.height} ${one.unit} over ${one.ground} ground`}`;
  const page = await simulated(one.typed, one.ground, one.height, one.unit);
  if (!page) continue;
  if (page.state !== 'done') { failures.push(`${where}: ${page.text}`); continue; }
  const metres = one.ground === 'free' ? 0 : Number(one.height) / (one.unit === 'ft' ? feetPerMetre : 1);
  const own = native(ownDeck(Number(one.typed), one.ground, metres));
  const [r, x, swr, gain] = [page.resistance, page.reactance, page.designSwr, page.gainDbi].map(Number);
  check(Math.hypot(r - own.r, x - own.x) <= 0.001 * Math.hypot(own.r, own.x), `${where}: the feed ${r} ${x} ohms, nec2c's ${own.r} ${own.x}`);
  check(Math.abs(swr / own.swr - 1) <= 0.001, `${where}: the SWR ${swr}, nec2c's ${own.swr.toFixed(4)}`);
  if (one.ground === 'free') {
    check(page.takeoffDeg === undefined && page.heightM === undefined && page.plots.join() === 'swr,pattern',
      `${where}: free space carries a take-off angle or a height, or plots ${page.plots.join()}`);
    check(Math.abs(gain - own.horizon) <= 0.05, `${where}: the gain ${gain} dBi, nec2c's toward the director ${own.horizon}`);
    continue;
  }
  const takeoff = Number(page.takeoffDeg);
  check(Math.abs(takeoff - own.takeoff) <= 1, `${where}: take-off ${takeoff}\u00b0, nec2c's ${own.takeoff}\u00b0`);
  check(Math.abs(gain - own.gain) <= 0.05, `${where}: the gain ${gain} dBi, nec2c's ${own.gain}`);
  check(Math.abs(Number(page.heightM) - metres) < 1e-9, `${where}: data-height-m ${page.heightM}`);
  check(page.plots.join() === 'swr,pattern,elevation', `${where}: the plots are ${page.plots.join()}`);
  const row = { where, page: takeoff, own: own.takeoff, gain, ownGain: own.gain };
  if (one.height === '10' && one.unit === 'm') {
    row.necCase = JSON.parse(execFileSync(necCase, ['--height-m', '10', '--ground', one.ground, '--no-centre', one.typed], { encoding: 'utf8' })).lobe.elevation_deg;
  }
  table.push(row);
}
console.log('ground: take-off angle (gain dBi) in the page, from nec2c on the test\'s own deck, and from nec_case');
for (const row of table) {
  console.log(`ground:   ${row.where.padEnd(38)} page ${String(row.page).padStart(2)}\u00b0 (${row.gain.toFixed(2)})  own deck ${String(row.own).padStart(2)}\u00b0 ` +
    `(${row.ownGain.toFixed(2)})${row.necCase === undefined ? '' : `  nec_case ${row.necCase}\u00b0`}`);
}

// One height in three units: 0.5 wavelength at 14.2 MHz is 10.5560729 m, 34.6327851 ft.
const figures = ['resistance', 'reactance', 'designSwr', 'takeoffDeg', 'gainDbi', 'frontBackDb', 'minimumMhz'];
const same = [['0.5', 'wavelengths'], ['10.5560729', 'm'], ['34.6327851', 'ft']];
const seen = [];
for (const [height, unit] of same) {
  const result = await simulated('14.2', 'average', height, unit);
  if (result) seen.push(`${figures.map((name) => result[name]).join(' ')} height ${Number(result.heightM).toFixed(6)}`);
}
check(seen.length === 3 && seen.every((one) => one === seen[0]), `one height in three units, three sets of figures:\n  ${seen.join('\n  ')}`);

// A new unit shows the same height in it, and simulates the same beam.
const inMetres = await simulated('14.2', 'average', '10', 'm');
await tab.evaluate(() => {
  const state = document.getElementById('simulated');
  state.dataset.state = 'stale';
  const unit = document.getElementById('height-unit');
  unit.value = 'ft';
  unit.dispatchEvent(new Event('input', { bubbles: true }));
  unit.dispatchEvent(new Event('change', { bubbles: true }));
});
const inFeet = await ended('10 m shown in feet');
const shown = await tab.evaluate(() => [document.getElementById('height').value, document.querySelector('#height-choice output').value]);
check(shown[0] === '32.8' && shown[1] === '= 10\u00a0m = 0.474\u00a0\u03bb', `10 m shown in feet: "${shown.join('" and "')}"`);
check(inFeet && inMetres && figures.every((name) => inFeet[name] === inMetres[name]), '10 m shown in feet simulates another beam');

// Heights refused: the sentence, no plot.
for (const [height, unit, sentence] of [['ten', 'm', /^The height \u201cten\u201d is not a number of metres/],
  ['0.0005', 'm', /^This design cannot be simulated: too low to model: the wire would touch the ground/],
  ['0.001', 'm', /^This design cannot be simulated: too low to model/],
  ['-3', 'ft', /^The height \u201c-3\u201d is not above the ground: type more than 0 feet, such as 33\.$/],
  ['0', 'wavelengths', /^The height \u201c0\u201d is not above the ground: type more than 0 wavelengths, such as 0\.5\.$/]]) {
  const result = await simulated('14.2', 'good', height, unit);
  if (!result) continue;
  check(result.state === 'unmodelled' && result.plots.length === 0 && sentence.test(result.text.trim()),
    `height ${height} ${unit}: state ${result.state}, ${result.plots.length} plots, "${result.text}"`);
}

// Under 0.1 wavelength (2.11 m at 14.2 MHz), a word on how far to trust it.
for (const [height, said] of [['1.5', true], ['10', false]]) {
  const result = await simulated('14.2', 'poor', height, 'm');
  check(result?.state === 'done' && /the figures are uncertain/.test(result.text) === said,
    `${height} m: the word on low heights is ${said ? 'missing' : 'there'} (${result?.text})`);
}

// While the next simulation runs, nothing below the plots moves.
const legendTop = () => tab.evaluate(() => document.getElementById('legend').getBoundingClientRect().top + window.scrollY);
for (const ground of ['average', 'free']) {
  await simulated('14.2', ground);
  const before = await legendTop();
  await tab.evaluate(() => {
    document.getElementById('simulated').dataset.state = 'stale';
    const wire = document.getElementById('wire');
    wire.value = wire.value === '4' ? '2' : '4';
    wire.dispatchEvent(new Event('change', { bubbles: true }));
  });
  const running = await legendTop();
  await ended(`${ground}: another wire`);
  const after = await legendTop();
  console.log(`ground: ${ground === 'free' ? 'free space' : 'over average ground'}, the legend while simulating again: ` +
    `${(running - before).toFixed(0)} px, once done ${(after - before).toFixed(0)} px`);
  check(running === before, `${ground}: the legend moved ${running - before} px while simulating again`);
}
check(tab.problems.length === 0, `errors in the page: ${tab.problems.join('; ')}`);
await tab.close();

// Over ground at 360 and 1280 px, light and dark, with the elevation plot.
for (const width of [360, 1280]) {
  for (const dark of [false, true]) {
    const shot = await open('chromium', { width, height: width === 360 ? 740 : 800, dark });
    try {
      await shot.goto(pageUrl);
      await shot.evaluate(() => {
        document.getElementById('frequency').value = '14.2';
        document.getElementById('design').requestSubmit();
        const ground = document.getElementById('ground');
        ground.value = 'average';
        ground.dispatchEvent(new Event('input', { bubbles: true }));
        ground.dispatchEvent(new Event('change', { bubbles: true }));
      });
      let state = null;
      for (let i = 0; i < 300 && state?.state !== 'done'; i++) {
        await sleep(100);
        state = await shot.evaluate(() => ({ ...document.getElementById('simulated').dataset, elevation: Boolean(document.querySelector('svg.elevation')) }));
      }
      check(state?.state === 'done' && state.elevation && state.takeoffDeg !== undefined, `${width} px: no elevation plot over ground (${JSON.stringify(state)})`);
      check(await shot.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), `${width} px: the page scrolls sideways over ground`);
      // axe-core's rules with the height's field, its unit and the third plot shown.
      await shot.evaluate(`(() => { ${axeSource}\n; return typeof window.axe; })()`);
      const violations = await shot.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] }))
        .violations.map((rule) => `${rule.id} (${rule.nodes.length}: ${rule.nodes[0]?.target.join(' ')})`));
      check(violations.length === 0, `${width} px ${dark ? 'dark' : 'light'}: axe-core over ground: ${violations.join(', ')}`);
      await shot.screenshot(join(shots, `ground-${width}-${dark ? 'dark' : 'light'}.png`));
      check(shot.problems.length === 0, `${width} px: errors in the page: ${shot.problems.join('; ')}`);
    } finally {
      await shot.close();
    }
  }
}

for (const failure of failures) console.log(`ground: FAILED: ${failure}`);
console.log(`ground: ${cases.length} designs against nec2c on the test's own decks, units, refusals, layout; ${failures.length} failures`);
process.exit(failures.length === 0 ? 0 : 1);
