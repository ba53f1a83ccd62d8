// The simulation core in the program's module, driven from JavaScript: the
// request goes in as JSON, the core answers with a batch of decks or the
// result; each deck's nec2c output (or standard error) goes back by its
// index, in whatever order the decks end. Only decks, nec2c's files and the
// one result cross between C++ and JavaScript.
import { instantiate } from './wasi.js';
import { ask, askText, exportsOf } from './program.js';

// A request that its caller's signal has cancelled; `message` is the
// caller's own words for why.
export class Cancelled extends Error {}
// An engine that failed or stopped answering: the request ends unmodelled
// with the reason.
export class EngineLost extends Error {}

// The program's module, for the core's exports.
export const coreOf = exportsOf;

// The result of one request. runDeck(deck, index, limitMs) returns, or
// resolves to, { status, bytes }; once `signal` is aborted nothing more is
// handed to the core, which a newer request of the caller's may hold by
// then, and the request ends Cancelled.
export async function simulateCase(core, request, runDeck, signal = new AbortController().signal) {
  const unwanted = () => new Cancelled(String(signal.reason ?? 'cancelled'));
  let now = ask(core, 'case_start', request);
  while (now.decks) {
    await Promise.all(now.decks.map(async (deck, index) => {
      const { status, bytes } = await runDeck(deck, index, now.limits_ms?.[index]);
      if (signal.aborted) throw unwanted();
      askText(core, 'case_give', bytes, index, status);
    }));
    if (signal.aborted) throw unwanted();
    now = ask(core, 'case_next', '');
  }
  return now.result;
}

// One run of nec2c, `nec2c -ideck.nec -odeck.out` in a folder holding the
// deck alone: its output file, or its exit status and standard error. An
// engine worker passes the one `memory` it keeps for all its runs.
export function runEngine(engine, deck, memory = null) {
  const files = { 'deck.nec': new TextEncoder().encode(deck) };
  const { host, instance } = instantiate(engine, { args: ['nec2c', '-ideck.nec', '-odeck.out'], files, memory });
  const { status, stderr } = host.run(instance);
  if (status !== 0) return { status, bytes: stderr };
  if (!files['deck.out']) return { status: 1, bytes: new TextEncoder().encode('nec2c wrote no output file') };
  return { status: 0, bytes: files['deck.out'] };
}

// An analyser's Touchstone file read by the module's reader for a beam
// wanted at `target` MHz: the sweep, its points thinned for drawing, or why
// it is refused.
export const readMeasured = (core, text, target) => ask(core, 'measured', text, target);

// The decks each engine runs as the page loads, for its code to be
// compiled for speed before the first design.
export const warmUpDecks = (core) => ask(core, 'warm_up_decks').decks;

// What the page saves of the design the core holds, the last of typed text
// it simulated: 'deck' its NEC-2 deck, 's1p' its sweep as a Touchstone file.
export function saved(core, what) {
  const made = ask(core, what === 'deck' ? 'saved_deck' : 'saved_s1p');
  return made.deck ?? made.s1p ?? null;
}
