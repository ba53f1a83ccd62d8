// The page's simulation, in a Web Worker so that typing never waits: the
// program's module writes the decks that study/nec_deck writes and reads
// nec2c's output with the study's reader; nec2c itself is the second module,
// run here as a WASI command on files held in memory. The search for the
// SWR minimum and for the frequency that centres it lives here.

// WASI's numbers and layouts, as wasi_snapshot_preview1 defines them.
const wasi = {
  success: 0, badDescriptor: 8, noEntry: 44,
  directory: 3, regularFile: 4, characterDevice: 2,
  // fd_fdstat_get: filetype u8, flags u16, rights base and inheriting u64.
  fdstat: { size: 24, filetype: 0, rightsBase: 8, rightsInheriting: 16 },
  // fd_prestat_get: tag u8 (0, a directory), then the name's length u32.
  prestat: { tag: 0, nameLength: 4 },
  seekFromStart: 0, seekFromHere: 1, seekFromEnd: 2,
};

class EngineExit {
  constructor(status) { this.status = status; }
}

// One run of nec2c: `nec2c -ideck.nec -odeck.out` in a folder holding the
// deck alone. Returns the exit status and the output file's bytes.
function runEngine(engine, deck) {
  const files = { 'deck.nec': new TextEncoder().encode(deck) };
  const written = [];
  const args = ['nec2c', '-ideck.nec', '-odeck.out'].map((arg) => new TextEncoder().encode(`${arg}\0`));
  const preopened = 3;
  const open = new Map();  // descriptor -> { name, bytes, at } or { name, out: true }
  let memory;
  const view = () => new DataView(memory.buffer);
  const bytes = (pointer, length) => new Uint8Array(memory.buffer, pointer, length);
  const buffers = (list, count) => Array.from({ length: count }, (_, i) =>
    bytes(view().getUint32(list + 8 * i, true), view().getUint32(list + 8 * i + 4, true)));
  const stderr = [];

  const calls = {
    args_sizes_get(countPointer, sizePointer) {
      view().setUint32(countPointer, args.length, true);
      view().setUint32(sizePointer, args.reduce((size, arg) => size + arg.length, 0), true);
      return wasi.success;
    },
    args_get(listPointer, bufferPointer) {
      let at = bufferPointer;
      args.forEach((arg, i) => {
        view().setUint32(listPointer + 4 * i, at, true);
        bytes(at, arg.length).set(arg);
        at += arg.length;
      });
      return wasi.success;
    },
    fd_prestat_get(fd, pointer) {
      if (fd !== preopened) return wasi.badDescriptor;
      view().setUint8(pointer + wasi.prestat.tag, 0);
      view().setUint32(pointer + wasi.prestat.nameLength, 1, true);
      return wasi.success;
    },
    fd_prestat_dir_name(fd, pointer, length) {
      if (fd !== preopened) return wasi.badDescriptor;
      bytes(pointer, length).set(new TextEncoder().encode('.').subarray(0, length));
      return wasi.success;
    },
    fd_fdstat_get(fd, pointer) {
      if (fd > 2 && fd !== preopened && !open.has(fd)) return wasi.badDescriptor;
      bytes(pointer, wasi.fdstat.size).fill(0);
      const type = fd <= 2 ? wasi.characterDevice : fd === preopened ? wasi.directory : wasi.regularFile;
      view().setUint8(pointer + wasi.fdstat.filetype, type);
      view().setBigUint64(pointer + wasi.fdstat.rightsBase, 0xffffffffn, true);
      view().setBigUint64(pointer + wasi.fdstat.rightsInheriting, 0xffffffffn, true);
      return wasi.success;
    },
    fd_fdstat_set_flags() { return wasi.success; },
    path_open(dirfd, dirflags, pathPointer, pathLength, oflags, rightsBase, rightsInheriting, fdflags, fdPointer) {
      if (dirfd !== preopened) return wasi.badDescriptor;
      const name = new TextDecoder().decode(bytes(pathPointer, pathLength));
      const creating = (oflags & 1) !== 0;
      if (!creating && !(name in files)) return wasi.noEntry;
      const fd = 4 + open.size + written.length;
      open.set(fd, creating ? { name, out: true } : { name, bytes: files[name], at: 0 });
      view().setUint32(fdPointer, fd, true);
      return wasi.success;
    },
    fd_read(fd, list, count, readPointer) {
      const file = open.get(fd);
      if (!file || file.out) return wasi.badDescriptor;
      let read = 0;
      for (const buffer of buffers(list, count)) {
        const part = file.bytes.subarray(file.at, file.at + buffer.length);
        buffer.set(part);
        file.at += part.length;
        read += part.length;
      }
      view().setUint32(readPointer, read, true);
      return wasi.success;
    },
    fd_write(fd, list, count, writtenPointer) {
      const file = open.get(fd);
      if (fd !== 1 && fd !== 2 && !file?.out) return wasi.badDescriptor;
      let size = 0;
      for (const buffer of buffers(list, count)) {
        (file ? written : stderr).push(buffer.slice());
        size += buffer.length;
      }
      view().setUint32(writtenPointer, size, true);
      return wasi.success;
    },
    fd_seek(fd, offset, whence, resultPointer) {
      const file = open.get(fd);
      if (!file || file.out) return wasi.badDescriptor;
      const from = whence === wasi.seekFromStart ? 0 : whence === wasi.seekFromHere ? file.at : file.bytes.length;
      file.at = Math.max(0, from + Number(offset));
      view().setBigUint64(resultPointer, BigInt(file.at), true);
      return wasi.success;
    },
    fd_close(fd) { return open.delete(fd) ? wasi.success : wasi.badDescriptor; },
    clock_time_get(id, precision, timePointer) {
      view().setBigUint64(timePointer, BigInt(Math.round(performance.now() * 1e6)), true);
      return wasi.success;
    },
    proc_exit(status) { throw new EngineExit(status); },
  };

  const instance = new WebAssembly.Instance(engine, { wasi_snapshot_preview1: calls });
  memory = instance.exports.memory;
  let status = 0;
  try {
    instance.exports._start();
  } catch (error) {
    if (!(error instanceof EngineExit)) throw error;
    status = error.status;
  }
  const output = new Uint8Array(written.reduce((size, part) => size + part.length, 0));
  let at = 0;
  for (const part of written) { output.set(part, at); at += part.length; }
  return { status, output, stderr: new TextDecoder().decode(stderr.length ? stderr[0] : new Uint8Array()) };
}

