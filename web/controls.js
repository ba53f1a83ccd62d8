// The panel's choices, the ground with the beam's height over it and the
// wire, and what each asks of the core: the request's fields beside the
// typed text.
export const element = (name, attributes = {}, text) => {
  const made = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (text !== undefined) made.textContent = text;
  return made;
};

function choice(id, label, options, chosen) {
  const select = element('select', { id });
  for (const [value, words] of options) select.append(element('option', { value }, words));
  select.value = chosen;
  const wrapper = element('label', { class: 'choice' }, `${label} `);
  wrapper.append(select);
  return { wrapper, select };
}

// nec2c's Sommerfeld-Norton ground for each (simulation/deck.cpp).
const grounds = [['free', 'free space'], ['poor', 'poor (\u03b5r 5, 0.001 S/m)'],
  ['average', 'average (\u03b5r 13, 0.005 S/m)'], ['good', 'good (\u03b5r 20, 0.0303 S/m)']];
// The wire's American gauge beside its millimetres, the nearest.
const wires = [['1', '1 mm (18 AWG)'], ['2', '2 mm (12 AWG)'], ['4', '4 mm (6 AWG)']];

// A height as typed: a plain decimal number, or null for anything else.
export const heightNumber = (text) => (/^\s*[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?\s*$/i.test(text) ? Number(text) : null);
const metresPer = { ft: 0.3048, m: 1 };
const wavelength = (mhz) => 299.792458 / mhz;
// A height in `unit` (ft, m or wavelengths of the design frequency) in metres, and back.
export const toMetres = (value, unit, mhz) => value * (metresPer[unit] ?? wavelength(mhz));
export const fromMetres = (metres, unit, mhz) => metres / (metresPer[unit] ?? wavelength(mhz));
const unitWords = { ft: 'ft', m: 'm', wavelengths: '\u03bb' };
const short = (value) => String(Number(value.toPrecision(3)));
// The height in the units other than `unit`: "= 32.8 ft = 0.474 λ"; no
// wavelengths before the design frequency is known.
export const otherUnits = (metres, unit, mhz) => Object.keys(unitWords)
  .filter((other) => other !== unit && (mhz || other !== 'wavelengths'))
  .map((other) => `= ${short(fromMetres(metres, other, mhz))}\u00a0${unitWords[other]}`).join(' ');

// The core's fields for a ground and a height as typed, or why there are none.
export function groundFields(ground, text = '10', unit = 'm') {
  if (ground === 'free') return { ground };
  const height = heightNumber(text);
  if (height === null) return { refused: `The height \u201c${text.trim()}\u201d is not a number: type one, such as 10.` };
  return { ground, ...(unit === 'wavelengths' ? { height_wavelengths: height } : { height_m: toMetres(height, unit) }) };
}

// Every request sweeps ±10 %: in free space in steps of 0.1 %, as the study
// does (docs/performance.md), so that the span below 2:1, read between the
// sweep's points, is the study's to its printed digits; over ground, where
// each frequency costs nec2c eight times more, in steps of 0.5 %, the core
// then finding the minimum on the 0.1 % grid, the study's points.
export const sweepFields = (fields) => (fields.ground === 'free'
  ? { sweep_from_percent: -10, sweep_step_percent: 0.1, sweep_count: 201 }
  : { sweep_from_percent: -10, sweep_step_percent: 0.5, sweep_count: 41 });

// The core's request for a typed text with the choices' fields.
export const requestFor = (typed, fields) => ({ typed, ...fields, ...sweepFields(fields), centre: true });

// The choices in one element; `changed()` after any changes. `designed(mhz)`
// tells the design frequency, which the wavelengths are of.
export function simulationControls(changed) {
  const ground = choice('ground', 'Ground', grounds, 'free');
  const wire = choice('wire', 'Copper wire', wires, '2');
  const field = element('input', { id: 'height', inputmode: 'decimal', autocomplete: 'off', value: '10' });
  const unit = element('select', { id: 'height-unit', 'aria-label': 'Unit of the height' });
  for (const name of Object.keys(unitWords)) unit.append(element('option', { value: name }, name));
  unit.value = 'm';
  const others = element('output', { for: 'height height-unit', class: 'small' });
  const height = element('label', { class: 'choice', id: 'height-choice' }, 'Height ');
  height.append(field, unit, ' ', others);
  let mhz = null;
  // The height as typed, kept exact while another unit shows it rounded.
  let typed = { text: '10', unit: 'm' };
  const show = () => {
    height.hidden = ground.select.value === 'free';
    const value = heightNumber(typed.text);
    others.value = value === null ? '' : otherUnits(toMetres(value, typed.unit, mhz), unit.value, mhz);
  };
  field.addEventListener('input', () => { typed = { text: field.value, unit: unit.value }; show(); });
  // A new unit shows the same height in it, once the wavelength is known.
  unit.addEventListener('change', () => {
    const value = heightNumber(typed.text);
    if (value === null || (!mhz && [typed.unit, unit.value].includes('wavelengths'))) typed = { text: field.value, unit: unit.value };
    else field.value = short(fromMetres(toMetres(value, typed.unit, mhz), unit.value, mhz));
    show();
  });
  const both = element('div', { class: 'choices' });
  both.append(ground.wrapper, height, wire.wrapper);
  ground.select.addEventListener('input', show);
  for (const input of [ground.select, unit, wire.select, field]) input.addEventListener('change', changed);
  show();
  return {
    element: both,
    fields: () => ({ ...groundFields(ground.select.value, typed.text, typed.unit), diameter_mm: Number(wire.select.value) }),
    designed: (frequency) => { mhz = frequency; show(); },
  };
}
