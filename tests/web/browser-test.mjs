// The page as a person uses it, opened from disk in each engine of
// engines.mjs (Chromium, Firefox, WebKit), with every request but the page's
// own refused:
//   node browser-test.mjs PAGE CASES SCREEN_0 SHOTS ENGINE... [--bench]
// CASES holds the golden transcripts (NAME.in, NAME.out, NAME.err), SCREEN_0
// what a terminal shows for a run ended by a fault in the computation, SHOTS
// where the screenshots and the printed pages go. In each engine: types the
// inputs below, compares each screen with the golden transcripts, checks the
// drawing's labels, the hint, the announcement and the saved file; fits the
// transcript at 360 px; runs axe-core's rules at 360 and 1280 px, light and
// dark, before and after a design; prints a design on A4 and on Letter and
// counts one black-on-white page. With --bench it also measures Chromium's
// page load and the time from submit to the new screen.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { limits, namedEngines, open } from './engines.mjs';

const [pagePath, casesDir, screenPath, shots, ...rest] = process.argv.slice(2);
const bench = rest.includes('--bench');
const engineNames = namedEngines('browser', rest.filter((word) => word !== '--bench'));
const pageUrl = pathToFileURL(resolve(pagePath)).href;
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const text = (bytes) => bytes.toString('latin1').replaceAll('\r\n', '\n');

// The golden case whose input is exactly this line.
function golden(typed) {
  for (const name of readdirSync(casesDir).filter((file) => file.endsWith('.in'))) {
    if (readFileSync(join(casesDir, name), 'latin1') === `${typed}\n`) {
      const file = (suffix) => readFileSync(join(casesDir, name.replace(/\.in$/, suffix)));
      return { name, out: file('.out'), err: file('.err') };
    }
  }
  throw new Error(`no golden case reads ${JSON.stringify(typed)}`);
}

// A terminal shows standard output with the typed line echoed after the
// prompt, and standard error where it is written: after a fault, below the
// heading, as the run on a terminal shows it up to then.
const prompt = '->  ';
const echoed = (screen, typed) => screen.replace(prompt, `${prompt}${typed}\n`);
function expectedScreen(typed) {
  const { out, err } = golden(typed);
  if (err.length === 0) return echoed(text(out), typed);
  return echoed(text(readFileSync(screenPath)), typed) + text(err);
}

