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
// The height in metres, feet and wavelengths of the design frequency, as the core gives it.
const groundWords = (result) => (result.ground === 'free' ? 'free space'
  : `${fixed(result.height_m, 1)} m (${fixed(result.height_ft, 1)} ft, ${fixed(result.height_wavelengths, 3)} \u03bb) ` +
    `over ${result.ground} ground`);

// Where the headline figures are: the design frequency, or the target
// where the beam is designed for another frequency (F′), as the core asked them.
const figuresMhz = (result) => result.figures_mhz ?? result.design_mhz;
const atTarget = (result) => figuresMhz(result) !== result.design_mhz;

// The figures the element #simulated carries as data-* attributes.
export function figuresOf(result) {
  if (result.state !== 'done') return {};
  return {
    designMhz: result.design_mhz, targetMhz: result.target_mhz, figuresMhz: figuresMhz(result),
    designSwr: result.feed.swr50, designSwr70: result.feed.swr70,
    resistance: result.feed.r, reactance: result.feed.x, minimumMhz: result.minimum.mhz, minimumSwr: result.minimum.swr,
    gainDbi: result.lobe.gain_dbi, frontBackDb: result.lobe.front_back_db,
    ...(result.ground === 'free' ? {} : { heightM: result.height_m, takeoffDeg: result.lobe.elevation_deg }),
    ...(result.centre.text === null ? {} : { centreMhz: result.centre.text }),
    metal: result.wire.metal, insulationMm: result.wire.insulation_mm, insulationEr: result.wire.insulation_er,
  };
}

// The panel's words: the feed, the minimum, the centring (with the text of
// the frequency to design instead, or null) and the source; or, for a
// design that cannot be simulated, why, in the core's words; and under
// 0.1 wavelength a word on how far to trust it.
export function sentences(result) {
  if (result.state !== 'done') return { status: `This design cannot be simulated: ${result.reason}.` };
  const design = frequencyWords(result.design_mhz);
  const target = frequencyWords(result.target_mhz);
  const { feed, lobe, minimum, span } = result;
  // Designed for F′, the minimum is said against the target it was for, in the core's words.
  const against = minimum.against === null ? ` (${minimum.offset})` : `, ${minimum.against}`;
  const below = span ? ` The SWR is below 2 from ${span.low_open ? 'below ' : ''}${mhz(span.low)} to ` +
    `${span.high_open ? 'above ' : ''}${mhz(span.high)} MHz.` : ' The SWR does not fall below 2 within 10 %.';
  const centre = result.centre.text === null
    ? { words: `No design centres the SWR minimum on ${target} MHz: ${result.centre.reason}.`, text: null }
    : { words: `To centre the SWR minimum on ${target} MHz, design for ${result.centre.text} MHz. `, text: result.centre.text };
  // Designed for F′, the beam is for the target: its figures are there, the
  // design frequency's after them, named.
  const there = result.design_feed;
  const designed = atTarget(result) && there
    ? ` At the design frequency, ${design} MHz: ${impedanceWords(there.r, there.x)}, an SWR of ${fixed(there.swr50, 2)} against 50${ohms}.` : '';
  return {
    feed: `At ${atTarget(result) ? `your ${target}` : design} MHz the feed impedance is ${impedanceWords(feed.r, feed.x)}: ` +
      `an SWR of ${fixed(feed.swr50, 2)} against 50${ohms} coax (${fixed(feed.swr70, 2)} against 70${ohms}); ` +
      `gain ${fixed(lobe.gain_dbi, 2)} dBi, front-to-back ${fixed(lobe.front_back_db, 2)} dB` +
      `${result.ground !== 'free' ? ` at the take-off angle, ${lobe.elevation_deg}\u00b0`
        : lobe.elevation_deg > 0 ? ` at ${lobe.elevation_deg}\u00b0 elevation` : ''}.${designed}`,
    minimum: `The lowest SWR, ${fixed(minimum.swr, 2)}, lies at ${mhz(minimum.mhz)} MHz` +
      `${against}, with a gain of ${fixed(minimum.gain_dbi, 2)} dBi ` +
      `and front-to-back ${fixed(minimum.front_back_db, 2)} dB.${below}`,
    centre,
    low: result.height_uncertain
      ? `At ${fixed(result.height_wavelengths, 3)} \u03bb the figures are uncertain: the model is good to about 0.001 \u03bb ` +
        'over this ground, but real ground varies most where it matters most, under a low beam.' : null,
    source: `Simulated by nec2c (NEC-2) in this page: ${result.wire.words}, ${groundWords(result)}. ` +
      'A simulation, not a measurement. nec2c is public domain, same as the original FORTRAN source.',
  };
}

