// Where a program's first caption's time goes, in one browser: marks taken
// in the page (performance.now(), from the start of the navigation) by a
// script given to it before its own: the worker made, the module's fetch,
// its bytes read and compiled, the start message posted, the worker's first
// output, the caption on the screen, the first frame and paint, each
// resource's timing, and the longest stretch in which the page's thread
// ran no timer. Nothing of it is in the site.
//
// The browser runs with the environment of the build's test of it (ctest's
// web_ENGINE), as page-figures.mjs runs it:
//
//   node bench/caption-marks.mjs ENGINE [ROUNDS] [PROGRAM] [BUILD_WEB_DIR]
//                                (webkit, 9, factorial, build/web)
//
// MARKS_PAGE names another page of the site to open (index.html). Prints
// each mark's median over the rounds (after one not counted), in ms, in
// the order of the medians.
import { execFileSync } from 'node:child_process';

const [engine = 'webkit', roundsArg = '9', name = 'factorial', dir = 'build/web'] = process.argv.slice(2);
const rounds = Number(roundsArg);
const listed = JSON.parse(execFileSync('ctest', ['--test-dir', dir, '--show-only=json-v1', '-R', `^web_${engine}$`], { encoding: 'utf8' }));
if (!listed.tests[0]) {
  console.error(`no test web_${engine} in ${dir}`);
  process.exit(1);
}
for (const setting of listed.tests[0].properties.find((p) => p.name === 'ENVIRONMENT')?.value ?? []) {
  process.env[setting.slice(0, setting.indexOf('='))] = setting.slice(setting.indexOf('=') + 1);
}
// The driver's bindings are live (its site is set once the browser starts).
const driver = await import('../web/tests/driver.mjs');
const { newPage, startBrowser, stopBrowser } = driver;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function marks() {
  const at = (window.__marks = {});
  const mark = (what) => {
    at[what] ??= performance.now();
  };
  mark('first script');
  const Base = window.Worker;
  window.Worker = class extends Base {
    constructor(...args) {
      mark('worker made');
      super(...args);
      mark('worker made, returned');
      this.addEventListener('message', ({ data }) => {
        mark('first message');
        if (data?.out) mark('first output');
      });
    }
    postMessage(message, ...rest) {
      if (message?.start) mark('start posted');
      super.postMessage(message, ...rest);
      if (message?.start) mark('start posted, returned');
    }
  };
  const fetched = window.fetch;
  window.fetch = (...args) => {
    mark('fetch');
    return fetched(...args);
  };
  const compile = WebAssembly.compile;
  WebAssembly.compile = (...args) => {
    mark('compile asked');
    return compile(...args).then((m) => (mark('compiled'), m));
  };
  document.addEventListener('DOMContentLoaded', () => mark('DOMContentLoaded'));
  const seen = new MutationObserver(() => {
    if (document.querySelector('.early-screen')) mark('early screen in');
    if (document.querySelector('.xterm-rows')) mark('terminal in');
  });
  seen.observe(document, { subtree: true, childList: true });
  const ab = Response.prototype.arrayBuffer;
  Response.prototype.arrayBuffer = function () {
    mark('arrayBuffer asked');
    return ab.call(this).then((b) => (mark('arrayBuffer got'), b));
  };
  let last = performance.now();
  window.__gaps = [];
  (function tick() {
    const now = performance.now();
    if (now - last > 4) window.__gaps.push([Math.round(last), Math.round(now)]);
    last = now;
    if (now < 200) setTimeout(tick, 0);
  })();
  requestAnimationFrame(function frame() {
    mark('first frame');
  });
}

await startBrowser();
const all = {};
try {
  for (let round = 0; round <= rounds; round += 1) {
    const tab = await newPage();
    await tab.evaluateOnNewDocument(() => {
      delete Navigator.prototype.serviceWorker;
    });
    await tab.evaluateOnNewDocument(marks);
    await tab.goto(`${driver.site.origin}/${process.env.MARKS_PAGE ?? 'index.html'}#${name}`);
    let at = null;
    for (const end = Date.now() + 20_000; Date.now() < end && at === null; await sleep(10)) {
      at = await tab.evaluate(() => window.__captionAt);
    }
    await sleep(50);
    const got = await tab.evaluate(() => {
      const r = {};
      for (const e of performance.getEntriesByType('resource')) r[`res ${e.name.replace(/[?#].*$/, '').replace(/^.*\//, '')}`] = [e.startTime, e.responseEnd];
      const nav = performance.getEntriesByType('navigation')[0];
      return { gaps: window.__gaps, marks: window.__marks, caption: window.__captionAt, r, responseEnd: nav?.responseEnd, paint: performance.getEntriesByType('paint').map((p) => [p.name, p.startTime]) };
    });
    await tab.close();
    if (round === 0) continue;
    const add = (k, v) => (all[k] ??= []).push(v);
    for (const [k, v] of Object.entries(got.marks)) add(k, v);
    add('caption', got.caption);
    // The page's thread's longest stretch without a turn for a timer.
    const [from, to] = got.gaps.reduce((w, g) => (g[1] - g[0] > w[1] - w[0] ? g : w), [0, 0]);
    add('longest busy stretch: from', from);
    add('longest busy stretch: to', to);
    add('nav responseEnd', got.responseEnd);
    for (const [k, [s, e]] of Object.entries(got.r)) { add(`${k} start`, s); add(`${k} end`, e); }
    for (const [k, v] of got.paint) add(`paint ${k}`, v);
  }
} finally {
  await stopBrowser();
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
for (const [k, v] of Object.entries(all).sort((a, b) => median(a[1]) - median(b[1]))) console.log(`${median(v).toFixed(1).padStart(7)}  ${k} (${v.length})`);
