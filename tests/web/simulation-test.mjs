// The page's simulation panel as a person uses it, in Debian's headless
// Chromium, opened from disk with every request but the page's own refused:
//   node simulation-test.mjs PAGE CASES SHOTS [--bench]
// CASES holds the golden transcripts (NAME.in, NAME.out). Types 14.2 and waits for the panel, types 0,
// "fourteen" and 100000 for the sentence, "14,2" and " 14.2 " for the beam
// the run designed, switches the ground and the wire, designs the frequency
// the panel proposes; screenshots at 360x740 (light and dark)
// and 1280x800 go to SHOTS. With --bench it times submit to a finished
// simulation, submit to the transcript on screen, and the page's load.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [pagePath, casesDir, shots, flag] = process.argv.slice(2);
// What a terminal shows for 14.2: its golden output, the line echoed after the prompt.
const golden = readdirSync(casesDir).find((name) => name.endsWith('.in') && readFileSync(join(casesDir, name), 'latin1') === '14.2\n');
const screen14 = readFileSync(join(casesDir, golden.replace(/\.in$/, '.out')), 'latin1').replaceAll('\r\n', '\n')
  .replace('->  ', '->  14.2\n');
const pageUrl = pathToFileURL(resolve(pagePath)).href;
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

const profile = mkdtempSync(join(tmpdir(), 'quentravolis-simulation-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  offline: true,
  chromiumSandbox: process.geteuid() !== 0,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-gpu', '--headless'],
  viewport: { width: 360, height: 740 },
});
const requests = [];
await context.route('**/*', (route) => {
  const url = route.request().url();
  requests.push(url);
  return url === pageUrl ? route.continue() : route.abort();
});
const page = context.pages()[0] ?? await context.newPage();
const problems = [];
page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
page.on('pageerror', (error) => problems.push(String(error)));

// The panel's figures once the simulation has ended, or why it did not: a
// state other than running within 30 s, else a failure that says so.
async function simulated(where) {
  try {
    await page.waitForFunction(() => {
      const state = document.getElementById('simulated')?.dataset.state;
      return state === 'done' || state === 'unmodelled';
    }, null, { timeout: 30000 });
  } catch {
    const state = await page.evaluate(() => document.getElementById('simulated')?.dataset.state ?? 'no #simulated');
    failures.push(`${where}: the simulation did not end within 30 s (state ${state}; page errors: ${problems.join('; ') || 'none'})`);
    return null;
  }
  return page.$eval('#simulated', (e) => ({ ...e.dataset, text: e.textContent, plots: e.querySelectorAll('svg').length }));
}
// The panel starts a simulation just after the run's screen: what the test
// reads next must be the new one's, so the old state is marked first.
const marked = () => page.evaluate(() => { const e = document.getElementById('simulated'); if (e) e.dataset.state = 'stale'; });
async function type(typed) {
  await marked();
  await page.fill('#frequency', typed);
  await page.focus('#frequency');
  await page.keyboard.press('Enter');
}

await page.goto(pageUrl);
check(await page.isHidden('#simulation'), 'the panel shows before anything is typed');

await type('14.2');
const screenBefore = await page.textContent('#transcript');
const free = await simulated('14.2');
if (free) {
  check(free.state === 'done', `14.2: state ${free.state} (${free.text})`);
  check(free.plots === 2, `14.2: ${free.plots} plots instead of the SWR and the pattern`);
  const names = ['designMhz', 'designSwr', 'resistance', 'reactance', 'minimumMhz', 'minimumSwr', 'gainDbi', 'frontBackDb', 'centreMhz'];
  for (const name of names) check(Number.isFinite(Number(free[name])), `14.2: data-${name} is ${free[name]}`);
  check(Number(free.minimumMhz) > 14.2 && Number(free.minimumMhz) < 15.62, `14.2: the minimum at ${free.minimumMhz} MHz`);
  check(free.text.includes('design for') && free.text.includes('against 50\u00a0\u03a9'), `14.2: the words lack the figures (${free.text})`);
  const dashed = await page.$eval('#simulated svg.swr path.swr70', (e) => getComputedStyle(e).strokeDasharray);
  check(dashed !== 'none', '14.2: the 70 ohm curve is not dashed');
}
check(await page.textContent('#transcript') === screenBefore, '14.2: the simulation changed the transcript');
check(screenBefore === screen14, `14.2: the screen differs from the terminal's (${golden})`);
check(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), '14.2: the page scrolls sideways at 360 px');
await page.screenshot({ path: join(shots, 'simulation-360x740.png'), fullPage: true });
await page.emulateMedia({ colorScheme: 'dark' });
await page.screenshot({ path: join(shots, 'simulation-360x740-dark.png'), fullPage: true });
await page.emulateMedia({ colorScheme: 'light' });
await page.setViewportSize({ width: 1280, height: 800 });
await page.screenshot({ path: join(shots, 'simulation-1280x800.png') });
await page.setViewportSize({ width: 360, height: 740 });

