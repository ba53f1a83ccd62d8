// The simulation panel under the drawing: every design simulated by nec2c
// in the page's workers (web/worker.js), shown as the SWR over ±10 %, the
// azimuth pattern, over ground the elevation pattern, and a few sentences (web/plots.js), with the element
// #simulated carrying the figures for a machine to read. The program's
// figures never change with the panel's choices: only the simulation does.
//   const panel = simulationPanel(container, programModule, engineModulePromise, workerSource, designAgain);
//   panel.simulate(typed)  after each design
import { dispatch, message, poolSize } from './protocol.js';
import { requestFor, simulationControls } from './controls.js';
import { elevationPlot, figuresOf, patternPlot, sentences, swrPlot } from './plots.js';

export function simulationPanel(container, program, engineReady, workerSource, designAgain) {
  const element = (name, attributes = {}, text) => {
    const made = document.createElement(name);
    for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
    if (text !== undefined) made.textContent = text;
    return made;
  };
  let current = 0;
  let typedLast = null;
  const controls = simulationControls(() => { if (typedLast !== null) simulate(typedLast); });
  const simulated = element('div', { id: 'simulated', 'data-state': 'idle', 'aria-live': 'polite' });
  container.replaceChildren(element('h2', {}, 'Simulated performance'), controls.element, simulated);
  container.hidden = true;

  // The workers once nec2c's module is unpacked, after the page has loaded:
  // the coordinator, and the engines, each given one end of a channel whose
  // other end the coordinator holds.
  const coordinator = engineReady.then((engine) => {
    const workerUrl = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
    const channels = Array.from({ length: poolSize(navigator.hardwareConcurrency) }, () => new MessageChannel());
    const coordinatorEnds = channels.map((channel) => channel.port1);
    const worker = new Worker(workerUrl);
    worker.postMessage(message.start(program, coordinatorEnds), coordinatorEnds);
    for (const { port2 } of channels) new Worker(workerUrl).postMessage(message.engine(engine, port2), [port2]);
    worker.onmessage = dispatch({ result({ id, result }) { if (id === current) show(result); } });
    return worker;
  });

  // The typed text goes to the core as typed: the program's own reader
  // reads it there, as the run did. The last plots stay, dimmed, while the
  // next simulation runs, so that nothing below them moves.
  function simulate(typed) {
    typedLast = typed;
    const id = ++current;
    container.hidden = false;
    for (const name of Object.keys(simulated.dataset)) delete simulated.dataset[name];
    const fields = controls.fields();
    if (fields.refused) return said(fields.refused);
    simulated.dataset.state = 'running';
    simulated.setAttribute('aria-busy', 'true');
    if (!simulated.querySelector('svg')) simulated.replaceChildren(element('p', { class: 'status' }, 'Simulating\u2026'));
    const request = requestFor(typed, fields);
    coordinator.then((worker) => worker.postMessage(message.simulate(id, request)));
  }

  function said(words) {
    simulated.dataset.state = 'unmodelled';
    simulated.removeAttribute('aria-busy');
    simulated.replaceChildren(element('p', { class: 'status' }, words));
  }

  function show(result) {
    const words = sentences(result);
    if (result.state !== 'done') return said(words.status);
    simulated.dataset.state = result.state;
    simulated.removeAttribute('aria-busy');
    controls.designed(result.design_mhz);
    Object.assign(simulated.dataset, figuresOf(result));
    const centre = element('p', { class: 'centre' }, words.centre.words);
    if (words.centre.text !== null) {
      const button = element('button', { type: 'button', id: 'centre' }, `Design ${words.centre.text} MHz`);
      button.addEventListener('click', () => designAgain(words.centre.text));
      centre.append(button);
    }
    simulated.innerHTML = swrPlot(result) + patternPlot(result) + (result.ground === 'free' ? '' : elevationPlot(result));
    simulated.append(...(words.low ? [element('p', { class: 'low' }, words.low)] : []), element('p', {}, words.feed),
      element('p', {}, words.minimum), centre, element('p', { class: 'small' }, words.source));
  }

  return { simulate };
}
