// The Smith chart (web/smith.js) as a pure function of the core's answer,
// under node's test runner:
//   node --test smith-test.mjs
// The answer is made here: reflections at the chart's landmarks, so that
// where each lands on the 340-unit drawing (centre 170, 160, radius 140)
// is known without the core.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { smithChart } from '../../web/smith.js';

const result = JSON.parse(readFileSync(new URL('fixtures/result-14.2.json', import.meta.url), 'utf8'));
// The feed from a short (Γ −1) through the match (0) to an open (+1), and
// the top of the chart (+j50 Ω, Γ j).
const answer = {
  smith: {
    antenna: [[-1, 0], [0, 0], [0, 1], [1, 0]],
    marks: [{ name: 'design', mhz: 14.1999998, u: 0, v: 0 }, { name: 'minimum', mhz: 14.6676, u: 0.2, v: -0.4 }],
    swr2_radius: 1 / 3,
  },
};
const pathOf = (chart, name) => chart.match(new RegExp(`<path class="${name}" d="([^"]*)"`))?.[1] ?? null;

test('the reflections land where the chart puts them', () => {
  const chart = smithChart(answer, result);
  assert.equal(pathOf(chart, 'swr50'), 'M30.0 160.0 L170.0 160.0 L170.0 20.0 L310.0 160.0');
  // The SWR 2 circle, |Γ| = 1/3, about the centre.
  assert.match(chart, /<circle class="swr-two" cx="170" cy="160" r="46\.7"\/>/);
  // 50 Ω's own resistance circle passes through the centre and the open.
  assert.match(chart, /<circle class="grid one" cx="240" cy="160" r="70"\/>/);
  // The design's mark at the match, the minimum's below the axis (capacitive).
  assert.match(chart, /<circle class="mark design" cx="170\.0" cy="160\.0" r="4"\/>/);
  assert.match(chart, /<circle class="mark minimum" cx="198\.0" cy="216\.0" r="4"\/>/);
  assert.match(chart, />design 14\.2<\/text>/);
  assert.match(chart, />lowest SWR 14\.6676<\/text>/);
});

test('a reactance arc runs inside the rim, from the rim to the open', () => {
  const chart = smithChart(answer, result);
  // +j1 leaves the rim at its top and bends toward the centre (sweep 0);
  // −j1 mirrors it below.
  assert.match(chart, /d="M170\.0 20\.0A140\.0 140\.0 0 0 0 310 160"/);
  assert.match(chart, /d="M170\.0 300\.0A140\.0 140\.0 0 0 1 310 160"/);
  assert.match(chart, />\+j1<\/text>/);
  assert.match(chart, />\u2212j1<\/text>/);
});

test('the rig end and the measured sweep, each only when the answer has it, each in the legend', () => {
  const bare = smithChart(answer, result);
  assert.equal(pathOf(bare, 'rig'), null);
  assert.equal(pathOf(bare, 'measured'), null);
  assert.doesNotMatch(bare, /at the rig/);
  const both = smithChart({ smith: { ...answer.smith, rig: [[0.1, 0.1], [0.2, 0]], measured: [[-0.5, 0]] } }, result);
  assert.equal(pathOf(both, 'rig'), 'M184.0 146.0 L198.0 160.0');
  assert.equal(pathOf(both, 'measured'), 'M100.0 160.0');
  assert.match(both, />at the rig<\/text>/);
  assert.match(both, />measured<\/text>/);
});

test('the chart says in words what it shows', () => {
  const chart = smithChart(answer, result);
  assert.match(chart, /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" class="plot smith" viewBox="0 0 340 338" role="img" /);
  assert.match(chart, /aria-label="Smith chart normalised to 50 \u03a9: the feed from 12\.780 to 15\.620 MHz, 51\.5 \u2212 j50\.0 \u03a9 at the design frequency; inside the circle the SWR is below 2"/);
});