// `screen`: compared with the golden transcript of the same input. `hint`:
// words the hint must say, or null for no hint; `meant`: what its button
// designs, and `hintAfter` the hint after that design (none unless given).
// `saves`: Save is on after the run (with `screen`, the name the file is saved as).
const rows = [
  { typed: '14.2', how: 'Enter', screen: true, saves: 'quentravolis-14.2-mhz.txt', hint: null,
    labels: ['driven element 33.0 ft · 10.05 m', 'leg A 16.5 ft · 5.02 m', 'leg B 16.5 ft · 5.02 m', 'feed point',
      'director 31.3 ft · 9.54 m', 'spacing 8.2 ft', '2.51 m', 'fires this way'] },
  { typed: '0', how: 'button', screen: true, hint: 'The program reads this as 0 MHz',
    labels: ['No beam to draw:', 'Floating point error: Divide by 0.'] },
  { typed: '+INF', how: 'Enter', screen: true, saves: 'quentravolis.txt', hint: 'At +INF MHz every length rounds to 0.0 ft',
    labels: ['The lengths are too small to draw:', '0.0 ft', '0.00 m.'] },
  { typed: 'fourteen', how: 'Enter', screen: true, hint: 'No number was read',
    labels: ['No beam to draw:', 'Floating point error: Domain.'] },
  { typed: '', how: 'Enter', hint: 'No number was read', labels: ['Floating point error: Domain.'] },
  { typed: '1e-37', how: 'Enter', screen: true, hint: 'so small that its lengths overflow',
    labels: ['No beam to draw:', 'Floating point error: Overflow.'] },
  { typed: '2e4932', how: 'Enter', hint: 'too large for the program to read', labels: ['Floating point error: Overflow.'] },
  { typed: '-14.2', how: 'Enter', saves: true, hint: 'type 14.2 for 14.2 MHz', meant: '14.2',
    labels: ['Negative lengths cannot be drawn:', '-33.0 ft', '-10.05 m.'] },
  { typed: '3e-36', how: 'Enter', saves: true, hint: null, labels: ['The lengths are too large to draw:', 'the driven element is'] },
  { typed: '14,2', how: 'Enter', saves: true, hint: 'The program reads 14,2 as 14.0: type 14.2 for 14.2 MHz', meant: '14.2',
    labels: ['driven element 33.4 ft · 10.19 m'] },
  { typed: '14200', how: 'Enter', saves: true, hint: 'in MHz: did you mean 14.2 for 14,200 kHz?', meant: '14.2',
    labels: ['The lengths are too small to draw:'] },
  // The borders of the hints: 3000 MHz is still read as MHz; a sign and a
  // leading blank stay in what the hint proposes.
  { typed: '3000', how: 'Enter', saves: true, hint: null, labels: [] },
  { typed: '-14,2', how: 'Enter', saves: true, hint: 'The program reads -14,2 as -14.0: type -14.2 for -14.2 MHz', meant: '-14.2',
    hintAfter: 'A negative frequency gives negative lengths: type 14.2 for 14.2 MHz', labels: ['Negative lengths cannot be drawn:'] },
  { typed: ' -14.2', how: 'Enter', saves: true, hint: 'A negative frequency gives negative lengths: type 14.2 for 14.2 MHz', meant: '14.2',
    labels: ['Negative lengths cannot be drawn:', '-33.0 ft'] },
  { typed: '1e39', how: 'Enter', saves: true, hint: 'At +INF MHz every length rounds to 0.0 ft',
    labels: ['The lengths are too small to draw:'] },
];

const views = [
  { width: 360, height: 740, dark: false, rows: true },
  { width: 360, height: 740, dark: true },
  { width: 1280, height: 800, dark: false, print: true },
  { width: 1280, height: 800, dark: true },
];

function checker(engine) {
  const failures = [];
  return { failures, check: (ok, what) => { if (!ok) failures.push(`${engine}: ${what}`); } };
}

// axe-core's rules on the page as it stands: the violations, each with the
// number of elements it found.
async function axe(tab) {
  await tab.evaluate(`(() => { ${axeSource}\n; return typeof window.axe; })()`);
  return tab.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] }))
    .violations.map((rule) => `${rule.id} (${rule.nodes.length}: ${rule.nodes[0]?.target.join(' ')})`));
}

// Waits for the transcript's next change, which every run makes: a key's
// effect may come after the driver's call returns.
const watch = (tab) => tab.evaluate(() => {
  window.quentravolisChanged = new Promise((resolve) => {
    new MutationObserver((_, observer) => { observer.disconnect(); resolve(true); })
      .observe(document.getElementById('screen'), { childList: true, characterData: true, subtree: true });
  });
});
const changed = (tab) => tab.evaluate(() => Promise.race([window.quentravolisChanged,
  new Promise((resolve) => { setTimeout(() => resolve(false), 15000); })]));

async function submit(tab, typed, how = 'Enter') {
  await tab.type('#frequency', typed);
  await watch(tab);
  let focused = null;
  if (how !== 'Enter') {
    await tab.press('Tab');  // to the Design button, by keyboard alone
    focused = await tab.evaluate(() => document.activeElement.textContent);
  }
  if (how === 'Enter' || tab.keysActivateButtons) await tab.press('Enter');
  else await tab.click('#design button[type=submit]');
  if (!await changed(tab)) throw new Error(`no run after ${JSON.stringify(typed)} and ${how}`);
  return focused;
}

