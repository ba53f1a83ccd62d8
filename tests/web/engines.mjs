// The three browser engines a ham's phone may have, each Debian's own build,
// behind one small interface so that a test is written once:
// - Chromium: /usr/bin/chromium, driven by playwright-core;
// - Firefox: /usr/bin/firefox-esr over WebDriver BiDi, by puppeteer-core;
// - WebKit: WebKitGTK's MiniBrowser through WebKitWebDriver (WebDriver over
//   HTTP on loopback), in a private Xvfb display.
// None downloads a browser. A page opened with `open` comes from disk; every
// request that leaves it is refused where the engine lets a driver see
// requests, and `limits` says in words what an engine cannot do. Every wait
// for a browser, a driver or a download is long enough for a busy machine:
// only a failure waits it out.
//
//   const tab = await open('firefox', { width: 360, height: 740, dark: true });  // Chromium also takes cores: N
//   await tab.goto(url); await tab.type('#frequency', '14.2'); await tab.press('Enter');
//   await tab.evaluate((selector) => document.querySelector(selector).textContent, '#screen');
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';

export const engines = ['chromium', 'firefox', 'webkit'];

// The engines named on a test's command line. A test given none would check
// nothing and pass; a name that is no engine is a typing error.
export function namedEngines(test, names) {
  const unknown = names.filter((name) => !engines.includes(name));
  if (names.length === 0 || unknown.length > 0) {
    throw new Error(`${test}: ${names.length === 0 ? 'no browser engine named' : `no engine ${unknown.join(', ')}`}` +
      ` (name one or more of ${engines.join(', ')})`);
  }
  return names;
}

// What a driver cannot do in an engine, in words for a test's output.
export const limits = {
  chromium: [],
  firefox: [
    'a key does not activate a focused button (the keys reach it, no click follows): the button is clicked once Tab has reached it',
  ],
  webkit: [
    `the window goes no narrower than 447 px: a narrower page is shown in a frame of that width, which does not take the focus on load`,
    'requests are counted in the page (resource timing), as its WebDriver cannot see the network',
    'Save is checked on the Blob the page hands the browser, as WebDriver sees no download',
    "the page's console errors and uncaught errors are not seen, as WebDriver has no log of them",
    'no PDF: WebKitWebDriver has no Print command',
  ],
};

// A function and its arguments as one expression, for drivers that take
// text; a string is an expression already.
const called = (fn, args) => (typeof fn === 'string' ? fn : `(${fn})(...${JSON.stringify(args)})`);

// The saved file as the page hands it over: the Blob given to
// URL.createObjectURL by the click, read back in the page. For engines whose
// driver cannot catch a download; the link's own click is kept from opening
// a dialog.
async function blobSaved(evaluate, click, selector) {
  await evaluate(() => {
    window.quentravolisSaved = null;
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => { window.quentravolisSaved = blob; return make.call(URL, blob); };
    HTMLAnchorElement.prototype.click = function keep() { window.quentravolisName = this.download; };
  });
  await click(selector);
  for (let i = 0; i < 500; i++) {
    const saved = await evaluate(async () => {
      if (!window.quentravolisSaved) return null;
      const bytes = new Uint8Array(await window.quentravolisSaved.arrayBuffer());
      return { name: window.quentravolisName, bytes: Array.from(bytes) };
    });
    if (saved) return { name: saved.name, bytes: Buffer.from(saved.bytes) };
    await sleep(20);
  }
  throw new Error('nothing was saved');
}