class Unmodelled extends Error {}

// The program's module, for decks and for reading nec2c's output. Its
// system calls are never made by these exports.
function programExports(program) {
  const none = new Proxy({}, { get: () => () => { throw new Error('the simulation makes no system call'); } });
  return new WebAssembly.Instance(program, { wasi_snapshot_preview1: none }).exports;
}

// The simulation of the design for a typed frequency with the page's
// choices, `ground` 'free', '0.5' or '1' (wavelengths over average ground)
// and `wire` the diameter in mm, in three parts: the pattern at the design
// frequency and the sweeps, which two workers run at once, then the gain
// at the minimum that needs both.
function simulator(program, engine, ground, wire) {
  const height = ground === 'free' ? 0 : Number(ground);
  const diameter = Number(wire);
  const give = (slot, data) => {
    const encoded = typeof data === 'string' ? new TextEncoder().encode(data) : data;
    const pointer = program.simulation_text(slot, encoded.length);
    new Uint8Array(program.memory.buffer, pointer, encoded.length).set(encoded);
  };
  const answer = (pointer) => {
    const memory = new Uint8Array(program.memory.buffer);
    const text = new TextDecoder().decode(memory.subarray(pointer, memory.indexOf(0, pointer)));
    if (text.startsWith('unmodelled\t')) throw new Unmodelled(text.slice('unmodelled\t'.length).trim());
    return text;
  };
  const rows = (text) => text.trim().split('\n').map((line) => line.split('\t'));

  // The deck for a frequency typed, as `nec_deck` writes it, and nec2c's
  // output of it, handed to the reader.
  const run = (text, from, step, count, pattern = 0, elevation = 0) => {
    give(0, text);
    const deck = answer(program.simulation_deck(height, diameter, from, step, count, pattern, elevation));
    const { status, output, stderr } = runEngine(engine, deck);
    if (status !== 0) throw new Unmodelled(`nec2c stopped (status ${status}) ${stderr}`.trim());
    give(0, deck);
    give(1, output);
    return deck;
  };
  const sweepOf = (text, from, step, count) => {
    const deck = run(text, from, step, count);
    const points = [];
    let lowest = 0;
    let span = null;
    for (const [kind, ...values] of rows(answer(program.simulation_sweep()))) {
      if (kind === 'minimum') lowest = Number(values[0]);
      else if (kind === 'span') span = { low: Number(values[0]), high: Number(values[1]), lowOpen: values[2] === '1', highOpen: values[3] === '1' };
      else points.push({ mhz: Number(kind), swr50: Number(values[0]), swr70: Number(values[1]) });
    }
    const [, asRead] = deck.match(/\(([^ ]+) as read\)/);
    return { points, lowest, span, design: Number(asRead) };
  };
  // The minimum between the sweep's points: the reflection's square is
  // nearly a parabola in frequency there, so three points place it.
  const minimumOf = ({ points, lowest }) => {
    if (lowest === 0 || lowest === points.length - 1) return { mhz: points[lowest].mhz, swr: points[lowest].swr50, edge: true };
    const reflection = (swr) => ((swr - 1) / (swr + 1)) ** 2;
    const [a, b, c] = [points[lowest - 1], points[lowest], points[lowest + 1]].map((p) => reflection(p.swr50));
    const shift = (a - c) / (2 * (a - 2 * b + c));
    const g = Math.sqrt(Math.max(0, b - ((a - c) * shift) / 4));
    return { mhz: points[lowest].mhz + shift * (points[lowest + 1].mhz - points[lowest].mhz), swr: (1 + g) / (1 - g), edge: false };
  };
  const percentOf = (mhz, design) => (mhz / design - 1) * 100;
  // The minimum of the design for `text` (its frequency `design`), looked
  // for in steps of 0.1 % within half a per cent of `near` MHz, and over the
  // whole ±10 % first when it lies further.
  const fineMinimum = (text, near, design) => {
    const fine = minimumOf(sweepOf(text, percentOf(near, design) - 0.5, 0.1, 11));
    if (!fine.edge) return fine;
    const wide = minimumOf(sweepOf(text, -10, 0.5, 41));
    return minimumOf(sweepOf(text, percentOf(wide.mhz, design) - 0.5, 0.1, 11));
  };

  return {
    // The hemisphere at the design frequency: the feed, the main lobe and
    // the azimuth pattern at its elevation.
    pattern(typed) {
      run(typed, 0, 0, 1, 1);
      const found = { azimuth: [] };
      for (const [kind, ...values] of rows(answer(program.simulation_pattern()))) {
        if (kind === 'feed') [found.r, found.x, found.swr50, found.swr70] = values.map(Number);
        else if (kind === 'lobe') [found.theta, found.phi, found.gain, found.back] = values.map(Number);
        else found.azimuth.push(values.map(Number));
      }
      return found;
    },
    // The SWR over ±10 %, its minimum, and the frequency to design for so
    // that the minimum lies on the design frequency: a secant step from the
    // offset found, on texts of six digits that the button then designs.
    sweep(typed) {
      const sweep = sweepOf(typed, -10, 0.5, 41);
      const { design } = sweep;
      const minimum = fineMinimum(typed, minimumOf(sweep).mhz, design);
      const textOf = (mhz) => String(Number(mhz.toPrecision(6)));
      let before = { mhz: design, minimum: minimum.mhz };
      let trial = { text: textOf(design / (minimum.mhz / design)) };
      let centre;
      try {
        for (let step = 1; ; step++) {
          trial.mhz = Number(trial.text);
          trial.minimum = fineMinimum(trial.text, design, trial.mhz).mhz;
          if (Math.abs(trial.minimum / design - 1) < 0.0003 || trial.minimum === before.minimum || step === 6) break;
          const next = textOf(trial.mhz + (design - trial.minimum) * (trial.mhz - before.mhz) / (trial.minimum - before.minimum));
          before = trial;
          trial = { text: next };
        }
        centre = Math.abs(trial.minimum / design - 1) < 0.001 ? { text: trial.text, minimum: trial.minimum }
          : { text: null, reason: `the designs tried put it no nearer than ${trial.minimum.toPrecision(6)} MHz` };
      } catch (error) {
        // The design itself was simulated; only its centring cannot be.
        if (!(error instanceof Unmodelled)) throw error;
        centre = { text: null, reason: `the design for ${trial.text} MHz cannot be simulated: ${error.message}` };
      }
      return { design, points: sweep.points.map((p) => [p.mhz, p.swr50, p.swr70]), span: sweep.span, minimum, centre };
    },
    // Both together, with the gain forward and back at the minimum, at the
    // main lobe's elevation.
    finish(typed, pattern, sweep) {
      const elevation = 90 - pattern.theta;
      run(typed, percentOf(sweep.minimum.mhz, sweep.design), 0, 1, 2, elevation);
      const [[, forward, back]] = rows(answer(program.simulation_forward_back()));
      return {
        state: 'done', typed, ground, wire, designMhz: sweep.design,
        r: pattern.r, x: pattern.x, swr50: pattern.swr50, swr70: pattern.swr70,
        gain: pattern.gain, frontBack: pattern.gain - pattern.back, elevation, azimuth: pattern.azimuth,
        sweep: sweep.points, span: sweep.span,
        minimum: { mhz: sweep.minimum.mhz, swr: sweep.minimum.swr, gain: Number(forward), frontBack: forward - back },
        centre: sweep.centre,
      };
    },
  };
}

