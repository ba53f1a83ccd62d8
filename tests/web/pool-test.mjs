// The coordinator's side of the page's workers (web/worker.js, web/core.js)
// under node's test runner, with engine ports and a core of the test's own:
//   node --test pool-test.mjs
// A deck per free engine, the next when one is free; outputs handed to the
// core by deck index whatever order they end in; a request's own signal
// cancels its decks that wait, and what its running decks return is
// dropped; a newer request cancels only the older ones of its lane; an
// engine that does not answer within the deck's limit, or whose worker
// fails, ends its request unmodelled, none of its waiting decks started,
// and is replaced; an engine whose module fails answers.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Cancelled, EngineLost, simulateCase } from '../../web/core.js';
import { poolSize } from '../../web/protocol.js';
import { coordinate, deckPool, serveEngine, withRoom } from '../../web/worker.js';

// An engine port that keeps what it was sent; finish(i) answers its i-th deck.
function enginePort() {
  const port = {
    sent: [],
    postMessage(data) { port.sent.push(data); },
    finish(at, text = `output of ${port.sent[at].deck}`) {
      const { id, index } = port.sent[at];
      port.onmessage({ data: { kind: 'output', id, index, status: 0, bytes: new TextEncoder().encode(text) } });
    },
  };
  return port;
}
const settle = () => new Promise((done) => setTimeout(done, 0));

test('a deck per free engine, the rest as engines come free', async () => {
  const ports = [enginePort(), enginePort()];
  const pool = deckPool(ports);
  const signal = new AbortController().signal;
  const done = ['a', 'b', 'c'].map((deck, index) => pool.run(deck, index, { id: 1, signal }));
  assert.deepEqual(ports.map((port) => port.sent.length), [1, 1]);
  const [first] = ports.filter((port) => port.sent[0].deck === 'a');
  first.finish(0);
  assert.deepEqual(ports.map((port) => port.sent.length).sort(), [1, 2], 'the third deck waits for a free engine');
  const second = ports.find((port) => port !== first);
  second.finish(0);
  first.finish(1);
  const outputs = await Promise.all(done);
  assert.deepEqual(outputs.map(({ bytes }) => new TextDecoder().decode(bytes)), ['output of a', 'output of b', 'output of c']);
});

test('each engine warms on each of its decks once, after any deck a request has waiting', async () => {
  const ports = [enginePort(), enginePort()];
  const pool = deckPool(ports);
  const signal = new AbortController().signal;
  const asked = pool.run('a', 0, { id: 1, signal });
  pool.warm(['w1', 'w2']);
  const [busy] = ports.filter((port) => port.sent[0].deck === 'a');
  const other = ports.find((port) => port !== busy);
  assert.equal(other.sent[0].deck, 'w1', 'the idle engine did not warm');
  const later = pool.run('b', 1, { id: 1, signal });
  other.finish(0);
  assert.equal(other.sent[1].deck, 'b', 'a warming deck went before a request\'s');
  other.finish(1);
  busy.finish(0);
  other.finish(2, 'warmed');
  busy.finish(1);
  busy.finish(2);
  assert.deepEqual(ports.map((port) => port.sent.map(({ deck }) => deck).sort()),
    ports.map((port) => (port === busy ? ['a', 'w1', 'w2'] : ['b', 'w1', 'w2'])));
  assert.deepEqual((await Promise.all([asked, later])).map(({ bytes }) => new TextDecoder().decode(bytes)), ['output of a', 'output of b']);
});

test('a request\'s own signal cancels its decks, waiting or running', async () => {
  const ports = [enginePort()];
  const pool = deckPool(ports);
  const older = new AbortController();
  const old = ['a', 'b'].map((deck, index) => pool.run(deck, index, { id: 1, signal: older.signal }).then(() => 'ran', (error) => error));
  older.abort('a newer design');
  const fresh = pool.run('c', 0, { id: 2, signal: new AbortController().signal });
  ports[0].finish(0);  // a, which ran on
  await settle();
  assert.equal(ports[0].sent.length, 2, 'the engine got more than the newer deck');
  assert.equal(ports[0].sent[1].deck, 'c');
  ports[0].finish(1);
  assert.equal(new TextDecoder().decode((await fresh).bytes), 'output of c');
  for (const outcome of await Promise.all(old)) assert.ok(outcome instanceof Cancelled && outcome.message === 'a newer design', String(outcome));
});

