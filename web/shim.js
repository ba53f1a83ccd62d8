// The system calls the program makes, served in the page: standard input is
// the typed text, standard output and standard error are collected, and
// standard output is a terminal or a regular file as the run asks. One short
// function per call that the module imports.
const wasiSuccess = 0;
const wasiBadDescriptor = 8;
const wasiNotSeekable = 70;
const characterDevice = 2;
const regularFile = 4;
const clockEvent = 0;
// WASI's layouts, as wasi_snapshot_preview1 defines them, for the calls
// below that fill them.
const filestat = { size: 64, filetype: 16 };            // fd_filestat_get's result
const subscription = { size: 48, userdata: 0, type: 8 };  // poll_oneoff's question
const event = { size: 32, userdata: 0, type: 10, bytesReady: 16 };  // and its answer

class ProgramExit {
  constructor(status) { this.status = status; }
}
class AwaitingInput {}

// Runs the module's _start once, or with `figures` its exported figures
// instead. `terminal`: standard output is a terminal, the screen shows the
// typed text after the prompt and standard error where it is written.
// `awaiting`: the run stops where it first waits for input, to show the
// screen before anything is typed.
// `typed` is the line typed, or the bytes of a whole standard input.
function runProgram(module, typed, { terminal, figures = false, awaiting = false }) {
  const input = typeof typed === 'string' ? new TextEncoder().encode(typed + '\n') : typed;
  let taken = 0;
  const output = [[], [], []];
  const screen = [];
  let memory;

  const bytes = (pointer, length) => new Uint8Array(memory.buffer, pointer, length);
  const view = () => new DataView(memory.buffer);
  // Calls pass lists of (pointer, length) pairs, 8 bytes each.
  const buffers = (list, count) => {
    const pairs = [];
    for (let i = 0; i < count; i++) {
      pairs.push(bytes(view().getUint32(list + 8 * i, true), view().getUint32(list + 8 * i + 4, true)));
    }
    return pairs;
  };

  const wasi = {
    fd_read(fd, list, count, readPointer) {
      if (fd !== 0) return wasiBadDescriptor;
      if (awaiting) throw new AwaitingInput();
      // A terminal echoes the line as it is typed, before the program reads it.
      if (terminal && taken === 0) screen.push(input.slice());
      let read = 0;
      for (const buffer of buffers(list, count)) {
        const part = input.subarray(taken, taken + buffer.length);
        buffer.set(part);
        taken += part.length;
        read += part.length;
      }
      view().setUint32(readPointer, read, true);
      return wasiSuccess;
    },
    fd_write(fd, list, count, writtenPointer) {
      if (fd !== 1 && fd !== 2) return wasiBadDescriptor;
      let written = 0;
      for (const buffer of buffers(list, count)) {
        output[fd].push(buffer.slice());
        if (terminal) screen.push(buffer.slice());
        written += buffer.length;
      }
      view().setUint32(writtenPointer, written, true);
      return wasiSuccess;
    },
    // Only the file type is looked at: whether standard output is a terminal.
    fd_filestat_get(fd, statPointer) {
      if (fd > 2) return wasiBadDescriptor;
      bytes(statPointer, filestat.size).fill(0);
      view().setUint8(statPointer + filestat.filetype, terminal || fd !== 1 ? characterDevice : regularFile);
      return wasiSuccess;
    },
    // Asked only when a read said "not yet", which these reads never say:
    // every subscription is ready at once, standard input with what is left.
    poll_oneoff(subscriptions, events, count, eventCountPointer) {
      for (let i = 0; i < count; i++) {
        const asked = subscriptions + subscription.size * i;
        const answer = events + event.size * i;
        bytes(answer, event.size).fill(0);
        view().setBigUint64(answer + event.userdata, view().getBigUint64(asked + subscription.userdata, true), true);
        const type = view().getUint8(asked + subscription.type);
        view().setUint8(answer + event.type, type);
        if (type !== clockEvent) view().setBigUint64(answer + event.bytesReady, BigInt(input.length - taken), true);
      }
      view().setUint32(eventCountPointer, count, true);
      return wasiSuccess;
    },
    // Linked in by the C library's streams, which the program does not use
    // on its standard descriptors.
    fd_close(fd) { return fd <= 2 ? wasiSuccess : wasiBadDescriptor; },
    fd_seek() { return wasiNotSeekable; },
    proc_exit(status) { throw new ProgramExit(status); },
  };

  const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi });
  memory = instance.exports.memory;
  const joined = (parts) => {
    const all = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
    let at = 0;
    for (const part of parts) { all.set(part, at); at += part.length; }
    return all;
  };
  if (figures) {
    const pointer = instance.exports.figures();
    const end = bytes(pointer, memory.buffer.byteLength - pointer).indexOf(0);
    return new TextDecoder().decode(bytes(pointer, end));
  }
  let status = 0;
  try {
    instance.exports._start();
  } catch (error) {
    if (error instanceof AwaitingInput) status = null;
    else if (error instanceof ProgramExit) status = error.status;
    else throw error;
  }
  return { status, stdout: joined(output[1]), stderr: joined(output[2]), screen: joined(screen) };
}
