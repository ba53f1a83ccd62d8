// What the simulation panel shows of one result of the core (its RESULT
// record, web/core.js): the plots as SVG text, the sentences and the
// figures for a machine to read, each a pure function of the result, so
// that node tests them without a browser.
import { drawing, svg } from './markup.js';

const fixed = (value, digits) => Number(value).toFixed(digits);
const mhz = (value) => fixed(value, value < 10 ? 4 : 3);
// The design frequency as the program holds it, to six digits: 14.1999998 is 14.2.
export const frequencyWords = (value) => String(Number(value.toPrecision(6)));
// Ohms in a sentence, never parted from their number where the line wraps.
const ohms = '\u00a0\u03a9';
// A reactance with its own sign: 51.50 − j50.03 Ω.
export const impedanceWords = (r, x) => `${fixed(r, 2)} ${x < 0 ? '\u2212' : '+'} j${fixed(Math.abs(x), 2)}${ohms}`;
// The height as it was asked: in metres, which the result holds, or in
// wavelengths of the design frequency, which only the request does.
const groundWords = (result, request) => {
  if (result.ground === 'free') return 'free space';
  const wavelengths = { 0.5: 'half a wavelength', 1: 'one wavelength' }[request.height_wavelengths] ?? `${request.height_wavelengths} wavelengths`;
  return `${result.height_m === null ? wavelengths : `${fixed(result.height_m, 1)} m`} over ${result.ground} ground`;
};

// The figures the element #simulated carries as data-* attributes.
export function figuresOf(result) {
  if (result.state !== 'done') return {};
  return {
    designMhz: result.design_mhz, targetMhz: result.target_mhz, designSwr: result.feed.swr50, designSwr70: result.feed.swr70,
    resistance: result.feed.r, reactance: result.feed.x, minimumMhz: result.minimum.mhz, minimumSwr: result.minimum.swr,
    gainDbi: result.lobe.gain_dbi, frontBackDb: result.lobe.front_back_db,
    ...(result.centre.text === null ? {} : { centreMhz: result.centre.text }),
  };
}

// The panel's words: the feed, the minimum, the centring (with the text of
// the frequency to design instead, or null) and the source; or, for a
// design that cannot be simulated, why, in the core's words. `request` is
// what the core was asked.
export function sentences(result, request = {}) {
  if (result.state !== 'done') return { status: `This design cannot be simulated: ${result.reason}.` };
  const design = frequencyWords(result.design_mhz);
  const target = frequencyWords(result.target_mhz);
  const { feed, lobe, minimum, span } = result;
  const offset = (minimum.mhz / result.design_mhz - 1) * 100;
  // Designed for F′, the minimum is said against the target it was for.
  const off = (minimum.mhz / result.target_mhz - 1) * 100;
  const against = target === design ? '' : Math.abs(off) < 0.05 ? `, on your ${target}`
    : `, ${fixed(Math.abs(off), 2)} % ${off > 0 ? 'above' : 'below'} your ${target}`;
  const below = span ? ` The SWR is below 2 from ${span.low_open ? 'below ' : ''}${mhz(span.low)} to ` +
    `${span.high_open ? 'above ' : ''}${mhz(span.high)} MHz.` : ' The SWR does not fall below 2 within 10 %.';
  const centre = result.centre.text === null
    ? { words: `No design centres the SWR minimum on ${target} MHz: ${result.centre.reason}.`, text: null }
    : { words: `To centre the SWR minimum on ${target} MHz, design for ${result.centre.text} MHz. `, text: result.centre.text };
  return {
    feed: `At ${design} MHz the feed impedance is ${impedanceWords(feed.r, feed.x)}: ` +
      `an SWR of ${fixed(feed.swr50, 2)} against 50${ohms} coax (${fixed(feed.swr70, 2)} against 70${ohms}); ` +
      `gain ${fixed(lobe.gain_dbi, 2)} dBi, front-to-back ${fixed(lobe.front_back_db, 2)} dB` +
      `${lobe.elevation_deg > 0 ? ` at ${lobe.elevation_deg}\u00b0 elevation` : ''}.`,
    minimum: `The lowest SWR, ${fixed(minimum.swr, 2)}, lies at ${mhz(minimum.mhz)} MHz` +
      `${against || ` (${offset >= 0 ? '+' : '\u2212'}${fixed(Math.abs(offset), 1)} %)`}, with a gain of ${fixed(minimum.gain_dbi, 2)} dBi ` +
      `and front-to-back ${fixed(minimum.front_back_db, 2)} dB.${below}`,
    centre,
    source: `Simulated by nec2c (NEC-2) in this page: ${result.diameter_mm} mm copper wire, ${groundWords(result, request)}. ` +
      'A simulation, not a measurement. nec2c is public domain, same as the original FORTRAN source.',
  };
}

