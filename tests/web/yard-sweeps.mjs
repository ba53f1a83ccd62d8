// What the yard's tests share: a beam built otherwise than its cut list,
// simulated by the page's own core under node (web/core.js, nec2c's module
// through the page's WASI host), and our own small Touchstone writer, to
// make the analyser files such a beam would give in each dialect.
import { readFileSync } from 'node:fs';
import { coreOf, runEngine, simulateCase } from '../../web/core.js';
import { ask } from '../../web/program.js';

export function yardOf(programPath, enginePath) {
  const program = new WebAssembly.Module(readFileSync(programPath));
  const core = coreOf(program);
  const engine = new WebAssembly.Module(readFileSync(enginePath));
  // The panel's request in free space, the core sweeping as it does there.
  const fields = { ground: 'free', diameter_mm: 2 };
  const simulate = (request) => simulateCase(core, { ...fields, ...request }, (deck) => runEngine(engine, deck));
  return {
    core,
    // One export of the core's, as the page asks it.
    ask: (name, request, ...numbers) => ask(core, name, request, ...numbers),
    // The design's exact wires from its cut list, in metres.
    wiresOf(typed) {
      const cut = ask(core, 'cut_list', { typed });
      const length = (wire) => cut.rows.find((row) => row.wire === wire).length_m;
      return { design_mhz: cut.design_mhz, leg_m: length('leg-a'), director_m: length('director'), spacing_m: length('spacing') };
    },
    // A typed design, swept ±10 % in free space, 2 mm wire, as the panel asks it.
    simulateTyped: (typed) => simulate({ typed, centre: false }),
    // Wires as built, swept ±10 % around `design_mhz` in free space, 2 mm wire.
    simulateWires: (wires, design_mhz) => simulate({ wires, design_mhz, centre: false }),
  };
}

// Our own writer: the points [MHz, R, X] of a feed as a Touchstone v1 file
// in the dialect asked: the frequency unit, S or Z (Z normalised to R, as
// version 1 has it), RI, MA or DB, the reference R, CR LF or LF, comments, a
// .s2p's four pairs with port 2 unmatched.
export function touchstone(points, { unit = 'MHz', parameter = 'S', format = 'RI', ohms = 50, crlf = false,
  comments = false, s2p = false, every = 1 } = {}) {
  const scale = { Hz: 1e6, kHz: 1e3, MHz: 1, GHz: 1e-3 }[unit];
  const pair = ([re, im]) => {
    if (format === 'RI') return `${re} ${im}`;
    const magnitude = Math.hypot(re, im);
    const angle = (Math.atan2(im, re) * 180) / Math.PI;
    return format === 'MA' ? `${magnitude} ${angle}` : `${20 * Math.log10(magnitude)} ${angle}`;
  };
  const value = (r, x) => {
    if (parameter === 'Z') return [r / ohms, x / ohms];
    const d = (r + ohms) ** 2 + x ** 2;
    return [(r * r - ohms * ohms + x * x) / d, (2 * x * ohms) / d];
  };
  const lines = [];
  if (comments) lines.push('! written by the yard test', '! as an analyser saves it');
  lines.push(`# ${unit} ${parameter} ${format} R ${ohms}`);
  points.forEach(([mhz, r, x], i) => {
    if (i % every !== 0) return;
    const first = pair(value(r, x));
    // Port 2 matched and its transmission 200 dB down (a magnitude of 0 has no dB).
    const rest = s2p ? ` ${pair([1e-10, 0])} ${pair([1e-10, 0])} ${pair([1e-10, 0])}` : '';
    lines.push(`${mhz * scale} ${first}${rest}${comments && i === 0 ? ' ! the first point' : ''}`);
  });
  return lines.join(crlf ? '\r\n' : '\n') + (crlf ? '\r\n' : '\n');
}

// The sweep of a core's result as points [MHz, R, X].
export const feedPoints = (result) => result.sweep.map(([mhz, , , r, x]) => [mhz, r, x]);

// Our own writer of the points [MHz, R, X] as an analyser's program exports
// them to CSV (tests/simulation/analyser_csv_test.cpp names each layout's
// source): AntScope2's "#Frequency(MHz);R;X" over comma-separated data;
// Copper Mountain's, its '!' comment naming the columns, in a locale of
// semicolons and decimal commas; LibreVNA's S11 real and imaginary in hertz,
// every value followed by its comma; and LibreVNA's VSWR alone.
export function analyserCsv(points, layout) {
  const s11 = (r, x) => { const d = (r + 50) ** 2 + x ** 2; return [(r * r - 2500 + x * x) / d, (100 * x) / d]; };
  const swr = (r, x) => { const g = Math.hypot(r - 50, x) / Math.hypot(r + 50, x); return (1 + g) / (1 - g); };
  const rows = {
    antscope: () => ['#Frequency(MHz);R;X', ...points.map(([mhz, r, x]) => `${mhz.toFixed(6)},${r.toFixed(2)},${x.toFixed(2)}`)].join('\r\n'),
    coppermountain: () => ['! COPPER MOUNTAIN TECHNOLOGIES, S5048', '! Date: 02.01.2027 17:30:00', '! Stimulus(Hz); S11 Re; S11 Im',
      ...points.map(([mhz, r, x]) => [(mhz * 1e6).toFixed(1), ...s11(r, x).map((v) => v.toFixed(12))].join(';').replaceAll('.', ','))].join('\n'),
    librevna: () => ['Frequency,S11_Real,S11_Imaginary,', ...points.map(([mhz, r, x]) => `${(mhz * 1e6).toPrecision(10)},${s11(r, x).map((v) => v.toPrecision(10)).join(',')},`)].join('\n'),
    vswr: () => ['Frequency,S11_VSWR,', ...points.map(([mhz, r, x]) => `${(mhz * 1e6).toPrecision(10)},${swr(r, x).toPrecision(10)},`)].join('\n'),
  };
  return `${rows[layout]()}\n`;
}