// A part's result, or the sentence that says why the design cannot be
// modelled; a module that fails outright says so too, and is made anew.
function attempt(typed, ground, wire, part, renew = () => {}) {
  try {
    return part();
  } catch (error) {
    if (error instanceof Unmodelled) return { state: 'unmodelled', typed, ground, wire, reason: error.message };
    renew();
    return { state: 'unmodelled', typed, ground, wire, reason: `the simulation failed (${error})` };
  }
}

// The three parts one after the other, as the tests run them.
function simulate(program, engine, typed, ground, wire) {
  const parts = simulator(program, engine, ground, wire);
  return attempt(typed, ground, wire, () => parts.finish(typed, parts.pattern(typed), parts.sweep(typed)));
}

// In the page's workers: the two modules come first, then requests
// {id, part: 'pattern' | 'sweep', typed, ground, wire}, and for a sweep the
// pattern's result {id, part: 'join', pattern}. A request that a newer one
// has overtaken while this worker was busy is dropped.
if (typeof importScripts === 'function') {
  let modules = null;
  let newest = 0;
  const waiting = new Map();  // id -> { request, pattern, sweep }
  const renew = () => { modules.program = programExports(modules.compiled); };
  const finishIfComplete = (id) => {
    const entry = waiting.get(id);
    if (!entry?.pattern || !entry.sweep) return;
    waiting.delete(id);
    const { typed, ground, wire } = entry.request;
    const { pattern, sweep } = entry;
    const result = pattern.state === 'unmodelled' ? pattern : sweep.state === 'unmodelled' ? sweep
      : attempt(typed, ground, wire, () => simulator(modules.program, modules.engine, ground, wire).finish(typed, pattern, sweep), renew);
    self.postMessage({ id, part: 'done', result });
  };
  self.onmessage = ({ data }) => {
    if (data.program) {
      modules = { program: programExports(data.program), engine: data.engine, compiled: data.program };
      return;
    }
    if (data.part === 'join') {
      if (data.id < newest) return;
      waiting.set(data.id, { ...waiting.get(data.id), pattern: data.pattern });
      finishIfComplete(data.id);
      return;
    }
    newest = Math.max(newest, data.id);
    for (const id of [...waiting.keys()]) if (id < newest) waiting.delete(id);
    setTimeout(() => {
      if (data.id !== newest) return;
      const { id, part, typed, ground, wire } = data;
      const parts = simulator(modules.program, modules.engine, ground, wire);
      const result = attempt(typed, ground, wire, () => parts[part](typed), renew);
      if (part === 'pattern') return self.postMessage({ id, part, result });
      waiting.set(id, { ...waiting.get(id), request: data, sweep: result });
      finishIfComplete(id);
    }, 0);
  };
}
