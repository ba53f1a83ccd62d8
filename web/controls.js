// The panel's choices, the ground with the beam's height over it and the
// wire, and what each asks of the core: the request's fields beside the
// typed text. The program's module decides them (its grounds, wires and height
// exports, simulation/choices.h): the grounds and wires offered, a height read and
// converted, the sweep over each ground.
import { ask } from './program.js';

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

const units = ['ft', 'm', 'wavelengths'];

// The core's request for a typed text with the choices' fields; the core
// sweeps as the ground asks (simulation/choices.h).
export const requestFor = (typed, fields) => ({ typed, ...fields, centre: true });

// The choices in one element, asking the module's `exports`; `changed()`
// after any changes. `designed(mhz)` tells the design frequency, which the
// wavelengths are of.
export function simulationControls(changed, exports) {
  const grounds = ask(exports, 'grounds').grounds.map(({ name, label }) => [name, label]);
  const ground = choice('ground', 'Ground', grounds, 'free');
  const offered = ask(exports, 'wires');
  const wires = offered.wires.map(({ diameter_mm: mm, label }) => [String(mm), label]);
  const wire = choice('wire', 'Copper wire', wires, String(offered.chosen_mm));
  // Feet first, the program's own unit: a mast of 33 ft, some 10 m.
  const field = element('input', { id: 'height', inputmode: 'decimal', autocomplete: 'off', value: '33' });
  const unit = element('select', { id: 'height-unit', 'aria-label': 'Unit of the height' });
  for (const name of units) unit.append(element('option', { value: name }, name));
  unit.value = 'ft';
  const others = element('output', { for: 'height height-unit', class: 'small' });
  const height = element('label', { class: 'choice', id: 'height-choice' }, 'Height ');
  height.append(field, unit, ' ', others);
  let mhz = null;
  // The height as typed, kept exact while another unit shows it rounded.
  let typed = { text: '33', unit: 'ft' };
  // The height as typed, shown in the unit chosen, as the core reads it.
  const asked = () => ask(exports, 'height', { ground: ground.select.value, text: typed.text, unit: typed.unit,
    shown_unit: unit.value, ...(mhz ? { design_mhz: mhz } : {}) });
  const show = () => {
    height.hidden = ground.select.value === 'free';
    others.value = asked().others;
  };
  field.addEventListener('input', () => { typed = { text: field.value, unit: unit.value }; show(); });
  // A new unit shows the same height in it, once the wavelength is known.
  unit.addEventListener('change', () => {
    const shown = asked().shown_text;
    if (shown === null) typed = { text: field.value, unit: unit.value };
    else field.value = shown;
    show();
  });
  const both = element('div', { class: 'choices' });
  both.append(ground.wrapper, height, wire.wrapper);
  ground.select.addEventListener('input', show);
  for (const input of [ground.select, unit, wire.select, field]) input.addEventListener('change', changed);
  show();
  return {
    element: both,
    fields: () => {
      const height = asked();
      return height.refused ? { refused: height.refused } : { ...height.fields, diameter_mm: Number(wire.select.value) };
    },
    designed: (frequency) => { mhz = frequency; show(); },
    // The height as typed and its unit, for whatever keeps the page's
    // state; and such a height given back, taken only where the core
    // names its unit (it may come from a link): whether it was.
    height: () => ({ ...typed }),
    keepHeight({ text, unit: named }) {
      const read = ask(exports, 'height', { ground: 'average', text: String(text), unit: String(named) });
      if (read.state === 'refused' || !units.includes(named)) return false;
      typed = { text: String(text), unit: named };
      field.value = typed.text;
      unit.value = named;
      show();
      return true;
    },
  };
}
