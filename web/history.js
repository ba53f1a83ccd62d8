// A design's loaded sweeps, its history: drawn together on its SWR plot,
// the newest darkest (web/plots.js), and listed in #history, each with its
// minimum, when it was loaded and a control that removes it. The history
// belongs to the design: another design starts its own, and the sweeps
// kept in the page's storage (web/state.js) come back with their design.
// The yard reads every sweep (web/yard.js), here they are only held.
//   const history = sweepHistory(list, store, removed)
//   history.open(design)     the design shown; what was listed goes
//   history.add(entry, text) a sweep read, { sweep, name, time_ms }, and its file's text to keep
//   history.restored(entries) the design's kept sweeps, read again, oldest first
//   history.drawn()          the newest sweep with its `older` ones, for the plot; null if none
//   history.newest()         the newest entry, or null
//   removed(newest)          after a removal, with the newest left, or null

// A design keeps this many; the storage keeps as many (simulation/page_state.h).
const most = 5;

const clock = (ms) => new Date(ms).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', second: '2-digit' });

export function sweepHistory(list, store, removed) {
  let design = null;
  let entries = [];  // oldest first

  function show() {
    list.replaceChildren(...entries.map((entry, at) => {
      const item = document.createElement('li');
      const { minimum } = entry.sweep;
      item.dataset.minimumMhz = minimum.mhz;
      item.dataset.time = entry.time_ms;
      item.textContent = `${clock(entry.time_ms)}, ${entry.name}: the lowest SWR ${minimum.swr.toFixed(2)} at ` +
        `${minimum.mhz.toFixed(4)} MHz${at === entries.length - 1 ? ' (shown in words above)' : ''}`;
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Remove';
      remove.setAttribute('aria-label', `Remove the sweep of ${clock(entry.time_ms)}, ${entry.name}`);
      remove.addEventListener('click', () => {
        entries = entries.filter((one) => one !== entry);
        store.remove(design, entry.time_ms);
        show();
        removed(entries.at(-1) ?? null);
      });
      item.append(remove);
      return item;
    }));
    list.hidden = entries.length === 0;
  }

  return {
    open(next) {
      design = next;
      entries = [];
      show();
    },
    add(entry, text) {
      entries = [...entries, entry].slice(-most);
      store.add(design, { name: entry.name, text, time_ms: entry.time_ms });
      show();
    },
    restored(read) {
      entries = read.slice(-most);
      show();
    },
    drawn() {
      const newest = entries.at(-1);
      if (!newest) return null;
      return { ...newest.sweep, older: entries.slice(0, -1).map((entry) => entry.sweep) };
    },
    newest: () => entries.at(-1) ?? null,
  };
}
