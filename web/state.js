// The page remembers and can be shared: the settings a person chose live in
// the address (a query string, so that a fragment such as #cutlist still
// scrolls to its part of the page) and in the browser's storage, with the
// sweeps loaded for each design (web/history.js). What comes back from
// either is outside text: the core checks every setting (its page_state
// export, simulation/page_state.h) and reads every sweep again; one it
// cannot take is left out with a sentence, and the page starts as it would
// without it. Forget clears what is kept.
//   const state = pageState(exports, { panel, design })  after the panels are made
//   state.start()           the settings of the link, else of the storage, set and designed
//   state.sweeps            the store of the sweeps, for web/history.js
import { ask } from './program.js';
import { element } from './controls.js';

// Each setting's key in a link and the control that shows it, in the order
// the core gives them back (a unit before the value typed in it); `f` is
// the frequency designed and `t` the target kept while F′ is designed.
const controls = [['ground', 'ground'], ['hu', 'height-unit'], ['height', 'height'], ['wire', 'wire'],
  ['metal', 'wire-metal'], ['imm', 'insulation-mm'], ['ier', 'insulation-er'], ['ins', 'insulation'],
  ['au', 'allowance-unit'], ['allow', 'allowance'], ['basis', 'cut-basis'], ['long', 'cut-long']];
// A unit is set as it is, without the change that shows the value in it.
const silent = new Set(['hu', 'au']);
const storageKey = 'quentravolis';

// The storage of a page opened from a file, where the engine keeps one;
// none where it refuses (a private window, storage turned off).
function storage() {
  try {
    return localStorage ?? null;
  } catch {
    return null;
  }
}

// What the storage held when the page opened, as parsed (anything but the
// shape written is nothing kept), and what the page has kept since: the
// page's own copy, so that a design's sweeps come back within the session
// where the engine keeps no storage or refuses more.
function stored() {
  try {
    const held = JSON.parse(storage()?.getItem(storageKey) ?? '{}');
    return held !== null && typeof held === 'object' && !Array.isArray(held) ? held : {};
  } catch {
    return {};
  }
}
let memory = null;
const kept = () => (memory ??= stored());

function keep(held) {
  memory = held;
  try {
    storage()?.setItem(storageKey, JSON.stringify(held));
  } catch {
    // Kept in the page's own copy only.
  }
}

export function pageState(exports, { panel, design }) {
  const notes = element('span', { id: 'restored', 'aria-live': 'polite' });
  const forget = element('button', { type: 'button', id: 'forget' }, 'Forget this page\u2019s settings and sweeps');
  const row = element('p', { id: 'remember' });
  row.append(notes, ' ', forget);
  document.getElementById('design').after(row);
  let designed = null;  // { typed, target } of the design shown, null before one
  let starting = true;

  // The settings as they stand: the controls' values, the design shown.
  function settings() {
    const now = {};
    if (designed) {
      now.f = designed.typed;
      if (designed.target !== null) now.t = String(designed.target);
    }
    for (const [key, id] of controls) {
      const control = document.getElementById(id);
      if (control) now[key] = control.value;
    }
    // A sheath's figures matter only to a custom one.
    if (now.ins !== 'custom') {
      delete now.imm;
      delete now.ier;
    }
    return now;
  }

  function record() {
    if (starting) return;
    const now = settings();
    const query = new URLSearchParams(now).toString();
    try {
      history.replaceState(history.state, '', `${location.pathname}${query ? `?${query}` : ''}${location.hash}`);
    } catch {
      // An engine that keeps no history for the page still works without it.
    }
    const held = kept();
    keep({ ...held, settings: now });
  }

  // The checked settings set in their controls, then the design they name.
  function apply(fields, from) {
    const checked = ask(exports, 'page_state', { from, fields });
    notes.textContent = checked.notes.join(' ');
    let typed = null;
    let target = null;
    for (const [key, text] of checked.values) {
      if (key === 'f') typed = text;
      else if (key === 't') target = Number(text);
      const id = controls.find(([name]) => name === key)?.[1];
      const control = id && document.getElementById(id);
      if (!control) continue;
      const before = control.value;
      control.value = text;
      // A choice this page's control does not offer leaves it as it was.
      if (control.value !== text) {
        control.value = before;
        continue;
      }
      if (silent.has(key)) continue;
      for (const kind of ['input', 'change']) control.dispatchEvent(new Event(kind, { bubbles: true }));
    }
    if (typed === null) return;
    if (target !== null) panel.aim(target);
    design(typed, target !== null);
  }

  // A link's settings win over the storage's: the link is what was shared.
  function start() {
    const linked = Object.fromEntries(new URLSearchParams(location.search));
    const remembered = kept().settings;
    if (Object.keys(linked).length > 0) apply(linked, 'link');
    else if (remembered && typeof remembered === 'object') apply(remembered, 'storage');
    starting = false;
    record();
  }

  // The fragment of an older link, #cutlist, scrolls to the cut list once
  // the design has one.
  let scrolled = false;
  panel.shown((result, request) => {
    if (result.state !== 'done') return;
    const keptTarget = !document.getElementById('designed-for')?.hidden;
    designed = { typed: request.typed, target: keptTarget ? result.target_mhz : null };
    record();
    if (scrolled || location.hash.length < 2) return;
    scrolled = true;
    const part = document.getElementById(decodeURIComponent(location.hash.slice(1)));
    if (part) requestAnimationFrame(() => part.scrollIntoView());
  });
  document.addEventListener('change', (event) => {
    if (controls.some(([, id]) => id === event.target.id)) record();
  });

  // A design's sweeps as the storage keeps them: the text of each file,
  // its name, when it was loaded; the core decides which stay.
  const sweeps = {
    of: (design) => (Array.isArray(kept().sweeps) ? kept().sweeps : [])
      .filter((one) => one && one.design === design && typeof one.text === 'string'),
    add(design, one) {
      const held = kept();
      const all = [...(Array.isArray(held.sweeps) ? held.sweeps : []), { design, ...one }];
      // As stored, two bytes a character, as the engines keep their storage.
      const listed = all.map((sweep) => ({ design: String(sweep?.design ?? ''), bytes: 2 * JSON.stringify(sweep ?? null).length,
        time_ms: Number(sweep?.time_ms) }));
      const { kept: staying = [] } = ask(exports, 'kept_sweeps', { sweeps: listed });
      keep({ ...held, sweeps: staying.map((at) => all[at]) });
    },
    remove(design, time) {
      const held = kept();
      if (!Array.isArray(held.sweeps)) return;
      keep({ ...held, sweeps: held.sweeps.filter((one) => !(one?.design === design && one?.time_ms === time)) });
    },
  };

  forget.addEventListener('click', () => {
    memory = {};
    try {
      storage()?.removeItem(storageKey);
    } catch {
      // Nothing kept, nothing to clear.
    }
    try {
      history.replaceState(history.state, '', `${location.pathname}${location.hash}`);
    } catch {
      // As in record().
    }
    notes.textContent = 'Forgotten: the settings and sweeps this page kept are cleared, and the address holds none.';
  });

  return { start, sweeps };
}
