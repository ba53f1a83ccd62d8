// The program's module run as the console runs it, on the page's one WASI
// host (web/wasi.js): the typed text is standard input, standard output is
// a terminal or a regular file as the run asks.
import { instantiate } from './wasi.js';

// Runs the module's _start once, or with `figures` its exported figures
// instead. `terminal`: standard output is a terminal, the screen shows the
// typed text after the prompt and standard error where it is written.
// `awaiting`: the run stops where it first waits for input, to show the
// screen before anything is typed.
// `typed` is the line typed, or the bytes of a whole standard input.
export function runProgram(module, typed, { terminal, figures = false, awaiting = false }) {
  const input = typeof typed === 'string' ? new TextEncoder().encode(typed + '\n') : typed;
  const { host, instance } = instantiate(module, { args: ['quentravolis'], input, terminal, awaiting });
  if (!figures) return host.run(instance);
  const pointer = instance.exports.figures();
  const memory = new Uint8Array(instance.exports.memory.buffer);
  return new TextDecoder().decode(memory.subarray(pointer, memory.indexOf(0, pointer)));
}
