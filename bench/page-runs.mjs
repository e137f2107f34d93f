// The page's timed runs in one browser, for bench/page-figures.mjs, which
// starts this script once for each engine with the environment of the
// browser tests (web/tests/driver.mjs: WEB_BROWSER, WEB_SITE, ...) and
// prints the tables.
//
//   node bench/page-runs.mjs JOBS
//
// JOBS is a JSON array of measures, run one after the other in one browser:
//
//   {"measure": "caption", "rounds": N, "a": A, "b": B, "programs": [...]}
//       each program's first caption at two addresses, A and B, in which
//       NAME stands for the program (a path of the site, or a file:// or
//       http:// address): in each round every address of every program
//       opened in a fresh tab, forwards in one round and backwards in the
//       next, after one opening of each that is not counted; the time is
//       from the start of the navigation to the moment the caption is on
//       the screen (timeCaption, page-probes.mjs)
//   {"measure": "file", "rounds": N, "mib": M, "against": "node"|"asyncify"}
//       pointedit on a one-line file of M MiB through "Answers from a
//       file", timed from the choice of the file (its input's change event)
//       to the terminal's row "exit status N" (or its Russian words),
//       paired in each round with node's process on the same file
//       (cmake/wasi-run.mjs, input from the file, output to a file in
//       memory), or with the same page given no JSPI (the Asyncify module);
//       which goes first alternates, after a run of each that is not
//       counted. Every run's status and output are compared with the native
//       build's.
//
// It prints one line of JSON: the browser, its version and each measure's
// times, round by round.
//
// The pages are given no service worker (as WebKit's always are, see
// driver.mjs): every opening is a first visit.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { BROWSER, browser, newPage, scratch, site, startBrowser, stopBrowser } from '../web/tests/driver.mjs';
import { PROGRAMS } from '../web/tests/programs.mjs';

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A fresh tab at `address` (NAME put in), without a service worker.
async function visit(address, name, options = {}) {
  const tab = await newPage(options);
  await tab.evaluateOnNewDocument(() => {
    delete Navigator.prototype.serviceWorker;
  });
  const url = address.replaceAll('NAME', name);
  await tab.goto(/^[a-z]+:/.test(url) ? url : `${site.origin}/${url}`);
  return tab;
}

// The moment the program's caption is on the screen at `address`.
async function captionAt(address, name) {
  const tab = await visit(address, name);
  try {
    for (const end = Date.now() + 20_000; Date.now() < end; await sleep(10)) {
      const at = await tab.evaluate(() => window.__captionAt);
      if (at !== null) return Math.round(at * 10) / 10;
    }
    throw new Error(`${address.replaceAll('NAME', name)}: no caption in 20 s`);
  } finally {
    await tab.close();
  }
}

async function captions(rounds, a, b, programs) {
  const openings = programs.flatMap((name) => [['a', name], ['b', name]]);
  const times = { a: {}, b: {} };
  for (const [where, name] of openings) times[where][name] = [];
  // One opening of each, not counted: the browser's first pages of a site
  // pay for what later ones find ready (its processes, the code of its
  // scripts).
  for (const [where, name] of openings) await captionAt(where === 'a' ? a : b, name);
  for (let round = 0; round < rounds; round += 1) {
    const order = round % 2 === 0 ? openings : [...openings].reverse();
    const at = {};
    for (const [where, name] of order) at[`${where} ${name}`] = await captionAt(where === 'a' ? a : b, name);
    for (const [where, name] of openings) times[where][name].push(at[`${where} ${name}`]);
  }
  return { a, b, programs, times };
}

// In the open tab: the moment a file is chosen, the run's start and exit
// messages between the page and its worker, and the moment the terminal
// shows the run's exit status, as window.__fileRun = {chosen, start, exit,
// shown, status}.
function watchFileRun() {
  window.__fileRun = { chosen: null, start: null, exit: null, shown: null, status: null };
  document.addEventListener('change', () => {
    window.__fileRun.chosen ??= performance.now();
  }, true);
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message?.start && window.__fileRun.chosen !== null && window.__fileRun.start === null) {
      window.__fileRun.start = performance.now();
      this.addEventListener('message', ({ data }) => {
        if (data && 'exit' in data) window.__fileRun.exit ??= performance.now();
      });
    }
    return post.call(this, message, ...rest);
  };
  const observer = new MutationObserver(() => {
    const rows = document.querySelector('.xterm-rows');
    if (window.__fileRun.chosen === null || rows === null) return;
    for (const row of rows.children) {
      // The page's note of the status, in English or in Russian.
      const shown = /^(?:exit status|код завершения) (\d+)\s*$/.exec(row.textContent.replace(/\u00a0/g, ' '));
      if (shown) {
        window.__fileRun.shown = performance.now();
        window.__fileRun.status = Number(shown[1]);
        observer.disconnect();
        return;
      }
    }
  });
  observer.observe(document, { subtree: true, childList: true, characterData: true });
}

const digest = (bytes) => ({ size: bytes.length, sha256: createHash('sha256').update(bytes).digest('hex') });

