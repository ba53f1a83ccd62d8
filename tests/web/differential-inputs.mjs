// Inputs for the differential run of the module against the native program,
// one per line as base64 (an input may hold any byte):
//   node differential-inputs.mjs COUNT SEED DIRECTORY... > inputs
// Every file in the DIRECTORYs (the reader's fuzz corpus, the golden cases),
// the reader's edge texts and every fault, then COUNT more, seeded: random
// single-precision bit patterns in several spellings, typical frequencies,
// and short random texts of the characters a number is made of.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

import { seeded } from './seeded.mjs';

const [countText, seedText, ...directories] = process.argv.slice(2);
const next = seeded(seedText);
const below = (n) => next() % n;
const pick = (list) => list[below(list.length)];

const inputs = [];
const add = (input) => inputs.push(Buffer.isBuffer(input) ? input : Buffer.from(input, 'latin1'));

for (const directory of directories) {
  for (const name of readdirSync(directory).sort()) {
    const path = join(directory, name);
    if (statSync(path).isFile() && !/\.(out|err|status)$/.test(name)) add(readFileSync(path));
  }
}
const edges = ['', '\n', '   ', '\n\n\t\r\v\f', '-', '+', '.', '+.', '-.', 'e5', '1e', '1e+', '1e-', '12e\n',
  '14.2.3\n', '.5\n', '5.\n', '+INF\n', '-INF\n', 'INF\n', 'inf\n', '+inf\n', '+NAN\n', '-NAN\n', 'NAN\n',
  '+IN\n', '+NA\n', '+INFINITY\n', '-x\n', '0x10\n', '1e4932\n', '1e4933\n', '2e4932\n', '1.2e4932\n',
  '1e-4932\n', '1e-4933\n', '0e99999\n', '1e40\n', '3.4028235e38\n', '3.4028236e38\n', '1e-50\n',
  '0\n', '-0\n', '0.0\n', '0e5\n', '-0.000\n', 'fourteen\n', '1e-37\n', '-1e-37\n', '2.7506567809241528e-36\n',
  '2.7506569602903562e-36\n', '1.3753283904620764e-36\n', '1e-45\n', '1.4e-45\n', '14.2', '14.2\r\n',
  ' 14.2 MHz\n', '7.15\n', '11.75\n', '936\n', '-14.2\n', '1' + '0'.repeat(40) + '\n',
  '0.' + '0'.repeat(60) + '1\n', '9'.repeat(19) + '\n', '1'.repeat(32766) + '\n', '1'.repeat(32767) + '\n',
  '1'.repeat(32768) + '\n', '\n'.repeat(40000) + '14.2\n', '\xff14.2\n', '\x0014.2\n'];
edges.forEach(add);

const bits = new Uint32Array(1);
const float = new Float32Array(bits.buffer);
// The exact decimal value of a finite float, every digit.
function exact(value) {
  float[0] = value;
  const pattern = bits[0];
  const biased = (pattern >>> 23) & 0xff;
  const fraction = pattern & 0x7fffff;
  const m = BigInt(biased === 0 ? fraction : fraction | 0x800000);
  const e = biased === 0 ? -149 : biased - 150;
  const sign = pattern >>> 31 ? '-' : '';
  if (e >= 0) return sign + (m << BigInt(e)).toString();
  const digits = (m * 5n ** BigInt(-e)).toString().padStart(-e + 1, '0');
  return `${sign}${digits.slice(0, e)}.${digits.slice(e)}`;
}
const spellings = [
  (v) => String(v),
  (v) => v.toPrecision(9),
  (v) => v.toExponential(20),
  (v) => exact(v),
  (v) => `  \n\t${v.toPrecision(7)} MHz`,
  (v) => (v < 0 ? '-' : '+') + '000' + Math.abs(v).toExponential(8).replace('e', 'E'),
];
function spelled(pattern) {
  bits[0] = pattern;
  const v = float[0];
  if (Number.isNaN(v)) return pattern >>> 31 ? '-NAN' : '+NAN';
  if (!Number.isFinite(v)) return v < 0 ? '-INF' : '+INF';
  return pick(spellings)(v);
}
const alphabet = '0123456789..++--eEINFA \n\t\r';
const count = Number(countText);
for (let i = 0; i < count; i++) {
  switch (i % 10) {
    case 0: case 1: case 2: case 3:
      add(spelled(next()) + '\n');
      break;
    case 4: case 5: case 6: {
      const band = pick([[1.8, 2], [3.5, 4], [7, 7.3], [10.1, 10.15], [14, 14.35], [18.068, 18.168],
        [21, 21.45], [24.89, 24.99], [28, 29.7], [50, 54], [144, 148], [430, 440]]);
      const value = band[0] + (next() / 2 ** 32) * (band[1] - band[0]);
      add(value.toFixed(below(5)) + pick(['\n', '\r\n', '', ' MHz\n']));
      break;
    }
    default: {
      let text = '';
      for (let n = 1 + below(24); n > 0; n--) text += alphabet[below(alphabet.length)];
      add(text);
    }
  }
}
process.stdout.write(inputs.map((input) => input.toString('base64')).join('\n') + '\n');
