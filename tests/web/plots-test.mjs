// The panel's plots and sentences (web/plots.js) as pure functions of one
// result of the core, under node's test runner:
//   node --test plots-test.mjs
// The fixture is a result of 14.2 MHz in free space, cut to four sweep
// points and four directions, with the SWR against 70 ohms unlike the one
// against 50 ohms so that a swap shows.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { escaped, svg } from '../../web/markup.js';
import { elevationPlot, figuresOf, impedanceWords, patternPlot, roundStep, sentences, swrPlot } from '../../web/plots.js';

const fixture = JSON.parse(readFileSync(new URL('fixtures/result-14.2.json', import.meta.url), 'utf8'));
const withFeed = (feed) => ({ ...fixture, feed: { ...fixture.feed, ...feed } });
// The path of class `name` in a plot, as its points' y.
const heights = (plot, name) => plot.match(new RegExp(`class="${name}" d="([^"]*)"`))[1].split(/[ML]/).filter(Boolean)
  .map((point) => Number(point.trim().split(' ')[1]));

test('the reactance keeps its own sign, and none is shown for none', () => {
  for (const [x, words] of [[-50.029, '51.50 \u2212 j50.03\u00a0\u03a9'], [50.029, '51.50 + j50.03\u00a0\u03a9'],
    [0, '51.50 + j0.00\u00a0\u03a9'], [-0.001, '51.50 \u2212 j0.00\u00a0\u03a9']]) {
    assert.equal(impedanceWords(51.5, x), words, `x = ${x}`);
    assert.ok(sentences(withFeed({ x })).feed.includes(`is ${words}:`), `x = ${x}: ${sentences(withFeed({ x })).feed}`);
  }
});

test('the SWR against 50 ohms and against 70 ohms each where it is said and carried', () => {
  const words = sentences(fixture);
  // No breaking space between a number and its ohms, where the line may wrap.
  assert.match(words.feed, /^At 14\.2 MHz the feed impedance is .*an SWR of 2\.70 against 50\u00a0\u03a9 coax \(2\.60 against 70\u00a0\u03a9\)/);
  assert.doesNotMatch(Object.values(words).filter((text) => typeof text === 'string').join(' '), /\d+ \u03a9/);
  const figures = figuresOf(fixture);
  assert.equal(figures.designSwr, 2.7);
  assert.equal(figures.designSwr70, 2.6);
  assert.equal(figures.centreMhz, '13.7473');
  const plot = swrPlot(fixture);
  // 1 to 5 over y 170 to 12: SWR 2.7 at 102.85, 2.6 at 106.8.
  assert.equal(heights(plot, 'swr50')[1], 102.8);
  assert.equal(heights(plot, 'swr70')[1], 106.8);
  assert.match(plot, /aria-label="SWR against frequency from 12\.780 to 15\.620 MHz: lowest 1\.30 at 14\.601 MHz, 2\.70 at the design frequency"/);
});

test('the minimum, the span and the centring in words', () => {
  const words = sentences(fixture);
  assert.equal(words.minimum, 'The lowest SWR, 1.30, lies at 14.601 MHz (+2.8 %), with a gain of 6.00 dBi and front-to-back 10.10 dB.' +
    ' The SWR is below 2 from 14.370 to 15.100 MHz.');
  assert.deepEqual(words.centre, { words: 'To centre the SWR minimum on 14.2 MHz, design for 13.7473 MHz. ', text: '13.7473' });
  const open = sentences({ ...fixture, span: { ...fixture.span, low_open: true }, centre: { text: null, reason: 'the designs tried put it no nearer than 14.3 MHz' } });
  assert.match(open.minimum, /from below 14\.370 to 15\.100 MHz\.$/);
  assert.deepEqual(open.centre, { words: 'No design centres the SWR minimum on 14.2 MHz: the designs tried put it no nearer than 14.3 MHz.', text: null });
  assert.match(sentences({ ...fixture, span: null }).minimum, /does not fall below 2 within 10 %\.$/);
});

