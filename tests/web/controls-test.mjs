// The panel's choices (web/controls.js) as the core's fields, under node's
// test runner:
//   node --test controls-test.mjs
// A height as a person types it, in feet, metres or wavelengths of the
// design frequency; what is no number is refused in words, never sent.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { fromMetres, groundFields, heightNumber, otherUnits, requestFor, toMetres } from '../../web/controls.js';

test('a height is a plain decimal number; anything else is none', () => {
  for (const [text, value] of [['10', 10], [' 10.5 ', 10.5], ['.5', 0.5], ['33.', 33], ['-3', -3], ['1e2', 100], ['0', 0],
    ['', null], ['ten', null], ['10,5', null], ['10 m', null], ['1.2.3', null], ['0x10', null], ['Infinity', null]]) {
    assert.equal(heightNumber(text), value, JSON.stringify(text));
  }
});

test('feet, metres and wavelengths of the design frequency, each way', () => {
  assert.equal(toMetres(100, 'ft'), 30.48);
  assert.equal(toMetres(10, 'm'), 10);
  // A wavelength at 14.2 MHz is 21.112 m.
  assert.ok(Math.abs(toMetres(0.5, 'wavelengths', 14.2) - 10.556) < 5e-4);
  for (const unit of ['ft', 'm', 'wavelengths']) assert.ok(Math.abs(fromMetres(toMetres(7.25, unit, 7.1), unit, 7.1) - 7.25) < 1e-12, unit);
  assert.equal(otherUnits(10, 'm', 14.2), '= 32.8\u00a0ft = 0.474\u00a0\u03bb');
  assert.equal(otherUnits(toMetres(33, 'ft'), 'ft', 14.2), '= 10.1\u00a0m = 0.476\u00a0\u03bb');
  assert.equal(otherUnits(10, 'm', null), '= 32.8\u00a0ft', 'no wavelengths before the design frequency is known');
});

test('the core\'s fields: free space has no height, over ground one height in metres or wavelengths', () => {
  assert.deepEqual(groundFields('free', 'ten', 'm'), { ground: 'free' });
  assert.deepEqual(groundFields('poor', '10', 'm'), { ground: 'poor', height_m: 10 });
  assert.deepEqual(groundFields('good', '100', 'ft'), { ground: 'good', height_m: 30.48 });
  assert.deepEqual(groundFields('average', '0.5', 'wavelengths'), { ground: 'average', height_wavelengths: 0.5 });
  // At or below the wire's radius the core refuses it, in its words.
  assert.deepEqual(groundFields('average', '-1', 'm'), { ground: 'average', height_m: -1 });
  assert.deepEqual(groundFields('average', ' high ', 'm'), { refused: 'The height \u201chigh\u201d is not a number: type one, such as 10.' });
  // Free space sweeps the study's 0.1 % steps; over ground, where each
  // frequency costs eight times more, 0.5 % steps, the core finding the minimum.
  assert.deepEqual(requestFor('14.2', groundFields('free')),
    { typed: '14.2', ground: 'free', sweep_from_percent: -10, sweep_step_percent: 0.1, sweep_count: 201, centre: true });
  assert.deepEqual(requestFor('14.2', groundFields('average', '10', 'm')),
    { typed: '14.2', ground: 'average', height_m: 10, sweep_from_percent: -10, sweep_step_percent: 0.5, sweep_count: 41, centre: true });
});
