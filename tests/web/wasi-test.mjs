// The page's one WASI host (web/wasi.js), its calls made directly on a
// memory of its own, under node's test runner:
//   node --test wasi-test.mjs
// What nec2c and the program lean on: descriptors never reused, files
// written whole, standard error kept whole, reads across several buffers,
// and poll_oneoff's answer laid out as WASI lays it out.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { wasiHost, wasiLayout } from '../../web/wasi.js';

const { errno, oflags, event, subscription } = wasiLayout;
const encoder = new TextEncoder();
// A host on a memory of one page; `put` writes bytes at an address, `iovecs`
// lays out (pointer, length) pairs for the texts given.
function fixture(options) {
  const memory = new WebAssembly.Memory({ initial: 1 });
  const host = wasiHost(options);
  host.attach({ exports: { memory } });
  const view = new DataView(memory.buffer);
  const bytes = new Uint8Array(memory.buffer);
  const put = (at, data) => { bytes.set(typeof data === 'string' ? encoder.encode(data) : data, at); return at; };
  const call = host.imports.wasi_snapshot_preview1;
  const open = (name, flags) => {
    put(1000, name);
    assert.equal(call.path_open(3, 0, 1000, name.length, flags, 0n, 0n, 0, 1100), errno.success, name);
    return view.getUint32(1100, true);
  };
  const write = (fd, ...texts) => {
    let at = 2000;
    texts.forEach((text, i) => {
      view.setUint32(1200 + 8 * i, put(at, text), true);
      view.setUint32(1204 + 8 * i, text.length, true);
      at += text.length;
    });
    return call.fd_write(fd, 1200, texts.length, 1300);
  };
  const read = (fd, ...sizes) => {
    let at = 3000;
    sizes.forEach((size, i) => { view.setUint32(1400 + 8 * i, at, true); view.setUint32(1404 + 8 * i, size, true); at += size; });
    assert.equal(call.fd_read(fd, 1400, sizes.length, 1500), errno.success);
    return new TextDecoder().decode(bytes.subarray(3000, 3000 + view.getUint32(1500, true)));
  };
  return { host, call, view, put, open, write, read };
}

test('a file closed and another opened gets a descriptor of its own, and the writes stay apart', () => {
  const { host, call, open, write } = fixture({ files: { 'deck.nec': encoder.encode('CM deck\n') } });
  const deck = open('deck.nec', 0);
  const output = open('deck.out', oflags.create | oflags.truncate);
  assert.equal(call.fd_close(deck), errno.success);
  const scratch = open('scratch', oflags.create);
  assert.equal(new Set([deck, output, scratch]).size, 3, `descriptors ${deck}, ${output}, ${scratch}`);
  assert.equal(write(deck, 'lost'), errno.badDescriptor, 'the closed descriptor still writes');
  assert.equal(write(output, 'FREQ ', '14.2\n'), errno.success);
  assert.equal(write(scratch, 'scratch\n'), errno.success);
  assert.equal(write(output, 'END\n'), errno.success);
  const { files } = host.run({ exports: { _start() {} } });
  assert.equal(new TextDecoder().decode(files['deck.out']), 'FREQ 14.2\nEND\n');
  assert.equal(new TextDecoder().decode(files.scratch), 'scratch\n');
});

test('standard error is kept whole, however many writes make it', () => {
  const { host, write } = fixture({});
  for (const part of ['nec2c: ', 'open_file(): ', 'failed to open file\n']) assert.equal(write(2, part), errno.success);
  const { stderr } = host.run({ exports: { _start() {} } });
  assert.equal(new TextDecoder().decode(stderr), 'nec2c: open_file(): failed to open file\n');
});

test('reads fill several buffers, go on where they stopped, and end with 0', () => {
  const { read } = fixture({ input: encoder.encode('14.2\nand more') });
  assert.equal(read(0, 2, 3), '14.2\n');
  assert.equal(read(0, 100), 'and more');
  assert.equal(read(0, 100), '');
  const withFile = fixture({ files: { 'deck.nec': encoder.encode('GW 1 51\n') } });
  const fd = withFile.open('deck.nec', 0);
  assert.equal(withFile.read(fd, 3, 100), 'GW 1 51\n');
  withFile.put(1000, 'absent');
  assert.equal(withFile.call.path_open(3, 0, 1000, 6, 0, 0n, 0n, 0, 1100), errno.noEntry);
});

test('poll_oneoff says standard input is ready with what is left, a clock at once', () => {
  const { call, view, read } = fixture({ input: encoder.encode('7.15\n') });
  read(0, 2);
  const asked = 4000;
  const answers = 5000;
  view.setBigUint64(asked + subscription.userdata, 77n, true);
  view.setUint8(asked + subscription.type, 1);
  view.setBigUint64(asked + subscription.size + subscription.userdata, 78n, true);
  view.setUint8(asked + subscription.size + subscription.type, 0);
  assert.equal(call.poll_oneoff(asked, answers, 2, 6000), errno.success);
  assert.equal(view.getUint32(6000, true), 2);
  assert.equal(view.getBigUint64(answers + event.userdata, true), 77n);
  assert.equal(view.getUint8(answers + event.type), 1);
  assert.equal(view.getBigUint64(answers + event.bytesReady, true), 3n);
  assert.equal(view.getBigUint64(answers + event.size + event.userdata, true), 78n);
  assert.equal(view.getUint8(answers + event.size + event.type), 0);
});

test('standard output is a terminal or a regular file, as the run asks', () => {
  for (const [terminal, type] of [[true, wasiLayout.filetype.characterDevice], [false, wasiLayout.filetype.regularFile]]) {
    const { call, view } = fixture({ terminal });
    assert.equal(call.fd_filestat_get(1, 7000), errno.success);
    assert.equal(view.getUint8(7000 + wasiLayout.filestat.filetype), type, `terminal ${terminal}`);
    assert.equal(call.fd_filestat_get(9, 7000), errno.badDescriptor);
  }
});