test('an engine silent past the deck\'s limit fails its deck and is replaced; a failed worker\'s deck fails too', async () => {
  const ports = [enginePort()];
  const lost = [];
  const pool = deckPool(ports, (slot, reason) => lost.push([slot, reason]));
  const signal = new AbortController().signal;
  const silent = pool.run('a', 0, { id: 1, limit: 20, signal });
  const waiting = pool.run('b', 1, { id: 1, limit: 20, signal });
  const other = pool.run('c', 0, { id: 2, limit: 20, signal: new AbortController().signal });
  await assert.rejects(silent, (error) => error instanceof EngineLost && /no answer within/.test(error.message));
  await assert.rejects(waiting, (error) => error instanceof EngineLost && /no answer within/.test(error.message),
    'a deck of the request that lost its engine still waited');
  assert.deepEqual(lost.map(([slot]) => slot), [0]);
  assert.equal(ports[0].sent.length, 1, 'a deck went to the engine given up');
  const fresh = enginePort();
  pool.join(0, fresh);
  assert.deepEqual(fresh.sent.map((sent) => sent.deck), ['c'], 'the new engine did not take the other request\'s deck alone');
  fresh.finish(0);
  assert.equal(new TextDecoder().decode((await other).bytes), 'output of c');
  const failing = pool.run('d', 2, { id: 3, signal: new AbortController().signal });
  const after = pool.run('e', 3, { id: 3, signal: new AbortController().signal });
  const another = enginePort();
  pool.join(0, another, "nec2c's worker failed: trap");
  await assert.rejects(failing, (error) => error instanceof EngineLost && error.message === "nec2c's worker failed: trap");
  assert.deepEqual(another.sent.map((sent) => sent.deck), ['e'], 'a deck of another request was dropped with the failed one');
  another.finish(0);
  await after;
});

test('an engine whose module fails answers with the reason', async () => {
  const port = { sent: [], postMessage(data) { port.sent.push(data); } };
  serveEngine({}, port);
  await port.onmessage({ data: { kind: 'deck', id: 3, index: 1, deck: 'CE\nEN\n' } });
  const [answer] = port.sent;
  assert.equal(answer?.kind, 'output');
  assert.deepEqual([answer.id, answer.index, answer.status], [3, 1, -1]);
  assert.match(new TextDecoder().decode(answer.bytes), /^nec2c's module failed: /);
});

// A core that asks for two batches and records what it is given. Every
// text is handed in at address 0; the texts here end in a NUL.
function coreStub(batches = [['hemisphere', 'sweep 1', 'sweep 2'], ['forward-back']]) {
  const memory = new WebAssembly.Memory({ initial: 1 });
  const bytes = new Uint8Array(memory.buffer);
  let handed = '';
  const given = [];
  const answer = (value) => { const text = new TextEncoder().encode(`${JSON.stringify(value)}\0`); bytes.set(text, 4096); return 4096; };
  let batch = 0;
  return {
    given,
    memory,
    hand() { return 0; },
    case_start() { handed = new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0))); return answer({ decks: batches[0] }); },
    case_give(index, status) { given.push([batch, index, status, new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)))]); },
    case_next() { batch++; return answer(batch < batches.length ? { decks: batches[batch] } : { result: { state: 'done', asked: JSON.parse(handed) } }); },
    saved_deck() { return answer({ deck: `the deck of ${JSON.parse(handed).typed}` }); },
  };
}

test('outputs reach the core by their deck\'s index, in the order the decks end', async () => {
  const core = coreStub();
  const endings = { hemisphere: 30, 'sweep 1': 10, 'sweep 2': 20, 'forward-back': 0 };
  const run = (deck) => new Promise((done) => setTimeout(() => done({ status: 0, bytes: new TextEncoder().encode(`${deck} out\0`) }), endings[deck]));
  const result = await simulateCase(core, { typed: '14,2' }, run);
  assert.deepEqual(result, { state: 'done', asked: { typed: '14,2' } });
  assert.deepEqual(core.given.map(([batch, index, , text]) => `${batch}:${index}:${text}`),
    ['0:1:sweep 1 out', '0:2:sweep 2 out', '0:0:hemisphere out', '1:0:forward-back out']);
});

test('an engine per core the machine says it has, 2 to 12', () => {
  for (const [cores, engines] of [[undefined, 2], [1, 2], [2, 2], [8, 8], [12, 12], [64, 12]]) assert.equal(poolSize(cores), engines, `${cores} cores`);
});

