// The page from the design to the yard and back, in each engine
// (engines.mjs): 14.2 designed and simulated, the cut list and its
// allowance in inches and in centimetres, an analyser's file of the beam
// built 2 % short (simulated under node by the page's core, written in one
// Touchstone dialect per engine) loaded as a person picks it, the measured
// minimum and the trim, the trimmed beam's minimum against native nec2c on
// this test's own deck; a CSV too short and a file over 10 MB refused with nothing
// shown changed; a .s2p with its noise parameters read and what was not
// read said; the picker's CSV, one analyser's layout per engine and the
// SWR alone; the saves (the deck as simulated, nec_deck's with the pattern
// after it, whose native nec2c run gives the panel's impedance and a
// pattern; the .s1p read back by the page's reader; the CSV, each column
// against it); the design of F′ against the kept
// target; an SWR meter's readings within and beyond 20 %; another design,
// which clears what was measured; over ground in 4 mm wire, the deck saved
// with that wire, ground and height, the ground's sweep and the pattern. Screenshots with the measured sweep at
// 360 and 1280 px and the printed page with the cut list go to SHOTS.
//   node yard-browser-test.mjs PAGE quentravolis.wasm nec2c.wasm NEC_DECK SHOTS ENGINE...
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';
import { namedEngines, open } from './engines.mjs';
import { analyserCsv, feedPoints, touchstone, yardOf } from './yard-sweeps.mjs';

const [pagePath, programPath, enginePath, necDeck, shots, ...words] = process.argv.slice(2);
const names = namedEngines('yard browser', words);
const url = pathToFileURL(resolve(pagePath)).href;
const yard = yardOf(programPath, enginePath);
const wires = yard.wiresOf('14.2');
const built = { leg_m: wires.leg_m * 0.98, director_m: wires.director_m * 0.98, spacing_m: wires.spacing_m * 0.98 };
const short = await yard.simulateWires(built, wires.design_mhz);
const truth = short.minimum.mhz;
const dialect = { chromium: { unit: 'Hz', format: 'DB', crlf: true, comments: true }, firefox: { unit: 'kHz', format: 'MA' },
  webkit: { unit: 'MHz', parameter: 'Z', format: 'RI', ohms: 75 } };
const work = mkdtempSync(join(tmpdir(), 'quentravolis-yard-'));
const failures = [];

// A file as a person picks it: put in the input, then the change the page listens to.
const pick = (tab, name, text) => tab.evaluate((fileName, content, size) => {
  const input = document.getElementById('measured-file');
  const transfer = new DataTransfer();
  transfer.items.add(new File([size ? new Uint8Array(size) : content], fileName));
  input.files = transfer.files;
  input.dispatchEvent(new Event('change', { bubbles: true }));
}, name, text ?? '', text === null ? 11 * 1024 * 1024 : 0);
async function until(tab, test, what, check, seconds = 30, ...given) {
  for (let i = 0; i < seconds * 10; i++) {
    const now = await tab.evaluate(test, ...given);
    if (now) return now;
    await sleep(100);
  }
  check(false, `${what} within ${seconds} s`);
  return null;
}
// A control left as a person leaves it: its value, then the events the page listens to.
const set = (tab, id, value, events) => tab.evaluate((which, to, kinds) => {
  const control = document.getElementById(which);
  control.value = to;
  for (const kind of kinds) control.dispatchEvent(new Event(kind, { bubbles: true }));
}, id, value, events);
const state = () => {
  const at = (id) => document.getElementById(id);
  return { simulated: { ...at('simulated').dataset }, measured: { ...at('measured').dataset }, trim: { ...at('trim').dataset },
    trimText: at('trim').textContent, cut: [...at('cutlist').querySelectorAll('tr[data-wire]')].map((row) => ({ ...row.dataset, text: row.textContent })),
    designedFor: at('designed-for').hidden ? null : at('designed-for').textContent, simulatedText: at('simulated').textContent,
    targetLine: Boolean(document.querySelector('#simulated svg.swr line.target')), measuredCurve: Boolean(document.querySelector('#simulated svg.swr path.measured')) };
};

