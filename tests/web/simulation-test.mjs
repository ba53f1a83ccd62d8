// The page's simulation panel as a person uses it, in Debian's headless
// Chromium as engines.mjs opens it: from disk, every request but the page's
// own refused, the page's errors heard:
//   node simulation-test.mjs PAGE CASES SHOTS [--bench]
// CASES holds the golden transcripts (NAME.in, NAME.out). Types 14.2 and waits for the panel, types 0,
// "fourteen" and 100000 for the sentence, "14,2" and " 14.2 " for the beam
// the run designed, switches the ground and the wire, designs the frequency
// the panel proposes; screenshots at 360x740 (light and dark)
// and 1280x800 go to SHOTS. With --bench it times submit to a finished
// simulation, submit to the transcript on screen, and the page's load, and
// reports them (a busy machine is slower: no limit is set on them).
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';
import { open } from './engines.mjs';

const [pagePath, casesDir, shots, flag] = process.argv.slice(2);
// What a terminal shows for 14.2: its golden output, the line echoed after the prompt.
const golden = readdirSync(casesDir).find((name) => name.endsWith('.in') && readFileSync(join(casesDir, name), 'latin1') === '14.2\n');
const screen14 = readFileSync(join(casesDir, golden.replace(/\.in$/, '.out')), 'latin1').replaceAll('\r\n', '\n')
  .replace('->  ', '->  14.2\n');
const pageUrl = pathToFileURL(resolve(pagePath)).href;
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

const tab = await open('chromium', { width: 360, height: 740 });
const text = (selector) => tab.evaluate((where) => document.querySelector(where).textContent, selector);
const value = (selector) => tab.evaluate((where) => document.querySelector(where).value, selector);
// A choice as a person makes it: the value set, then the change the page listens to.
const choose = (selector, choice) => tab.evaluate((where, chosen) => {
  const select = document.querySelector(where);
  select.value = chosen;
  select.dispatchEvent(new Event('change', { bubbles: true }));
}, selector, choice);

// The panel's figures once the simulation has ended, or why it did not: a
// state other than running within 30 s, else a failure that says so.
async function simulated(where) {
  const state = () => tab.evaluate(() => document.getElementById('simulated')?.dataset.state ?? 'no #simulated');
  for (let i = 0; i < 300; i++) {
    const now = await state();
    if (now === 'done' || now === 'unmodelled') {
      return tab.evaluate(() => {
        const e = document.getElementById('simulated');
        return { ...e.dataset, text: e.textContent, plots: e.querySelectorAll('svg').length };
      });
    }
    await sleep(100);
  }
  failures.push(`${where}: the simulation did not end within 30 s (state ${await state()}; page errors: ${tab.problems.join('; ') || 'none'})`);
  return null;
}
// The panel starts a simulation just after the run's screen: what the test
// reads next must be the new one's, so the old state is marked first.
const marked = () => tab.evaluate(() => { const e = document.getElementById('simulated'); if (e) e.dataset.state = 'stale'; });
async function type(typed) {
  await marked();
  await tab.type('#frequency', typed);
  await tab.press('Enter');
}

// A tab of its own for a screenshot at another size or in the dark scheme,
// with 14.2 designed and simulated.
async function shotOf14(name, view) {
  const other = await open('chromium', view);
  try {
    await other.goto(pageUrl);
    await other.type('#frequency', '14.2');
    await other.press('Enter');
    for (let i = 0; i < 300; i++) {
      if (await other.evaluate(() => document.getElementById('simulated')?.dataset.state) === 'done') break;
      await sleep(100);
    }
    await other.screenshot(join(shots, name));
    check(other.problems.length === 0, `${name}: errors in the page: ${other.problems.join('; ')}`);
  } finally {
    await other.close();
  }
}

await tab.goto(pageUrl);
check(await tab.evaluate(() => document.getElementById('simulation').hidden), 'the panel shows before anything is typed');

await type('14.2');
const screenBefore = await text('#transcript');
const free = await simulated('14.2');
if (free) {
  check(free.state === 'done', `14.2: state ${free.state} (${free.text})`);
  check(free.plots === 2, `14.2: ${free.plots} plots instead of the SWR and the pattern`);
  const names = ['designMhz', 'designSwr', 'resistance', 'reactance', 'minimumMhz', 'minimumSwr', 'gainDbi', 'frontBackDb', 'centreMhz'];
  for (const name of names) check(Number.isFinite(Number(free[name])), `14.2: data-${name} is ${free[name]}`);
  check(Number(free.minimumMhz) > 14.2 && Number(free.minimumMhz) < 15.62, `14.2: the minimum at ${free.minimumMhz} MHz`);
  check(free.text.includes('design for') && free.text.includes('against 50\u00a0\u03a9'), `14.2: the words lack the figures (${free.text})`);
  const dashed = await tab.evaluate(() => getComputedStyle(document.querySelector('#simulated svg.swr path.swr70')).strokeDasharray);
  check(dashed !== 'none', '14.2: the 70 ohm curve is not dashed');
}
check(await text('#transcript') === screenBefore, '14.2: the simulation changed the transcript');
check(screenBefore === screen14, `14.2: the screen differs from the terminal's (${golden})`);
check(await tab.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), '14.2: the page scrolls sideways at 360 px');
await tab.screenshot(join(shots, 'simulation-360x740.png'));
await shotOf14('simulation-360x740-dark.png', { width: 360, height: 740, dark: true });
await shotOf14('simulation-1280x800.png', { width: 1280, height: 800 });