test('an instance that finds no memory is made again a moment later; another error fails at once', async () => {
  let tries = 0;
  const lacking = (times) => () => { if (++tries <= times) throw new RangeError('Out of memory'); return 'ran'; };
  assert.equal(await withRoom(lacking(3)), 'ran');
  assert.equal(tries, 4);
  tries = 0;
  // The page waits up to 5120 ms; here up to 80 (10, 20, 40, 80).
  await assert.rejects(withRoom(lacking(100), 80), RangeError);
  assert.equal(tries, 5, 'tried once and after each of four waits');
  tries = 0;
  await assert.rejects(withRoom(() => { tries++; throw new TypeError('trap'); }), TypeError);
  assert.equal(tries, 1);
});

// The coordinator over stub cores, one batch of one deck a request: a
// design and a check run side by side; a newer design cancels the older
// design only; a cancelled request has no result and its deck's output is
// dropped; an engine lost ends its request unmodelled.
test('a newer request cancels only the older ones of its own lane', async () => {
  const ports = [enginePort(), enginePort(), enginePort()];
  const posted = [];
  const cores = [];
  const makeCore = () => { const core = coreStub([['deck']]); cores.push(core); return core; };
  const coordinator = coordinate(null, ports, (data) => posted.push(data), makeCore);
  const deckOf = (id) => ports.find((port) => port.sent.some((sent) => sent.id === id));
  coordinator.simulate({ id: 1, lane: 'design', request: { typed: 'first' } });
  coordinator.simulate({ id: 2, lane: 'check', request: { typed: 'check' } });
  coordinator.simulate({ id: 3, lane: 'design', request: { typed: 'second' } });
  await settle();
  deckOf(1).finish(deckOf(1).sent.findIndex((sent) => sent.id === 1));
  deckOf(2).finish(deckOf(2).sent.findIndex((sent) => sent.id === 2));
  deckOf(3).finish(deckOf(3).sent.findIndex((sent) => sent.id === 3));
  await settle();
  const results = posted.filter((data) => data.kind === 'result');
  assert.deepEqual(results.map((data) => [data.id, data.result.asked?.typed]), [[2, 'check'], [3, 'second']]);
  assert.deepEqual(cores.map((core) => core.given.length), [1, 1], 'the cancelled design\'s output reached a core');
});

// The page saves the design it shows, the design lane's: a typed design
// checked in another lane (F′ beside the match) finishing after it leaves
// the design's deck to save.
test('a typed design checked in another lane leaves the design shown to save', async () => {
  const ports = [enginePort(), enginePort()];
  const posted = [];
  const coordinator = coordinate(null, ports, (data) => posted.push(data), () => coreStub([['deck']]));
  const deckOf = (id) => ports.find((port) => port.sent.some((sent) => sent.id === id));
  coordinator.simulate({ id: 1, lane: 'design', request: { typed: '14.2' } });
  coordinator.simulate({ id: 2, lane: 'check', request: { typed: '13.7473' } });
  await settle();
  deckOf(1).finish(deckOf(1).sent.findIndex((sent) => sent.id === 1));
  await settle();
  deckOf(2).finish(deckOf(2).sent.findIndex((sent) => sent.id === 2));
  await settle();
  coordinator.save({ id: 3, what: 'deck', of: { typed: '14.2' } });
  assert.equal(posted.find((data) => data.kind === 'saved' && data.id === 3)?.text, 'the deck of 14.2');
});

test('a cancelled request\'s waiting decks never start; an engine lost ends the request unmodelled', async () => {
  const ports = [enginePort()];
  const posted = [];
  const coordinator = coordinate(null, ports, (data) => posted.push(data), () => coreStub([['a', 'b']]));
  coordinator.simulate({ id: 1, lane: 'design', request: {} });
  await settle();
  coordinator.heard();
  coordinator.cancel({ id: 1, reason: 'simulating again for the new height' });
  ports[0].finish(0);
  await settle();
  assert.equal(ports[0].sent.length, 1, 'the waiting deck started after the cancel');
  assert.equal(posted.filter((data) => data.kind === 'result').length, 0, 'a cancelled request had a result');
  coordinator.simulate({ id: 2, lane: 'design', request: {} });
  await settle();
  const replacement = enginePort();
  coordinator.joined({ slot: 0, port: replacement, reason: "nec2c's worker failed: trap" });
  await settle();
  const [result] = posted.filter((data) => data.kind === 'result');
  assert.deepEqual([result?.id, result?.result], [2, { state: 'unmodelled', reason: "nec2c's worker failed: trap" }]);
  assert.equal(replacement.sent.length, 0, 'a deck of the failed request started on the engine that replaced the lost one');
});
