// The page as a person uses it, in Debian's headless Chromium, opened from
// disk with every request but the page's own refused:
//   node browser-test.mjs PAGE CASES SCREEN_0 SHOTS [--bench]
// CASES holds the golden transcripts (NAME.in, NAME.out, NAME.err), SCREEN_0
// what a terminal shows for a run ended by a fault in the computation, SHOTS
// where the screenshots go. Types four inputs, compares each screen with the
// golden transcripts, checks the drawing's labels, the announcement and the
// saved file. With --bench it also measures the page's load and the time
// from submit to the new screen.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [pagePath, casesDir, screenPath, shots, flag] = process.argv.slice(2);
const pageUrl = pathToFileURL(resolve(pagePath)).href;
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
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

const rows = [
  { typed: '14.2', how: 'Enter', labels: ['driven element 33.0 ft · 10.05 m', 'leg A 16.5 ft · 5.02 m',
    'leg B 16.5 ft · 5.02 m', 'feed point', 'director 31.3 ft · 9.54 m', 'spacing 8.2 ft', '2.51 m'], saves: true, shots: true },
  { typed: '0', how: 'button', labels: ['No beam to draw:', 'Floating point error: Divide by 0.'] },
  { typed: '+INF', how: 'Enter', labels: ['The lengths are too small to draw:', '0.0 ft', '0.00 m.'], saves: true },
  { typed: 'fourteen', how: 'Enter', labels: ['No beam to draw:', 'Floating point error: Domain.'] },
  // Only the drawing is looked at for these two.
  { typed: '-14.2', how: 'Enter', labels: ['Negative lengths cannot be drawn:', '-33.0 ft', '-10.05 m.'],
    saves: true, drawingOnly: true },
  { typed: '3e-36', how: 'Enter', labels: ['The lengths are too large to draw:', 'the driven element is'], saves: true, drawingOnly: true },
];

const profile = mkdtempSync(join(tmpdir(), 'quentravolis-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  acceptDownloads: true,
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

await page.goto(pageUrl);
check(await page.evaluate(() => document.activeElement.id) === 'frequency', 'the field has the focus on load');
check((await page.textContent('#transcript')).endsWith('Please enter frequency in MHZ. ->  '),
  'before any input the transcript ends with the prompt');

for (const [index, row] of rows.entries()) {
  const where = `input ${JSON.stringify(row.typed)}`;
  await page.fill('#frequency', '');
  await page.focus('#frequency');
  await page.keyboard.type(row.typed);
  if (row.how === 'Enter') {
    await page.keyboard.press('Enter');
  } else {
    await page.keyboard.press('Tab');  // to the Design button, by keyboard alone
    check(await page.evaluate(() => document.activeElement.textContent) === 'Design', `${where}: Tab reaches Design`);
    await page.keyboard.press('Enter');
  }
  const screen = await page.textContent('#transcript');
  if (!row.drawingOnly) {
    const expected = expectedScreen(row.typed);
    check(screen === expected, `${where}: the screen differs from the golden transcript ${golden(row.typed).name}:\n` +
      `--- got\n${screen}\n--- expected\n${expected}`);
  }
  const labels = await page.$$eval('#beam text', (texts) => texts.map((t) => t.textContent));
  for (const label of row.labels) check(labels.includes(label), `${where}: the drawing has no label "${label}" (${labels.join(' | ')})`);
  const announced = await page.textContent('#announcement');
  check(announced.length > 0, `${where}: nothing announced`);
  check(await page.$eval('#announcement', (e) => e.getAttribute('aria-live')) === 'polite', `${where}: no live region`);
  const saveEnabled = await page.isEnabled('#save');
  check(saveEnabled === Boolean(row.saves), `${where}: Save is ${saveEnabled ? 'enabled' : 'disabled'}`);
  if (row.saves && !row.drawingOnly) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    const saved = readFileSync(await download.path());
    check(download.suggestedFilename() === 'design.txt', `${where}: saved as ${download.suggestedFilename()}`);
    check(saved.equals(golden(row.typed).out), `${where}: the saved file differs from ${golden(row.typed).name.replace(/in$/, 'out')}`);
  }
  if (!row.shots) await page.screenshot({ path: join(shots, `web-360x740-input-${index + 1}.png`), fullPage: true });
  if (row.shots) {
    check(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
      `${where}: the page scrolls sideways at 360 px`);
    await page.screenshot({ path: join(shots, 'web-360x740.png'), fullPage: true });
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.screenshot({ path: join(shots, 'web-360x740-dark.png'), fullPage: true });
    await page.emulateMedia({ colorScheme: 'light' });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: join(shots, 'web-1280x800.png') });
    await page.setViewportSize({ width: 360, height: 740 });
  }
}

if (flag === '--bench') {
  const loads = [];
  for (let i = 0; i < 10; i++) {
    await page.goto(pageUrl);
    loads.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
  }
  // From the submit to the new screen laid out: the two runs, the drawing,
  // the transcript's text measured.
  const submits = await page.evaluate(() => {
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

await context.close();
rmSync(profile, { recursive: true, force: true });
check(requests.every((url) => url === pageUrl), `requests other than the page: ${requests.filter((u) => u !== pageUrl).join(', ')}`);
check(problems.length === 0, `errors in the page: ${problems.join('; ')}`);
for (const failure of failures) console.log(`browser: FAILED: ${failure}`);
console.log(`browser: ${rows.length} inputs typed (${rows.filter((r) => !r.drawingOnly).length} compared with golden screens), ${failures.length} failures, ${requests.length} requests (the page itself)`);
process.exit(failures.length === 0 ? 0 : 1);