test('designed for F\u2032, the figures are at the target, the design frequency\'s named after them', () => {
  const designedOff = { ...fixture, design_mhz: 13.7473, target_mhz: 14.2, figures_mhz: 14.2,
    design_feed: { r: 30.1, x: -80.2, swr50: 4.1, swr70: 3.9 } };
  const words = sentences(designedOff);
  assert.match(words.feed, /^At your 14\.2 MHz the feed impedance is 51\.50 \u2212 j50\.03\u00a0\u03a9: an SWR of 2\.70 against 50/);
  assert.match(words.feed, / At the design frequency, 13\.7473 MHz: 30\.10 \u2212 j80\.20\u00a0\u03a9, an SWR of 4\.10 against 50\u00a0\u03a9\.$/);
  const figures = figuresOf(designedOff);
  assert.deepEqual([figures.figuresMhz, figures.resistance, figures.designSwr, figures.designMhz], [14.2, designedOff.feed.r, 2.7, 13.7473]);
  assert.match(patternPlot(designedOff), />Azimuth pattern at 0\u00b0 elevation, 14\.2 MHz</);
  assert.match(swrPlot(designedOff), /2\.70 at the target"/);
  // A typed design's figures stay at its design frequency, with nothing after them.
  assert.equal(figuresOf(fixture).figuresMhz, fixture.design_mhz);
  assert.doesNotMatch(sentences({ ...fixture, figures_mhz: fixture.design_mhz, design_feed: null }).feed, /design frequency/);
});

test('the pattern goes once round and back to its start, toward the director up', () => {
  const plot = patternPlot(fixture);
  assert.match(plot, /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" class="plot pattern" viewBox="0 0 400 320" role="img" aria-label="Azimuth pattern at 0\u00b0 elevation: 5\.10 dBi toward the director, front-to-back 6\.20 dB">/);
  const outline = plot.match(/class="lobe" d="([^"]*)"/)[1];
  assert.equal(outline.split(/[ML]/).filter(Boolean).length, fixture.azimuth.length + 1);
  // 5.1 dBi on an outer ring of 10 dBi, 30 dB deep: 0.837 of the radius up from the centre.
  assert.ok(outline.startsWith('M200.0 69.6'), outline);
  // Its caption the elevation it was taken at, and the four quarters named.
  assert.match(plot, />Azimuth pattern at 0\u00b0 elevation</);
  for (const quarter of ['0\u00b0 toward the director', '90\u00b0', '180\u00b0', '270\u00b0']) assert.ok(plot.includes(`>${quarter}<`), quarter);
});

test('a design that cannot be modelled says so first, the detail after, and carries no figures', () => {
  const result = { state: 'unmodelled', reason: 'too small to model: the wire is 2 mm thick and the elements 0.0 m long' };
  assert.equal(sentences(result).status,
    'This design cannot be simulated: too small to model: the wire is 2 mm thick and the elements 0.0 m long.');
  assert.deepEqual(figuresOf(result), {});
});

// Over ground at 10 m, the take-off angle 28°, with a few elevation rows.
// The core gives the height in each unit and its word on a low one
// (tests/simulation/choices_test.cpp).
const atHeight = (metres, feet, wavelengths, uncertain = false) => ({ height_m: metres, height_ft: feet,
  height_wavelengths: wavelengths, height_uncertain: uncertain });
const overGround = { ...fixture, ground: 'average', ...atHeight(10, 32.8084, 0.47366), design_mhz: 14.1999998,
  lobe: { elevation_deg: 28, azimuth_deg: 0, gain_dbi: 9.23, front_back_db: 5.43 },
  elevation: [[1, -12, -16], [28, 9.23, 3.8], [60, 2, 4], [90, -1, -1]] };

test('over ground the source names the height in metres, feet and wavelengths, and the ground', () => {
  assert.match(sentences(overGround).source, /2 mm copper wire, 10\.0 m \(32\.8 ft, 0\.474 \u03bb\) over average ground\./);
  assert.match(sentences({ ...overGround, ...atHeight(10.556, 34.6325, 0.5) }).source, /10\.6 m \(34\.6 ft, 0\.500 \u03bb\) over average ground/);
  assert.match(sentences(fixture).source, /2 mm copper wire, free space\./);
  assert.match(sentences(overGround).feed, /gain 9\.23 dBi, front-to-back 5\.43 dB at the take-off angle, 28\u00b0\.$/);
});

test('over ground the figures carry the height and the take-off angle; in free space they do not', () => {
  assert.deepEqual([figuresOf(overGround).heightM, figuresOf(overGround).takeoffDeg, figuresOf(overGround).gainDbi], [10, 28, 9.23]);
  assert.ok(!('heightM' in figuresOf(fixture)) && !('takeoffDeg' in figuresOf(fixture)));
});

test('under a tenth of a wavelength, as the core says, the figures are said to be uncertain', () => {
  for (const [height, said] of [[atHeight(2.0, 6.56, 0.09473, true), true], [atHeight(2.12, 6.96, 0.10042), false],
    [atHeight(10, 32.8, 0.474), false]]) {
    const words = sentences({ ...overGround, ...height });
    assert.equal(words.low !== null, said, `${height.height_m} m: ${words.low}`);
    if (said) assert.match(words.low, /^At 0\.095 \u03bb the figures are uncertain: the model is good to about 0\.001 \u03bb/);
  }
  assert.equal(sentences(fixture).low, null);
});

test('the elevation plot: forward on the right, back on the left, the take-off angle marked', () => {
  const plot = elevationPlot(overGround);
  assert.match(plot, /class="plot elevation" viewBox="0 0 400 225" role="img" aria-label="Elevation pattern: take-off angle 28\u00b0, 9\.23 dBi toward the director, front-to-back 5\.43 dB there"/);
  const points = plot.match(/class="lobe" d="([^"]*)"/)[1].replace(/Z$/, '').split(/[ML]/).filter(Boolean).map((p) => p.trim().split(' ').map(Number));
  // From the centre (200, 200) out over the forward rows and back over the rear ones.
  assert.deepEqual(points[0], [200, 200]);
  assert.equal(points.length, 1 + 2 * overGround.elevation.length);
  assert.ok(points.slice(1, 5).every(([x]) => x >= 200) && points.slice(5).every(([x]) => x <= 200), JSON.stringify(points));
  // 9.23 dBi on an outer ring of 10 dBi at 28°: the outline's forward peak, 0.974 of 150 from the centre.
  const [px, py] = points[2];
  assert.ok(Math.abs(Math.hypot(px - 200, 200 - py) - 146.15) < 0.1 && Math.abs(Math.atan2(200 - py, px - 200) * 180 / Math.PI - 28) < 0.05, `${px} ${py}`);
  const [, x2, y2] = plot.match(/class="takeoff" x1="200" y1="200" x2="([^"]*)" y2="([^"]*)"/).map(Number);
  assert.ok(Math.abs(Math.atan2(200 - y2, x2 - 200) * 180 / Math.PI - 28) < 0.05, `${x2} ${y2}`);
  assert.match(plot, />take-off 28\u00b0</);
});