const state = (tab) => tab.evaluate(() => {
  const hint = document.getElementById('hint');
  const button = hint.querySelector('button');
  return {
    screen: document.getElementById('transcript').textContent,
    labels: [...document.querySelectorAll('#beam text')].map((t) => t.textContent),
    hint: hint.hidden ? null : hint.textContent,
    button: hint.hidden || button.hidden ? null : button.textContent,
    announced: document.getElementById('announcement').textContent,
    live: document.getElementById('announcement').getAttribute('aria-live'),
    saveEnabled: !document.getElementById('save').disabled,
  };
});

async function typedInputs(tab, check) {
  check(await tab.evaluate(() => document.getElementById('transcript').textContent.endsWith('Please enter frequency in MHZ. ->  ')),
    'before any input the transcript ends with the prompt');
  check(await tab.evaluate(() => document.getElementById('hint').hidden), 'a hint before anything is typed');
  for (const row of rows) {
    const where = `input ${JSON.stringify(row.typed)}`;
    const focused = await submit(tab, row.typed, row.how);
    if (row.how !== 'Enter') check(focused === 'Design', `${where}: Tab reaches Design (${focused})`);
    const now = await state(tab);
    if (row.screen) {
      const expected = expectedScreen(row.typed);
      check(now.screen === expected, `${where}: the screen differs from the golden transcript ${golden(row.typed).name}:\n` +
        `--- got\n${now.screen}\n--- expected\n${expected}`);
    }
    if (row.typed === '14,2') await tab.screenshot(join(shots, `web-${tab.name}-360-hint.png`));
    for (const label of row.labels) check(now.labels.includes(label), `${where}: the drawing has no label "${label}" (${now.labels.join(' | ')})`);
    check(row.hint === null ? now.hint === null : now.hint?.includes(row.hint), `${where}: the hint says ${JSON.stringify(now.hint)}`);
    check(now.button === (row.meant ? `Design ${row.meant}` : null), `${where}: the hint's button is ${JSON.stringify(now.button)}`);
    check(now.announced.length > 0 && (row.hint === null || now.announced.includes(row.hint)), `${where}: announced "${now.announced}"`);
    check(now.live === 'polite', `${where}: no live region`);
    check(now.saveEnabled === Boolean(row.saves), `${where}: Save is ${now.saveEnabled ? 'enabled' : 'disabled'}`);
    if (row.saves && row.screen) {
      const saved = await tab.save('#save');
      // Named for the frequency typed; one that is no finite frequency names none.
      check(saved.name === row.saves, `${where}: saved as ${saved.name}, not ${row.saves}`);
      check(saved.bytes.equals(golden(row.typed).out), `${where}: the saved file differs from ${golden(row.typed).name.replace(/in$/, 'out')}`);
    }
    if (row.meant) {
      await watch(tab);
      await tab.click('#hint button');
      check(await changed(tab), `${where}: the hint's button runs nothing`);
      const after = await state(tab);
      check(after.screen === expectedScreen(row.meant), `${where}: the hint's button does not design ${row.meant}`);
      check((row.hintAfter ? after.hint?.includes(row.hintAfter) : after.hint === null) &&
        await tab.evaluate(() => document.activeElement.id) === 'frequency',
        `${where}: after the hint's button the hint says ${JSON.stringify(after.hint)} or the field lost the focus`);
    }
  }
}

// The transcript's widest line against the width its box has left inside
// the padding and the scrollbar, and the page keeps zooming.
const layout = (tab) => tab.evaluate(() => {
  const pre = document.getElementById('transcript');
  const style = getComputedStyle(pre);
  const lines = document.createRange();
  lines.selectNodeContents(document.getElementById('screen'));
  return {
    scrollWidth: pre.scrollWidth, clientWidth: pre.clientWidth,
    font: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize),
    widest: lines.getBoundingClientRect().width,
    room: pre.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
    pageScrolls: document.documentElement.scrollWidth > window.innerWidth,
    scheme: style.colorScheme, scrollbar: style.scrollbarColor,
    // A unit parted from its number by a breaking space, in the page's text
    // (a drawing's text never wraps).
    parted: (() => {
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      const found = [];
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (!node.parentElement.closest('svg, script, pre')) found.push(...(node.data.match(/\d+ (Ω|ohms?\b)/g) ?? []));
      }
      return found;
    })(),
    viewport: document.querySelector('meta[name=viewport]').content,
    inputmode: document.getElementById('frequency').inputMode, placeholder: document.getElementById('frequency').placeholder,
  };
});