// SWR against frequency, 1 to 5, the design frequency, the minimum and the
// span below 2 marked; against 50 Ω (column 1 of the sweep) and 70 Ω (2).
// With `measured` (the yard's reading of an analyser's file: points of MHz,
// R, X, SWR 50) its SWR is drawn over the simulated one, on an axis wide
// enough for both.
export function swrPlot(result, measured = null) {
  const [left, right, top, bottom] = [44, 390, 12, 170];
  const { sweep, minimum, span } = result;
  const seen = measured?.points ?? [];
  const low = Math.min(sweep[0][0], seen[0]?.[0] ?? Infinity);
  const high = Math.max(sweep[sweep.length - 1][0], seen.at(-1)?.[0] ?? -Infinity);
  const x = (f) => left + ((f - low) / (high - low)) * (right - left);
  // An SWR the file leaves infinite (null) is drawn at the top.
  const y = (swr) => bottom - ((Math.min(swr ?? 5, 5) - 1) / 4) * (bottom - top);
  const curve = (column) => sweep.map((point, i) => `${i ? 'L' : 'M'}${x(point[0]).toFixed(1)} ${y(point[column]).toFixed(1)}`).join(' ');
  const parts = [];
  for (const swr of [1, 2, 3, 4, 5]) {
    parts.push(svg('line', { class: swr === 2 ? 'grid two' : 'grid', x1: left, x2: right, y1: y(swr), y2: y(swr) }));
    parts.push(svg('text', { x: left - 6, y: y(swr) + 4, class: 'end' }, swr === 5 ? '5+' : String(swr)));
  }
  for (const [f, anchor] of [[low, 'start'], [result.design_mhz, 'middle'], [high, 'end']]) {
    parts.push(svg('text', { x: x(f), y: bottom + 16, class: anchor }, mhz(f)));
  }
  parts.push(svg('text', { x: right, y: bottom + 32, class: 'end' }, 'MHz'));
  if (span) parts.push(svg('rect', { class: 'span', x: x(span.low), width: x(span.high) - x(span.low), y: top, height: bottom - top }));
  parts.push(svg('line', { class: 'design', x1: x(result.design_mhz), x2: x(result.design_mhz), y1: top, y2: bottom }));
  parts.push(svg('path', { class: 'swr70', d: curve(2) }));
  parts.push(svg('path', { class: 'swr50', d: curve(1) }));
  parts.push(svg('circle', { class: 'minimum', cx: x(minimum.mhz), cy: y(minimum.swr), r: 4 }));
  const onLeft = x(minimum.mhz) > right - 130;
  parts.push(svg('text', { x: x(minimum.mhz) + (onLeft ? -8 : 8), y: y(minimum.swr) + 4, class: onLeft ? 'end' : 'start' },
    `lowest ${fixed(minimum.swr, 2)} at ${mhz(minimum.mhz)}`));
  const legend = bottom + 28;
  parts.push(svg('line', { class: 'swr50', x1: left, x2: left + 22, y1: legend, y2: legend }));
  parts.push(svg('text', { x: left + 26, y: legend + 4 }, 'SWR, 50 \u03a9'));
  parts.push(svg('line', { class: 'swr70', x1: left + 110, x2: left + 132, y1: legend, y2: legend }));
  parts.push(svg('text', { x: left + 136, y: legend + 4 }, '70 \u03a9'));
  parts.push(svg('text', { x: x(result.design_mhz) + 4, y: top + 30 }, 'design'));
  if (frequencyWords(result.target_mhz) !== frequencyWords(result.design_mhz)) {
    parts.push(svg('line', { class: 'target', x1: x(result.target_mhz), x2: x(result.target_mhz), y1: top, y2: bottom }));
    parts.push(svg('text', { x: x(result.target_mhz) + 4, y: top + 46 }, `target ${frequencyWords(result.target_mhz)}`));
  }
  if (measured) parts.push(...measuredParts(measured, x, y, bottom, legend));
  return drawing({ class: 'plot swr', viewBox: '0 0 400 210', role: 'img',
    'aria-label': `SWR against frequency from ${mhz(low)} to ${mhz(high)} MHz: lowest ` +
      `${fixed(minimum.swr, 2)} at ${mhz(minimum.mhz)} MHz, ${fixed(result.feed.swr50, 2)} at the design frequency` }, parts);
}