for (const name of names) {
  const check = (ok, what) => { if (!ok) failures.push(`${name}: ${what}`); };
  const tab = await open(name, { width: 1280, height: 800 });
  try {
    await tab.goto(url);
    await tab.type('#frequency', '14.2');
    await tab.press('Enter');
    await until(tab, () => document.getElementById('simulated')?.dataset.state === 'done', 'the simulation of 14.2', check);
    let now = await tab.evaluate(state);
    const bare = now.simulated;
    check(bare.metal === 'copper' && bare.insulationMm === '0' && bare.insulationEr === '1',
      `bare copper: metal ${bare.metal}, insulation ${bare.insulationMm} mm at ${bare.insulationEr}`);
    // The default cut list: the design the simulation centres on 14.2 (F′),
    // every wire 2 % long, the spacing as designed; built so and swept on
    // this test's own deck by native nec2c, its minimum lies 1.5 to 2.5 %
    // below the target, as the sentence says, and the trim puts it within 0.1 %.
    const centred = yard.wiresOf(now.simulated.centreMhz);
    const cutShown = await tab.evaluate(() => ({ ...document.getElementById('cutlist').dataset, words: document.getElementById('cut-words').textContent,
      basis: document.getElementById('cut-basis').value, margin: document.getElementById('cut-long').value }));
    check(cutShown.basis === 'target' && cutShown.margin === '2' && cutShown.cutLongPercent === '2' && now.cut[0].lengthM === centred.leg_m.toFixed(4) &&
      now.cut[0].cutM === (centred.leg_m * 1.02 + 2 * 0.1524).toFixed(4) && now.cut[2].cutM === (centred.director_m * 1.02 + 2 * 0.1524).toFixed(4) &&
      now.cut[3].cutM === centred.spacing_m.toFixed(4) && /expect the lowest SWR near 13\.9 MHz; then trim\.$/.test(cutShown.words),
      `the default cut list: ${JSON.stringify(cutShown)}, ${JSON.stringify(now.cut.map((row) => [row.lengthM, row.cutM]))}, F\u2032 ${now.simulated.centreMhz}`);
    const hungWires = { leg_m: centred.leg_m * 1.02, director_m: centred.director_m * 1.02, spacing_m: centred.spacing_m };
    await pick(tab, 'as-cut.s1p', touchstone(nativeSweep(hungWires, 14.2), dialect[name]));
    await until(tab, () => /stays|changes|widen|narrow/.test(document.getElementById('trim').dataset.spacing ?? '') ||
      document.getElementById('measured').dataset.state === 'refused', 'the sweep of the beam as cut, and its trim', check);
    now = await tab.evaluate(state);
    const asCut = Number(now.measured.minimumMhz);
    const trimmedAsCut = nativeMinimum({ leg_m: hungWires.leg_m + Number(now.trim.legCm) / 100,
      director_m: hungWires.director_m + Number(now.trim.directorCm) / 100, spacing_m: hungWires.spacing_m }, 14.2);
    check((1 - asCut / 14.2) * 100 >= 1.5 && (1 - asCut / 14.2) * 100 <= 2.5 && now.trimText.includes('shorten each leg'),
      `the beam as cut: its minimum at ${asCut} MHz, ${((asCut / 14.2 - 1) * 100).toFixed(2)} %: ${now.trimText}`);
    check(Math.abs(trimmedAsCut / 14.2 - 1) < 0.001, `the beam as cut, trimmed: native nec2c's minimum at ${trimmedAsCut} MHz`);
    // Built exactly as cut, the beam resonates where the model of the wires as cut does.
    await until(tab, () => document.getElementById('apparent').dataset.factor, 'the apparent factor as built', check);
    const asBuilt = await tab.evaluate(() => ({ ...document.getElementById('apparent').dataset, text: document.getElementById('apparent').textContent }));
    check(Math.abs(Number(asBuilt.factor) - 1) < 0.001 && /^This beam resonates .*its model/.test(asBuilt.text), `the beam as cut against its model: ${JSON.stringify(asBuilt)}`);
    console.log(`yard browser: ${name}: the default cut list (F\u2032 ${now.simulated.centreMhz}, 2 %): swept at ${asCut.toFixed(4)} MHz ` +
      `(${((asCut / 14.2 - 1) * 100).toFixed(2)} %), trimmed ${trimmedAsCut.toFixed(4)} MHz (${((trimmedAsCut / 14.2 - 1) * 100).toFixed(3)} %) by native nec2c`);
    // The printed lengths with no margin, as the rest of this test cuts them.
    await set(tab, 'cut-basis', 'printed', ['change']);
    await set(tab, 'cut-long', '0', ['input']);
    now = await tab.evaluate(state);
    check(now.cut.map((row) => row.wire).join() === 'leg-a,leg-b,director,spacing', `the cut list's rows: ${now.cut.map((row) => row.wire)}`);
    const leg = now.cut[0];
    check(leg.lengthM === '5.0228' && leg.cutM === '5.3276' && /16\sft\s5\s3\/4\sin/.test(leg.text) && /5\.023\sm/.test(leg.text),
      `leg A: ${leg.lengthM} m cut to ${leg.cutM} (${leg.text})`);
    check(now.cut[3].cutM === now.cut[3].lengthM, `the spacing is cut: ${now.cut[3].cutM}`);
    // 6 in a loop typed, then shown in centimetres, then 10 cm typed.
    for (const [control, value, events, shown, loopM] of [['allowance', '6', ['input'], '6', 0.1524],
      ['allowance-unit', 'cm', ['change'], '15.2', 0.152], ['allowance', '10', ['input'], '10', 0.1]]) {
      await set(tab, control, value, events);
      now = await tab.evaluate(state);
      const typed = await tab.evaluate(() => document.getElementById('allowance').value);
      check(typed === shown && now.cut.slice(0, 3).every((row) => row.cutM === (Number(row.lengthM) + 2 * loopM).toFixed(4)),
        `the allowance after ${control} ${value}: ${typed} shown, cut to ${now.cut.map((row) => row.cutM)}`);
    }

    await pick(tab, 'short.s1p', touchstone(feedPoints(short), dialect[name]));
    await until(tab, () => /stays|widen|narrow/.test(document.getElementById('trim').dataset.spacing ?? '') ||
      document.getElementById('measured').dataset.state === 'refused', 'the measured sweep and the trim', check);
    now = await tab.evaluate(state);
    const found = Number(now.measured.minimumMhz);
    check(now.measured.state === 'done' && Math.abs(found / truth - 1) < 0.001, `measured ${now.measured.state} at ${found} MHz (${now.measured.reason ?? ''}), the truth ${truth}`);
    const expected = (wires.leg_m * (truth / 14.2 - 1) * 100);
    check(Math.abs(Number(now.trim.legCm) - expected) < 0.5, `leg trim ${now.trim.legCm} cm, expected ${expected.toFixed(2)}`);
    check(now.trim.spacing === 'stays' && now.trimText.includes('lengthen each leg'), `the trim says: ${now.trimText}`);
    check(now.measuredCurve, 'no measured curve on the plot');
    // The beam as built, each leg and the director lengthened as the page
    // says, the spacing as built, by native nec2c on this test's own deck: a
    // spacing scaled with the wires would move its minimum 0.13 %.
    const lands = nativeMinimum({ leg_m: built.leg_m + Number(now.trim.legCm) / 100,
      director_m: built.director_m + Number(now.trim.directorCm) / 100, spacing_m: built.spacing_m }, wires.design_mhz);
    check(Math.abs(Number(now.trim.trimmedMhz) / lands - 1) < 0.0003, `the trimmed beam's minimum ${now.trim.trimmedMhz} MHz, native nec2c's ${lands}`);
    console.log(`yard browser: ${name}: ${named(dialect[name])}: measured ${found.toFixed(4)} MHz (truth ${truth.toFixed(4)}), ` +
      `leg ${now.trim.legCm} cm (expected ${expected.toFixed(2)}), spacing ${now.trim.spacing}, ` +
      `trimmed minimum ${Number(now.trim.trimmedMhz).toFixed(4)} (native nec2c ${lands.toFixed(4)})`);
    // At 1280 px the yard spans the page under the run and the panel, the
    // cut list beside what was measured.
    const wide = await tab.evaluate(() => {
      const box = (selector) => document.querySelector(selector).getBoundingClientRect();
      const [main, yardBox, run, figure, cut, measured] = ['main', '#yard', '.run', 'figure', '#cutlist', '#measured'].map(box);
      const inside = parseFloat(getComputedStyle(document.querySelector('main')).paddingLeft) * 2;
      return { spans: yardBox.width >= main.width - inside - 1, below: yardBox.top >= Math.max(run.bottom, figure.bottom) - 1,
        beside: measured.left > cut.right && measured.top < cut.bottom, widths: [main.width, yardBox.width], tops: [yardBox.top, run.bottom, figure.bottom] };
    });
    check(wide.spans && wide.below && wide.beside, `at 1280 px the yard ${JSON.stringify(wide)}`);
    if (name === 'chromium') {
      await tab.screenshot(join(shots, 'yard-1280x800.png'));
      for (const format of ['A4', 'Letter']) {
        const pdf = join(shots, `yard-print-${format}.pdf`);
        await tab.pdf(pdf, format);
        const pages = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }).match(/^Pages:\s+(\d+)/m)?.[1];
        const words = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
        check(pages === '1', `printed on ${format} with the cut list on ${pages} pages`);
        for (const part of ['Cut to', 'leg A', 'director', 'The lowest SWR', 'feed impedance', 'design for']) check(words.includes(part), `printed on ${format}: no "${part}"`);
        execFileSync('pdftoppm', ['-png', '-r', '80', '-singlefile', pdf, pdf.replace(/\.pdf$/, '')]);
      }
    }

    // Refused, and nothing shown changes.
    for (const [what, text, reason] of [['a CSV', 'MHz,SWR\n14.0,1.5\n14.1,1.2\n', 'a sweep needs at least 3'], ['11 MB', null, 'MB']]) {
      await pick(tab, what === 'a CSV' ? 'sweep.csv' : 'big.s1p', text);
      await until(tab, () => document.getElementById('measured').dataset.state === 'refused', `${what} refused`, check);
      const after = await tab.evaluate(state);
      check(after.measured.reason?.includes(reason), `${what}: the reason is "${after.measured.reason}"`);
      check(JSON.stringify([after.simulated, after.trim, after.cut, after.measuredCurve]) === JSON.stringify([now.simulated, now.trim, now.cut, now.measuredCurve]),
        `${what}: refused, but what was shown changed`);
    }

    // A height mistyped refuses the simulation only, in the unit selected:
    // the cut list, the measured sweep, the trim and the saves stay, and
    // the height typed again brings the simulation back with the sweep.
    const heightShown = await tab.evaluate(() => [document.getElementById('height').value, document.getElementById('height-unit').value]);
    check(heightShown.join(' ') === '33 ft', `the height by default: ${heightShown.join(' ')}`);
    const yardNow = () => tab.evaluate(() => ({ hidden: document.getElementById('yard').hidden,
      saves: ['save-nec', 'save-s1p', 'save-csv'].map((id) => document.getElementById(id).disabled) }));
    const resimulated = async (id, value, what, ending = 'done') => {
      await tab.evaluate(() => { document.getElementById('simulated').dataset.state = 'stale'; });
      await set(tab, id, value, ['input', 'change']);
      await until(tab, (end) => document.getElementById('simulated').dataset.state === end &&
        (end !== 'done' || /stays|widen|narrow/.test(document.getElementById('trim').dataset.spacing ?? '')), what, check, 60, ending);
      return tab.evaluate(state);
    };
    const overGround = await resimulated('ground', 'average', 'the design over average ground and its trim');
    const typo = await resimulated('height', 'ten', 'the height "ten" refused', 'unmodelled');
    const yardThen = await yardNow();
    check(typo.simulatedText.includes('\u201cten\u201d is not a number of feet'), `the height "ten": ${typo.simulatedText}`);
    check(!yardThen.hidden && yardThen.saves.every((disabled) => !disabled) &&
      JSON.stringify([typo.cut, typo.measured, typo.trimText]) === JSON.stringify([overGround.cut, overGround.measured, overGround.trimText]),
      `the height "ten" took the yard: ${JSON.stringify([yardThen, typo.measured, typo.trimText])}`);
    const again = await resimulated('height', '33', 'the height 33 typed again');
    check(again.measuredCurve && again.measured.minimumMhz === overGround.measured.minimumMhz && again.trim.legCm === overGround.trim.legCm,
      `the height typed again lost the sweep: ${JSON.stringify([again.measured, again.trim, again.measuredCurve])}`);
    await resimulated('ground', 'free', 'free space again');

    // Version 1.1's .s2p with its noise parameters, a form feed between:
    // read, and the page says what it did not read.
    const scale = { Hz: 1e6, kHz: 1e3, MHz: 1 }[dialect[name].unit];
    const noise = [13, 14.2, 15.5].map((mhz) => `${mhz * scale} 1.2 0.3 40 0.5`).join('\n');
    await pick(tab, 'short.s2p', `${touchstone(feedPoints(short), { ...dialect[name], s2p: true })}\f\n${noise}\n`);
    await until(tab, () => document.getElementById('measured').dataset.state === 'done', 'the .s2p read', check);
    const s2p = await tab.evaluate(() => ({ ...document.getElementById('measured').dataset, text: document.getElementById('measured').textContent }));
    check(Math.abs(Number(s2p.minimumMhz) - found) < 1e-6 && /Ignored: the noise parameters on lines \d+ to \d+\.$/.test(s2p.text),
      `the .s2p with noise parameters: ${s2p.state}, ${s2p.minimumMhz} MHz against ${found}: ${s2p.text}`);

    // The picker offers the analysers' CSV exports, and each engine reads
    // one layout to the minimum its Touchstone file gave; the SWR alone
    // gives the minimum and says there is no impedance.
    const accepted = await tab.evaluate(() => document.getElementById('measured-file').accept);
    check(accepted.split(',').includes('.csv'), `the file picker offers ${accepted}`);
    const layout = { chromium: 'antscope', firefox: 'coppermountain', webkit: 'librevna' }[name];
    for (const [file, kind] of [[`short-${layout}.csv`, layout], ['short-vswr.csv', 'vswr']]) {
      await tab.evaluate(() => { document.getElementById('measured').dataset.state = 'stale'; });
      await pick(tab, file, analyserCsv(feedPoints(short), kind));
      await until(tab, () => /done|refused/.test(document.getElementById('measured').dataset.state), `${file} read`, check);
      const read = await tab.evaluate(() => ({ ...document.getElementById('measured').dataset, text: document.getElementById('measured').textContent }));
      check(read.state === 'done' && Math.abs(Number(read.minimumMhz) / found - 1) < 5e-5 && (read.impedance === 'none') === (kind === 'vswr') &&
        read.text.includes('SWR alone') === (kind === 'vswr'), `${file}: ${read.state}, ${read.minimumMhz} MHz against ${found}: ${read.reason ?? read.text}`);
    }

    // The saves.
    // The deck as simulated: nec_deck's for the same wire and sweep, the
    // feed over the sweep, then the pattern at the design frequency.
    const deck = await tab.save('#save-nec');
    const native = execFileSync(necDeck, ['--diameter', '2', '--frequencies', '-10', '0.1', '201', '14.2'], { encoding: 'latin1' });
    const saved = deck.bytes.toString('latin1');
    check(deck.name === 'quentravolis-14.2-mhz.nec' && saved === native.replace(/EN\n$/, 'FR 0 1 0 0 14.1999998 0\nRP 0 91 360 1000 0 0 1 1\nEN\n'),
      `the saved deck ${deck.name} is not nec_deck's sweep with the pattern after it:\n${saved.split('\n').slice(-6).join('\n')}`);
    writeFileSync(join(work, 'design.nec'), deck.bytes);
    execFileSync('nec2c', [`-i${join(work, 'design.nec')}`, `-o${join(work, 'design.out')}`]);
    const output = readFileSync(join(work, 'design.out'), 'latin1');
    const impedance = impedanceAt(output, 100);
    check(impedance && Math.abs(impedance.r - Number(now.simulated.resistance)) < 0.005 && Math.abs(impedance.x - Number(now.simulated.reactance)) < 0.005,
      `the deck's impedance by native nec2c ${impedance?.r} ${impedance?.x}, the page's ${now.simulated.resistance} ${now.simulated.reactance}`);
    check(/RADIATION PATTERNS/.test(output), 'native nec2c computed no pattern from the saved deck');
    const s1p = await tab.save('#save-s1p');
    const back = yard.ask('measured', s1p.bytes.toString('latin1'), 14.2);
    check(s1p.name === 'quentravolis-14.2-mhz.s1p' && back.state === 'done' && back.points.length === 201 &&
      Math.abs(back.points[100][3] - Number(now.simulated.designSwr)) < 1e-6, `the saved .s1p read back: ${back.state}, ${back.points?.length} points, SWR ${back.points?.[100][3]} against ${now.simulated.designSwr}`);
    const csv = await tab.save('#save-csv');
    // A spreadsheet takes UTF-8 for its byte order mark, and the ohms with it.
    check(csv.bytes.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])), `the saved CSV starts ${csv.bytes.subarray(0, 3).toString('hex')}, not UTF-8's byte order mark`);
    const lines = csv.bytes.toString('utf8').replace(/^\ufeff/, '').trim().split('\r\n');
    check(lines[0] === 'MHz,SWR 50 \u03a9,SWR 70 \u03a9,R \u03a9,X \u03a9', `the CSV's header: ${lines[0]}`);
    check(csv.name === 'quentravolis-14.2-mhz.csv' && lines.length === 202 && lines[0].startsWith('MHz,SWR 50') && lines[101].split(',')[1] === Number(now.simulated.designSwr).toFixed(3),
      `the saved CSV: ${csv.name}, ${lines.length} lines, ${lines[101]}`);
    // Each column of the CSV against the same sweep saved as .s1p and read
    // back (MHz, R, X, SWR 50), the 70 ohms' SWR against its own R and X,
    // and the design frequency's row against the panel's feed.
    const swrOn = (r, x, ohms) => { const g = Math.hypot(r - ohms, x) / Math.hypot(r + ohms, x); return (1 + g) / (1 - g); };
    const rows = lines.slice(1).map((line) => line.split(',').map(Number));
    const wrong = rows.findIndex(([mhz, swr50, swr70, r, x], i) => {
      const [m, br, bx, bs] = back.points[i] ?? [];
      return !(Math.abs(mhz - m) < 6e-5 && Math.abs(r - br) < 6e-4 && Math.abs(x - bx) < 6e-4 && Math.abs(swr50 - bs) < 6e-4 &&
        Math.abs(swr70 - swrOn(r, x, 70)) < 2e-3);
    });
    check(rows.length === back.points?.length && wrong === -1, `the CSV's row ${wrong + 1}: ${lines[wrong + 1]}, the .s1p's ${back.points?.[wrong]}`);
    const designRow = rows.find(([mhz]) => mhz.toFixed(4) === Number(now.simulated.designMhz).toFixed(4));
    check(designRow && Math.abs(designRow[3] - Number(now.simulated.resistance)) < 6e-4 && Math.abs(designRow[4] - Number(now.simulated.reactance)) < 6e-4,
      `the CSV at the design frequency: ${designRow}, the panel's R ${now.simulated.resistance} X ${now.simulated.reactance}`);

    // An SWR meter's reading typed with a decimal comma, read by the core
    // and said so beside the figure; the trim follows it. One 20 % off is
    // refused, and the reading shown stays.
    const typeReading = (typed) => tab.evaluate((text) => {
      const reading = document.getElementById('measured-mhz');
      reading.value = text;
      reading.dispatchEvent(new Event('change', { bubbles: true }));
    }, typed);
    await typeReading('14,9');
    await until(tab, () => document.getElementById('measured').dataset.minimumMhz === '14.9' &&
      /stays|widen|narrow/.test(document.getElementById('trim').dataset.spacing), 'the reading 14,9 and its trim', check);
    now = await tab.evaluate(state);
    const readingWords = await tab.evaluate(() => document.getElementById('measured').textContent);
    check(readingWords === 'Measured: the lowest SWR at 14.9 MHz (14,9 read with its comma as the decimal point).', `the reading 14,9: ${readingWords}`);
    check(now.trimText.startsWith('Your minimum is at 14.9 MHz, 4.93 % above 14.2: lengthen each leg'), `the reading's trim: ${now.trimText}`);
    await typeReading('17,1');
    await until(tab, () => document.getElementById('measured').dataset.state === 'refused', 'the reading 17,1 refused', check);
    const refusedWords = await tab.evaluate(() => document.getElementById('measured').textContent);
    check(refusedWords === 'Not read: 17.1 MHz is more than 20 % from the beam\'s 14.2 MHz: not a reading of this beam. The measurement shown before stays.',
      `the reading 17,1: ${refusedWords}`);
    // A reading within 0.1 % of the target: leave it, nothing simulated.
    await typeReading('14.21');
    await until(tab, () => document.getElementById('measured').dataset.minimumMhz === '14.21' &&
      document.getElementById('trim').dataset.spacing === 'stays', 'the reading 14.21 left as it is', check);
    now = await tab.evaluate(state);
    check(/^Your minimum is at 14\.21 MHz, 0\.07 % above 14\.2, within 0\.0142 MHz of it, nearer than a measurement repeats: leave it\.$/.test(now.trimText) &&
      now.trim.trimmedMhz === undefined, `the reading 14.21: ${now.trimText}`);
    // A dipole's sweep, its resistance twice the beam's: read, with the warning naming both.
    await pick(tab, 'dipole.s1p', touchstone(feedPoints(short).map(([mhz, r, x]) => [mhz, 2 * r, x]), dialect[name]));
    await until(tab, () => document.getElementById('measured').dataset.warning !== undefined ||
      document.getElementById('measured').dataset.state === 'refused', 'the dipole\'s sweep and its warning', check);
    const dipole = await tab.evaluate(() => ({ ...document.getElementById('measured').dataset, text: document.getElementById('measured').textContent }));
    check(dipole.state === 'done' && /^Not like this beam: \d+ \u03a9 at its minimum where the beam has \d+ \u03a9/.test(dipole.warning ?? '') &&
      dipole.text.endsWith(dipole.warning), `the dipole's sweep: ${JSON.stringify(dipole)}`);

    // F′ designed, the target kept.
    await tab.evaluate(() => { document.getElementById('simulated').dataset.state = 'stale'; });
    await tab.click('#centre');
    await until(tab, () => document.getElementById('simulated').dataset.state === 'done', 'the simulation of F\u2032', check);
    now = await tab.evaluate(state);
    check(Math.abs(Number(now.simulated.targetMhz) - 14.2) < 1e-5 && Number(now.simulated.designMhz) < 14.2, `F\u2032: target ${now.simulated.targetMhz}, design ${now.simulated.designMhz}`);
    check(Math.abs(Number(now.simulated.minimumMhz) / 14.2 - 1) < 0.001 && now.simulatedText.includes('on your 14.2'), `F\u2032: the minimum at ${now.simulated.minimumMhz}: ${now.simulatedText}`);
    // The beam is for 14.2: its headline figures and patterns are there, near
    // its minimum, the design frequency's after them.
    check(Math.abs(Number(now.simulated.figuresMhz) - 14.2) < 1e-5 && Math.abs(Number(now.simulated.designSwr) - Number(now.simulated.minimumSwr)) < 0.01 &&
      now.simulatedText.includes('At your 14.2 MHz the feed impedance is') && /At the design frequency, 13\.7\d* MHz: /.test(now.simulatedText) &&
      await tab.evaluate(() => /Azimuth pattern at 0\u00b0 elevation, 14\.2 MHz/.test(document.querySelector('#simulated svg.pattern').textContent)),
      `F\u2032: the figures at ${now.simulated.figuresMhz} MHz, SWR ${now.simulated.designSwr}: ${now.simulatedText}`);
    check(/are for 1[34]\.\d+ MHz.*your 14\.2 MHz.*"Design frequency 1[34]\.\d"/.test(now.designedFor ?? ''), `F\u2032: beside the run: ${now.designedFor}`);
    // Cut from the target, F′ designed is itself the design cut: its own minimum is on the target.
    await set(tab, 'cut-basis', 'target', ['change']);
    const designedF = (await tab.evaluate(() => document.getElementById('frequency').value)).trim();
    const ownCut = await tab.evaluate(() => [document.getElementById('cutlist').dataset.basis, document.querySelector('#cutlist tr[data-wire]').dataset.lengthM]);
    check(ownCut[0] === 'target' && ownCut[1] === yard.wiresOf(designedF).leg_m.toFixed(4), `F\u2032 ${designedF} cut from the target: ${ownCut}`);
    await set(tab, 'cut-basis', 'printed', ['change']);
    // Sought against the kept target, F′ stays where it is.
    check(now.targetLine && Math.abs(Number(now.simulated.centreMhz ?? now.simulated.designMhz) / Number(now.simulated.designMhz) - 1) < 0.0005,
      `F\u2032: no target on the plot, or F\u2032 moved to ${now.simulated.centreMhz} (${now.simulatedText})`);

    // Another ground keeps the target: the beam designed for F′ is still for 14.2, and judged there.
    for (const ground of ['average', 'free']) {
      await tab.evaluate(() => { document.getElementById('simulated').dataset.state = 'stale'; });
      await set(tab, 'ground', ground, ['input', 'change']);
      await until(tab, () => /done|unmodelled/.test(document.getElementById('simulated').dataset.state), `F\u2032 over ${ground} ground`, check, 120);
      const kept = await tab.evaluate(state);
      check(kept.simulated.state === 'done' && Math.abs(Number(kept.simulated.targetMhz) - 14.2) < 1e-5 && Math.abs(Number(kept.simulated.figuresMhz) - 14.2) < 1e-5,
        `F\u2032 over ${ground} ground: target ${kept.simulated.targetMhz}, figures at ${kept.simulated.figuresMhz} MHz`);
    }
    // An SWR meter's lowest reading against the kept target, 14.2: within
    // 20 % read (3 % above, 19 % below, a decimal comma as the point), 21 %
    // above and nonsense refused with the trim shown kept.
    for (const [typed, mhz] of [['14.626', 14.626], ['11.502', 11.502], ['17.182', null], ['14,626', 14.626], ['abc', null]]) {
      const before = await tab.evaluate(state);
      await set(tab, 'measured-mhz', typed, ['input', 'change']);
      if (mhz !== null) await until(tab, () => /stays|widen|narrow/.test(document.getElementById('trim').dataset.spacing ?? ''), `the trim for ${typed} MHz`, check);
      const after = await tab.evaluate(state);
      const words = await tab.evaluate(() => document.getElementById('measured').textContent);
      if (mhz !== null) {
        check(after.measured.state === 'done' && Math.abs(Number(after.measured.minimumMhz) / mhz - 1) < 1e-9 && words.includes(String(mhz)) && after.trim.legCm !== undefined,
          `the reading ${typed}: ${after.measured.state} at ${after.measured.minimumMhz}, "${words}", trim ${after.trimText}`);
      } else {
        check(after.measured.state === 'refused' && words.includes(typed) && (typed !== '17.182' || words.includes('20\u00a0%') || words.includes('20 %')),
          `the reading ${typed}: ${after.measured.state}, "${words}"`);
        check(JSON.stringify([after.trim, after.trimText]) === JSON.stringify([before.trim, before.trimText]), `the reading ${typed} refused, but the trim changed: ${after.trimText}`);
      }
    }

    // Printed after F′ with a reading and its trim: one sheet in each engine
    // that prints (WebKitWebDriver has no Print command), the run's column
    // as wide as its transcript, the cut list with its allowance, the wire,
    // the ground, what was measured and the trim; the saves named for the
    // target typed, not for F′.
    await set(tab, 'measured-mhz', '14.626', ['input', 'change']);
    await until(tab, () => /stays|changes/.test(document.getElementById('trim').dataset.spacing ?? ''), 'the trim for 14.626 MHz', check);
    if (tab.pdf) {
      for (const format of ['A4', 'Letter']) {
        const pdf = join(shots, `yard-${name}-print-after-centring-${format}.pdf`);
        await tab.pdf(pdf, format);
        const pages = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }).match(/^Pages:\s+(\d+)/m)?.[1];
        // In reading order, so that a sentence wrapped in its column reads whole.
        const words = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' }).normalize('NFKC').replace(/\s+/g, ' ');
        check(pages === '1', `printed on ${format} after F\u2032 on ${pages} pages`);
        for (const part of ['Cut to', 'leg A', 'director', 'Length', 'at both ends of each wire', '2 mm copper wire, free space',
          'Measured: the lowest SWR at 14.626 MHz', 'Your minimum is at 14.626 MHz', 'These lengths are for', 'Length of Driven in feet'])
          check(words.includes(part), `printed on ${format} after F\u2032: no "${part}"`);
        execFileSync('pdftoppm', ['-png', '-r', '80', '-singlefile', pdf, pdf.replace(/\.pdf$/, '')]);
        console.log(`yard browser: ${name}: printed on ${format} after F\u2032: ${pages} page`);
      }
    } else {
      console.log(`yard browser: ${name}: print not checked: WebKitWebDriver has no Print command`);
    }
    const afterCentring = await tab.save('#save-nec');
    check(afterCentring.name === 'quentravolis-14.2-mhz.nec', `the deck after F\u2032 saved as ${afterCentring.name}`);

    // Another design: what was measured was the beam designed before.
    await pick(tab, 'short.s1p', touchstone(feedPoints(short), dialect[name]));
    await until(tab, () => Number(document.getElementById('measured').dataset.points) > 0 &&
      /stays|widen|narrow/.test(document.getElementById('trim').dataset.spacing ?? ''), 'the measured sweep again', check);
    // Cut from the target again: until the simulation of 7.1 has found its
    // F′, the list is of the printed lengths, and says the target's follow.
    await set(tab, 'cut-basis', 'target', ['change']);
    await set(tab, 'cut-long', '2', ['input']);
    await tab.evaluate(() => {
      document.getElementById('simulated').dataset.state = 'stale';
      window.cutSeen = [];
      const list = document.getElementById('cutlist');
      new MutationObserver(() => window.cutSeen.push([list.dataset.basis, document.getElementById('cut-words').textContent]))
        .observe(document.getElementById('yard'), { subtree: true, childList: true, attributes: true, characterData: true });
    });
    await tab.type('#frequency', '7.1');
    await tab.press('Enter');
    await until(tab, () => document.getElementById('simulated').dataset.state === 'done', 'the simulation of 7.1', check);
    now = await tab.evaluate(state);
    const cutSeen = await tab.evaluate(() => window.cutSeen);
    check(cutSeen.some(([kind, words]) => kind === 'printed' && /^The program's printed lengths for 7\.1 MHz, until the simulation finds .* its lengths follow/.test(words)) &&
      cutSeen.at(-1)?.[0] === 'target' && /expect the lowest SWR near 6\.9\d MHz; then trim\.$/.test(cutSeen.at(-1)?.[1]),
      `7.1's cut list before and after its F\u2032: ${JSON.stringify([cutSeen[0], cutSeen.at(-1)])}`);
    const fieldsLeft = await tab.evaluate(() => ['measured', 'trim', 'measured-mhz'].map((id) => (id === 'measured-mhz' ? document.getElementById(id).value : document.getElementById(id).textContent)));
    check(Math.abs(Number(now.simulated.designMhz) - 7.1) < 1e-5 && !now.measured.state && !now.measured.minimumMhz &&
      ['legCm', 'directorCm', 'spacing', 'trimmedMhz'].every((figure) => !(figure in now.trim)) &&
      fieldsLeft.every((words) => words === '') && !now.measuredCurve,
      `after 7.1 designed, the 14.2 beam's measurement stays: ${JSON.stringify([now.measured, now.trim, fieldsLeft, now.measuredCurve])}`);

    // Over average ground 40 ft up in 4 mm wire: the deck saved holds that wire, ground and height.
    await tab.evaluate(() => { document.getElementById('simulated').dataset.state = 'stale'; });
    for (const [id, value] of [['ground', 'average'], ['height-unit', 'ft'], ['height', '40'], ['wire', '4']]) await set(tab, id, value, ['input']);
    await set(tab, 'wire', '4', ['change']);
    await until(tab, () => /done|unmodelled|refused/.test(document.getElementById('simulated').dataset.state), 'the simulation over ground', check, 300);
    now = await tab.evaluate(state);
    check(now.simulated.state === 'done' && Math.abs(Number(now.simulated.heightM) - 12.192) < 1e-6 && now.simulatedText.includes('4 mm copper wire'),
      `over ground: ${now.simulated.state} at ${now.simulated.heightM} m: ${now.simulatedText}`);
    const cards = (await tab.save('#save-nec')).bytes.toString('latin1').split(/\r?\n/).map((line) => line.trim().split(/\s+/));
    const gw = cards.filter(([card]) => card === 'GW').map((card) => card.map(Number));
    const gn = cards.find(([card]) => card === 'GN')?.map(Number);
    check(gw.length === 2 && gw.every((card) => Math.abs(card[5] - 12.192) < 1e-6 && Math.abs(card[8] - 12.192) < 1e-6 && card[9] === 0.002),
      `the deck's wires over ground: ${cards.filter(([card]) => card === 'GW').map((card) => card.join(' ')).join('; ')}`);
    check(cards.some((card) => card.join(' ') === 'GE 1') && gn?.[1] === 2 && gn[5] === 13 && gn[6] === 0.005,
      `the deck's ground: ${cards.filter(([card]) => /^G[EN]$/.test(card)).map((card) => card.join(' ')).join('; ')}`);
    // The sweep as simulated over ground, and the pattern after it.
    const typedF = (await tab.evaluate(() => document.getElementById('frequency').value)).trim();
    const nativeGround = execFileSync(necDeck, ['--diameter', '4', '--ground', 'average', '--height-m', '12.192', '--frequencies', '-10', '0.5', '41', typedF],
      { encoding: 'latin1' }).split('\n').filter((line) => /^FR /.test(line));
    const sweepCards = cards.filter(([card]) => card === 'FR').map((card) => card.join(' '));
    check(sweepCards.length === 2 && sweepCards[0] === nativeGround[0] && /^FR 0 1 0 0 \S+ 0$/.test(sweepCards[1]) &&
      cards.some((card) => card.join(' ') === 'RP 0 91 360 1000 0 0 1 1'),
      `the deck's sweep over ground: ${sweepCards.join('; ')} against nec_deck's ${nativeGround[0]}, and its pattern card`);

    // The wire as bought, back in free space: THHN on 2 mm aluminium simulated
    // some 2 % low, as the sheath's inductance has it, F′ with it, the deck
    // saved with its LD cards; a custom sheath mistyped refuses the
    // simulation in words, one typed right is simulated.
    await tab.evaluate(() => { document.getElementById('simulated').dataset.state = 'stale'; });
    for (const [id, value] of [['ground', 'free'], ['wire', '2'], ['wire-metal', 'aluminium'], ['insulation', 'thhn']]) await set(tab, id, value, ['input']);
    await tab.type('#frequency', '14.2');
    await tab.press('Enter');
    await until(tab, () => document.getElementById('simulated').dataset.state === 'done' &&
      document.getElementById('simulated').dataset.insulationMm === '0.48', 'the simulation of 14.2 in THHN', check);
    now = await tab.evaluate(state);
    const shift = (Number(now.simulated.minimumMhz) / Number(bare.minimumMhz) - 1) * 100;
    check(now.simulated.state === 'done' && now.simulated.metal === 'aluminium' && now.simulated.insulationMm === '0.48' &&
      now.simulated.insulationEr === '5' && shift < -1.5 && shift > -2.5 && /in a 0\.48 mm sheath at \u03b5r 5 \(an estimate/.test(now.simulatedText),
      `in THHN on aluminium: ${JSON.stringify(now.simulated)}, the minimum moved ${shift.toFixed(2)} %: ${now.simulatedText}`);
    // F′ sought for the wire as bought: the sheath's 2 % lower minimum asks for a design 2 % higher.
    const sheathedCentre = Number(now.simulated.centreMhz) / Number(bare.centreMhz);
    check(sheathedCentre > 1.015 && sheathedCentre < 1.025, `F\u2032 in THHN ${now.simulated.centreMhz} MHz, bare ${bare.centreMhz}`);
    const sheathed = (await tab.save('#save-nec')).bytes.toString('latin1');
    check(/^LD 5 0 0 0 35000000$/m.test(sheathed) && /^LD 2 0 0 0 0 6\.27267341e-08 0$/m.test(sheathed),
      `the deck saved in THHN on aluminium: ${sheathed.split('\n').filter((line) => line.startsWith('LD')).join('; ')}`);
    console.log(`yard browser: ${name}: THHN on aluminium moves the minimum ${shift.toFixed(2)} % from bare copper's`);
    for (const [mm, er, words] of [['abc', '3.5', 'The insulation\u2019s thickness'], ['0.5', '35', 'relative permittivity must be from 1 to 10'], ['0.8', '3.5', null]]) {
      await tab.evaluate(() => { document.getElementById('simulated').dataset.state = 'stale'; });
      await set(tab, 'insulation', 'custom', ['input']);
      await set(tab, 'insulation-mm', mm, ['input']);
      await set(tab, 'insulation-er', er, ['input', 'change']);
      await until(tab, () => /done|unmodelled/.test(document.getElementById('simulated').dataset.state), `the custom sheath ${mm} mm at ${er}`, check);
      now = await tab.evaluate(state);
      if (words) check(now.simulated.state === 'unmodelled' && now.simulatedText.replace("'", '\u2019').includes(words) && now.cut.length === 4,
        `the custom sheath ${mm} mm at ${er}: ${now.simulated.state}: ${now.simulatedText}`);
      else check(now.simulated.state === 'done' && now.simulated.insulationMm === '0.8' && now.simulated.insulationEr === '3.5',
        `the custom sheath ${mm} mm at ${er}: ${JSON.stringify(now.simulated)}`);
    }
    check(tab.problems.length === 0, `errors in the page: ${tab.problems.join('; ')}`);
  } finally {
    await tab.close();
  }
}

