// The simulation panel under the drawing: every design simulated by nec2c
// in the page's workers (web/worker.js), shown as the SWR over ±10 %, the
// azimuth pattern, over ground the elevation pattern, and a few sentences (web/plots.js), with the element
// #simulated carrying the figures for a machine to read. The program's
// figures never change with the panel's choices: only the simulation does.
//   const panel = simulationPanel(container, programModule, engineModulePromise, workerSource, designAgain);
//   panel.simulate(typed, keepTarget)  after each design; with keepTarget
//     (the design of F′) the target stays, else the design is the new target
//   panel.shown(listener)  listener(result, request) after each result
//   panel.aim(mhz)         the target kept for the next design of F′
//   panel.measured(sweep)  the yard's measured sweep drawn over the simulated one, or null
//   panel.referMeasured(refer)  refer(sweep) turns each analyser's file read into
//     the sweep the yard takes (a sweep from the shack referred to the feed)
//   panel.referReading(refer)  refer(reading) turns each SWR meter's reading typed
//     into the one the yard takes; panel.referred(reading) asks it
//   panel.measuredShown(listener)  listener(sweep) after each measured sweep drawn, or null
//   panel.rig(sweep)       the SWR at the rig end through the feed line drawn beside it, or null
//   panel.check(request, signal)  resolves to the core's result of another
//     request, in the checks' own lane, or { state: 'cancelled' } once signal aborts
//   panel.read(text, target, signal)  resolves to an analyser's file read, in
//     a worker, or { state: 'cancelled', reason } once signal aborts
//   panel.height(), panel.keepHeight({ text, unit })  the height typed and its unit;
//     one given back, if the core reads it
//   panel.save(what)       resolves to the text saved of the design shown,
//     'deck' or 's1p', made by the core that simulated it; null if none
import { dispatch, message, poolSize } from './protocol.js';
import { exportsOf } from './program.js';
import { requestFor, simulationControls } from './controls.js';
import { elevationPlot, figuresOf, frequencyWords, patternPlot, sentences, swrPlot } from './plots.js';

// What changed between two requests, in the words that say why a design is
// simulated again.
const changes = [['typed', 'the new design'], ['ground', 'the new ground'], ['height_m', 'the new height'],
  ['height_wavelengths', 'the new height'], ['diameter_mm', 'the new wire'], ['metal', 'the new wire'], ['insulation_mm', 'the new wire'], ['insulation_er', 'the new wire'], ['target_mhz', 'the new target']];
const againFor = (before, after) => `simulating again for ${changes.find(([field]) => before?.[field] !== after?.[field])?.[1] ?? 'the same choices'}`;

// The page's side of the coordinator: each request in its requester's lane
// ends with its result or, once the caller's signal aborts, as cancelled,
// which the coordinator is told; the engine workers, each given one end of
// a channel whose other end the coordinator holds, and one made anew in the
// place of one that fails or stops answering. What the deck messages show
// is counted on `record`'s dataset: decks started, and decks started or
// results sent for a request after its cancel had been heard (late-decks,
// late-results: none, while cancelling works).
function coordinatorBridge(engineReady, program, workerUrl, record) {
  let sent = 0;
  let ids = 0;
  const waiting = new Map();  // id -> resolve
  const cancelledAt = new Map();  // id -> the number of the message that cancelled it
  const counts = { decks: 0, lateDecks: 0, lateResults: 0 };
  const count = (name) => { record.dataset[name] = String(++counts[name]); };
  const late = (id, heard) => cancelledAt.has(id) && heard >= cancelledAt.get(id);
  const ready = engineReady.then((engine) => {
    const coordinator = new Worker(workerUrl);
    const send = (data, transfer = []) => { sent++; coordinator.postMessage(data, transfer); };
    const engines = [];
    const engineIn = (slot) => {
      const channel = new MessageChannel();
      const worker = new Worker(workerUrl);
      worker.onerror = (event) => {
        event.preventDefault();
        replace(slot, `nec2c's worker failed: ${event.message || 'an error without a message'}`);
      };
      worker.postMessage(message.engine(engine, channel.port2), [channel.port2]);
      engines[slot] = worker;
      return channel.port1;
    };
    function replace(slot, reason) {
      engines[slot].terminate();
      const port = engineIn(slot);
      send(message.joined(slot, port, reason), [port]);
    }
    const ports = Array.from({ length: poolSize(navigator.hardwareConcurrency) }, (_, slot) => engineIn(slot));
    coordinator.postMessage(message.start(program, ports), ports);
    coordinator.onmessage = dispatch({
      result({ id, result, heard }) {
        if (late(id, heard)) count('lateResults');
        waiting.get(id)?.(result);
        waiting.delete(id);
      },
      started({ id, heard }) {
        count('decks');
        if (late(id, heard)) count('lateDecks');
      },
      lost({ slot, reason }) { replace(slot, reason); },
      saved({ id, text }) {
        saving.get(id)?.(text);
        saving.delete(id);
      },
    });
    return send;
  });
  const saving = new Map();  // id -> resolve, for save()
  // What the design lane's core holds of `request`, the design shown: null
  // once it holds another.
  const save = (what, request) => {
    const id = ++ids;
    return new Promise((resolve) => {
      saving.set(id, resolve);
      ready.then((send) => send(message.save(id, what, request)));
    });
  };
  const ask = function ask(lane, request, signal) {
    const id = ++ids;
    return new Promise((resolve) => {
      waiting.set(id, resolve);
      ready.then((send) => { if (waiting.has(id)) send(message.simulate(id, lane, request)); });
      signal.addEventListener('abort', () => {
        if (!waiting.has(id)) return;
        waiting.delete(id);
        resolve({ state: 'cancelled', reason: String(signal.reason) });
        ready.then((send) => {
          cancelledAt.set(id, sent + 1);
          send(message.cancel(id, String(signal.reason)));
        });
      }, { once: true });
    });
  };
  return { ask, save };
}

