// When WebKit's web process ends under a command (as a crash of WebKit's own
// ends it), WebKitWebDriver answers only "unknown error" with no message:
// the webkit opener of engines.mjs says which web process ended. Checked by
// ending the session's own web process with the signal a crash in its
// compiled code raises, while keys are typed:
//   node webkit-ended-test.mjs
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { open } from './engines.mjs';

const folder = mkdtempSync(join(tmpdir(), 'quentravolis-ended-'));
const page = join(folder, 'field.html');
writeFileSync(page, '<!doctype html><meta charset="utf-8"><title>a field</title><label>Typed <input id="field"></label>');
const tab = await open('webkit', { width: 1280, height: 800 });
let failure = null;
try {
  await tab.goto(pathToFileURL(page).href);
  const ended = tab.webProcesses();
  assert.ok(ended.length > 0, 'no web process found below the driver');
  // Mid-sequence: the keys take far longer than the signal's 200 ms.
  setTimeout(() => { for (const pid of ended) process.kill(pid, 'SIGILL'); }, 200);
  await tab.type('#field', '1'.repeat(2000));
} catch (error) {
  failure = error;
} finally {
  await tab.close();
  rmSync(folder, { recursive: true, force: true });
}
assert.ok(failure, 'the keys were all typed in a web process that had ended');
assert.match(failure.message, /\/actions: .*WebKit's web process [\d, ]+ ended under the command/, failure.message);
console.log(`webkit ended: a web process ended under the keys is named: ${failure.message}`);
