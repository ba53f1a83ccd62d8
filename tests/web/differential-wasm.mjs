// One side of the differential run: the module under node's WASI, each
// input in both presentations, one node process for all of them:
//   node differential-wasm.mjs MODULE.wasm INPUTS [--shim program.js]
// Prints per input and presentation "terminal|file <stdout sha1> <stderr
// sha1> <status>". Standard input, output and error are real files; on the
// terminal presentation standard output says it is a character device, as a
// terminal would. With --shim the page's own WASI host (web/program.js) serves the calls
// instead.
import { createHash } from 'node:crypto';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { WASI } from 'node:wasi';

const [modulePath, inputsPath, flag, shimPath] = process.argv.slice(2);
const module = new WebAssembly.Module(readFileSync(modulePath));
const listed = readFileSync(inputsPath, 'latin1');
const inputs = listed === '' ? [] : listed.replace(/\n$/, '').split('\n').map((line) => Buffer.from(line, 'base64'));
const sha1 = (bytes) => createHash('sha1').update(bytes).digest('hex');
const characterDevice = 2;
const work = mkdtempSync(join(tmpdir(), 'quentravolis-differential-'));
const [inPath, outPath, errPath] = ['in', 'out', 'err'].map((name) => join(work, name));

// An instance made against node's own WASI functions costs four times one
// made against JavaScript functions that pass each call on to them, and the
// calls reach the same host with the same arguments.
const passedOn = (calls) => Object.fromEntries(Object.entries(calls).map(([name, call]) => [name, (...args) => call(...args)]));

function underNode(input, terminal) {
  writeFileSync(inPath, input);
  const fds = [openSync(inPath, 'r'), openSync(outPath, 'w'), openSync(errPath, 'w')];
  const wasi = new WASI({ version: 'preview1', args: ['quentravolis'], env: {}, returnOnExit: true,
    stdin: fds[0], stdout: fds[1], stderr: fds[2] });
  let memory;
  const imports = passedOn(wasi.wasiImport);
  if (terminal) {
    imports.fd_filestat_get = (fd, pointer) => {
      const result = wasi.wasiImport.fd_filestat_get(fd, pointer);
      if (fd === 1 && result === 0) new DataView(memory.buffer).setUint8(pointer + 16, characterDevice);
      return result;
    };
  }
  const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: imports });
  memory = instance.exports.memory;
  const status = wasi.start(instance);
  fds.forEach((fd) => closeSync(fd));
  return { status, stdout: readFileSync(outPath), stderr: readFileSync(errPath) };
}

let run = underNode;
if (flag === '--shim') {
  const { runProgram } = await import(pathToFileURL(resolve(shimPath)));
  run = (input, terminal) => runProgram(module, new Uint8Array(input), { terminal });
}

const lines = [];
for (const [index, input] of inputs.entries()) {
  if (globalThis.gc && index % 50 === 0) globalThis.gc();
  for (const terminal of [true, false]) {
    const { status, stdout, stderr } = run(input, terminal);
    lines.push(`${terminal ? 'terminal' : 'file'} ${sha1(stdout)} ${sha1(stderr)} ${status}`);
  }
}
rmSync(work, { recursive: true, force: true });
process.stdout.write(lines.join('\n') + '\n');