// The step of 3 to 8 round frequencies across `range`: 1, 2 or 5 times a power of ten.
export function roundStep(range) {
  const power = 10 ** Math.floor(Math.log10(range / 4));
  return [1, 2, 5, 10].map((m) => m * power).find((step) => range / step <= 8);
}

// SWR against frequency, 1 to 5, the design frequency, the minimum and the
// span below 2 marked; against 50 Ω (column 1 of the sweep) and 70 Ω (2).
// A label above its point, inside the plot, on whichever side has room,
// and a line further up (or down, at the top) while it would cover one
// already in `placed`, to which it is added. Its width is reckoned at
// 6.6 units a character, the plot's 12 px sans serif with room to spare.
function pointLabel(px, py, text, placed, [, right, top, bottom]) {
  const width = text.length * 6.6;
  const onLeft = px > right - width - 6;
  const x0 = onLeft ? px - 6 - width : px + 6;
  const above = Math.max(top + 12, py - 8);
  const covers = (baseline) => placed.some((other) => x0 < other.x0 + other.width && other.x0 < x0 + width && Math.abs(other.y - baseline) < 14);
  const tried = [0, -14, 14, -28, 28, -42, 42].map((shift) => above + shift).filter((baseline) => baseline >= top + 12 && baseline <= bottom - 2);
  const baseline = tried.find((candidate) => !covers(candidate)) ?? above;
  placed.push({ x0, width, y: baseline });
  return svg('text', { x: px + (onLeft ? -6 : 6), y: baseline, class: onLeft ? 'end' : 'start' }, text);
}

// With `measured` (the yard's reading of an analyser's file: points of MHz,
// R, X, SWR 50) its SWR is drawn over the simulated one, on an axis wide
// enough for both; with its `older` sweeps of the same design (web/history.js)
// each fainter the older it is. With `rig` (the shack's SWR at the rig end through the
// feed line: points of MHz and SWR 50) that curve is drawn beside the feed's.
export function swrPlot(result, measured = null, rig = null) {
  const [left, right, top, bottom] = [44, 390, 12, 170];
  const { sweep, minimum, span } = result;
  const seen = [measured?.points ?? [], ...(measured?.older ?? []).map((older) => older.points)].filter((points) => points.length);
  const low = Math.min(sweep[0][0], ...seen.map((points) => points[0][0]));
  const high = Math.max(sweep[sweep.length - 1][0], ...seen.map((points) => points.at(-1)[0]));
  const x = (f) => left + ((f - low) / (high - low)) * (right - left);
  // An SWR the file leaves infinite (null) is drawn at the top.
  const y = (swr) => bottom - ((Math.min(swr ?? 5, 5) - 1) / 4) * (bottom - top);
  const curve = (column) => sweep.map((point, i) => `${i ? 'L' : 'M'}${x(point[0]).toFixed(1)} ${y(point[column]).toFixed(1)}`).join(' ');
  const parts = [];
  for (const swr of [1, 2, 3, 4, 5]) {
    parts.push(svg('line', { class: swr === 2 ? 'grid two' : 'grid', x1: left, x2: right, y1: y(swr), y2: y(swr) }));
    parts.push(svg('text', { x: left - 6, y: y(swr) + 4, class: 'end' }, swr === 5 ? '5+' : String(swr)));
  }
  const step = roundStep(high - low);
  for (let at = Math.ceil(low / step); at * step <= high; at++) {
    parts.push(svg('line', { class: 'grid', x1: x(at * step), x2: x(at * step), y1: top, y2: bottom + 4 }));
    parts.push(svg('text', { x: x(at * step), y: bottom + 16, class: 'middle' }, fixed(at * step, Math.max(0, -Math.floor(Math.log10(step) + 1e-9)))));
  }
  parts.push(svg('text', { x: 12, y: (top + bottom) / 2, class: 'middle', transform: `rotate(-90 12 ${(top + bottom) / 2})` }, 'SWR'));
  parts.push(svg('text', { x: right, y: bottom + 32, class: 'end' }, 'MHz'));
  if (span) parts.push(svg('rect', { class: 'span', x: x(span.low), width: x(span.high) - x(span.low), y: top, height: bottom - top }));
  parts.push(svg('line', { class: 'design', x1: x(result.design_mhz), x2: x(result.design_mhz), y1: top, y2: bottom }));
  parts.push(svg('path', { class: 'swr70', d: curve(2) }));
  parts.push(svg('path', { class: 'swr50', d: curve(1) }));
  if (rig) parts.push(svg('path', { class: 'rig', d: rig.map((point, i) => `${i ? 'L' : 'M'}${x(point[0]).toFixed(1)} ${y(point[1]).toFixed(1)}`).join(' ') }));
  parts.push(svg('circle', { class: 'minimum', cx: x(minimum.mhz), cy: y(minimum.swr), r: 4 }));
  const placed = [];
  parts.push(pointLabel(x(minimum.mhz), y(minimum.swr), `lowest ${fixed(minimum.swr, 2)} at ${mhz(minimum.mhz)}`, placed, [left, right, top, bottom]));
  const legend = bottom + 28;
  parts.push(svg('line', { class: 'swr50', x1: left, x2: left + 22, y1: legend, y2: legend }));
  parts.push(svg('text', { x: left + 26, y: legend + 4 }, 'SWR, 50 \u03a9'));
  parts.push(svg('line', { class: 'swr70', x1: left + 110, x2: left + 132, y1: legend, y2: legend }));
  parts.push(svg('text', { x: left + 136, y: legend + 4 }, '70 \u03a9'));
  if (rig) {
    parts.push(svg('line', { class: 'rig', x1: left + 160, x2: left + 176, y1: legend, y2: legend }));
    parts.push(svg('text', { x: left + 179, y: legend + 4 }, 'rig'));
  }
  parts.push(svg('text', { x: x(result.design_mhz) + 4, y: top + 30 }, 'design'));
  if (frequencyWords(result.target_mhz) !== frequencyWords(result.design_mhz)) {
    parts.push(svg('line', { class: 'target', x1: x(result.target_mhz), x2: x(result.target_mhz), y1: top, y2: bottom }));
    parts.push(svg('text', { x: x(result.target_mhz) + 4, y: top + 46 }, `target ${frequencyWords(result.target_mhz)}`));
  }
  if (measured) parts.push(...measuredParts(measured, x, y, legend, placed, [left, right, top, bottom]));
  return drawing({ class: 'plot swr', viewBox: '0 0 400 210', role: 'img',
    'aria-label': `SWR against frequency from ${mhz(low)} to ${mhz(high)} MHz: lowest ` +
      `${fixed(minimum.swr, 2)} at ${mhz(minimum.mhz)} MHz, ${fixed(result.feed.swr50, 2)} at ${atTarget(result) ? 'the target' : 'the design frequency'}` }, parts);
}