async function chromium({ width, height, dark, cores }) {
  const { chromium: browser } = await import('playwright-core');
  const profile = mkdtempSync(join(tmpdir(), 'quentravolis-chromium-'));
  const context = await browser.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true, acceptDownloads: true, offline: true,
    chromiumSandbox: process.geteuid() !== 0, colorScheme: dark ? 'dark' : 'light',
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-gpu', '--headless'],
    // Scrollbars that take room, as a desktop window's do: the page must fit
    // its transcript beside them.
    ignoreDefaultArgs: ['--hide-scrollbars'],
    viewport: { width, height },
  });
  let pageUrl = null;
  const requests = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    // A request never carries the fragment of the URL navigated to, and the
    // page's own file is the page whatever state its query holds (a reload
    // asks for the address the page wrote its state into).
    const file = (address) => address.split(/[?#]/)[0];
    if (pageUrl !== null && file(url) === file(pageUrl)) return route.continue();
    requests.push(url);
    return route.abort();
  });
  const page = context.pages()[0] ?? await context.newPage();
  const problems = [];
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  page.on('pageerror', (error) => problems.push(String(error)));
  const devtools = await context.newCDPSession(page);
  // As many cores as a bench asks the page to see, for its pool of engines:
  // told to the renderer that holds the page, which a file's URL moves to
  // another process than the blank page's, and read by the page as it loads.
  const goto = async (url) => {
    await page.goto(url);
    if (!cores) return;
    const loaded = await context.newCDPSession(page);
    await loaded.send('Emulation.setHardwareConcurrencyOverride', { hardwareConcurrency: cores });
    await page.reload();
  };
  // The whole page's picture would lose a strip as wide as the window's
  // scrollbar: they are hidden while it is taken. Chromium lays the page
  // out anew for that only when the window's size changes, so it is changed
  // and set back each time.
  const scrollbars = async (hidden) => {
    await devtools.send('Emulation.setScrollbarsHidden', { hidden });
    await page.setViewportSize({ width, height: height + 1 });
    await page.setViewportSize({ width, height });
  };
  const screenshot = async (path) => {
    await scrollbars(true);
    try {
      await page.screenshot({ path, fullPage: true });
    } finally {
      await scrollbars(false);
    }
  };
  return {
    name: 'chromium', limits: limits.chromium, keysActivateButtons: true, hearsErrors: true, problems, requests,
    goto: async (url) => { pageUrl = url; await goto(url); },
    evaluate: (fn, ...args) => page.evaluate(called(fn, args)),
    type: async (selector, text) => { await page.fill(selector, ''); await page.focus(selector); await page.keyboard.type(text); },
    press: (key) => page.keyboard.press(key),
    click: (selector) => page.click(selector),
    screenshot,
    pdf: (path, format) => page.pdf({ path, format }),
    save: async (selector) => {
      const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
      return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
    },
    close: async () => { await context.close(); rmSync(profile, { recursive: true, force: true }); },
  };
}

async function firefox({ width, height, dark }) {
  const { default: puppeteer } = await import('puppeteer-core');
  const downloads = mkdtempSync(join(tmpdir(), 'quentravolis-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', executablePath: '/usr/bin/firefox-esr', headless: true,
    extraPrefsFirefox: {
      // 0 dark, 1 light: what the page's prefers-color-scheme sees.
      'layout.css.prefers-color-scheme.content-override': dark ? 0 : 1,
      'browser.download.folderList': 2, 'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true, 'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
    },
  });
  const page = (await browser.pages())[0] ?? await browser.newPage();
  await page.setViewport({ width, height });
  const requests = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (request.url().startsWith('file:')) return request.continue();
    requests.push(request.url());
    return request.abort();
  });
  const problems = [];
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  page.on('pageerror', (error) => problems.push(String(error)));
  return {
    name: 'firefox', limits: limits.firefox, keysActivateButtons: false, hearsErrors: true, problems, requests,
    goto: (url) => page.goto(url),
    evaluate: (fn, ...args) => page.evaluate(called(fn, args)),
    type: async (selector, text) => {
      await page.$eval(selector, (element) => { element.value = ''; element.focus(); });
      await page.keyboard.type(text);
    },
    press: (key) => page.keyboard.press(key),
    click: (selector) => page.click(selector),
    screenshot: (path) => page.screenshot({ path, fullPage: true }),
    pdf: (path, format) => page.pdf({ path, format }),
    // Firefox writes the download into the folder named by the preferences.
    save: async (selector) => {
      for (const name of readdirSync(downloads)) rmSync(join(downloads, name), { force: true });
      await page.click(selector);
      for (let i = 0; i < 800; i++) {
        const done = readdirSync(downloads).filter((name) => !name.endsWith('.part'));
        if (done.length === 1 && !existsSync(join(downloads, `${done[0]}.part`))) {
          await sleep(50);
          return { name: done[0], bytes: readFileSync(join(downloads, done[0])) };
        }
        await sleep(25);
      }
      throw new Error('Firefox saved no file');
    },
    close: async () => { await browser.close(); rmSync(downloads, { recursive: true, force: true }); },
  };
}