// A choice re-simulates the same design; the program's figures stay.
const drawing = await text('#beam');
for (const [id, value] of [['ground', 'average'], ['wire', '4'], ['ground', 'free']]) {
  await marked();
  await choose(`#${id}`, value);
  const again = await simulated(`${id} ${value}`);
  if (again && free) {
    check(again.state === 'done', `${id} ${value}: state ${again.state} (${again.text})`);
    check(again.resistance !== free.resistance, `${id} ${value}: the feed impedance did not change (${again.resistance})`);
  }
}
check(await text('#beam') === drawing, 'a choice changed the drawing');
await marked();
await choose('#wire', '2');
await simulated('wire 2');

// The frequency proposed puts the minimum within 0.1 % of 14.2 MHz.
if (free?.centreMhz) {
  await marked();
  await tab.click('#centre');
  check(await value('#frequency') === free.centreMhz, `the centre button typed ${await value('#frequency')}`);
  const centred = await simulated(`design ${free.centreMhz}`);
  if (centred) check(Math.abs(Number(centred.minimumMhz) / 14.2 - 1) < 0.001, `designed ${free.centreMhz}: the minimum at ${centred.minimumMhz} MHz`);
}

// A design that cannot be modelled: the sentence, no plot.
for (const typed of ['0', 'fourteen']) {
  await type(typed);
  const result = await simulated(typed);
  if (result) {
    check(result.state === 'unmodelled', `${typed}: state ${result.state}`);
    check(result.plots === 0, `${typed}: ${result.plots} plots drawn`);
    check(/^This design cannot be simulated: .+\.$/.test(result.text.trim()), `${typed}: the sentence is "${result.text}"`);
  }
}
// Wires too small for the thin-wire model: the plain words first, the detail after.
await type('100000');
const small = await simulated('100000');
if (small) {
  check(small.state === 'unmodelled' && small.plots === 0, `100000: state ${small.state}, ${small.plots} plots`);
  check(/^This design cannot be simulated: too small to model: .+\.$/.test(small.text.trim()), `100000: the sentence is "${small.text}"`);
}
await tab.screenshot(join(shots, 'simulation-360x740-unmodelled.png'));

// The beam the run designed is the one simulated: "14,2" designs 14.0 MHz,
// with the comma's hint beside it; blanks around 14.2 are no part of it.
for (const [typed, designed] of [['14,2', '14'], [' 14.2 ', '14.2']]) {
  await type(typed);
  const result = await simulated(JSON.stringify(typed));
  if (result) {
    const at = result.state === 'done' ? String(Number(Number(result.designMhz).toPrecision(6))) : result.state;
    check(at === designed, `${JSON.stringify(typed)}: simulated at ${at}, the run designed ${designed} MHz (${result.text})`);
    check(result.text.includes(`At ${designed} MHz the feed impedance`), `${JSON.stringify(typed)}: the words are "${result.text}"`);
  }
  const hinted = await tab.evaluate(() => (document.getElementById('hint').hidden ? '' : document.getElementById('hint').textContent));
  check(typed !== '14,2' || hinted.includes('type 14.2 for 14.2 MHz'), `14,2: the hint is "${hinted}"`);
}

if (flag === '--bench') {
  const loads = [];
  for (let i = 0; i < 10; i++) {
    await tab.goto(pageUrl);
    loads.push(await tab.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
  }
  // The engine is unpacked after the load; the first design waits for it.
  await type('7.15');
  await simulated('7.15');
  const times = await tab.evaluate(async () => {
    const field = document.getElementById('frequency');
    const form = document.getElementById('design');
    const state = document.getElementById('simulated');
    const simulations = [];
    for (let i = 0; i < 10; i++) {
      field.value = '14.2';
      const start = performance.now();
      form.requestSubmit();
      await new Promise((done) => {
        const observer = new MutationObserver(() => {
          if (state.dataset.state === 'done' || state.dataset.state === 'unmodelled') { observer.disconnect(); done(); }
        });
        observer.observe(state, { attributes: true });
      });
      simulations.push(performance.now() - start);
    }
    // The transcript as the page's own bench times it, 200 submits in a
    // row, each of them starting a simulation.
    const screens = [];
    for (let i = 0; i < 200; i++) {
      field.value = i % 2 ? '14.2' : '7.15';
      const start = performance.now();
      form.requestSubmit();
      void document.getElementById('transcript').offsetHeight;
      screens.push(performance.now() - start);
    }
    return { screens, simulations };
  });
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const spread = (list, digits) => `(${Math.min(...list).toFixed(digits)} to ${Math.max(...list).toFixed(digits)})`;
  // Figures to read, not limits: a busy machine takes longer, and the
  // transcript's time beside the simulation's says how little the page waits.
  const load = median(loads);
  const screen = median(times.screens);
  const simulation = median(times.simulations);
  console.log(`simulation bench: page load ${load.toFixed(1)} ms median of 10 ${spread(loads, 1)}`);
  console.log(`simulation bench: submit to transcript on screen ${screen.toFixed(2)} ms median of 200 ${spread(times.screens, 2)}`);
  console.log(`simulation bench: submit to finished simulation of 14.2 MHz ${simulation.toFixed(0)} ms median of 10 ` +
    `${spread(times.simulations, 0)}, ${(simulation / screen).toFixed(0)} times the transcript's`);
}

check(tab.requests.length === 0, `requests other than the page: ${tab.requests.join(', ')}`);
check(tab.problems.length === 0, `errors in the page: ${tab.problems.join('; ')}`);
await tab.close();
for (const failure of failures) console.log(`simulation: FAILED: ${failure}`);
console.log(`simulation: panel checked in Chromium, ${failures.length} failures`);
process.exit(failures.length === 0 ? 0 : 1);
