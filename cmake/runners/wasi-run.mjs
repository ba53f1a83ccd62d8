// Runs a WASI command under node's WASI with the real standard descriptors
// and exits with the module's status:
//   node wasi-run.mjs [--closed=1,] MODULE.wasm
// Descriptors named in --closed were closed when the run began (see
// wasi-run.sh): every call on them fails as on a closed descriptor. A write
// that meets a broken pipe ends the run with status 141, which wasi-run.sh
// turns into the signal the native program dies of.
import { readFileSync } from 'node:fs';
import { WASI } from 'node:wasi';

const badDescriptor = 8;  // WASI's EBADF
const brokenPipe = 64;    // WASI's EPIPE

let closed = new Set();
const args = process.argv.slice(2);
if (args[0]?.startsWith('--closed=')) {
  closed = new Set(args.shift().slice('--closed='.length).split(',').filter(Boolean).map(Number));
}
const [path] = args;

const wasi = new WASI({
  version: 'preview1', args: [path], env: {}, returnOnExit: true, stdin: 0, stdout: 1, stderr: 2,
});
class BrokenPipe extends Error {}
const imports = {};
for (const [name, call] of Object.entries(wasi.wasiImport)) {
  if (!name.startsWith('fd_')) {
    imports[name] = call;
  } else if (name === 'fd_write') {
    imports[name] = (fd, ...rest) => {
      if (closed.has(fd)) return badDescriptor;
      const result = call(fd, ...rest);
      if (result === brokenPipe) throw new BrokenPipe();
      return result;
    };
  } else {
    imports[name] = (fd, ...rest) => (closed.has(fd) ? badDescriptor : call(fd, ...rest));
  }
}
const module = new WebAssembly.Module(readFileSync(path));
const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: imports });
try {
  process.exitCode = wasi.start(instance);
} catch (error) {
  if (!(error instanceof BrokenPipe)) throw error;
  process.exitCode = 141;
}