// A choice re-simulates the same design; the program's figures stay.
const drawing = await page.textContent('#beam');
for (const [id, value] of [['ground', '0.5'], ['wire', '4'], ['ground', 'free']]) {
  await marked();
  await page.selectOption(`#${id}`, value);
  const again = await simulated(`${id} ${value}`);
  if (again && free) {
    check(again.state === 'done', `${id} ${value}: state ${again.state} (${again.text})`);
    check(again.resistance !== free.resistance, `${id} ${value}: the feed impedance did not change (${again.resistance})`);
  }
}
check(await page.textContent('#beam') === drawing, 'a choice changed the drawing');
await marked();
await page.selectOption('#wire', '2');
await simulated('wire 2');

// The frequency proposed puts the minimum within 0.1 % of 14.2 MHz.
if (free?.centreMhz) {
  await marked();
  await page.click('#centre');
  check(await page.inputValue('#frequency') === free.centreMhz, `the centre button typed ${await page.inputValue('#frequency')}`);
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
await page.screenshot({ path: join(shots, 'simulation-360x740-unmodelled.png'), fullPage: true });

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
  const hinted = await page.evaluate(() => (document.getElementById('hint').hidden ? '' : document.getElementById('hint').textContent));
  check(typed !== '14,2' || hinted.includes('type 14.2 for 14.2 MHz'), `14,2: the hint is "${hinted}"`);
}

if (flag === '--bench') {
  const loads = [];
  for (let i = 0; i < 10; i++) {
    await page.goto(pageUrl);
    loads.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
  }
  // The engine is unpacked after the load; the first design waits for it.
  await type('7.15');
  await simulated('7.15');
  const times = await page.evaluate(async () => {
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
  const load = median(loads);
  const screen = median(times.screens);
  const simulation = median(times.simulations);
  console.log(`simulation bench: page load ${load.toFixed(1)} ms median of 10 ${spread(loads, 1)}, at most 300`);
  console.log(`simulation bench: submit to transcript on screen ${screen.toFixed(2)} ms median of 200 ${spread(times.screens, 2)}, at most 2`);
  console.log(`simulation bench: submit to finished simulation of 14.2 MHz ${simulation.toFixed(0)} ms median of 10 ` +
    `${spread(times.simulations, 0)}, at most 500`);
  check(load <= 300, `the page loads in ${load.toFixed(1)} ms`);
  check(screen <= 2, `the transcript shows ${screen.toFixed(2)} ms after the submit`);
  check(simulation <= 500, `the simulation of 14.2 MHz ends ${simulation.toFixed(0)} ms after the submit`);
}

await context.close();
rmSync(profile, { recursive: true, force: true });
check(requests.every((url) => url === pageUrl), `requests other than the page: ${requests.filter((u) => u !== pageUrl).join(', ')}`);
check(problems.length === 0, `errors in the page: ${problems.join('; ')}`);
for (const failure of failures) console.log(`simulation: FAILED: ${failure}`);
console.log(`simulation: panel checked in Chromium, ${failures.length} failures`);
process.exit(failures.length === 0 ? 0 : 1);