// A free port on loopback, from the system.
function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => { const { port } = server.address(); server.close(() => resolvePort(port)); });
  });
}

// A display of its own, numbered past those in use.
async function startXvfb() {
  for (let number = 90; number < 190; number++) {
    if (existsSync(`/tmp/.X11-unix/X${number}`) || existsSync(`/tmp/.X${number}-lock`)) continue;
    const server = spawn('Xvfb', [`:${number}`, '-screen', '0', '1600x1400x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    for (let i = 0; i < 400 && server.exitCode === null; i++) {
      if (existsSync(`/tmp/.X11-unix/X${number}`)) return { display: `:${number}`, server };
      await sleep(50);
    }
    server.kill();
  }
  throw new Error('no free X display for Xvfb');
}

// The processes below `root` (its children, theirs, ...) named `name`, from
// /proc: the pids.
function processesBelow(root, name) {
  const parents = new Map();
  for (const entry of readdirSync('/proc').filter((word) => /^\d+$/.test(word))) {
    try {
      // pid (command) state ppid ...: the command may hold spaces and brackets.
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      const command = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      parents.set(Number(entry), { command, parent: Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) });
    } catch {
      // gone while the list was read
    }
  }
  const below = (pid) => {
    for (let at = parents.get(pid)?.parent; at; at = parents.get(at)?.parent) if (at === root) return true;
    return false;
  };
  return [...parents].filter(([pid, { command }]) => command.startsWith(name) && below(pid)).map(([pid]) => pid);
}

