// Scripts that run in the page before its own, the same in every engine.

// Notes every console error and warning, uncaught error and unhandled rejection in
// window.pageProblems, for drivers whose protocol does not report them (classic WebDriver).
export const problemRecorder = `(() => {
  const problems = [];
  window.pageProblems = problems;
  for (const type of ['error', 'warn']) {
    const original = console[type].bind(console);
    console[type] = (...args) => {
      problems.push((type === 'warn' ? 'warning' : type) + ': ' + args.map(String).join(' '));
      original(...args);
    };
  }
  window.addEventListener('error', (e) => problems.push('page error: ' + e.message));
  window.addEventListener('unhandledrejection', (e) => problems.push('page error: ' + e.reason));
})();`;

// A clock the test moves by hand: performance.now() and the refreshes' time stamps stand still
// until fakeClock.runFor(ms) moves them; a refresh falls on every multiple of 16 ms on the way
// and runs the animation-frame callbacks asked for before it, with its time as their stamp.
// The time stamp of every refresh goes to window.refreshTimes, for tests that count passes
// against them. The page's visibility is the test's too (fakeClock.setHidden): the browser's
// own changes, such as a window covered or uncovered on a busy display, never reach the page.
// Nothing here depends on how fast the machine or the browser is.
export const fakeClock = `(() => {
  const period = 16;
  let now = 1000;
  let hidden = false;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', {
    configurable: true, get: () => (hidden ? 'hidden' : 'visible'),
  });
  window.addEventListener('visibilitychange', (event) => {
    if (event.isTrusted) event.stopImmediatePropagation();
  }, true);
  let waiting = new Map();
  let nextId = 1;
  window.refreshTimes = [];
  performance.now = () => now;
  const start = Date.now();
  Date.now = () => start + now;
  window.requestAnimationFrame = (callback) => {
    waiting.set(nextId, callback);
    return nextId++;
  };
  window.cancelAnimationFrame = (id) => { waiting.delete(id); };
  window.fakeClock = {
    now: () => now,
    // How many animation-frame callbacks wait for the next refresh.
    pending: () => waiting.size,
    setHidden(value) {
      hidden = value;
      document.dispatchEvent(new Event('visibilitychange'));
    },
    runFor(ms) {
      const end = now + ms;
      for (let refresh = (Math.floor(now / period) + 1) * period; refresh <= end;
           refresh += period) {
        now = refresh;
        const due = waiting;
        waiting = new Map();
        window.refreshTimes.push(refresh);
        for (const callback of due.values()) {
          try {
            callback(refresh);
          } catch (error) {
            // Thrown again from a timeout, the error reaches the page's error event masked
            // ("Script error.") in some engines: its own words and stack are noted here first.
            if (window.pageProblems)
              window.pageProblems.push('refresh error: ' + (error && error.stack ? error.stack : error));
            setTimeout(() => { throw error; });
          }
        }
      }
      now = end;
    },
  };
})();`;