// The measured curve (the points the reader chose to draw, web/exports.cpp),
// its minimum, its span below 2 as a bar on the axis, and its entry in the
// legend.
function measuredParts({ points, minimum, span, older = [], at_rig: atRig }, x, y, legend, placed, frame) {
  const bottom = frame[3];
  const path = (drawn) => drawn.map((p, i) => `${i ? 'L' : 'M'}${x(p[0]).toFixed(1)} ${y(p[3]).toFixed(1)}`).join(' ');
  // Oldest first, so that the newer lie over them; the oldest faintest.
  const parts = older.flatMap((sweep, i) => [svg('path', { class: `measured older age-${older.length - i}`, d: path(sweep.points) }),
    svg('circle', { class: `measured-minimum older age-${older.length - i}`, cx: x(sweep.minimum.mhz), cy: y(sweep.minimum.swr), r: 3 })]);
  parts.push(svg('path', { class: 'measured', d: path(points) }));
  // A sweep from the shack, referred to the feed: as taken at the rig too.
  if (atRig) parts.push(svg('path', { class: 'measured-rig', d: atRig.map((p, i) => `${i ? 'L' : 'M'}${x(p[0]).toFixed(1)} ${y(p[1]).toFixed(1)}`).join(' ') }));
  if (span) parts.push(svg('rect', { class: 'measured-span', x: x(span.low), width: x(span.high) - x(span.low), y: bottom - 5, height: 5 }));
  parts.push(svg('circle', { class: 'measured-minimum', cx: x(minimum.mhz), cy: y(minimum.swr), r: 4 }));
  parts.push(pointLabel(x(minimum.mhz), y(minimum.swr), `measured ${fixed(minimum.swr, 2)} at ${mhz(minimum.mhz)}`, placed, frame));
  parts.push(svg('line', { class: 'measured', x1: 250, x2: 272, y1: legend, y2: legend }));
  parts.push(svg('text', { x: 276, y: legend + 4 }, 'measured'));
  return parts;
}

// Gain in dBi on rings 10 dB apart, the outer ring the 5 dB above the
// most: the radius of a gain, and the rings with their labels, centred on
// (cx, cy); `half` draws the upper half of each ring only.
function rings(gains, cx, cy, radius, half) {
  const outer = Math.ceil(Math.max(...gains) / 5) * 5;
  const r = (gain) => (Math.max(0, gain - (outer - 30)) / 30) * radius;
  const parts = [0, 10, 20].flatMap((below) => {
    const at = r(outer - below);
    return [half ? svg('path', { class: 'grid', d: `M${cx - at} ${cy}A${at} ${at} 0 0 1 ${cx + at} ${cy}` }) : svg('circle', { class: 'grid', cx, cy, r: at }),
      svg('text', { x: cx + 4, y: cy - at + 14 }, `${outer - below} dBi`)];
  });
  return { r, outer, parts };
}
const path = (points) => points.map(([px, py], i) => `${i ? 'L' : 'M'}${px.toFixed(1)} ${py.toFixed(1)}`).join(' ');

