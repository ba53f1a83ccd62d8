// The simulation panel in each browser engine (tests/web/engines.mjs): typed
// 14.2, in free space and then at 10 m over average ground, the panel ends
// with the same figures in every engine, for the engine's WebAssembly, Web
// Workers and DecompressionStream are the page's:
//   node simulation-engines.mjs PAGE ENGINE...
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { namedEngines, open } from './engines.mjs';

const [pagePath, ...words] = process.argv.slice(2);
const names = namedEngines('simulation engines', words);
const url = pathToFileURL(resolve(pagePath)).href;
const figures = ['designMhz', 'designSwr', 'resistance', 'reactance', 'minimumMhz', 'minimumSwr', 'gainDbi', 'frontBackDb', 'centreMhz', 'heightM', 'takeoffDeg'];
const failures = [];
const seen = new Map();
for (const name of names) {
  const tab = await open(name, { width: 1280, height: 800 });
  try {
    await tab.goto(url);
    await tab.type('#frequency', '14.2');
    await tab.press('Enter');
    const found = [];
    for (const ground of ['free', 'average']) {
      if (ground !== 'free') {
        await tab.evaluate((chosen) => {
          document.getElementById('simulated').dataset.state = 'stale';
          // The height named, never the page's default: 10 m.
          for (const [id, value] of [['height-unit', 'm'], ['height', '10']]) document.getElementById(id).value = value;
          document.getElementById('height').dispatchEvent(new Event('input', { bubbles: true }));
          const select = document.getElementById('ground');
          select.value = chosen;
          select.dispatchEvent(new Event('input', { bubbles: true }));
          select.dispatchEvent(new Event('change', { bubbles: true }));
        }, ground);
      }
      let result = null;
      for (let waited = 0; waited < 30000 && !/^(done|unmodelled)$/.test(result?.state); waited += 100) {
        await new Promise((done) => setTimeout(done, 100));
        result = await tab.evaluate(() => ({ ...document.getElementById('simulated')?.dataset }));
      }
      if (result?.state !== 'done') failures.push(`${name}: the simulation of 14.2 (${ground}) ended in state ${result?.state} within 30 s`);
      else found.push(`${ground}: ${figures.filter((figure) => figure in result).map((figure) => `${figure}=${result[figure]}`).join(' ')}`);
    }
    if (found.length === 2) seen.set(name, found.join('\n  '));
  } finally {
    await tab.close();
  }
}
const [first, ...others] = [...seen.entries()];
for (const [name, found] of others) if (found !== first[1]) failures.push(`${name}: ${found}\n  ${first[0]}: ${first[1]}`);
for (const failure of failures) console.log(`simulation engines: FAILED: ${failure}`);
console.log(`simulation engines: 14.2 simulated in ${names.join(', ')}, ${failures.length} failures${first ? `: ${first[1]}` : ''}`);
process.exit(failures.length === 0 ? 0 : 1);
