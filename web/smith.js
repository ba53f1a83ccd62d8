// The Smith chart of one design, normalised to 50 Ω: the simulated feed over
// the sweep, the feed seen at the rig end through the line chosen, and a
// measured sweep at the feed (as taken, or referred to it), as the
// reflections the core computed (simulation/shack.h); the design and target
// frequencies and the minimum marked, and the SWR 2 circle. A pure function
// from the core's answer to SVG text, as the other plots are (web/plots.js).
import { drawing, svg } from './markup.js';

const [cx, cy, radius] = [170, 160, 140];
const px = ([u, v]) => [cx + radius * u, cy - radius * v];
const at = (point) => px(point).map((value) => value.toFixed(1));
const path = (points) => points.map((point, i) => `${i ? 'L' : 'M'}${at(point).join(' ')}`).join(' ');

// The grid: circles of constant resistance and arcs of constant reactance,
// each in units of 50 Ω, the arcs from the rim to the right-hand end.
const resistances = [0.2, 0.5, 1, 2, 5];
const reactances = [0.2, 0.5, 1, 2, 5];
function grid() {
  const parts = [svg('circle', { class: 'rim', cx, cy, r: radius }),
    svg('line', { class: 'grid', x1: cx - radius, x2: cx + radius, y1: cy, y2: cy })];
  for (const r of resistances) {
    parts.push(svg('circle', { class: r === 1 ? 'grid one' : 'grid', cx: cx + (radius * r) / (1 + r), cy, r: radius / (1 + r) }));
    const [lx] = px([(r - 1) / (r + 1), 0]);
    parts.push(svg('text', { x: (lx + 2).toFixed(1), y: cy - 3, class: 'start small' }, String(r)));
  }
  for (const x of reactances) {
    for (const sign of [1, -1]) {
      // Where the reactance's circle meets the rim: the reflection of j·x.
      const d = x * x + 1;
      const rim = [(x * x - 1) / d, (sign * 2 * x) / d];
      const [rx, ry] = at(rim);
      parts.push(svg('path', { class: 'grid', d: `M${rx} ${ry}A${(radius / x).toFixed(1)} ${(radius / x).toFixed(1)} 0 0 ${sign > 0 ? 0 : 1} ${cx + radius} ${cy}` }));
      const [tx, ty] = px([rim[0] * 1.07, rim[1] * 1.07]);
      parts.push(svg('text', { x: tx.toFixed(1), y: (ty + 4).toFixed(1), class: 'middle small' }, `${sign > 0 ? '+' : '\u2212'}j${x}`));
    }
  }
  return parts;
}

const marks = { design: 'design', target: 'target', minimum: 'lowest SWR' };

// `answer` is the shack export's, `result` the simulated design's.
export function smithChart(answer, result) {
  const { smith } = answer;
  const parts = grid();
  parts.push(svg('circle', { class: 'swr-two', cx, cy, r: (radius * smith.swr2_radius).toFixed(1) }));
  parts.push(svg('text', { x: cx, y: (cy - radius * smith.swr2_radius - 4).toFixed(1), class: 'middle small' }, 'SWR 2'));
  if (smith.rig) parts.push(svg('path', { class: 'rig', d: path(smith.rig) }));
  if (smith.measured) parts.push(svg('path', { class: 'measured', d: path(smith.measured) }));
  parts.push(svg('path', { class: 'swr50', d: path(smith.antenna) }));
  smith.marks.forEach((mark, i) => {
    const [mx, my] = px([mark.u, mark.v]);
    parts.push(svg('circle', { class: `mark ${mark.name}`, cx: mx.toFixed(1), cy: my.toFixed(1), r: 4 }));
    parts.push(svg('text', { x: (mx + 7).toFixed(1), y: (my + 4 + 13 * i).toFixed(1), class: 'start' },
      `${marks[mark.name]} ${Number(mark.mhz.toPrecision(6))}`));
  });
  const legend = cy + radius + 24;
  const entries = [['swr50', 'feed'], ...(smith.rig ? [['rig', 'at the rig']] : []), ...(smith.measured ? [['measured', 'measured']] : [])];
  entries.forEach(([name, words], i) => {
    parts.push(svg('line', { class: name, x1: 20 + 110 * i, x2: 42 + 110 * i, y1: legend, y2: legend }));
    parts.push(svg('text', { x: 46 + 110 * i, y: legend + 4, class: 'start' }, words));
  });
  const sweep = result.sweep;
  const r = result.feed.r.toFixed(1);
  const x = `${result.feed.x < 0 ? '\u2212' : '+'} j${Math.abs(result.feed.x).toFixed(1)}`;
  return drawing({ class: 'plot smith', viewBox: `0 0 340 ${legend + 14}`, role: 'img',
    'aria-label': `Smith chart normalised to 50 \u03a9: the feed from ${sweep[0][0].toFixed(3)} to ` +
      `${sweep[sweep.length - 1][0].toFixed(3)} MHz, ${r} ${x} \u03a9 at the design frequency; ` +
      `inside the circle the SWR is below 2${smith.rig ? '; with the feed at the rig end' : ''}` +
      `${smith.measured ? '; with the measured sweep' : ''}` }, parts);
}
