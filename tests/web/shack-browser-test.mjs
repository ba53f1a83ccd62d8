// The shack in the page, in each engine (engines.mjs): 14.2 designed and
// simulated with no line, its free-space figures as before and nothing of
// the rig; 30 m of each line type chosen, the rig-end figures on #simulated
// against the closed form computed here (Γ e^(−2γl) of the page's own feed,
// the datasheet's figures read back from the core), the rig's curve beside
// the feed's; a length of 0, a negative loss, a velocity factor over 1 and
// a Z0 of 0 each refused in words with nothing shown changed; a sweep
// taken at the rig through RG-58 referred to the feed, and an SWR meter's
// reading typed there referred by the loss alone, its frequency kept; the match
// rows, the series coil's figures, F′'s row; the deck saved with the line
// and the coil, the sweep at the rig saved; the Smith chart under
// axe-core's rules at 360 px and screenshots of it; the printed page one
// sheet; F′ designed, the rig's figures at the target as #simulated's
// others. The figures for 14.2 MHz through 30 m of each type are printed.
//   node shack-browser-test.mjs PAGE SHOTS ENGINE...
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { namedEngines, open } from './engines.mjs';
import { until } from './page-waits.mjs';

const [pagePath, shots, ...words] = process.argv.slice(2);
const names = namedEngines('shack browser', words);
const url = pathToFileURL(resolve(pagePath)).href;
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const failures = [];

const set = (tab, id, value) => tab.evaluate((which, to) => {
  const control = document.getElementById(which);
  control.value = to;
  for (const kind of ['input', 'change']) control.dispatchEvent(new Event(kind, { bubbles: true }));
}, id, value);
const state = () => {
  const simulated = document.getElementById('simulated');
  return { data: { ...simulated.dataset }, words: document.getElementById('feedline-words').textContent,
    refused: document.getElementById('feedline-words').dataset.state === 'refused',
    rigCurve: simulated.querySelector('svg.swr path.rig')?.getAttribute('d') ?? null,
    smith: document.querySelector('#smith svg.smith')?.outerHTML ?? null,
    rows: [...document.querySelectorAll('#match tr[data-kind]')].map((row) => ({ ...row.dataset, text: row.textContent })) };
};

// The rig end by the closed form: the feed's reflection turned through the
// line there and back, its loss from the type's two figures as a √f + b f.
function closedForm(feed, line, metres, mhz) {
  const a = (10 * line.loss_10 - line.loss_100) / (10 * (Math.sqrt(10) - 1));
  const b = (line.loss_10 - a * Math.sqrt(10)) / 10;
  const alpha = Math.max(0, a * Math.sqrt(mhz) + b * mhz) / (20 / Math.LN10) / 30.48 * metres;
  const beta = 2 * Math.PI * mhz / (299.792458 * line.vf) * metres;
  const [r, x] = feed;
  const z0 = line.z0;
  // Γ = (Z − Z0)/(Z + Z0), then times e^(−2αl) e^(−j2βl).
  const den = (r + z0) ** 2 + x ** 2;
  const g = [((r - z0) * (r + z0) + x * x) / den, (x * (r + z0) - (r - z0) * x) / den];
  const m = Math.exp(-2 * alpha);
  const turned = [m * (g[0] * Math.cos(2 * beta) + g[1] * Math.sin(2 * beta)), m * (g[1] * Math.cos(2 * beta) - g[0] * Math.sin(2 * beta))];
  const d2 = (1 - turned[0]) ** 2 + turned[1] ** 2;
  const zr = z0 * (1 - turned[0] ** 2 - turned[1] ** 2) / d2;
  const zx = z0 * 2 * turned[1] / d2;
  const gm = Math.hypot((zr - 50) / 1, zx) / Math.hypot(zr + 50, zx);
  return { r: zr, x: zx, swr: (1 + gm) / (1 - gm) };
}

