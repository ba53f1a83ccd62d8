// The panel's choices, the ground and the wire, and what each asks of the
// core: the request's fields beside the typed text.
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

// The ground in wavelengths of the design frequency over average ground,
// as the study places the beam.
export const groundFields = (value) => (value === 'free' ? { ground: 'free' }
  : { ground: 'average', height_wavelengths: Number(value) });

// Every request sweeps ±10 % in steps of 0.1 %, as the study does
// (docs/performance.md), so that the span below 2:1, read between the
// sweep's points, is the study's to its printed digits.
export const sweepFields = { sweep_from_percent: -10, sweep_step_percent: 0.1, sweep_count: 201 };

// The core's request for a typed text with the choices' fields.
export const requestFor = (typed, fields) => ({ typed, ...fields, ...sweepFields, centre: true });

// The two choices in one element; `changed()` after either changes.
export function simulationControls(changed) {
  const ground = choice('ground', 'Ground', [['free', 'free space'], ['0.5', '\u00bd wavelength over average ground'],
    ['1', '1 wavelength over average ground']], 'free');
  const wire = choice('wire', 'Copper wire', [['1', '1 mm'], ['2', '2 mm'], ['4', '4 mm']], '2');
  const both = element('div', { class: 'choices' });
  both.append(ground.wrapper, wire.wrapper);
  for (const select of [ground.select, wire.select]) select.addEventListener('change', changed);
  return {
    element: both,
    fields: () => ({ ...groundFields(ground.select.value), diameter_mm: Number(wire.select.value) }),
  };
}