// The kernel's lines on processes it ended (a trap, a fault, out of memory),
// where this user may read its log; none where not.
function kernelEndings() {
  try {
    return execFileSync('dmesg', { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).split('\n')
      .filter((line) => /traps:|segfault|Killed process/.test(line));
  } catch {
    return [];
  }
}

// MiniBrowser's window is no narrower than this, so a narrower page is shown
// in a frame of that width inside it.
const webkitNarrowest = 447;

async function webkit({ width, height, dark }) {
  const { display, server } = await startXvfb();
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: 'ignore',
    // WebKitGTK's prefers-color-scheme follows the GTK theme.
    env: { ...process.env, DISPLAY: display, GTK_THEME: dark ? 'Adwaita:dark' : 'Adwaita' },
  });
  // Neither outlives the test, however it ends.
  process.once('exit', () => { driver.kill(); server.kill(); });
  const base = `http://127.0.0.1:${port}`;
  // WebKit's web processes showing the page, and the kernel's log before
  // them: when one ends under a command (a crash of WebKit's own), the
  // driver answers "unknown error" with no message, and the failure says
  // which ended and what the kernel said of it.
  let webProcesses = [];
  let kernelSeen = 0;
  const watchWebProcesses = () => {
    webProcesses = processesBelow(driver.pid, 'WebKitWebProces');
    kernelSeen = kernelEndings().length;
  };
  const ended = () => {
    const gone = webProcesses.filter((pid) => !existsSync(`/proc/${pid}`));
    if (gone.length === 0) return '';
    const kernel = kernelEndings().slice(kernelSeen);
    return ` (WebKit's web process ${gone.join(', ')} ended under the command` +
      `${kernel.length > 0 ? `; the kernel: ${kernel.join('; ')}` : ''})`;
  };
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {
      method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebKitWebDriver ${method} ${path}: ${value?.error}: ${value?.message}${ended()}`);
    return value;
  };
  let session = null;
  for (let i = 0; i < 400 && session === null; i++) {
    try {
      session = await call('POST', '/session', { capabilities: { alwaysMatch: { browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', args: ['--automation'] } } } });
    } catch (error) {
      if (!String(error.cause?.code ?? error).includes('ECONNREFUSED')) throw error;
      await sleep(50);
    }
  }
  if (session === null) throw new Error('WebKitWebDriver did not answer');
  const at = (method, path, body) => call(method, `/session/${session.sessionId}${path}`, body);
  const evaluate = async (fn, ...args) => at('POST', '/execute/async', {
    script: `const done = arguments[arguments.length - 1];
      Promise.resolve(${called(fn, args)}).then((value) => done({ value }), (error) => done({ error: String(error) }));`,
    args: [],
  }).then((result) => { if ('error' in result) throw new Error(result.error); return result.value; });
  const element = async (selector) => Object.values(await at('POST', '/element', { using: 'css selector', value: selector }))[0];
  const keys = { Enter: '\uE007', Tab: '\uE004' };
  const press = (key) => at('POST', '/actions', {
    actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: keys[key] }, { type: 'keyUp', value: keys[key] }] }],
  });
  const click = async (selector) => at('POST', `/element/${await element(selector)}/click`, {});

  const harness = mkdtempSync(join(tmpdir(), 'quentravolis-webkit-'));
  let frame = null;  // the width of the frame the page is shown in, if any
  let pageUrl = null;
  // A window of the width asked for; narrower than MiniBrowser goes, the page
  // in a frame of that width and the commands inside the frame.
  const show = async (w, h) => {
    frame = w < webkitNarrowest ? w : null;
    if (frame === null) {
      await at('POST', '/window/rect', { width: w, height: h });
      await at('POST', '/url', { url: pageUrl });
      return;
    }
    await at('POST', '/window/rect', { width: webkitNarrowest + 40, height: h + 300 });
    const file = join(harness, 'frame.html');
    writeFileSync(file, `<!doctype html><meta charset="utf-8"><title>frame</title><body style="margin:0">` +
      `<iframe id="frame" title="the page" src="${pageUrl}" style="border:0;display:block;width:${w}px;height:${h}px"></iframe>`);
    await at('POST', '/url', { url: pathToFileURL(file).href });
    await at('POST', '/frame', { id: 0 });
    for (let i = 0; i < 500 && await evaluate(() => document.readyState) !== 'complete'; i++) await sleep(20);
  };
  return {
    name: 'webkit', limits: limits.webkit, keysActivateButtons: true, hearsErrors: false, problems: [], requests: null,
    goto: async (url) => { pageUrl = url; await show(width, height); watchWebProcesses(); },
    webProcesses: () => [...webProcesses],
    evaluate,
    // Keys go to the focused element, focused by a click: WebKitWebDriver
    // finds no element in a frame focusable for its own typing.
    type: async (selector, text) => {
      await click(selector);
      await evaluate((where) => { const field = document.querySelector(where); field.value = ''; field.focus(); }, selector);
      await at('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard',
        actions: [...text].flatMap((key) => [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }]) }] });
    },
    press,
    click,
    // With a frame, the window: the frame at its left, its page scrolled to the top.
    screenshot: async (path) => {
      if (frame === null) return writeFileSync(path, Buffer.from(await at('GET', '/screenshot'), 'base64'));
      await evaluate(() => window.scrollTo(0, 0));
      await at('POST', '/frame/parent', {});
      const shot = await at('GET', '/screenshot');
      await at('POST', '/frame', { id: 0 });
      return writeFileSync(path, Buffer.from(shot, 'base64'));
    },
    pdf: null,
    save: (selector) => blobSaved(evaluate, click, selector),
    close: async () => {
      await at('DELETE', '').catch(() => {});
      driver.kill();
      server.kill();
      rmSync(harness, { recursive: true, force: true });
    },
  };
}

const openers = { chromium, firefox, webkit };

// Opens an engine with a window (or frame) of width × height CSS pixels and
// the light or the dark colour scheme, which stays for the session.
export function open(name, { width, height, dark = false, cores }) {
  if (!openers[name]) throw new Error(`no engine named ${name}: ${engines.join(', ')}`);
  return openers[name]({ width, height, dark, cores });
}