const table = [];
for (const name of names) {
  const check = (ok, what) => { if (!ok) failures.push(`${name}: ${what}`); };
  const tab = await open(name, { width: 1280, height: 900 });
  try {
    await tab.goto(url);
    await tab.type('#frequency', '14.2');
    await tab.press('Enter');
    await until(tab, () => document.getElementById('simulated')?.dataset.state === 'done' && Boolean(document.querySelector('#match tr')), 'the simulation of 14.2', check);
    let now = await tab.evaluate(state);
    // No line: the feed's own figures, nothing at the rig.
    check(now.data.rigSwr === undefined && now.rigCurve === null, `no line, yet rig figures: ${JSON.stringify(now.data)}`);
    check(Math.abs(Number(now.data.resistance) - 51.5) < 0.01 && Math.abs(Number(now.data.reactance) + 50.03) < 0.01,
      `the free-space feed: ${now.data.resistance} ${now.data.reactance}`);
    const lines = await tab.evaluate(() => [...document.querySelectorAll('#feedline option')].map((option) => option.value));
    check(lines.join() === 'none,rg58,rg8x,rg213,lmr400,window450,custom', `the lines offered: ${lines}`);
    // Each type's datasheet figures, as the core offers them on its option.
    const figures = await tab.evaluate(() => [...document.querySelectorAll('#feedline option[data-z0]')].map((option) => ({
      name: option.value, label: option.textContent, z0: Number(option.dataset.z0), vf: Number(option.dataset.vf),
      loss_10: Number(option.getAttribute('data-loss-10')), loss_100: Number(option.getAttribute('data-loss-100')) })));
    check(figures.length === 5, `the types' figures: ${JSON.stringify(figures)}`);
    await set(tab, 'feedline-unit', 'm');
    await set(tab, 'feedline-length', '30');
    for (const line of figures.filter((one) => one.z0)) {
      await set(tab, 'feedline', line.name);
      now = await tab.evaluate(state);
      const mhz = Number(now.data.figuresMhz ?? now.data.designMhz);
      const feed = [Number(now.data.resistance), Number(now.data.reactance)];
      const expected = closedForm(feed, line, 30, mhz);
      const rig = { r: Number(now.data.rigResistance), x: Number(now.data.rigReactance), swr: Number(now.data.rigSwr) };
      check(Math.abs(rig.r - expected.r) < 1e-6 * Math.abs(expected.r) + 1e-9 && Math.abs(rig.x - expected.x) < 1e-6 * Math.hypot(expected.r, expected.x),
        `${line.name}: the rig end ${rig.r} ${rig.x} against ${expected.r} ${expected.x}`);
      check(Math.abs(rig.swr - expected.swr) < 1e-6 * expected.swr, `${line.name}: the rig's SWR ${rig.swr} against ${expected.swr}`);
      check(now.rigCurve !== null, `${line.name}: no curve at the rig`);
      if (name === names[0]) table.push(`${line.label}: ${now.words}`);
    }
    // Each bad number refused in words, nothing shown changed.
    await set(tab, 'feedline', 'rg58');
    const before = await tab.evaluate(state);
    for (const [id, value, reason, custom] of [['feedline-length', '0', /length must be more than 0/, false],
      ['feedline-loss-10', '-1', /loss cannot be negative/, true], ['feedline-vf', '1.2', /velocity factor must be more than 0 and at most 1/, true],
      ['feedline-z0', '0', /Z0 must be more than 0/, true]]) {
      if (custom) await set(tab, 'feedline', 'custom');
      const good = await tab.evaluate((which) => document.getElementById(which).value, id);
      const shown = await tab.evaluate(state);
      await set(tab, id, value);
      now = await tab.evaluate(state);
      check(now.refused && reason.test(now.words), `${id} = ${value}: ${now.words}`);
      check(JSON.stringify(now.data) === JSON.stringify(shown.data) && now.smith === shown.smith && now.rigCurve === shown.rigCurve,
        `${id} = ${value} changed what was shown`);
      await set(tab, id, good);
      await set(tab, 'feedline', 'rg58');
    }
    now = await tab.evaluate(state);
    check(JSON.stringify(now.data) === JSON.stringify(before.data), 'RG-58 again gives its figures again');
    // The saves: the deck with the line and the coil, the sweep at the rig.
    await set(tab, 'deck-network', 'series-l');
    const deck = await tab.save('#save-nec-shack');
    const cards = deck.bytes.toString('latin1');
    check(deck.name === 'quentravolis-14.2-mhz-with-line.nec' && /\nTL 3 1 1 26 50 45\.4\d* 0 0 0 0\nEX 0 3 1 0 1 0\n/.test(cards) &&
      /\nLD 0 1 26 26 0 5\.6\d*e-07 0\n/.test(cards) && /\nCM nec2c's TL card is lossless/.test(cards),
      `the deck with the line: ${deck.name}\n${cards.split('\n').slice(0, 14).join('\n')}`);
    const rigFile = await tab.save('#save-s1p-rig');
    const rigLines = rigFile.bytes.toString('latin1').trim().split('\n');
    check(rigFile.name === 'quentravolis-14.2-mhz-at-rig.s1p' && rigLines[0].startsWith('! S11 at the rig end of 30 m of RG-58') && rigLines[1] === '# MHz S RI R 50' && rigLines.length > 40,
      `the sweep at the rig: ${rigFile.name}, ${rigLines.slice(0, 2)}`);
    // The match rows, the coil's figures as nec2c gives them, F′ beside them.
    const coil = now.rows.find((row) => row.kind === 'series-l');
    check(coil?.lUh === '0.561' && Math.abs(Number(coil.swrTarget) - 1.03) < 0.005, `the series coil: ${JSON.stringify(coil)}`);
    check(['l-network-1', 'l-network-2'].every((kind) => Number(now.rows.find((row) => row.kind === kind)?.swrTarget) < 1.001),
      `the L-networks: ${JSON.stringify(now.rows)}`);
    check(now.rows.some((row) => row.kind === 'hairpin' && /below 50\u00a0\u03a9.*51\.5 \u2212 j50\.0\u00a0\u03a9 at 14\.200 MHz/.test(row.text)), 'the hairpin says why not');
    await until(tab, () => document.querySelector('#match tr[data-kind="centre"]')?.textContent.includes('dB'), 'F\u2032 simulated', check, 120);
    if (name === names[0]) {
      table.push(...await tab.evaluate(() => [...document.querySelectorAll('#match tr')]
        .map((row) => [...row.children].map((cell) => cell.textContent).join(' | '))));
    }
    // A sweep taken at the rig through 30 m of RG-58, of a stand-in feed
    // whose SWR is least (1.03 on 51.5 Ω) at 14.669 MHz: referred to the
    // feed as the yard reads it, that minimum again, both curves drawn.
    const rg58 = figures.find((line) => line.name === 'rg58');
    const k = -50.03 / (14.2 / 14.669 - 14.669 / 14.2);
    const standIn = (mhz) => [51.5, k * (mhz / 14.669 - 14.669 / mhz)];
    const rigSweep = [];
    for (let i = 0; i <= 80; i++) {
      const mhz = 13.2 + 0.025 * i;
      const z = closedForm(standIn(mhz), rg58, 30, mhz);
      rigSweep.push(`${mhz} ${z.r / 50} ${z.x / 50}`);
    }
    const load = (content) => tab.evaluate((text) => {
      const input = document.getElementById('measured-file');
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'rig.s1p'));
      input.files = transfer.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
    }, content);
    const file = `# MHz Z RI R 50\n${rigSweep.join('\n')}\n`;
    const yardSays = () => ({ ...document.getElementById('measured').dataset, text: document.getElementById('measured').textContent,
      rigCurve: Boolean(document.querySelector('#simulated svg.swr path.measured-rig')) });
    await set(tab, 'measured-at', 'rig');
    await load(file);
    await until(tab, () => document.getElementById('measured').dataset.state === 'done', 'the sweep from the rig read', check);
    let yard = await tab.evaluate(yardSays);
    check(Math.abs(Number(yard.minimumMhz) - 14.669) < 0.002 && Math.abs(Number(yard.minimumSwr) - 1.03) < 0.002 && /^Referred to the feed through 30 m of RG-58: /.test(yard.text) && yard.rigCurve,
      `the rig's sweep referred before its minimum: ${JSON.stringify(yard)}`);
    await until(tab, () => Boolean(document.querySelector('#smith svg.smith path.measured')), 'the referred sweep on the chart', check);
    // 300 m of RG-58 hides the antenna: refused, the referred sweep stays.
    await set(tab, 'feedline-length', '300');
    await load(file);
    await until(tab, () => document.getElementById('measured').dataset.state === 'refused', 'the lossy line refused', check);
    yard = await tab.evaluate(yardSays);
    check(/the line loses .* dB there and back at .* MHz, more than 10 dB/.test(yard.reason), `through 300 m: ${yard.reason}`);
    await set(tab, 'feedline-length', '30');
    // An SWR meter's reading typed at the rig: referred by the loss alone,
    // its frequency kept, and the words say so.
    await set(tab, 'measured-mhz', '14.1');
    await until(tab, () => document.getElementById('measured').dataset.minimumMhz === '14.1', 'the reading at the rig read', check);
    yard = await tab.evaluate(yardSays);
    check(yard.state === 'done' && /referred to the feed by the line's loss alone \(.* dB there and back\).* so it stays at 14\.1 MHz\.$/.test(yard.text),
      `the reading at the rig: ${JSON.stringify(yard)}`);
    await set(tab, 'measured-at', 'feed');
    // axe-core's rules over the shack with a line chosen.
    await tab.evaluate(`(() => { ${axeSource}\n; return typeof window.axe; })()`);
    const violations = await tab.evaluate(async () => (await window.axe.run(document.getElementById('shack'), { resultTypes: ['violations'] }))
      .violations.map((rule) => `${rule.id} (${rule.nodes[0]?.target.join(' ')})`));
    check(violations.length === 0, `axe-core: ${violations.join(', ')}`);
    await tab.screenshot(join(shots, `shack-${name}-1280.png`));
    if (tab.pdf) {
      const pdf = join(shots, `shack-${name}.pdf`);
      await tab.pdf(pdf, 'A4');
      const pages = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }).match(/^Pages:\s+(\d+)/m)?.[1];
      check(pages === '1', `the printed page with a line chosen: ${pages} sheets`);
    }
    // F′ designed: #simulated's figures are at the target, and the rig's with them.
    await tab.evaluate(() => document.getElementById('centre').click());
    await until(tab, () => {
      const data = document.getElementById('simulated').dataset;
      return data.state === 'done' && data.figuresMhz === data.targetMhz && data.designMhz !== data.targetMhz && data.rigSwr !== undefined;
    }, 'F\u2032 designed with the line', check, 120);
    now = await tab.evaluate(state);
    const atTarget = closedForm([Number(now.data.resistance), Number(now.data.reactance)], rg58, 30, Number(now.data.figuresMhz));
    check(Math.abs(Number(now.data.figuresMhz) - 14.2) < 1e-5 && Math.abs(Number(now.data.rigSwr) - atTarget.swr) < 1e-4 * atTarget.swr &&
      Math.abs(Number(now.data.rigResistance) - atTarget.r) < 1e-4 * Math.hypot(atTarget.r, atTarget.x),
    `F\u2032: the rig's figures at ${now.data.figuresMhz} MHz: ${now.data.rigSwr} ${now.data.rigResistance} against ${JSON.stringify(atTarget)}`);
    check(tab.problems.length === 0, `errors in the page: ${tab.problems.join('; ')}`);
  } finally {
    await tab.close();
  }
  const narrow = await open(name, { width: 360, height: 800 });
  try {
    await narrow.goto(url);
    await narrow.type('#frequency', '14.2');
    await narrow.press('Enter');
    await until(narrow, () => Boolean(document.querySelector('#smith svg.smith')), 'the Smith chart at 360 px', check);
    await set(narrow, 'feedline', 'rg58');
    const width = await narrow.evaluate(() => document.querySelector('#smith svg.smith').getBoundingClientRect().width);
    check(width > 250 && width <= 360, `the chart at 360 px is ${width} px wide`);
    await narrow.evaluate(`(() => { ${axeSource}\n; return typeof window.axe; })()`);
    const violations = await narrow.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] }))
      .violations.map((rule) => `${rule.id} (${rule.nodes[0]?.target.join(' ')})`));
    check(violations.length === 0, `axe-core at 360 px: ${violations.join(', ')}`);
    await narrow.screenshot(join(shots, `shack-${name}-360.png`));
    // The chart's own picture: the page's main holding the chart alone, as
    // WebKit's driver pictures the window scrolled to the top. The last step.
    await narrow.evaluate(() => document.querySelector('main').replaceChildren(document.getElementById('smith')));
    await narrow.screenshot(join(shots, `smith-${name}-360.png`));
  } finally {
    await narrow.close();
  }
}
console.log(table.join('\n'));
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log(`shack browser: ${names.join(', ')} passed`);