test('the SWR plot: round frequencies on its axis, its title, the minimum\'s label inside', () => {
  for (const [range, step] of [[2.84, 0.5], [0.368, 0.05], [5.7, 1], [1.42, 0.2], [0.0568, 0.01]]) assert.equal(roundStep(range), step, `${range} MHz`);
  const plot = swrPlot(fixture);
  const ticks = [...plot.matchAll(/<text x="[^"]*" y="186" class="middle">([^<]*)</g)].map((match) => match[1]);
  assert.deepEqual(ticks, ['13.0', '13.5', '14.0', '14.5', '15.0', '15.5']);
  assert.match(plot, /transform="rotate\(-90 12 91\)">SWR</);
  // A minimum of 1.0 sits on the axis: its label stays above it.
  const low = swrPlot({ ...fixture, minimum: { ...fixture.minimum, swr: 1 } });
  const [, labelY] = low.match(/<text x="[^"]*" y="([^"]*)" class="(?:start|end)">lowest 1\.00/);
  assert.ok(Number(labelY) <= 170 - 8, labelY);
});

test('markup escapes what would end an attribute or begin an element', () => {
  assert.equal(escaped('a<b & "c"'), 'a&lt;b &amp; &quot;c&quot;');
  assert.equal(svg('text', { x: 1, 'aria-label': '"<' }, 'R < 5 & X'), '<text x="1" aria-label="&quot;&lt;">R &lt; 5 &amp; X</text>');
  assert.equal(svg('line', { x1: 0 }), '<line x1="0"/>');
});

test('designed for F′, the minimum is said against the target and the plot marks it', () => {
  // The words against the target are the core's (tests/simulation/case_test.cpp).
  const centred = { ...fixture, design_mhz: 13.7473, target_mhz: 14.2,
    minimum: { ...fixture.minimum, mhz: 14.2021, on_target: true, against: 'on your 14.2', offset: '+3.3 %' } };
  assert.match(sentences(centred).minimum, /lies at 14\.202 MHz, on your 14\.2, with/);
  assert.match(sentences({ ...centred, minimum: { ...centred.minimum, mhz: 14.3, on_target: false, against: '0.70 % above your 14.2' } }).minimum,
    /lies at 14\.300 MHz, 0\.70 % above your 14\.2, with/);
  assert.match(swrPlot(centred), /class="target"/);
  assert.doesNotMatch(swrPlot(fixture), /class="target"/);
  assert.equal(figuresOf(centred).targetMhz, 14.2);
});

test('a measured sweep is drawn over the simulated one, on an axis wide enough for both', () => {
  const low = fixture.sweep[0][0];
  const measured = { points: [[low - 1, 40, -30, 3], [low, 45, -5, 1.2], [low + 0.5, 50, 20, null]], minimum: { mhz: low, swr: 1.2 }, span: { low: low - 0.5, high: low + 0.2 } };
  const plot = swrPlot(fixture, measured);
  // The axis starts at the measured sweep's first point, and an infinite SWR is drawn at the top (5).
  assert.ok(plot.includes(`from ${(low - 1).toFixed(3)} to`), plot);
  const ys = heights(plot, 'measured');
  assert.equal(ys.length, 3);
  assert.equal(ys[2], Math.min(...heights(plot, 'swr50'), ...ys));
  assert.match(plot, /class="measured-minimum"/);
  assert.match(plot, /class="measured-span"/);
  assert.match(plot, /measured 1\.20 at /);
});

test('the measured minimum\'s label clears the simulated one\'s, wherever the two minima lie', () => {
  // Each label's box, from its baseline, anchor and 6.6 units a character.
  const boxes = (plot) => [...plot.matchAll(/<text x="([^"]*)" y="([^"]*)" class="(start|end)">((?:lowest|measured) [^<]*)</g)]
    .map(([, x, y, anchor, text]) => ({ x0: anchor === 'end' ? Number(x) - text.length * 6.6 : Number(x), width: text.length * 6.6, y: Number(y), text }));
  const { mhz, swr } = fixture.minimum;
  for (const [offset, measuredSwr] of [[0.3, swr], [0, swr], [-0.05, swr + 0.05], [0.02, 1], [0.3, 4.9]]) {
    const at = mhz + offset;
    const measured = { points: [[at - 1, 50, 0, 3], [at, 50, 0, measuredSwr], [at + 1, 50, 0, 3]], minimum: { mhz: at, swr: measuredSwr }, span: null };
    const [lowest, seen] = boxes(swrPlot(fixture, measured));
    assert.ok(lowest && seen, `${offset}`);
    const apart = lowest.x0 + lowest.width <= seen.x0 || seen.x0 + seen.width <= lowest.x0 || Math.abs(lowest.y - seen.y) >= 14;
    assert.ok(apart, `${offset} MHz, SWR ${measuredSwr}: ${JSON.stringify([lowest, seen])}`);
    for (const box of [lowest, seen]) assert.ok(box.y >= 24 && box.y <= 168, JSON.stringify(box));
  }
});

// The SWR plot's frame (its horizontal grid lines' ends) and its frequency
// ticks, each with its label's value and its line's x.
function axisOf(plot) {
  const [, left, right] = plot.match(/<line class="grid two" x1="([^"]*)" x2="([^"]*)"/).map(Number);
  const xs = [...plot.matchAll(/<line class="grid" x1="([^"]*)" x2="\1" y1="[^"]*" y2="[^"]*"\/>/g)].map((match) => Number(match[1]));
  const labels = [...plot.matchAll(/<text x="([^"]*)" y="186" class="middle">([^<]*)</g)].map((match) => ({ x: Number(match[1]), value: Number(match[2]) }));
  assert.deepEqual(xs, labels.map((label) => label.x), 'each tick has its label');
  // Where a frequency falls, from the first and last ticks.
  const [first, last] = [labels[0], labels.at(-1)];
  const xOf = (mhz) => first.x + ((mhz - first.value) / (last.value - first.value)) * (last.x - first.x);
  return { left, right, ticks: labels, xOf };
}
const lineX = (plot, name) => Number(plot.match(new RegExp(`<line class="${name}" x1="([^"]*)"`))?.[1]);

test('designed for F\u2032, the design line stands at the design frequency and the target line at the target', () => {
  const centred = { ...fixture, design_mhz: 13.7473, target_mhz: 14.2,
    minimum: { ...fixture.minimum, mhz: 14.2021, on_target: true, against: 'on your 14.2', offset: '+3.3 %' } };
  for (const result of [centred, fixture]) {
    const plot = swrPlot(result);
    const { xOf } = axisOf(plot);
    assert.ok(Math.abs(lineX(plot, 'design') - xOf(result.design_mhz)) < 0.01, `design ${result.design_mhz}: at x ${lineX(plot, 'design')}`);
    assert.ok(Math.abs(Number(plot.match(/<text x="([^"]*)" y="[^"]*">design</)[1]) - 4 - xOf(result.design_mhz)) < 0.01, 'the word "design" beside its line');
  }
  const plot = swrPlot(centred);
  const { xOf } = axisOf(plot);
  assert.ok(Math.abs(lineX(plot, 'target') - xOf(14.2)) < 0.01, `target at x ${lineX(plot, 'target')}, 14.2 MHz at ${xOf(14.2)}`);
  assert.ok(Math.abs(Number(plot.match(/<text x="([^"]*)" y="[^"]*">target 14\.2</)[1]) - 4 - xOf(14.2)) < 0.01, 'the words "target 14.2" beside its line');
});