// Chromium at 360 px with the measured sweep over the simulated one.
if (names.includes('chromium')) {
  const tab = await open('chromium', { width: 360, height: 740 });
  await tab.goto(url);
  await tab.type('#frequency', '14.2');
  await tab.press('Enter');
  const check = (ok, what) => { if (!ok) failures.push(`chromium 360 px: ${what}`); };
  await until(tab, () => document.getElementById('simulated')?.dataset.state === 'done', 'the simulation of 14.2', check);
  await pick(tab, 'short.s1p', touchstone(feedPoints(short)));
  await until(tab, () => /stays|widen|narrow/.test(document.getElementById('trim').dataset.spacing), 'the trim', check);
  check(await tab.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'the page scrolls sideways');
  await tab.screenshot(join(shots, 'yard-360x740.png'));
  await tab.close();
}

// The impedance at each frequency of nec2c's output, and at the `index`th.
function impedances(output) {
  return [...output.matchAll(/ANTENNA INPUT PARAMETERS[^]*?\n\s*\d+\s+\d+\s+(\S+\s+){4}(\S+)\s+(\S+)/g)]
    .map((row) => ({ r: Number(row[2]), x: Number(row[3]) }));
}
function impedanceAt(output, index) { return impedances(output)[index] ?? null; }
// The deck of this test's own for `wires` in free space, 2 mm copper, swept
// ±10 % of `mhz` in steps of 0.1 %, run by native nec2c: its first frequency,
// its step, and the impedance at each.
function nativeRun({ leg_m, director_m, spacing_m }, mhz) {
  const directorSegments = 2 * Math.round((51 * director_m / (2 * leg_m) - 1) / 2) + 1;
  const [first, step] = [mhz * 0.9, mhz * 0.001];
  writeFileSync(join(work, 'own.nec'), ['CM beam', 'CE', `GW 1 51 0 ${-leg_m} 0 0 ${leg_m} 0 0.001`,
    `GW 2 ${directorSegments} ${spacing_m} ${-director_m / 2} 0 ${spacing_m} ${director_m / 2} 0 0.001`, 'GE 0',
    'LD 5 0 0 0 5.8e7', 'EX 0 1 26 0 1 0', `FR 0 201 0 0 ${first} ${step}`, 'XQ', 'EN', ''].join('\n'));
  execFileSync('nec2c', [`-i${join(work, 'own.nec')}`, `-o${join(work, 'own.out')}`]);
  return { first, step, feed: impedances(readFileSync(join(work, 'own.out'), 'latin1')) };
}
// Its sweep as points [MHz, R, X], for an analyser's file.
function nativeSweep(wires, mhz) {
  const { first, step, feed } = nativeRun(wires, mhz);
  return feed.map(({ r, x }, i) => [first + step * i, r, x]);
}
// The SWR minimum against 50 ohms of `wires` in free space, 2 mm copper, by
// native nec2c on a deck of this test's own (ground-test.mjs's, swept ±10 %
// in steps of 0.1 % of `mhz`): the lowest point and the vertex of the
// parabola through it and its neighbours in |Γ|².
function nativeMinimum(wires, mhz) {
  const { first, step, feed } = nativeRun(wires, mhz);
  const reflected = feed.map(({ r, x }) => ((r - 50) ** 2 + x * x) / ((r + 50) ** 2 + x * x));
  const at = reflected.indexOf(Math.min(...reflected));
  const [a, b, c] = reflected.slice(at - 1, at + 2);
  return first + step * (at + (a - c) / (2 * (a - 2 * b + c)));
}
function named(d) { return `${d.unit} ${d.parameter ?? 'S'} ${d.format} R ${d.ohms ?? 50}${d.crlf ? ' CRLF' : ''}${d.comments ? ' !' : ''}`; }

rmSync(work, { recursive: true, force: true });
for (const failure of failures) console.log(`yard browser: FAILED: ${failure}`);
console.log(`yard browser: ${names.join(', ')}: ${failures.length} failures`);
process.exit(failures.length === 0 ? 0 : 1);
