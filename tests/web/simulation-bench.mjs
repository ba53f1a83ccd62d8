// How far the page's simulation is from what the machine allows, in
// Debian's headless Chromium (tests/web/engines.mjs), told it has 2 and then
// 12 cores, so that it starts as many engine workers:
// - against native nec2c on the same decks split the same way over as many
//   processes (nec_case --jobs N), timed in turns with the page's designs so
//   that both meet the same load;
// - against the ideal, the native decks' time one after another
//   (nec_case --jobs 1) divided by the workers;
// - the first design after the page loads against the later ones.
//   node simulation-bench.mjs PAGE NEC_CASE [RUNS]
// Prints the medians in ms and each ratio beside its target (within 1.1
// times native, 2 times the ideal, the first design 1.3 times the later);
// a benchmark, it fails only when a simulation does not end or ends
// otherwise than done, never on a time: a 2-core machine cannot reach what
// 12 workers do. Each wait in the page has a limit (page-waits.mjs): 60 s,
// ten times a design over ground on two cores.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { ask, exportsOf } from '../../web/program.js';
import { open } from './engines.mjs';
import { simulationEnd } from './page-waits.mjs';

const [pagePath, necCase, runsText = '7'] = process.argv.slice(2);
const runs = Number(runsText);
const loads = 3;
const pools = [2, 12];
const limitMs = 60000;
// The program's module the page was made from, beside it, for the sweep its core takes.
const program = exportsOf(new WebAssembly.Module(readFileSync(resolve(dirname(pagePath), 'quentravolis.wasm'))));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
// The cases at 14.2 MHz: the panel's choices, and nec_case's words for them.
const cases = [
  { name: 'free space', ground: 'free', height: '10', unit: 'm', native: [] },
  { name: '10 m over average ground', ground: 'average', height: '10', unit: 'm', native: ['--ground', 'average', '--height-m', '10'] },
];
const targets = { native: 1.1, ideal: 2, first: 1.3 };

// One design timed in the page, from its submit to its simulation's end,
// with the wait passed in whole: the page's policy allows no script but its own.
const timedDesign = async ({ ground, height, unit }, ending, limit) => {
  const set = (id, value) => {
    const e = document.getElementById(id);
    if (e.value === value) return;
    e.value = value;
    e.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const state = document.getElementById('simulated');
  set('ground', ground);
  set('height-unit', unit);
  set('height', height);
  // A change of choice may have started a simulation of its own: it ends first.
  if (state.dataset.state === 'running') await ending(limit);
  // The old state is marked first, so that it is not taken for the new.
  state.dataset.state = 'stale';
  const start = performance.now();
  document.getElementById('design').requestSubmit();
  const now = await ending(limit);
  return { ms: performance.now() - start, state: now === 'done' ? now : `${now} (${state.textContent})` };
};
const failures = [];
const inPage = async (tab, one) => {
  const timed = await tab.evaluate(`(${timedDesign})(${JSON.stringify(one)}, ${simulationEnd}, ${limitMs})`);
  if (timed.state !== 'done') throw new Error(`${one.name}: the simulation ended ${timed.state}`);
  return timed.ms;
};
const native = (one, jobs) => {
  const plan = ask(program, 'sweep_plan', { ground: one.ground });
  const sweep = [plan.from_percent, plan.step_percent, plan.count].map(String);
  const start = performance.now();
  execFileSync(necCase, ['--diameter', '2', '--sweep', ...sweep, '--jobs', String(jobs), ...one.native, '14.2'], { stdio: 'ignore' });
  return performance.now() - start;
};

const ratio = (value, target) => `${value.toFixed(2)} (target at most ${target}: ${value <= target ? 'met' : 'not met'})`;
const pageUrl = pathToFileURL(resolve(pagePath)).href;
const problems = [];
for (const workers of pools) {
  const tab = await open('chromium', { width: 1280, height: 800, cores: workers });
  try {
    // The first design of each load waits on engines just started.
    const firsts = [];
    for (let load = 0; load < loads; load++) {
      await tab.goto(pageUrl);
      const seen = await tab.evaluate(() => navigator.hardwareConcurrency);
      if (seen !== workers) throw new Error(`the page sees ${seen} cores, not the ${workers} asked for`);
      await tab.type('#frequency', '14.2');
      firsts.push(await inPage(tab, cases[0]));
    }
    for (const one of cases) {
      await inPage(tab, one);  // the first of a case warms the workers' code for it
      const page = [];
      const same = [];
      for (let i = 0; i < runs; i++) {
        page.push(await inPage(tab, one));
        same.push(native(one, workers));
      }
      const serial = Array.from({ length: 3 }, () => native(one, 1));
      const figures = { page: median(page), native: median(same), ideal: median(serial) / workers };
      one[workers] = figures;
      console.log(`simulation bench: ${workers} workers, ${one.name}, 14.2 MHz: page ${figures.page.toFixed(0)} ms ` +
        `(median of ${runs}, ${Math.min(...page).toFixed(0)} to ${Math.max(...page).toFixed(0)}), native nec2c on ` +
        `${workers} processes ${figures.native.toFixed(0)} ms, ideal ${figures.ideal.toFixed(0)} ms (one process ` +
        `${median(serial).toFixed(0)} ms / ${workers}); page/native ${ratio(figures.page / figures.native, targets.native)}, ` +
        `page/ideal ${ratio(figures.page / figures.ideal, targets.ideal)}`);
    }
    const later = cases[0][workers].page;
    console.log(`simulation bench: ${workers} workers, the first design after load ${median(firsts).toFixed(0)} ms ` +
      `(median of ${loads} loads), later ones ${later.toFixed(0)} ms: ${ratio(median(firsts) / later, targets.first)}`);
  } catch (error) {
    failures.push(`${workers} workers: ${error.message}`);
  } finally {
    problems.push(...tab.problems);
    await tab.close();
  }
}
if (problems.length > 0) failures.push(`errors in the page: ${problems.join('; ')}`);
for (const failure of failures) console.log(`simulation bench: FAILED: ${failure}`);
process.exit(failures.length === 0 ? 0 : 1);