export function simulationPanel(container, program, engineReady, workerSource, designAgain) {
  const element = (name, attributes = {}, text) => {
    const made = document.createElement(name);
    for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
    if (text !== undefined) made.textContent = text;
    return made;
  };
  let design = null;  // the newest design's AbortController
  let asked = null;  // the newest request
  let awaited = false;  // the newest request has no result yet
  let typedLast = null;
  let target = null;  // the target's MHz once a result has said it, kept while F′ is designed
  let latest = null;  // the last result shown
  let shownRequest = null;  // its request, whose deck and sweep the saves ask for
  let measured = null;
  let rig = null;  // the shack's rig-end SWR, [[MHz, SWR], ...]
  const listeners = [];
  const measuredListeners = [];
  let refer = (sweep) => sweep;
  let referReading = (reading) => reading;
  // Another choice simulates the same design for the same target: designed
  // for F′, the beam stays for the frequency first typed.
  const controls = simulationControls(() => { if (typedLast !== null) simulate(typedLast, true); }, exportsOf(program));
  const simulated = element('div', { id: 'simulated', 'data-state': 'idle', 'aria-live': 'polite' });
  container.replaceChildren(element('h2', {}, 'Simulated performance'), controls.element, simulated);
  container.hidden = true;

  // The workers once nec2c's module is unpacked, after the page has loaded.
  const workerUrl = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  const { ask, save } = coordinatorBridge(engineReady, program, workerUrl, container);

  // The typed text goes to the core as typed: the program's own reader
  // reads it there, as the run did. The last plots stay, dimmed, while the
  // next simulation runs, so that nothing below them moves.
  function simulate(typed, keepTarget = false) {
    typedLast = typed;
    if (!keepTarget) target = null;
    latest = null;
    container.hidden = false;
    for (const name of Object.keys(simulated.dataset)) delete simulated.dataset[name];
    const fields = controls.fields();
    const request = fields.refused ? null : { ...requestFor(typed, fields), ...(target === null ? {} : { target_mhz: target }) };
    const words = againFor(asked, request ?? { ...asked, refused: true });
    if (design && !design.signal.aborted) design.abort(words);
    design = new AbortController();
    if (fields.refused) {
      awaited = false;
      // As the core refuses a design: the sentence, and the yard told.
      said(fields.refused);
      // `choices`: refused by the panel's choices, not by the design.
      for (const listener of listeners) listener({ state: 'unmodelled', reason: fields.refused, choices: true }, { typed });
      return;
    }
    simulated.dataset.state = 'running';
    simulated.setAttribute('aria-busy', 'true');
    // A design cancelled while it ran says so where the source's line stands
    // (after the plots, so that nothing moves), else as the status.
    const again = `${words[0].toUpperCase()}${words.slice(1)}\u2026`;
    if (!simulated.querySelector('svg')) simulated.replaceChildren(element('p', { class: 'status' }, awaited ? again : 'Simulating\u2026'));
    else if (awaited && simulated.querySelector('p.small')) simulated.querySelector('p.small').textContent = again;
    awaited = true;
    asked = request;
    ask('design', request, design.signal).then((result) => {
      if (result.state === 'cancelled') return;
      awaited = false;
      show(result);
    });
  }

  function said(words) {
    simulated.dataset.state = 'unmodelled';
    simulated.removeAttribute('aria-busy');
    simulated.replaceChildren(element('p', { class: 'status' }, words));
  }

  function show(result) {
    latest = result;
    shownRequest = result.state === 'done' ? asked : null;
    const words = sentences(result);
    if (result.state !== 'done') {
      said(words.status);
      for (const listener of listeners) listener(result, asked);
      return;
    }
    target = result.target_mhz;
    simulated.dataset.state = result.state;
    simulated.removeAttribute('aria-busy');
    controls.designed(result.design_mhz);
    Object.assign(simulated.dataset, figuresOf(result));
    const centre = element('p', { class: 'centre' }, words.centre.words);
    // Designed for F′ already, the search finds F′ again: no button for it.
    if (words.centre.text === typedLast) centre.textContent = `These lengths centre the SWR minimum on your ${frequencyWords(result.target_mhz)} MHz.`;
    else if (words.centre.text !== null) {
      const button = element('button', { type: 'button', id: 'centre' }, `Design ${words.centre.text} MHz`);
      button.addEventListener('click', () => designAgain(words.centre.text));
      centre.append(button);
    }
    simulated.innerHTML = swrPlot(result, measured, rig) + patternPlot(result) + (result.ground === 'free' ? '' : elevationPlot(result));
    simulated.append(...(words.low ? [element('p', { class: 'low' }, words.low)] : []), element('p', {}, words.feed),
      element('p', {}, words.minimum), centre, element('p', { class: 'small' }, words.source));
    for (const listener of listeners) listener(result, asked);
  }

  // An analyser's file, read in a worker of its own (web/worker.js); a read
  // whose signal aborts ends cancelled at once, its answer dropped.
  let reader = null;
  let reads = 0;
  const readings = new Map();  // id -> resolve
  function read(text, target, signal = new AbortController().signal) {
    if (!reader) {
      reader = new Worker(workerUrl);
      reader.onmessage = dispatch({ measured({ id, sweep }) {
        readings.get(id)?.(sweep.state === 'done' ? refer(sweep) : sweep);
        readings.delete(id);
      } });
    }
    const id = ++reads;
    return new Promise((resolve) => {
      readings.set(id, resolve);
      signal.addEventListener('abort', () => {
        if (readings.delete(id)) resolve({ state: 'cancelled', reason: String(signal.reason) });
      }, { once: true });
      reader.postMessage(message.measure(id, program, text, target));
    });
  }

  return {
    simulate,
    read,
    // The height as typed with its unit, and one given back (controls.js).
    height: controls.height,
    keepHeight: controls.keepHeight,
    shown: (listener) => listeners.push(listener),
    target: () => target,
    // The target a link or the storage kept, for the design of F′ that follows.
    aim: (mhz) => { target = mhz; },
    measuredShown: (listener) => measuredListeners.push(listener),
    referMeasured: (made) => { refer = made; },
    referReading: (made) => { referReading = made; },
    referred: (reading) => referReading(reading),
    measured(sweep) {
      measured = sweep;
      for (const listener of measuredListeners) listener(sweep);
      const plot = simulated.querySelector('svg.swr');
      if (plot && latest?.state === 'done') plot.outerHTML = swrPlot(latest, measured, rig);
    },
    rig(sweep) {
      rig = sweep;
      const plot = simulated.querySelector('svg.swr');
      if (plot && latest?.state === 'done') plot.outerHTML = swrPlot(latest, measured, rig);
    },
    save: (what) => (shownRequest === null ? Promise.resolve(null) : save(what, shownRequest)),
    // A request of the yard's, in a lane of its own: a newer design never
    // cancels it, its caller's signal does.
    check: (request, signal = new AbortController().signal) => ask('check', request, signal),
  };
}
