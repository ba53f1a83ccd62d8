// The simulation panel under the drawing: every design simulated by nec2c
// in two Web Workers (web/engine-worker.js), shown as the SWR over ±10 %,
// the azimuth pattern and a few sentences, with the element #simulated
// carrying the figures for a machine to read. The program's figures never
// change with the panel's choices: only the simulation does.
//   const panel = simulationPanel(container, programModule, engineModulePromise, workerSource, designAgain);
//   panel.simulate(typed)  after each design
function simulationPanel(container, program, engineReady, workerSource, designAgain) {
  const svgNamespace = 'http://www.w3.org/2000/svg';
  const element = (name, attributes = {}, text) => {
    const made = document.createElement(name);
    for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
    if (text !== undefined) made.textContent = text;
    return made;
  };
  const choice = (id, label, options, chosen) => {
    const select = element('select', { id });
    for (const [value, words] of options) select.append(element('option', { value }, words));
    select.value = chosen;
    const wrapper = element('label', { class: 'choice' }, `${label} `);
    wrapper.append(select);
    return { wrapper, select };
  };
  const ground = choice('ground', 'Ground', [['free', 'free space'], ['0.5', '\u00bd wavelength over average ground'],
    ['1', '1 wavelength over average ground']], 'free');
  const wire = choice('wire', 'Copper wire', [['1', '1 mm'], ['2', '2 mm'], ['4', '4 mm']], '2');
  const choices = element('div', { class: 'choices' });
  choices.append(ground.wrapper, wire.wrapper);
  const simulated = element('div', { id: 'simulated', 'data-state': 'idle', 'aria-live': 'polite' });
  const heading = element('h2', {}, 'Simulated performance');
  container.replaceChildren(heading, choices, simulated);
  container.hidden = true;

  // Two workers: one for the pattern at the design frequency, one for the
  // sweeps; the second finishes with what the first found.
  const workerUrl = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  const workers = engineReady.then((engine) => [0, 1].map(() => {
    const worker = new Worker(workerUrl);
    worker.postMessage({ program, engine });
    return worker;
  }));
  let current = 0;
  let typedLast = null;
  workers.then(([patterns, sweeps]) => {
    patterns.onmessage = ({ data }) => { if (data.id === current) sweeps.postMessage({ id: data.id, part: 'join', pattern: data.result }); };
    sweeps.onmessage = ({ data }) => { if (data.id === current) show(data.result); };
  });

  // The blanks around a typed number are no part of it, for nec_deck
  // neither.
  function simulate(line) {
    const typed = line.trim();
    typedLast = typed;
    const id = ++current;
    container.hidden = false;
    simulated.dataset.state = 'running';
    for (const name of Object.keys(simulated.dataset)) if (name !== 'state') delete simulated.dataset[name];
    simulated.replaceChildren(element('p', { class: 'status' }, 'Simulating\u2026'));
    const request = { id, typed, ground: ground.select.value, wire: wire.select.value };
    workers.then(([patterns, sweeps]) => {
      if (id !== current) return;
      patterns.postMessage({ ...request, part: 'pattern' });
      sweeps.postMessage({ ...request, part: 'sweep' });
    });
  }
  for (const select of [ground.select, wire.select]) {
    select.addEventListener('change', () => { if (typedLast !== null) simulate(typedLast); });
  }

  const fixed = (value, digits) => Number(value).toFixed(digits);
  const mhz = (value) => fixed(value, value < 10 ? 4 : 3);
  const groundWords = { free: 'free space', 0.5: 'half a wavelength over average ground', 1: 'one wavelength over average ground' };

  function show(result) {
    simulated.dataset.state = result.state;
    if (result.state !== 'done') {
      simulated.replaceChildren(element('p', { class: 'status' }, `This design cannot be simulated: ${result.reason}.`));
      return;
    }
    Object.assign(simulated.dataset, {
      designMhz: result.designMhz, designSwr: result.swr50, resistance: result.r, reactance: result.x,
      minimumMhz: result.minimum.mhz, minimumSwr: result.minimum.swr, gainDbi: result.gain,
      frontBackDb: result.frontBack, ...(result.centre.text === null ? {} : { centreMhz: result.centre.text }),
    });
    const sign = result.x < 0 ? '\u2212' : '+';
    const offset = (result.minimum.mhz / result.designMhz - 1) * 100;
    const span = result.span ? ` The SWR is below 2 from ${result.span.lowOpen ? 'below ' : ''}${mhz(result.span.low)} to ` +
      `${result.span.highOpen ? 'above ' : ''}${mhz(result.span.high)} MHz.` : ' The SWR does not fall below 2 within 10 %.';
    const words = [
      `At ${result.typed} MHz the feed impedance is ${fixed(result.r, 2)} ${sign} j${fixed(Math.abs(result.x), 2)}\u00a0\u03a9: ` +
        `an SWR of ${fixed(result.swr50, 2)} against 50\u00a0\u03a9 coax (${fixed(result.swr70, 2)} against 70\u00a0\u03a9); ` +
        `gain ${fixed(result.gain, 2)} dBi, front-to-back ${fixed(result.frontBack, 2)} dB` +
        `${result.elevation > 0 ? ` at ${result.elevation}\u00b0 elevation` : ''}.`,
      `The lowest SWR, ${fixed(result.minimum.swr, 2)}, lies at ${mhz(result.minimum.mhz)} MHz ` +
        `(${offset >= 0 ? '+' : '\u2212'}${fixed(Math.abs(offset), 1)} %), with a gain of ${fixed(result.minimum.gain, 2)} dBi ` +
        `and front-to-back ${fixed(result.minimum.frontBack, 2)} dB.${span}`,
    ];
    let centre;
    if (result.centre.text === null) {
      centre = element('p', { class: 'centre' },
        `No design centres the SWR minimum on ${result.typed} MHz: ${result.centre.reason}.`);
    } else {
      centre = element('p', { class: 'centre' },
        `To centre the SWR minimum on ${result.typed} MHz, design for ${result.centre.text} MHz. `);
      const button = element('button', { type: 'button', id: 'centre' }, `Design ${result.centre.text} MHz`);
      button.addEventListener('click', () => designAgain(result.centre.text));
      centre.append(button);
    }
    simulated.replaceChildren(
      swrPlot(result), patternPlot(result),
      ...words.map((text) => element('p', {}, text)), centre,
      element('p', { class: 'small' }, `Simulated by nec2c (NEC-2) in this page: ${result.wire} mm copper wire, ` +
        `${groundWords[result.ground]}. A simulation, not a measurement. nec2c is public domain, same as the original FORTRAN source.`));
  }

  // Markup of the page's own drawing style, put in at once.
  const escaped = (value) => String(value).replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('"', '&quot;');
  const tag = (name, attributes, content) => {
    const listed = Object.entries(attributes).map(([key, value]) => ` ${key}="${escaped(value)}"`).join('');
    return content === undefined ? `<${name}${listed}/>` : `<${name}${listed}>${escaped(content)}</${name}>`;
  };
  const figure = (className, viewBox, label, parts) => {
    const drawing = document.createElementNS(svgNamespace, 'svg');
    drawing.setAttribute('class', `plot ${className}`);
    drawing.setAttribute('viewBox', viewBox);
    drawing.setAttribute('role', 'img');
    drawing.setAttribute('aria-label', label);
    drawing.innerHTML = parts.join('');
    return drawing;
  };

  // SWR against frequency, 1 to 5, the design frequency, the minimum and
  // the span below 2 marked.
  function swrPlot(result) {
    const [left, right, top, bottom] = [44, 390, 12, 170];
    const low = result.sweep[0][0];
    const high = result.sweep[result.sweep.length - 1][0];
    const x = (f) => left + ((f - low) / (high - low)) * (right - left);
    const y = (swr) => bottom - ((Math.min(swr, 5) - 1) / 4) * (bottom - top);
    const curve = (column) => result.sweep.map((point, i) => `${i ? 'L' : 'M'}${x(point[0]).toFixed(1)} ${y(point[column]).toFixed(1)}`).join(' ');
    const parts = [];
    for (const swr of [1, 2, 3, 4, 5]) {
      parts.push(tag('line', { class: swr === 2 ? 'grid two' : 'grid', x1: left, x2: right, y1: y(swr), y2: y(swr) }));
      parts.push(tag('text', { x: left - 6, y: y(swr) + 4, class: 'end' }, swr === 5 ? '5+' : String(swr)));
    }
    for (const [f, anchor] of [[low, 'start'], [result.designMhz, 'middle'], [high, 'end']]) {
      parts.push(tag('text', { x: x(f), y: bottom + 16, class: anchor }, mhz(f)));
    }
    parts.push(tag('text', { x: right, y: bottom + 32, class: 'end' }, 'MHz'));
    if (result.span) {
      parts.push(tag('rect', { class: 'span', x: x(result.span.low), width: x(result.span.high) - x(result.span.low), y: top, height: bottom - top }));
    }
    parts.push(tag('line', { class: 'design', x1: x(result.designMhz), x2: x(result.designMhz), y1: top, y2: bottom }));
    parts.push(tag('path', { class: 'swr70', d: curve(2) }));
    parts.push(tag('path', { class: 'swr50', d: curve(1) }));
    parts.push(tag('circle', { class: 'minimum', cx: x(result.minimum.mhz), cy: y(result.minimum.swr), r: 4 }));
    const onLeft = x(result.minimum.mhz) > right - 130;
    parts.push(tag('text', { x: x(result.minimum.mhz) + (onLeft ? -8 : 8), y: y(result.minimum.swr) + 4, class: onLeft ? 'end' : 'start' },
      `lowest ${fixed(result.minimum.swr, 2)} at ${mhz(result.minimum.mhz)}`));
    const legend = bottom + 28;
    parts.push(tag('line', { class: 'swr50', x1: left, x2: left + 22, y1: legend, y2: legend }));
    parts.push(tag('text', { x: left + 26, y: legend + 4 }, 'SWR, 50 \u03a9'));
    parts.push(tag('line', { class: 'swr70', x1: left + 110, x2: left + 132, y1: legend, y2: legend }));
    parts.push(tag('text', { x: left + 136, y: legend + 4 }, '70 \u03a9'));
    parts.push(tag('text', { x: x(result.designMhz) + 4, y: top + 30 }, 'design'));
    return figure('swr', '0 0 400 210', `SWR against frequency from ${mhz(low)} to ${mhz(high)} MHz: lowest ` +
      `${fixed(result.minimum.swr, 2)} at ${mhz(result.minimum.mhz)} MHz, ${fixed(result.swr50, 2)} at the design frequency`, parts);
  }

  // The azimuth pattern at the main lobe's elevation, gain in dBi on rings
  // 10 dB apart, 0° (the director's side) up.
  function patternPlot(result) {
    const [cx, cy, radius] = [200, 150, 120];
    const most = Math.max(...result.azimuth.map(([, gain]) => gain));
    const outer = Math.ceil(most / 5) * 5;
    const range = 30;
    const r = (gain) => (Math.max(0, gain - (outer - range)) / range) * radius;
    const point = (phi, gain) => {
      const angle = (phi * Math.PI) / 180;
      return [cx + r(gain) * Math.sin(angle), cy - r(gain) * Math.cos(angle)];
    };
    const parts = [];
    for (const ring of [0, 10, 20]) {
      parts.push(tag('circle', { class: 'grid', cx, cy, r: r(outer - ring) }));
      parts.push(tag('text', { x: cx + 4, y: cy - r(outer - ring) + 14 }, `${outer - ring} dBi`));
    }
    parts.push(tag('line', { class: 'grid', x1: cx, x2: cx, y1: cy - radius, y2: cy + radius }));
    parts.push(tag('line', { class: 'grid', x1: cx - radius, x2: cx + radius, y1: cy, y2: cy }));
    const outline = [...result.azimuth, result.azimuth[0]].map(([phi, gain], i) => {
      const [px, py] = point(phi, gain);
      return `${i ? 'L' : 'M'}${px.toFixed(1)} ${py.toFixed(1)}`;
    }).join(' ');
    parts.push(tag('path', { class: 'lobe', d: outline }));
    parts.push(tag('text', { x: cx, y: cy - radius - 8, class: 'middle' }, '0\u00b0 toward the director'));
    parts.push(tag('text', { x: cx, y: cy + radius + 18, class: 'middle' }, '180\u00b0'));
    return figure('pattern', '0 0 400 300', `Azimuth pattern at ${result.elevation}\u00b0 elevation: ${fixed(result.gain, 2)} dBi ` +
      `toward the director, front-to-back ${fixed(result.frontBack, 2)} dB`, parts);
  }

  return { simulate };
}
