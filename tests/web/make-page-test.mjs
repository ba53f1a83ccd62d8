// make-page (web/make-page.mjs) under node's test runner:
//   node --test make-page-test.mjs
// A marker not in the template exactly once fails the page, naming the
// marker, and so does the command; a module becomes a plain script, and a
// line of one that a script cannot hold fails too.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { filled, inlined, makePage } from '../../web/make-page.mjs';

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

test('a module becomes a plain script; what a script cannot hold fails', () => {
  assert.equal(inlined('a.js', "import { b } from './b.js';\nexport function a() {}\nexport const c = 1;\nexport class D {}\nconst e = 2;"),
    'function a() {}\nconst c = 1;\nclass D {}\nconst e = 2;');
  for (const line of ["export default 1;", "import x from 'node:fs';", "export { a };"]) {
    assert.throws(() => inlined('a.js', line), /a\.js keeps a line a script cannot hold/, line);
  }
});
