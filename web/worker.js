// The page's workers, one source for both kinds (web/protocol.js says who
// talks to whom): the coordinator runs the simulation core in the program's
// module and hands each batch's decks to the engine workers, a deck to each
// free one; an engine worker runs nec2c's module on one deck at a time.
// The core runs here rather than in the page because reading nec2c's output
// of the hemisphere, some 4 MB of text, takes the core 80 to 90 ms (node,
// 14.2 MHz), and in the page that would be a key press waiting.
import { dispatch, message } from './protocol.js';
import { importsMemory, memoryFor } from './wasi.js';
import { Cancelled, EngineLost, coreOf, readMeasured, runEngine, saved, simulateCase, warmUpDecks } from './core.js';

// Decks to engines: a queue, and each engine slot busy with at most one.
// A deck is run for a request's own signal: aborted, the deck leaves the
// queue, or, running, ends unheard. An engine that has not answered within
// the deck's limit is given up as lost: its deck fails, and `lost(slot,
// reason)` asks the page, which owns the engine workers, for a new one,
// which join(slot, port) puts in its place. A deck lost fails its request,
// so the request's decks still waiting fail with it, rather than start on
// the engine that replaces the lost one.
export function deckPool(ports, lost = () => {}) {
  const slots = [...ports];
  const idle = slots.map((_, slot) => slot);
  const queue = [];
  const busy = new Map();  // slot -> { job, timer }
  // Decks each engine runs for its own warming while no request's deck waits.
  const warming = slots.map(() => []);
  const start = (slot, job) => {
    const timer = setTimeout(() => stopped(slot), job.limit);
    busy.set(slot, { job, timer });
    job.started(slot);
    slots[slot].postMessage(message.deck(job.id, job.index, job.deck));
  };
  const unheard = new AbortController().signal;
  const pump = () => {
    while (idle.length > 0 && queue.length > 0) start(idle.pop(), queue.shift());
    for (const slot of [...idle]) {
      if (warming[slot].length === 0) continue;
      idle.splice(idle.indexOf(slot), 1);
      const nothing = () => {};
      start(slot, { id: 0, index: 0, deck: warming[slot].shift(), limit: 60000, signal: unheard, started: nothing, resolve: nothing, reject: nothing });
    }
  };
  const end = (slot) => {
    const running = busy.get(slot);
    busy.delete(slot);
    clearTimeout(running?.timer);
    return running?.job;
  };
  const lose = (job, reason) => {
    const error = new EngineLost(reason);
    for (const waiting of queue.filter((other) => other.signal === job.signal)) {
      queue.splice(queue.indexOf(waiting), 1);
      waiting.reject(error);
    }
    job.reject(error);
  };
  function stopped(slot) {
    const job = end(slot);
    slots[slot].onmessage = null;
    const reason = `nec2c gave no answer within ${Math.round(job.limit / 1000)} s, ten times what the deck should take`;
    lose(job, reason);
    lost(slot, reason);
  }
  function listen(slot) {
    slots[slot].onmessage = dispatch({
      output({ status, bytes }) {
        const job = end(slot);
        idle.push(slot);
        if (job && !job.signal.aborted) job.resolve({ status, bytes });
        pump();
      },
    });
  }
  slots.forEach((_, slot) => listen(slot));
  // One listener a request, however many decks it has waiting.
  const watched = new WeakMap();  // signal -> its jobs not yet ended
  const jobsOf = (signal) => {
    if (!watched.has(signal)) {
      watched.set(signal, new Set());
      signal.addEventListener('abort', () => {
        for (const job of watched.get(signal)) {
          const at = queue.indexOf(job);
          if (at >= 0) queue.splice(at, 1);
          job.reject(new Cancelled(String(signal.reason)));
        }
      }, { once: true });
    }
    return watched.get(signal);
  };
  return {
    // limit: ms; started(slot) as the deck goes to an engine.
    run(deck, index, { id, limit = 60000, signal, started = () => {} }) {
      return new Promise((resolve, reject) => {
        if (signal.aborted) { reject(new Cancelled(String(signal.reason))); return; }
        const job = { id, deck, index, limit, signal, started, resolve, reject };
        jobsOf(signal).add(job);
        const settles = (settle) => (value) => { jobsOf(signal).delete(job); settle(value); };
        Object.assign(job, { resolve: settles(resolve), reject: settles(reject) });
        queue.push(job);
        pump();
      });
    },
    // Each engine runs each of `decks` once, its outputs unheard, whenever
    // no request's deck waits: so that the first design finds the engines'
    // code compiled for speed.
    warm(decks) {
      for (const own of warming) own.push(...decks);
      pump();
    },
    // A new engine in the slot; `reason`, when the one before failed, fails
    // the deck it held.
    join(slot, port, reason) {
      const job = end(slot);
      if (job) lose(job, reason ?? 'nec2c\'s worker was replaced');
      if (slots[slot]) slots[slot].onmessage = null;
      slots[slot] = port;
      listen(slot);
      if (!idle.includes(slot)) idle.push(slot);
      pump();
    },
  };
}

