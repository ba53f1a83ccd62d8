// The page's requests in their lanes, in each engine (engines.mjs): after
// any sequence of changes every request ends, within a bounded time, with
// #simulated idle, done, unmodelled or refused and #measured without a
// state, done or refused; and no deck of a superseded request starts once
// its cancel has been heard, nor does its result come back (the panel
// counts both from the coordinator's deck messages, in #simulation's
// data-late-decks and data-late-results). The sequences:
// - the ground changed, then a reading typed into #measured-mhz while the
//   design over ground runs (the yard's check beside the panel's design);
// - five designs over ground in quick succession: the last one's figures,
//   the words that say why it simulates again;
// - the wire changed while a 9.9 MB analyser's file is read: the file is
//   applied or said to be refused, never dropped in silence.
//   node lanes-test.mjs PAGE ENGINE...
import { resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';
import { namedEngines, open } from './engines.mjs';

const [pagePath, ...words] = process.argv.slice(2);
const names = namedEngines('lanes', words);
const url = pathToFileURL(resolve(pagePath)).href;
const failures = [];

// What the invariant reads, in the page.
const now = () => {
  const at = (id) => document.getElementById(id);
  return { simulated: at('simulated')?.dataset.state ?? 'idle', measured: at('measured')?.dataset.state ?? null,
    text: at('simulated')?.textContent ?? '', designMhz: at('simulated')?.dataset.designMhz, ground: at('simulated')?.dataset.heightM === undefined ? 'free' : 'ground',
    counts: { ...at('simulation').dataset }, measuredText: at('measured')?.textContent ?? '' };
};
const settled = (state) => ['idle', 'done', 'unmodelled', 'refused'].includes(state.simulated) &&
  [null, undefined, 'done', 'refused'].includes(state.measured);

// A design over ground takes 0.4 to 0.5 s with 12 engines here
// (simulation-bench.mjs), some six times that on two cores: 60 s keeps ten
// times that before a request that never ends is a failure.
async function ended(tab, what, check, also = () => true) {
  let state = null;
  for (let i = 0; i < 600; i++) {
    state = await tab.evaluate(now);
    if (settled(state) && also(state)) return state;
    await sleep(100);
  }
  check(false, `${what}: not ended within 60 s: #simulated ${state.simulated} ("${state.text.slice(0, 120)}"), #measured ${state.measured}`);
  return state;
}

// In the page: a control set as a person sets it, and a design submitted.
const act = (tab, steps) => tab.evaluate((list) => {
  for (const [kind, id, value] of list) {
    const e = document.getElementById(id);
    if (kind === 'submit') {
      document.getElementById('frequency').value = value;
      document.getElementById('design').requestSubmit();
    } else {
      e.value = value;
      e.dispatchEvent(new Event('input', { bubbles: true }));
      e.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }
}, steps);

// A valid sweep of some 9.9 MB: a resonance at 14.0 MHz, a point every 9 Hz.
function largeSweep() {
  const lines = ['! a long sweep', '# Hz S RI R 50'];
  for (let hz = 12780000; lines.length < 372000; hz += 9) {
    const [r, x] = [60, 400 * (hz / 14.0e6 - 14.0e6 / hz)];
    const d = (r + 50) ** 2 + x * x;
    lines.push(`${hz} ${((r * r - 2500 + x * x) / d).toFixed(6)} ${((100 * x) / d).toFixed(6)}`);
  }
  return `${lines.join('\n')}\n`;
}
const large = largeSweep();

for (const name of names) {
  const check = (ok, what) => { if (!ok) failures.push(`${name}: ${what}`); };
  const tab = await open(name, { width: 1280, height: 800 });
  try {
    await tab.goto(url);
    await act(tab, [['submit', 'frequency', '14.2']]);
    await ended(tab, '14.2 in free space', check, (state) => state.simulated === 'done');

    // The ground changed, then a reading typed while the design over ground runs.
    await act(tab, [['set', 'height-unit', 'ft'], ['set', 'height', '33'], ['set', 'ground', 'average']]);
    await act(tab, [['set', 'measured-mhz', '14.1']]);
    let state = await ended(tab, 'a reading typed while the design over average ground runs', check,
      (s) => s.simulated !== 'running' && s.ground === 'ground');
    check(state.simulated === 'done' && state.ground === 'ground', `over average ground: ${state.simulated} over ${state.ground}: ${state.text.slice(0, 120)}`);

    // Five designs in quick succession; the cancelled ones say why in words.
    const words = await tab.evaluate(() => new Promise((done) => {
      const seen = new Set();
      const simulated = document.getElementById('simulated');
      const observer = new MutationObserver(() => { if (/Simulating again for the new design/.test(simulated.textContent)) seen.add('said'); });
      observer.observe(simulated, { subtree: true, childList: true, characterData: true });
      for (const typed of ['14.25', '14.3', '7.1', '21.2', '28.5']) {
        document.getElementById('frequency').value = typed;
        document.getElementById('design').requestSubmit();
      }
      setTimeout(() => { observer.disconnect(); done(seen.has('said')); }, 1500);
    }));
    state = await ended(tab, 'five quick designs over ground', check, (s) => s.simulated !== 'running' && s.designMhz !== undefined);
    check(state.simulated === 'done' && Math.abs(Number(state.designMhz) / 28.5 - 1) < 0.02, `the last of five designs: ${state.simulated} for ${state.designMhz} MHz`);
    check(words, 'no "Simulating again for the new design" while the next design ran');

    // The wire changed while a 9.9 MB file is read.
    await act(tab, [['set', 'ground', 'free'], ['submit', 'frequency', '14.2']]);
    await ended(tab, '14.2 in free space again', check, (s) => s.simulated === 'done' && s.ground === 'free' && Math.abs(s.designMhz - 14.2) < 1e-4);
    await tab.evaluate((text) => {
      const input = document.getElementById('measured-file');
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'long.s1p'));
      input.files = transfer.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
      const wire = document.getElementById('wire');
      wire.value = '4';
      wire.dispatchEvent(new Event('change', { bubbles: true }));
    }, large);
    state = await ended(tab, 'the wire changed during a file read', check, (s) => s.measured === 'done' || s.measured === 'refused');
    check(state.measured === 'done' || state.measured === 'refused', `the file read while the wire changed: #measured ${state.measured}`);
    console.log(`lanes: ${name}: file read during the wire's change: ${state.measured}: ${state.measuredText.slice(0, 100)}`);

    const { decks, lateDecks = '0', lateResults = '0' } = state.counts;
    console.log(`lanes: ${name}: ${decks} decks started, ${lateDecks} after their request's cancel was heard, ${lateResults} late results`);
    check(Number(decks) > 0, `no deck was counted (${decks})`);
    check(lateDecks === '0' && lateResults === '0', `${lateDecks} decks started and ${lateResults} results came after their request was cancelled`);
    check(tab.problems.length === 0, `errors in the page: ${tab.problems.join('; ')}`);
  } finally {
    await tab.close();
  }
}
for (const failure of failures) console.log(`lanes: FAILED: ${failure}`);
console.log(`lanes: ${names.join(', ')}: ${failures.length} failures`);
process.exit(failures.length === 0 && names.length > 0 ? 0 : 1);