function pdfPages(pdf) {
  return Number(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }).match(/^Pages:\s+(\d+)/m)?.[1]);
}

// Every pixel of the printed page grey (black, white or between), and the
// corners white: a page of ink on paper, no colour.
function blackOnWhite(pdf) {
  const ppm = execFileSync('pdftoppm', ['-r', '40', '-singlefile', pdf]);
  const header = ppm.subarray(0, 20).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  const [width, height] = [Number(header[1]), Number(header[2])];
  const pixels = ppm.subarray(header[0].length);
  let coloured = 0;
  for (let i = 0; i < width * height * 3; i += 3) {
    if (Math.max(pixels[i], pixels[i + 1], pixels[i + 2]) - Math.min(pixels[i], pixels[i + 1], pixels[i + 2]) > 24) coloured++;
  }
  const corner = pixels[0] + pixels[1] + pixels[2];
  return { coloured, whiteCorner: corner === 765 };
}

async function printed(tab, check, engine) {
  for (const format of ['A4', 'Letter']) {
    const pdf = join(shots, `web-${engine}-print-${format}.pdf`);
    await tab.pdf(pdf, format);
    const pages = pdfPages(pdf);
    check(pages === 1, `printed on ${format}: ${pages} pages`);
    const words = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).normalize('NFKC').replace(/\s+/g, ' ');
    for (const part of ['Length of Driven in feet -------> 33.0', 'feed pt. 70 ohms', 'Written in', 'leg A 16.5 ft',
      'fires this way', 'seen from above', 'Rounding', '50 Ω']) {
      check(words.includes(part), `printed on ${format}: no "${part}"`);
    }
    check(!words.includes('Frequency in MHz'), `printed on ${format}: the form is printed`);
    const { coloured, whiteCorner } = blackOnWhite(pdf);
    check(coloured === 0 && whiteCorner, `printed on ${format}: ${coloured} coloured pixels, white corner ${whiteCorner}`);
    execFileSync('pdftoppm', ['-png', '-r', '80', '-singlefile', pdf, pdf.replace(/\.pdf$/, '')]);
    console.log(`browser: ${engine}: printed on ${format}: ${pages} page, ${coloured} coloured pixels`);
  }
}

