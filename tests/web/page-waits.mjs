// Waits that run in the page, each with a limit: a simulation that never
// ends fails the check that waits for it, in words, rather than holding the
// run for ever. Passed whole to tab.evaluate, so each names nothing
// outside itself.
//   await tab.evaluate(simulationEnd, 60000)  'done', 'unmodelled', or 'no end within 60 s (state running)'

// #simulated's state once it is done or unmodelled, or after `limitMs`
// the words that say it did not end.
export function simulationEnd(limitMs) {
  const state = document.getElementById('simulated');
  return new Promise((done) => {
    let observer = null;
    const end = (words) => { observer?.disconnect(); clearTimeout(timer); done(words); };
    const timer = setTimeout(() => end(`no end within ${limitMs / 1000} s (state ${state.dataset.state})`), limitMs);
    const check = () => { if (/^(done|unmodelled)$/.test(state.dataset.state)) end(state.dataset.state); };
    observer = new MutationObserver(check);
    observer.observe(state, { attributes: true });
    check();
  });
}

// From node: `test`'s answer in the page once it is truthy (a boolean or a
// number: an element does not cross every engine's driver), polled every
// 0.1 s; else, after `seconds` (by default ten times what two loaded cores
// take for a design), a failed check in words and null.
export async function until(tab, test, what, check, seconds = 300) {
  for (let i = 0; i < seconds * 10; i++) {
    const now = await tab.evaluate(test);
    if (now) return now;
    await new Promise((done) => { setTimeout(done, 100); });
  }
  check(false, `${what} within ${seconds} s`);
  return null;
}
