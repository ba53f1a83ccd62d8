// make-page (web/make-page.mjs) under node's test runner, with acorn and
// eslint-scope from npm ci (scripts/stages/90-web.sh):
//   node --test make-page-test.mjs
// A marker not in the template exactly once fails the page, naming the
// marker, and so does the command; the modules go in their import order,
// each sees only what it imports, and the page's script declares nothing
// and uses no name but the language's and the browser's; what a script
// cannot hold, a cycle, or a name imported that is not exported fails.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { runInNewContext } from 'node:vm';
import { parse } from 'acorn';
import { analyze } from 'eslint-scope';
import { bundled, filled, importOrder, makePage } from '../../web/make-page.mjs';

const web = fileURLToPath(new URL('../../web/', import.meta.url));
const template = readFileSync(join(web, 'page.html'), 'utf8');
const parts = { modulesDir: web, program: Buffer.from('program'), engine: Buffer.from('engine'), style: '.a { }' };
const markers = ['/*@SCRIPTS@*/', '/*@SIMULATION_STYLE@*/', '/*@WORKER@*/\'\'', '@MODULE@', '@ENGINE@', '@SCRIPT_HASH@', '@STYLE_HASH@'];

test('every marker of the page is in it once, and filled', () => {
  const page = makePage(template, parts);
  for (const marker of markers) assert.ok(!page.includes(marker), marker);
  const [, script] = page.match(/<script>([^]*?)<\/script>/);
  assert.ok(!/^(import|export)\b/m.test(script), 'an import or export is left in the script');
  assert.ok(page.includes(`'sha256-${createHash('sha256').update(script).digest('base64')}'`), 'the policy lacks the script\'s hash');
});

const literal = (text) => text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');

test('a marker missing or doubled fails, naming the marker', () => {
  for (const marker of markers) {
    assert.throws(() => makePage(template.replace(marker, ''), parts), new RegExp(`the marker ${literal(marker)} is in the template 0 times`));
    assert.throws(() => makePage(template.replace(marker, `${marker}${marker}`), parts), /is in the template 2 times, not once/);
  }
  assert.equal(filled('a @X@ b', '@X@', '$&'), 'a $& b', 'the text is put in as it is');
});

test('the command fails with the marker named, and writes no page', () => {
  const folder = mkdtempSync(join(tmpdir(), 'quentravolis-make-page-'));
  try {
    const paths = ['page.html', 'program.wasm', 'engine.wasm', 'style.css'].map((name) => join(folder, name));
    writeFileSync(paths[0], template.replace('@ENGINE@', ''));
    for (const path of paths.slice(1)) writeFileSync(path, 'x');
    const run = spawnSync(process.execPath, [join(web, 'make-page.mjs'), ...paths, join(folder, 'out.html')], { encoding: 'utf8' });
    assert.equal(run.status, 1);
    assert.match(run.stderr, /the marker @ENGINE@ is in the template 0 times, not once/);
    assert.throws(() => readFileSync(join(folder, 'out.html')));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

// Modules whose order matters: words.js reads units.js's export as it is
// run, and page.js, importing words.js first, must still come after both.
const fixture = {
  'page.js': "import { shown } from './words.js';\nimport { unit, seen } from './units.js';\nexport const page = { shown, unit, seen };",
  'words.js': "import { unit as u, seen } from './units.js';\nseen.push('words');\nexport const shown = `10 ${u}`;",
  'units.js': "export const seen = [];\nexport const unit = 'm';\nexport function unused() {}",
};
const readOf = (modules) => (name) => {
  if (!(name in modules)) throw new Error(`no module ${name}`);
  return modules[name];
};

test('each module comes after those it imports, once, and its importers get its exports', () => {
  assert.deepEqual(importOrder(readOf(fixture), 'page.js').map(({ name }) => name), ['units.js', 'words.js', 'page.js']);
  const { page } = runInNewContext(bundled(readOf(fixture), 'page.js'));
  assert.deepEqual(JSON.parse(JSON.stringify(page)), { shown: '10 m', unit: 'm', seen: ['words'] });
});

test('a module sees only what it imports, and the script declares nothing', () => {
  const context = {};
  const unimported = { ...fixture, 'words.js': "export const shown = `10 ${unit}`;" };
  assert.throws(() => runInNewContext(bundled(readOf(unimported), 'page.js'), context), /unit is not defined/);
  assert.deepEqual(Object.keys(context), []);
});

test('what a script cannot hold, a cycle, or an import not exported fails, naming it', () => {
  const cases = [
    [{ 'page.js': 'export default 1;' }, /page\.js keeps a line a script cannot hold: export default 1;/],
    [{ 'page.js': "import { readFileSync } from 'node:fs';" }, /page\.js keeps a line a script cannot hold: import/],
    [{ 'page.js': 'const a = 1;\nexport { a };' }, /page\.js keeps a line a script cannot hold: export \{ a \};/],
    [{ 'page.js': 'export let a = 1;' }, /page\.js keeps a line a script cannot hold: export let/],
    [{ 'page.js': "import {\n  unit,\n} from './units.js';", 'units.js': fixture['units.js'] }, /page\.js keeps a line a script cannot hold: import \{/],
    [{ 'page.js': "import { a } from './b.js';", 'b.js': "import { b } from './page.js';\nexport const a = 1;" }, /the modules import each other: page\.js \u2192 b\.js \u2192 page\.js/],
    [{ 'page.js': "import { units } from './units.js';", 'units.js': fixture['units.js'] }, /page\.js imports units from units\.js, which does not export it/],
  ];
  for (const [modules, error] of cases) assert.throws(() => bundled(readOf(modules), 'page.js'), error, Object.keys(modules).join(' '));
});

// What the page's modules may use without an import: the language's own
// names, and these of the browser's, the window's and the workers'.
const browser = ['document', 'navigator', 'console', 'performance', 'setTimeout', 'clearTimeout', 'atob', 'self', 'WorkerGlobalScope',
  'Worker', 'MessageChannel', 'AbortController', 'Blob', 'URL', 'Response', 'DecompressionStream', 'TextDecoder', 'TextEncoder', 'WebAssembly',
  // What the page remembers (web/state.js): the address, the storage, the events its settings raise.
  'location', 'history', 'localStorage', 'URLSearchParams', 'Event', 'requestAnimationFrame'];
const language = runInNewContext('Object.getOwnPropertyNames(globalThis)');

// The names a script uses that it does not declare, and those it declares.
function namesOf(script) {
  const { globalScope } = analyze(parse(script, { ecmaVersion: 'latest', ranges: true }), { ecmaVersion: 2022 });
  return { used: new Set(globalScope.through.map(({ identifier }) => identifier.name)), declared: globalScope.variables.map(({ name }) => name) };
}

test("the page's script and the workers' declare nothing and use only the language's and the browser's names", () => {
  const page = makePage(template, parts);
  const [, script] = page.match(/<script>([^]*?)<\/script>/);
  const worker = JSON.parse(script.match(/workerSource: ("(?:[^"\\]|\\.)*")/)[1]);
  for (const [name, text] of [['page', script], ['worker', worker]]) {
    const { used, declared } = namesOf(text);
    assert.deepEqual(declared, [], `${name} declares`);
    assert.deepEqual([...used].filter((used) => !language.includes(used) && !browser.includes(used)), [], `${name} uses`);
  }
  const planted = namesOf(bundled(readOf({ ...fixture, 'words.js': "export const shown = () => `10 ${unit}`;" }), 'page.js'));
  assert.ok(planted.used.has('unit'), 'a name used without its import, in a function not yet called, is seen');
});