async function engineRun(engine) {
  const { failures, check } = checker(engine);
  const axeCounts = [];
  let agent = '';
  for (const view of views) {
    const scheme = view.dark ? 'dark' : 'light';
    const where = `${view.width} px ${scheme}`;
    const tab = await open(engine, view);
    try {
      await tab.goto(pageUrl);
      agent = await tab.evaluate(() => navigator.userAgent);
      check(await tab.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches) === view.dark, `${where}: the scheme is not ${scheme}`);
      check(await tab.evaluate(() => window.innerWidth) === view.width, `${where}: the page is ${await tab.evaluate(() => window.innerWidth)} px wide`);
      // Whether the window has the focus is the window system's business (an
      // Xvfb window may not); the page's part is the field's autofocus, first
      // in the tab order, and the focus in it whenever the document has it.
      const focus = await tab.evaluate(() => {
        const field = document.getElementById('frequency');
        const first = document.querySelector('input, button:not([disabled]), select, textarea, a[href], [tabindex]');
        return { autofocus: field.autofocus, first: first?.id, windowFocused: document.hasFocus(), active: document.activeElement?.id };
      });
      check(focus.autofocus && focus.first === 'frequency', `${where}: the field is not the first focusable element with autofocus (${focus.first})`);
      check(!focus.windowFocused || focus.active === 'frequency', `${where}: the window has the focus, the field has not (${focus.active})`);
      const before = await axe(tab);
      if (view.rows) await typedInputs(tab, check);
      // The simulation panel's words come a moment after the run's screen:
      // the checks below read the page once they are there, the old ones
      // marked first so that they are not taken for the new.
      await tab.evaluate(() => { const panel = document.getElementById('simulated'); if (panel) panel.dataset.state = 'stale'; });
      await submit(tab, '14.2');
      // 14.2 MHz in free space is simulated on any machine, however slow or busy.
      const simulated = await simulationEnded(tab, 14.2);
      check(simulated.state === 'done', `${where}: the simulation of 14.2 MHz was not done within 300 s: it shows ${simulated.state ?? 'nothing'}: ${simulated.words}`);
      const after = await axe(tab);
      axeCounts.push(`${where} ${before.length}+${after.length}`);
      check(before.length === 0, `${where}: axe-core before a design: ${before.join(', ')}`);
      check(after.length === 0, `${where}: axe-core after a design: ${after.join(', ')}`);
      // While the next simulation runs the last result stays, faded: still
      // legible, whenever a check or a person looks.
      await tab.evaluate(() => document.getElementById('simulated').setAttribute('aria-busy', 'true'));
      const busy = await axe(tab);
      await tab.evaluate(() => document.getElementById('simulated').removeAttribute('aria-busy'));
      check(busy.length === 0, `${where}: axe-core while the next simulation runs: ${busy.join(', ')}`);
      const fit = await layout(tab);
      check(fit.scrollWidth === fit.clientWidth, `${where}: the transcript scrolls sideways (${fit.scrollWidth} against ${fit.clientWidth})`);
      check(fit.widest <= fit.room, `${where}: the widest line is ${fit.widest.toFixed(1)} px in ${fit.room} px`);
      // Fitted, not merely small: the line takes most of the room unless the
      // font is at its largest.
      check(fit.font === 13 || fit.widest >= 0.9 * fit.room,
        `${where}: the widest line takes ${fit.widest.toFixed(1)} px of ${fit.room} px in a ${fit.font} px font`);
      if (view.width === 1280) check(fit.font === 13, `${where}: the transcript's font is ${fit.font} px, not 13`);
      check(!fit.pageScrolls, `${where}: the page scrolls sideways`);
      check(view.dark ? fit.scheme === 'dark' : fit.scheme.includes('light'), `${where}: the transcript's colour scheme (its scrollbar's) is ${fit.scheme}`);
      check(fit.parted.length === 0, `${where}: may wrap between number and unit: ${fit.parted.join(', ')}`);
      check(!/user-scalable|maximum-scale/.test(fit.viewport), `${where}: zooming is barred: ${fit.viewport}`);
      check(fit.inputmode === 'decimal' && fit.placeholder === 'e.g. 14.2', `${where}: the field's inputmode and placeholder`);
      if (view.width === 360) {
        console.log(`browser: ${engine}: at 360 px ${scheme} the widest line is ${fit.widest.toFixed(1)} px in the ${fit.room} px ` +
          `left in a ${fit.clientWidth} px box, font ${fit.font} px`);
      }
      await tab.screenshot(join(shots, `web-${engine}-${view.width}-${scheme}.png`));
      if (view.print) {
        if (tab.pdf) await printed(tab, check, engine);
        else console.log(`browser: ${engine}: print not checked (see below)`);
      }
      if (bench && engine === 'chromium' && view.width === 1280 && !view.dark) await benchmark(tab);
      const resources = await tab.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
      check(resources.length === 0, `${where}: the page fetched ${resources.join(', ')}`);
      if (tab.requests) check(tab.requests.length === 0, `${where}: requests other than the page: ${tab.requests.join(', ')}`);
      check(tab.problems.length === 0, `${where}: errors in the page: ${tab.problems.join('; ')}`);
      if (view === views.at(-1) && tab.hearsErrors) check(await hearsUncaught(tab), `${where}: the harness did not hear an uncaught error in the page`);
    } catch (error) {
      // The page's own errors say why it did not run (a script the CSP blocked, say).
      const errors = tab.problems.length > 0 ? ` (errors in the page: ${tab.problems.join('; ')})` : '';
      check(false, `${where}: ${error.message ?? error}${errors}`);
    } finally {
      await tab.close();
    }
  }
  return { failures, axeCounts, agent };
}