test('the SWR plot\'s frequency ticks lie inside its frame and cover it, on every band', () => {
  // Each band's sweep as the page asks for it: ±10 % of the design
  // frequency in single precision, in free space 201 points, over ground
  // 41; nec2c prints each frequency to five digits.
  for (const band of [1.9, 3.8, 7.15, 14.2, 21.2, 50.1, 146]) {
    for (const [step, count] of [[0.1, 201], [0.5, 41]]) {
      const design = Math.fround(band);
      const sweep = Array.from({ length: count }, (_, i) => {
        const mhz = Number((design * 0.9 + (design * step / 100) * i).toPrecision(5));
        const swr = 1.2 + 40 * (mhz / design - 1.02) ** 2;
        return [mhz, swr, swr + 0.1, 50, 0];
      });
      const result = { ...fixture, design_mhz: design, target_mhz: band, sweep, minimum: { ...fixture.minimum, mhz: design * 1.02 }, span: null };
      const { left, right, ticks } = axisOf(swrPlot(result));
      const named = `${band} MHz, ${count} points: ${ticks.map((tick) => `${tick.value} at ${tick.x}`).join(', ')}`;
      assert.ok(ticks.length >= 3 && ticks.length <= 9, named);
      for (const tick of ticks) assert.ok(tick.x >= left && tick.x <= right, named);
      const apart = ticks[1].x - ticks[0].x;
      assert.ok(ticks[0].x - left < apart && right - ticks.at(-1).x < apart, `a tick is missing at an end: ${named}`);
    }
  }
});

test('the SWR at the rig end is drawn beside the feed\'s only when given', () => {
  assert.equal(swrPlot(fixture).includes('class="rig"'), false);
  const rig = fixture.sweep.map(([mhz]) => [mhz, 1.5]);
  const plot = swrPlot(fixture, null, rig);
  // SWR 1.5 on 1 to 5 over y 170 to 12: 150.3 at every point.
  assert.deepEqual(heights(plot, 'rig'), rig.map(() => 150.3));
  assert.match(plot, />rig<\/text>/);
});
