// The page's WASI host, through web/program.js, on standard inputs longer
// than the program's 16 KiB buffer, against node's WASI on the same bytes:
//   node shim-input-test.mjs MODULE.wasm program.js
// Each run goes in a worker thread given 10 s: a host that tells the program
// it read more than was left never lets it reach the end of its input, and
// the page would hang; here that is a failure with its reason.
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Worker } from 'node:worker_threads';
import { WASI } from 'node:wasi';

const [modulePath, programPath] = process.argv.slice(2);
const module = new WebAssembly.Module(readFileSync(modulePath));

// A buffer and a bit, and several buffers; the program reads to the end of
// a number, or of the input when there is none.
const inputs = [
  ['blanks, then 14.2', `${' '.repeat(16384 + 100)}14.2\n`],
  ['14.2 and 20000 zeros, no newline', `14.2${'0'.repeat(20000)}`],
  ['40000 blanks and no number', ' '.repeat(40000)],
].map(([name, text]) => [name, Buffer.from(text, 'latin1')]);

function underNode(input) {
  const work = mkdtempSync(join(tmpdir(), 'quentravolis-shim-'));
  const [inPath, outPath, errPath] = ['in', 'out', 'err'].map((name) => join(work, name));
  writeFileSync(inPath, input);
  const fds = [openSync(inPath, 'r'), openSync(outPath, 'w'), openSync(errPath, 'w')];
  const wasi = new WASI({ version: 'preview1', args: ['quentravolis'], env: {}, returnOnExit: true,
    stdin: fds[0], stdout: fds[1], stderr: fds[2] });
  const status = wasi.start(new WebAssembly.Instance(module, wasi.getImportObject()));
  fds.forEach((fd) => closeSync(fd));
  const result = { status, stdout: readFileSync(outPath), stderr: readFileSync(errPath) };
  rmSync(work, { recursive: true, force: true });
  return result;
}

const throughShim = (input) => new Promise((done) => {
  const worker = new Worker(`
    const { workerData, parentPort } = require('node:worker_threads');
    const { readFileSync } = require('node:fs');
    const { pathToFileURL } = require('node:url');
    import(pathToFileURL(workerData.programPath)).then(({ runProgram }) => {
      const module = new WebAssembly.Module(readFileSync(workerData.modulePath));
      const { status, stdout, stderr } = runProgram(module, workerData.input, { terminal: false });
      parentPort.postMessage({ status, stdout, stderr });
    });`, { eval: true, workerData: { programPath: resolve(programPath), modulePath, input } });
  const timer = setTimeout(() => { worker.terminate(); done(null); }, 10000);
  worker.once('message', (result) => { clearTimeout(timer); worker.terminate(); done(result); });
  worker.once('error', (error) => { clearTimeout(timer); done({ error: String(error) }); });
});

let failed = 0;
for (const [name, input] of inputs) {
  const expected = underNode(input);
  const got = await throughShim(new Uint8Array(input));
  const same = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
  const why = got === null ? 'the run did not end within 10 s: the host never lets the program reach the end of its input'
    : got.error ? got.error
      : got.status !== expected.status ? `status ${got.status}, under node's WASI ${expected.status}`
        : !same(got.stdout, expected.stdout) ? 'standard output differs from the run under node\'s WASI'
          : !same(got.stderr, expected.stderr) ? 'standard error differs from the run under node\'s WASI' : null;
  if (why) { failed++; console.log(`shim input: FAILED: ${name} (${input.length} bytes): ${why}`); }
}
console.log(`shim input: ${inputs.length} inputs longer than 16 KiB through the page's WASI host, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