// pointedit's run on `file` in a fresh tab: its time from the choice of the
// file to the status on the screen, and its output's digest.
async function pageRun(file, withoutJspi) {
  const tab = await visit('index.html#NAME', 'pointedit', { withoutJspi });
  try {
    for (const end = Date.now() + 20_000; (await tab.evaluate(() => window.__captionAt)) === null; await sleep(10)) {
      assert.ok(Date.now() < end, 'pointedit: no caption in 20 s');
    }
    await tab.evaluate(watchFileRun);
    await (await tab.$('#file')).uploadFile(file);
    let run;
    for (const end = Date.now() + 180_000; (run = await tab.evaluate(() => window.__fileRun)).shown === null; await sleep(20)) {
      assert.ok(Date.now() < end, 'the run on the file did not end within 3 minutes');
    }
    const saved = await tab.evaluate(async () => {
      await document.querySelector('#save').click();
      const bytes = await window.__saved.blob.arrayBuffer();
      const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      return { size: bytes.byteLength, sha256: Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('') };
    });
    // Where the time went: up to the start message (the file opened, the
    // module and worker made ready), the run in the worker, and from its
    // exit message to the status on the screen.
    const part = (from, to) => (run[from] === null || run[to] === null ? null : Math.round(run[to] - run[from]));
    const split = { start: part('chosen', 'start'), run: part('start', 'exit'), screen: part('exit', 'shown') };
    return { ms: Math.round(run.shown - run.chosen), split, status: run.status, ...saved };
  } finally {
    await tab.close();
  }
}

// node's process on `file`: its wall time, exit status and output's digest.
// The output goes to a file in memory (tmpfs) where there is one, as the
// page's does: a file on a disk gives node's times a second mode, some 150
// ms longer, as the truncated file's pages are written back.
const SHM = '/dev/shm';
function nodeRun(file) {
  const out = path.join(fs.existsSync(SHM) ? fs.mkdtempSync(path.join(SHM, 'page-runs-')) : scratch, 'node.out');
  const input = fs.openSync(file, 'r');
  const output = fs.openSync(out, 'w');
  const started = performance.now();
  const run = spawnSync(process.execPath, [path.join(ROOT, 'cmake', 'wasi-run.mjs'), path.join(process.env.WEB_SITE, 'programs', 'pointedit.wasm')], {
    stdio: [input, output, 'pipe'],
  });
  const ms = Math.round(performance.now() - started);
  fs.closeSync(input);
  fs.closeSync(output);
  const result = { ms, status: run.status, ...digest(fs.readFileSync(out)) };
  fs.rmSync(out);
  if (path.dirname(out) !== scratch) fs.rmdirSync(path.dirname(out));
  return result;
}

async function fileRuns(rounds, mib, against) {
  const file = path.join(scratch, 'line.txt');
  const unit = '3,1.4,1,5.9,2,6.5,3,5a';
  const line = Buffer.from(unit.repeat(Math.ceil((mib << 20) / unit.length) + 1).slice(0, (mib << 20) - 17), 'latin1');
  fs.writeFileSync(file, Buffer.concat([Buffer.from('1,2,3,4,5,6,7,8.'), line, Buffer.from('\n')]));
  const reference = spawnSync(path.join(process.env.WEB_NATIVE, 'pointedit'), { input: fs.readFileSync(file), maxBuffer: 1 << 30 });
  const expected = { status: reference.status, ...digest(reference.stdout) };
  const sides = { page: () => pageRun(file, false), node: () => nodeRun(file), asyncify: () => pageRun(file, true) };
  const names = ['page', against];
  const times = { page: [], [against]: [] };
  // The page's time in its parts, for each side that is a page.
  const split = Object.fromEntries(names.filter((name) => name !== 'node').map((name) => [name, { start: [], run: [], screen: [] }]));
  const checked = async (name, counted = true) => {
    const { ms, split: parts, ...run } = await sides[name]();
    assert.deepEqual(run, expected, `${name}: not the native build's status and bytes`);
    if (counted && split[name]) for (const key of Object.keys(parts)) split[name][key].push(parts[key]);
    return ms;
  };
  // A run of each first, not counted, as for the captions.
  for (const name of names) await checked(name, false);
  for (let round = 0; round < rounds; round += 1) {
    for (const name of round % 2 === 0 ? names : [...names].reverse()) times[name].push(await checked(name));
  }
  fs.rmSync(file);
  return { mib, against, times, split };
}

const jobs = JSON.parse(process.argv[2] ?? 'null');
if (!Array.isArray(jobs) || !jobs.every(({ measure, rounds }) => ['caption', 'file'].includes(measure) && rounds > 0)) {
  console.error('usage: page-runs.mjs \'[{"measure": "caption"|"file", "rounds": N, ...}, ...]\'');
  process.exit(2);
}
await startBrowser();
try {
  const figures = [];
  for (const job of jobs) {
    figures.push({
      ...job,
      ...(job.measure === 'caption'
        ? await captions(job.rounds, job.a, job.b, job.programs ?? PROGRAMS)
        : await fileRuns(job.rounds, job.mib, job.against)),
    });
  }
  console.log(JSON.stringify({ browser: BROWSER, version: await browser.version(), figures }));
} finally {
  await stopBrowser();
}