// The simulation panel's state once it shows the design of `mhz` simulated,
// and its words; else, after 300 s (ten times what two loaded cores take),
// what it shows then. A result of a design typed before, ending after the
// panel was marked stale, is not taken for this one's: only a result with
// this design's frequency is.
async function simulationEnded(tab, mhz) {
  let now = {};
  for (let i = 0; i < 3000; i++) {
    now = await tab.evaluate(() => {
      const panel = document.getElementById('simulated');
      return { state: panel?.dataset.state, designMhz: Number(panel?.dataset.designMhz), words: panel?.textContent.slice(0, 200) };
    });
    if (now.state === 'done' && Math.abs(now.designMhz - mhz) < 1e-4) return now;
    await new Promise((done) => { setTimeout(done, 100); });
  }
  return now;
}

// The harness itself: an error thrown in the page and caught by nothing
// reaches the tab's problems, which every check above relies on.
async function hearsUncaught(tab) {
  const planted = 'quentravolis: an error planted by the test';
  await tab.evaluate((message) => { setTimeout(() => { throw new Error(message); }, 0); }, planted);
  for (let i = 0; i < 250 && !tab.problems.some((problem) => problem.includes(planted)); i++) await new Promise((done) => { setTimeout(done, 20); });
  return tab.problems.some((problem) => problem.includes(planted));
}

async function benchmark(tab) {
  const loads = [];
  for (let i = 0; i < 10; i++) {
    await tab.goto(pageUrl);
    loads.push(await tab.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
  }
  // From the submit to the new screen laid out: the two runs, the drawing,
  // the transcript's text measured.
  const submits = await tab.evaluate(() => {
    const field = document.getElementById('frequency');
    const form = document.getElementById('design');
    const times = [];
    for (let i = 0; i < 200; i++) {
      field.value = i % 2 ? '14.2' : '7.15';
      const start = performance.now();
      form.requestSubmit();
      void document.getElementById('transcript').offsetHeight;
      void document.getElementById('beam').getBBox();
      times.push(performance.now() - start);
    }
    return times;
  });
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  console.log(`web bench: page load ${median(loads).toFixed(1)} ms median of ${loads.length} ` +
    `(${Math.min(...loads).toFixed(1)} to ${Math.max(...loads).toFixed(1)})`);
  console.log(`web bench: submit to new screen ${median(submits).toFixed(3)} ms median of ${submits.length} ` +
    `(${Math.min(...submits).toFixed(3)} to ${Math.max(...submits).toFixed(3)})`);
}

let failed = 0;
for (const engine of engineNames) {
  const started = Date.now();
  const { failures, axeCounts, agent } = await engineRun(engine);
  for (const failure of failures) console.log(`browser: FAILED: ${failure}`);
  for (const limit of limits[engine]) console.log(`browser: ${engine}: cannot check here: ${limit}`);
  console.log(`browser: ${engine} (${agent}): ${rows.length} inputs typed (${rows.filter((r) => r.screen).length} compared with ` +
    `golden screens), axe-core violations before+after a design: ${axeCounts.join(', ')}; ` +
    `${failures.length} failures, ${((Date.now() - started) / 1000).toFixed(1)} s`);
  failed += failures.length;
}
process.exit(failed === 0 && engineNames.length > 0 ? 0 : 1);