// The measured curve (at most some 600 points of it: a file may hold
// thousands), its minimum, its span below 2 as a bar on the axis, and its
// entry in the legend.
function measuredParts({ points, minimum, span }, x, y, bottom, legend) {
  const stride = Math.ceil(points.length / 600);
  const drawn = points.filter((point, i) => i % stride === 0 || i === points.length - 1);
  const parts = [svg('path', { class: 'measured', d: drawn.map((p, i) => `${i ? 'L' : 'M'}${x(p[0]).toFixed(1)} ${y(p[3]).toFixed(1)}`).join(' ') })];
  if (span) parts.push(svg('rect', { class: 'measured-span', x: x(span.low), width: x(span.high) - x(span.low), y: bottom - 5, height: 5 }));
  parts.push(svg('circle', { class: 'measured-minimum', cx: x(minimum.mhz), cy: y(minimum.swr), r: 4 }));
  parts.push(svg('text', { x: x(minimum.mhz), y: y(minimum.swr) - 9, class: 'middle' }, `measured ${fixed(minimum.swr, 2)} at ${mhz(minimum.mhz)}`));
  parts.push(svg('line', { class: 'measured', x1: 250, x2: 272, y1: legend, y2: legend }));
  parts.push(svg('text', { x: 276, y: legend + 4 }, 'measured'));
  return parts;
}

// The azimuth pattern at the main lobe's elevation, gain in dBi on rings
// 10 dB apart, 0° (the director's side) up.
export function patternPlot(result) {
  const [cx, cy, radius] = [200, 150, 120];
  const { azimuth, lobe } = result;
  const most = Math.max(...azimuth.map(([, gain]) => gain));
  const outer = Math.ceil(most / 5) * 5;
  const range = 30;
  const r = (gain) => (Math.max(0, gain - (outer - range)) / range) * radius;
  const point = (phi, gain) => {
    const angle = (phi * Math.PI) / 180;
    return [cx + r(gain) * Math.sin(angle), cy - r(gain) * Math.cos(angle)];
  };
  const parts = [];
  for (const ring of [0, 10, 20]) {
    parts.push(svg('circle', { class: 'grid', cx, cy, r: r(outer - ring) }));
    parts.push(svg('text', { x: cx + 4, y: cy - r(outer - ring) + 14 }, `${outer - ring} dBi`));
  }
  parts.push(svg('line', { class: 'grid', x1: cx, x2: cx, y1: cy - radius, y2: cy + radius }));
  parts.push(svg('line', { class: 'grid', x1: cx - radius, x2: cx + radius, y1: cy, y2: cy }));
  const outline = [...azimuth, azimuth[0]].map(([phi, gain], i) => {
    const [px, py] = point(phi, gain);
    return `${i ? 'L' : 'M'}${px.toFixed(1)} ${py.toFixed(1)}`;
  }).join(' ');
  parts.push(svg('path', { class: 'lobe', d: outline }));
  parts.push(svg('text', { x: cx, y: cy - radius - 8, class: 'middle' }, '0\u00b0 toward the director'));
  parts.push(svg('text', { x: cx, y: cy + radius + 18, class: 'middle' }, '180\u00b0'));
  return drawing({ class: 'plot pattern', viewBox: '0 0 400 300', role: 'img',
    'aria-label': `Azimuth pattern at ${lobe.elevation_deg}\u00b0 elevation: ${fixed(lobe.gain_dbi, 2)} dBi ` +
      `toward the director, front-to-back ${fixed(lobe.front_back_db, 2)} dB` }, parts);
}
