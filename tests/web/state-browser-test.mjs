// The page remembers and can be shared, in each engine (engines.mjs), the
// page opened from its file: a link's settings set and designed, #cutlist
// scrolled to once the cut list exists, the settings written back to the
// address; the same page reopened without them from the storage; a link's
// values the core refuses left out with its sentence, the page working;
// the target a link keeps while F′ is designed; a storage written by
// another hand; a design's sweeps drawn
// together, the newest described, listed with their remove controls, kept
// across a reload, another design starting its own and the first bringing
// its back; Forget clearing the storage and the address; an older page's
// bare #cutlist opening.
//   node state-browser-test.mjs PAGE quentravolis.wasm nec2c.wasm ENGINE...
import { resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';
import { namedEngines, open } from './engines.mjs';
import { until } from './page-waits.mjs';
import { analyserCsv, feedPoints, touchstone, yardOf } from './yard-sweeps.mjs';

const [pagePath, programPath, enginePath, ...words] = process.argv.slice(2);
const names = namedEngines('state browser', words);
const url = pathToFileURL(resolve(pagePath)).href;
const yard = yardOf(programPath, enginePath);
const wires = yard.wiresOf('14.2');
const builtShort = (by) => ({ leg_m: wires.leg_m * by, director_m: wires.director_m * by, spacing_m: wires.spacing_m * by });
const first = await yard.simulateWires(builtShort(0.98), wires.design_mhz);
const second = await yard.simulateWires(builtShort(0.985), wires.design_mhz);
const failures = [];

const pick = (tab, name, text) => tab.evaluate((fileName, content) => {
  const input = document.getElementById('measured-file');
  const transfer = new DataTransfer();
  transfer.items.add(new File([content], fileName));
  input.files = transfer.files;
  input.dispatchEvent(new Event('change', { bubbles: true }));
}, name, text);
const state = () => {
  const at = (id) => document.getElementById(id);
  return { typed: at('frequency').value, allowance: at('allowance')?.value, basis: at('cut-basis')?.value, long: at('cut-long')?.value,
    cutBasis: at('cutlist')?.dataset.basis, cutLong: at('cutlist')?.dataset.cutLongPercent, allowanceUnit: at('allowance-unit')?.value,
    wire: at('wire')?.value, metal: at('wire-metal')?.value, sheath: at('insulation')?.value, sheathMm: at('insulation-mm')?.value,
    search: location.search, hash: location.hash, notes: at('restored')?.textContent ?? null,
    simulated: { ...at('simulated').dataset }, measured: { ...at('measured').dataset },
    history: [...document.querySelectorAll('#history li')].map((item) => Number(item.dataset.minimumMhz)),
    older: document.querySelectorAll('#simulated svg.swr path.measured.older').length,
    designedFor: at('designed-for').hidden ? null : at('designed-for').textContent,
    cutlistTop: at('cutlist')?.getBoundingClientRect().top ?? null, scrolled: window.scrollY, height: window.innerHeight,
    stored: localStorage.getItem('quentravolis') };
};
// A frequency typed and designed, as the form submits it.
const designFor = (tab, typed) => tab.evaluate((text) => {
  document.getElementById('frequency').value = text;
  document.getElementById('design').requestSubmit();
}, typed);
const done = (tab, check, what) => until(tab, () => document.getElementById('simulated')?.dataset.state === 'done', what, check);

for (const name of names) {
  const check = (ok, what) => { if (!ok) failures.push(`${name}: ${what}`); };
  const tab = await open(name, { width: 1280, height: 800 });
  try {
    // A shared link: its settings set, designed, and scrolled to the cut list.
    await tab.goto(`${url}?f=14.2&wire=1&metal=aluminium&ins=custom&imm=0.8&ier=2.3&au=cm&allow=10&basis=printed&long=3#cutlist`);
    await done(tab, check, 'the design the link names');
    await until(tab, () => window.scrollY > 0, 'the scroll to #cutlist', check, 5);
    let now = await tab.evaluate(state);
    check(now.typed === '14.2' && now.wire === '1' && now.allowanceUnit === 'cm' && now.allowance === '10' && now.simulated.diameterMm !== '2',
      `the link's settings: ${JSON.stringify([now.typed, now.wire, now.allowanceUnit, now.allowance, now.simulated.diameterMm])}`);
    // The wire as bought: chosen, and the simulation made with it.
    const asBought = (at) => at.metal === 'aluminium' && at.sheath === 'custom' && at.sheathMm === '0.8' &&
      at.simulated.metal === 'aluminium' && Number(at.simulated.insulationMm) === 0.8;
    check(asBought(now), `the link's wire as bought: ${JSON.stringify([now.metal, now.sheath, now.sheathMm, now.simulated.metal, now.simulated.insulationMm])}`);
    check(now.search.includes('metal=aluminium') && now.search.includes('ins=custom') && now.search.includes('imm=0.8'),
      `the wire as bought written back: ${now.search}`);
    check(now.basis === 'printed' && now.long === '3' && now.cutBasis === 'printed' && now.cutLong === '3',
      `the link's cut list: ${JSON.stringify([now.basis, now.long, now.cutBasis, now.cutLong])}`);
    check(now.cutlistTop !== null && now.cutlistTop >= -1 && now.cutlistTop < now.height && now.scrolled > 0,
      `#cutlist scrolled to: its top at ${now.cutlistTop} of ${now.height}, the page at ${now.scrolled}`);
    check(/[?&]f=14\.2(&|$)/.test(now.search) && now.search.includes('wire=1') && now.hash === '#cutlist',
      `the address written back: ${now.search}${now.hash}`);

    // The same page without its settings: the storage gives them back.
    await tab.goto(url);
    await done(tab, check, 'the design the storage names');
    now = await tab.evaluate(state);
    check(now.typed === '14.2' && now.wire === '1' && now.allowance === '10' && now.notes === '' && asBought(now),
      `reopened from the storage: ${JSON.stringify([now.typed, now.wire, now.allowance, now.notes, now.metal, now.sheath, now.simulated.insulationMm])}`);

    // A design's sweeps: two loaded, drawn together, the newest described.
    await pick(tab, 'first.s1p', touchstone(feedPoints(first)));
    await until(tab, () => document.querySelectorAll('#history li').length === 1, 'the first sweep listed', check);
    await pick(tab, 'second.csv', analyserCsv(feedPoints(second), 'antscope'));
    await until(tab, () => document.querySelectorAll('#history li').length === 2 &&
      document.getElementById('measured').dataset.state === 'done', 'the second sweep listed', check);
    now = await tab.evaluate(state);
    const [a, b] = now.history;
    check(now.older === 1 && Math.abs(Number(now.measured.minimumMhz) - b) < 1e-9 && Math.abs(a / first.minimum.mhz - 1) < 1e-4 &&
      Math.abs(b / second.minimum.mhz - 1) < 1e-4, `two sweeps: listed ${now.history}, ${now.older} older drawn, #measured at ${now.measured.minimumMhz}`);

    // Kept across a reload, with their design.
    await tab.goto(url);
    await done(tab, check, 'the design after the reload');
    await until(tab, () => document.querySelectorAll('#history li').length === 2, 'the sweeps back after the reload', check);
    now = await tab.evaluate(state);
    check(Math.abs(Number(now.measured.minimumMhz) - b) < 1e-9 && now.older === 1, `after the reload: #measured at ${now.measured.minimumMhz}, ${now.older} older`);
    // The newest removed: the one before is described again.
    await tab.click('#history li:last-child button');
    await until(tab, () => document.querySelectorAll('#history li').length === 1, 'the newest removed', check);
    now = await tab.evaluate(state);
    check(Math.abs(Number(now.measured.minimumMhz) - a) < 1e-9 && now.older === 0, `after the removal: #measured at ${now.measured.minimumMhz}`);

    // Another design starts its own; the first brings its back.
    await designFor(tab, '14.25');
    await until(tab, () => document.getElementById('simulated').dataset.state === 'done' &&
      document.getElementById('frequency').value === '14.25' && !document.getElementById('measured').dataset.state, 'another design', check);
    now = await tab.evaluate(state);
    check(now.history.length === 0 && now.search.includes('f=14.25'), `another design: ${now.history.length} listed, the address ${now.search}`);
    await designFor(tab, '14.2');
    await until(tab, () => document.querySelectorAll('#history li').length === 1, 'the first design\u2019s sweep back', check);
    now = await tab.evaluate(state);
    check(Math.abs(Number(now.measured.minimumMhz) - a) < 1e-9, `the first design again: #measured at ${now.measured.minimumMhz}`);

    // A link whose values the core refuses: each left out with its word.
    await tab.goto(`${url}?f=14.2&height=ten&wire=3&zz=1&metal=gold&ins=tape`);
    await done(tab, check, 'the design of a link with refused values');
    now = await tab.evaluate(state);
    check(now.notes.includes('The height \u201cten\u201d is not a number') && now.notes.includes('no wire of \u201c3\u201d mm') &&
      now.notes.includes('\u201czz\u201d is no setting') && now.notes.includes('no metal is named \u201cgold\u201d') &&
      now.notes.includes('no insulation named \u201ctape\u201d') && now.simulated.metal === 'copper',
      `the link's refusals: ${now.notes}, the metal ${now.simulated.metal}`);
    // The target a link keeps while F′ is designed.
    await tab.goto(`${url}?f=13.75&t=14.2`);
    await done(tab, check, 'the design of F\u2032 a link names');
    now = await tab.evaluate(state);
    check(Math.abs(Number(now.simulated.targetMhz) - 14.2) < 1e-6 && /your 14\.2 MHz/.test(now.designedFor ?? '') && now.search.includes('t=14.2'),
      `F\u2032 from a link: target ${now.simulated.targetMhz}, ${now.designedFor}, ${now.search}`);

    // A storage another hand has written: what the core refuses is said,
    // sweeps of no shape are passed over, and the page designs what it can.
    await tab.evaluate(() => localStorage.setItem('quentravolis', JSON.stringify({ settings: { f: '7.1', height: 'ten', wire: 7 },
      sweeps: [{ design: '7.1\u00000', text: 5 }, null, { design: 7, text: '# MHz S RI R 50\n' }] })));
    await tab.goto(url);
    await done(tab, check, 'the design a damaged storage names');
    now = await tab.evaluate(state);
    check(now.typed === '7.1' && now.notes.includes("From the page's storage") && now.notes.includes('\u201cten\u201d') &&
      now.notes.includes('the setting wire is not a text') && now.history.length === 0, `a damaged storage: ${JSON.stringify([now.typed, now.notes, now.history])}`);

    // Forget: nothing kept, the address bare; the page then opens empty.
    await tab.click('#forget');
    now = await tab.evaluate(state);
    check(now.stored === null && now.search === '' && /Forgotten/.test(now.notes), `after Forget: ${now.stored?.slice(0, 80)}, ${now.search}`);
    // An older page's bookmark: a bare #cutlist, nothing kept, opens.
    // (An empty query, so that the page is loaded again rather than scrolled.)
    await tab.goto(`${url}?#cutlist`);
    await sleep(1000);
    now = await tab.evaluate(state);
    check(now.typed === '' && now.simulated.state === 'idle' && now.notes === '', `a bare #cutlist: ${JSON.stringify([now.typed, now.simulated.state, now.notes])}`);
    const problems = tab.problems ?? [];
    check(problems.length === 0, `errors on the page: ${problems.join('; ')}`);
    console.log(`state browser: ${name}: the link, the storage, the refusals, F\u2032, the sweeps' history and Forget`);
  } catch (error) {
    failures.push(`${name}: ${error.stack}`);
  } finally {
    await tab.close();
  }
}

if (failures.length > 0) {
  console.error(`state browser: FAILED: ${failures.join('\nstate browser: FAILED: ')}`);
  process.exit(1);
}
console.log(`state browser: ${names.join(', ')} keep the page's state in its address and storage`);
