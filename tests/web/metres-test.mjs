// The module's metres against exact rational arithmetic in BigInt, which
// shares nothing with the C++ code:
//   node metres-test.mjs MODULE.wasm [COUNT] [SEED]
// Every bit pattern class: uniformly random patterns (mostly huge and tiny
// magnitudes), lengths a beam can have, every kind of half-centimetre tie
// and the floats beside them, subnormals, infinities and not-a-number.
import { readFileSync } from 'node:fs';

import { seeded } from './seeded.mjs';

const [path, countText = '1000000', seedText = '1'] = process.argv.slice(2);
const count = Number(countText);
const module = new WebAssembly.Module(readFileSync(path));
const stub = new Proxy({}, { get: () => () => { throw new Error('metres makes no system call'); } });
const { exports } = new WebAssembly.Instance(module, { wasi_snapshot_preview1: stub });

const bits = new Uint32Array(1);
const float = new Float32Array(bits.buffer);
function shown(pattern) {
  bits[0] = pattern;
  const pointer = exports.metres(float[0]);
  const memory = new Uint8Array(exports.memory.buffer);
  let end = pointer;
  while (memory[end] !== 0) end++;
  return Buffer.from(memory.subarray(pointer, end)).toString('latin1');
}

// feet * 0.3048 m in hundredths: m * 2^e * 762 / 25.
function expected(pattern) {
  const negative = pattern >>> 31 === 1;
  const biased = (pattern >>> 23) & 0xff;
  const fraction = pattern & 0x7fffff;
  const sign = negative ? '-' : '';
  if (biased === 0xff) return (negative ? '-' : '+') + (fraction === 0 ? 'INF' : 'NAN');
  const m = BigInt(biased === 0 ? fraction : fraction | 0x800000);
  const e = biased === 0 ? -149 : biased - 150;
  let numerator = m * 762n;
  let denominator = 25n;
  if (e >= 0) numerator <<= BigInt(e); else denominator <<= BigInt(-e);
  let whole = numerator / denominator;
  const twice = 2n * (numerator % denominator);
  if (twice > denominator || (twice === denominator && whole % 2n === 1n)) whole += 1n;
  const digits = whole.toString().padStart(3, '0');
  return `${sign}${digits.slice(0, -2)}.${digits.slice(-2)}`;
}

// Seeded, so that a failure can be replayed.
const next = seeded(seedText);
const patternOf = (value) => { float[0] = value; return bits[0]; };

const fixed = [0, 0x80000000, 1, 0x80000001, 0x7fffff, 0x800000, 0x7f7fffff, 0xff7fffff,
  0x7f800000, 0xff800000, 0x7fc00000, 0xffc00000, patternOf(6.25), patternOf(14.2)];
const kinds = [
  () => next(),
  // A length a beam can have: 0.01 ft to about 10^5 ft.
  () => patternOf(Math.exp((next() / 2 ** 32) * 23 - 4.6)) | (next() & 0x80000000),
  // 25/4 ft times an odd number is a half centimetre exactly.
  () => patternOf(6.25 * ((next() & 0x3ffff) | 1)) | (next() & 0x80000000),
  // The floats either side of such a tie.
  () => patternOf(6.25 * ((next() & 0x3ffff) | 1)) + (next() & 1 ? 1 : -1),
  // Subnormal and tiny.
  () => (next() & 0x807fffff),
];

let failed = 0;
let checked = 0;
const one = (pattern) => {
  pattern >>>= 0;
  const got = shown(pattern);
  const want = expected(pattern);
  checked++;
  if (got !== want && failed++ < 20) {
    console.log(`metres: FAILED: 0x${pattern.toString(16).padStart(8, '0')}: got ${got}, expected ${want}`);
  }
};
fixed.forEach(one);
for (let i = 0; i < count; i++) one(kinds[i % kinds.length]());
console.log(`metres: ${checked} lengths against exact rationals (seed ${seedText}), ${failed} differed`);
process.exit(failed === 0 ? 0 : 1);
