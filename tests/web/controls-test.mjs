// The panel's choices (web/controls.js) as the program's module answers
// them, through the page's one helper:
//   node controls-test.mjs quentravolis.wasm
// The grounds offered with their constants, the wires with their gauges; a height as a person types it,
// in feet, metres or wavelengths of the design frequency, as the case's
// fields, or refused in words and never sent; the same height in the other
// units. The decisions themselves are tabled in tests/simulation/choices_test.cpp;
// this checks that the page's requests reach them and their answers come back.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { requestFor } from '../../web/controls.js';
import { ask, exportsOf } from '../../web/program.js';

const exports = exportsOf(new WebAssembly.Module(readFileSync(process.argv[2])));
const height = (request) => ask(exports, 'height', request);

test('the grounds offered, each with the constants its deck gives nec2c', () => {
  assert.deepEqual(ask(exports, 'grounds').grounds, [{ name: 'free', label: 'free space' },
    { name: 'poor', label: 'poor (\u03b5r 5, 0.001 S/m)' }, { name: 'average', label: 'average (\u03b5r 13, 0.005 S/m)' },
    { name: 'good', label: 'good (\u03b5r 20, 0.0303 S/m)' }]);
});

test('the wires offered, each with its nearest gauge, the diameter the request sends, and the one chosen first', () => {
  assert.deepEqual(ask(exports, 'wires'), { wires: [{ diameter_mm: 1, label: '1 mm (18 AWG)' },
    { diameter_mm: 2, label: '2 mm (12 AWG)' }, { diameter_mm: 4, label: '4 mm (6 AWG)' }], chosen_mm: 2 });
});

test('the core\'s fields: free space has no height, over ground one height in metres or wavelengths', () => {
  const fields = (ground, text, unit) => height({ ground, text, unit }).fields ?? height({ ground, text, unit });
  assert.deepEqual(fields('free', 'ten', 'm'), { ground: 'free' });
  assert.deepEqual(fields('poor', '10', 'm'), { ground: 'poor', height_m: 10 });
  assert.deepEqual(fields('good', '100', 'ft'), { ground: 'good', height_m: 30.48 });
  assert.deepEqual(fields('average', '0.5', 'wavelengths'), { ground: 'average', height_wavelengths: 0.5 });
  // At or below the ground the height is refused before any deck, in the unit selected (a
  // height above the ground but within the wire's radius is the case's to refuse).
  assert.equal(fields('average', '-1', 'm').refused, 'The height \u201c-1\u201d is not above the ground: type more than 0 metres, such as 10.');
  assert.equal(fields('average', '0', 'ft').refused, 'The height \u201c0\u201d is not above the ground: type more than 0 feet, such as 33.');
  assert.equal(fields('average', ' high ', 'm').refused, 'The height \u201chigh\u201d is not a number of metres: type one, such as 10.');
  assert.equal(fields('average', 'ten', 'ft').refused, 'The height \u201cten\u201d is not a number of feet: type one, such as 33.');
  // The sweep is the core's, by the ground: the request says none.
  assert.deepEqual(requestFor('14.2', fields('free')), { typed: '14.2', ground: 'free', centre: true });
});

test('the same height in the other units, and in the unit chosen next', () => {
  assert.deepEqual(height({ ground: 'average', text: '10', unit: 'm', design_mhz: 14.2 }),
    { fields: { ground: 'average', height_m: 10 }, others: '= 32.8\u00a0ft = 0.474\u00a0\u03bb', shown_text: '10' });
  const inFeet = height({ ground: 'average', text: '10', unit: 'm', shown_unit: 'ft', design_mhz: 14.2 });
  assert.equal(inFeet.shown_text, '32.8');
  assert.equal(inFeet.others, '= 10\u00a0m = 0.474\u00a0\u03bb');
  // No wavelengths before the design frequency is known.
  assert.equal(height({ ground: 'average', text: '10', unit: 'm' }).others, '= 32.8\u00a0ft');
  assert.equal(height({ ground: 'average', text: '10', unit: 'm', shown_unit: 'wavelengths' }).shown_text, null);
  assert.equal(height({ ground: 'average', text: 'high', unit: 'm', shown_unit: 'ft' }).shown_text, null);
});

test('a request the panel never makes is refused by its field', () => {
  for (const [request, reason] of [[{ ground: 'average', text: '10', unit: 'yd' }, 'no unit named yd'],
    [{ ground: 'clay', text: '10', unit: 'm' }, 'no ground named clay'], [{ text: 10 }, 'text must be a string'],
    [{ height_m: 10 }, 'no field named height_m in the request']]) {
    assert.deepEqual(height(request), { state: 'refused', reason }, JSON.stringify(request));
  }
});