// The coordinator: a lane for each of the page's requesters, each with its
// own core, as the core holds one case at a time. A request runs until it
// ends or its own signal is aborted: the page's cancel, or a newer request
// of its lane; another lane's requests never touch it. `post` sends to the
// page, with how many of the page's messages had been heard by then, so
// that the page can tell a deck started after its cancel was heard.
export function coordinate(program, ports, postToPage, makeCore = coreOf) {
  let heard = 0;
  const post = (data) => postToPage({ ...data, heard });
  const pool = deckPool(ports, (slot, reason) => post(message.lost(slot, reason)));
  const lanes = new Map();  // lane -> { core, running }
  const requests = new Map();  // id -> AbortController
  let held = null;  // { core, request }: the design of typed text a core last finished, for saving
  return {
    heard() { heard++; },
    // The engines warmed with the core's decks for it, as the page loads.
    warm() { pool.warm(warmUpDecks(makeCore(program))); },
    async simulate({ id, lane, request }) {
      if (!lanes.has(lane)) lanes.set(lane, { core: makeCore(program), running: null });
      const own = lanes.get(lane);
      own.running?.abort('a newer request of its lane');
      const controller = new AbortController();
      own.running = controller;
      requests.set(id, controller);
      const { signal } = controller;
      let result;
      try {
        result = await simulateCase(own.core, request,
          (deck, index, limit) => pool.run(deck, index, { id, limit, signal, started: () => post(message.started(id)) }), signal);
        // The design shown is the design lane's: another lane's check, of
        // wires or of typed text, is not what the page saves.
        if (lane === 'design' && !request.wires) held = { core: own.core, request: JSON.stringify(request) };
      } catch (error) {
        if (signal.aborted) return;  // cancelled: the page has said so
        controller.abort('its request failed');  // its other decks
        // A module that failed outright is made anew; a lost engine is the page's to replace.
        if (!(error instanceof EngineLost)) {
          if (held?.core === own.core) held = null;
          own.core = makeCore(program);
        }
        result = { state: 'unmodelled', reason: error instanceof EngineLost ? error.message : `the simulation failed (${error})` };
      } finally {
        requests.delete(id);
        if (own.running === controller) own.running = null;
      }
      post(message.result(id, result));
    },
    save({ id, what, of }) {
      post(message.saved(id, held?.request === JSON.stringify(of) ? saved(held.core, what) : null));
    },
    cancel({ id, reason }) { requests.get(id)?.abort(reason); },
    joined({ slot, port, reason }) { pool.join(slot, port, reason); },
  };
}

// A new instance may find no memory while others made before it wait to be
// collected (the program's, in the page and the workers; Chromium holds
// some 120 memories a process): `run` is tried again after 10, 20, ...
// `longest` (5120) ms, some 10 s in all, and only then fails. Any other
// error fails at once.
export async function withRoom(run, longest = 5120) {
  for (let wait = 10; ; wait *= 2) {
    try {
      return run();
    } catch (error) {
      if (!(error instanceof RangeError) || wait > longest) throw error;
      await new Promise((done) => { setTimeout(done, wait); });
    }
  }
}

// A module that traps answers as a failed run, so that the core says why
// rather than the page waiting for ever. One memory serves every deck the
// worker runs (web/engine/CMakeLists.txt says why).
export function serveEngine(engine, port) {
  let memory = null;
  port.onmessage = dispatch({
    async deck({ id, index, deck }) {
      let run;
      try {
        memory ??= importsMemory(engine) ? memoryFor() : null;
        run = await withRoom(() => runEngine(engine, deck, memory));
      } catch (error) {
        run = { status: -1, bytes: new TextEncoder().encode(`nec2c's module failed: ${error}`) };
      }
      port.postMessage(message.output(id, index, run.status, run.bytes), [run.bytes.buffer]);
    },
  });
}

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  let coordinator = null;
  let reader = null;
  const handlers = dispatch({
    start({ program, ports }) {
      coordinator = coordinate(program, ports, (data) => self.postMessage(data));
      coordinator.warm();
    },
    // The page's reader of analysers' files: a sweep of some MB takes the
    // module a second, which in the page would be typing held up.
    measure({ id, program, text, target }) {
      reader ??= coreOf(program);
      self.postMessage(message.measured(id, readMeasured(reader, text, target)));
    },
    simulate(data) { coordinator.simulate(data); },
    cancel(data) { coordinator.cancel(data); },
    joined(data) { coordinator.joined(data); },
    save(data) { coordinator.save(data); },
    engine({ engine, port }) { serveEngine(engine, port); },
  });
  self.onmessage = (event) => {
    coordinator?.heard();
    handlers(event);
  };
}