// The azimuth pattern at the main lobe's elevation (over ground the
// take-off angle), 0° (the director's side) up.
export function patternPlot(result) {
  const [cx, cy, radius] = [200, 170, 120];
  const { azimuth, lobe } = result;
  const { r, parts } = rings(azimuth.map(([, gain]) => gain), cx, cy, radius, false);
  const point = (phi, gain) => {
    const angle = (phi * Math.PI) / 180;
    return [cx + r(gain) * Math.sin(angle), cy - r(gain) * Math.cos(angle)];
  };
  parts.push(svg('line', { class: 'grid', x1: cx, x2: cx, y1: cy - radius, y2: cy + radius }));
  parts.push(svg('line', { class: 'grid', x1: cx - radius, x2: cx + radius, y1: cy, y2: cy }));
  parts.push(svg('path', { class: 'lobe', d: path([...azimuth, azimuth[0]].map(([phi, gain]) => point(phi, gain))) }));
  const caption = `Azimuth pattern at ${lobe.elevation_deg}\u00b0 elevation${atTarget(result) ? `, ${frequencyWords(figuresMhz(result))} MHz` : ''}`;
  parts.push(svg('text', { x: cx, y: 16, class: 'middle caption' }, caption));
  parts.push(svg('text', { x: cx, y: cy - radius - 8, class: 'middle' }, '0\u00b0 toward the director'));
  parts.push(svg('text', { x: cx, y: cy + radius + 18, class: 'middle' }, '180\u00b0'));
  parts.push(svg('text', { x: cx + radius + 6, y: cy + 4, class: 'start' }, '90\u00b0'));
  parts.push(svg('text', { x: cx - radius - 6, y: cy + 4, class: 'end' }, '270\u00b0'));
  return drawing({ class: 'plot pattern', viewBox: '0 0 400 320', role: 'img',
    'aria-label': `${caption}: ${fixed(lobe.gain_dbi, 2)} dBi ` +
      `toward the director, front-to-back ${fixed(lobe.front_back_db, 2)} dB` }, parts);
}

// Over ground, the gain against elevation, 0 to 90°, toward the director
// on the right and away from it on the left; the take-off angle marked.
export function elevationPlot(result) {
  const [cx, cy, radius] = [200, 200, 150];
  const { elevation, lobe } = result;
  const { r, outer, parts } = rings(elevation.flatMap(([, forward, back]) => [forward, back]), cx, cy, radius, true);
  const toward = (degrees, gain, side) => {
    const angle = (degrees * Math.PI) / 180;
    return [cx + side * r(gain) * Math.cos(angle), cy - r(gain) * Math.sin(angle)];
  };
  for (const degrees of [0, 30, 60, 90, 120, 150, 180]) {
    const [x2, y2] = toward(degrees, outer, 1);
    parts.push(svg('line', { class: 'grid', x1: cx, y1: cy, x2: x2.toFixed(1), y2: y2.toFixed(1) }));
  }
  const outline = [...elevation.map(([degrees, forward]) => toward(degrees, forward, 1)),
    ...[...elevation].reverse().map(([degrees, , back]) => toward(degrees, back, -1))];
  parts.push(svg('path', { class: 'lobe', d: `${path([[cx, cy], ...outline])}Z` }));
  const [tx, ty] = toward(lobe.elevation_deg, outer, 1);
  parts.push(svg('line', { class: 'takeoff', x1: cx, y1: cy, x2: tx.toFixed(1), y2: ty.toFixed(1) }));
  parts.push(svg('text', { x: (tx - 4).toFixed(1), y: (ty - 6).toFixed(1), class: 'end' }, `take-off ${lobe.elevation_deg}\u00b0`));
  parts.push(svg('text', { x: cx, y: 16, class: 'middle caption' }, `Elevation pattern${atTarget(result) ? `, ${frequencyWords(figuresMhz(result))} MHz` : ''}`));
  parts.push(svg('text', { x: cx, y: cy - radius - 6, class: 'middle' }, '90\u00b0'));
  parts.push(svg('text', { x: cx + radius, y: cy + 16, class: 'end' }, '0\u00b0 toward the director'));
  parts.push(svg('text', { x: cx - radius, y: cy + 16, class: 'start' }, 'away 0\u00b0'));
  return drawing({ class: 'plot elevation', viewBox: '0 0 400 225', role: 'img',
    'aria-label': `Elevation pattern: take-off angle ${lobe.elevation_deg}\u00b0, ${fixed(lobe.gain_dbi, 2)} dBi toward the director, ` +
      `front-to-back ${fixed(lobe.front_back_db, 2)} dB there` }, parts);
}
