// The two ways a program waits for input, side by side in one browser: JSPI
// (programs/NAME.wasm) and Asyncify (programs/NAME.asyncify.wasm, the page
// given no JSPI). pointedit edits a 64 MiB one-line file from "Answers from
// a file" in both, alternately, several rounds; each run's time is the
// worker's, from the page's start message to its exit message. The file's
// slices are read ahead while the program runs, and whether one has come
// when the program asks for it varies from run to run, by some 40 ms, in
// either engine; on two cores the compiler's second tier, still at work
// on the module in the background, takes its share of the first 100 ms or
// so, the more so for Asyncify's larger module. A run of some 300 ms is
// long enough for the engines' own cost to show through both. Each round
// runs both, one right after the other (first one, then the other first),
// and gives one ratio, Asyncify's time over JSPI's; the figure is the
// median of those ratios, which one lucky or unlucky run does not move,
// with their spread beside it. The test checks that both give this
// machine's build's bytes and writes the times; bench/web-timing.mjs runs it
// at full length (WEB_TIMING=1) and prints them. The target is a median
// ratio of 1.3 at most.
//
// Environment, besides the driver's (driver.mjs):
//   WEB_TIMING          1: the defaults in brackets, and a word when the
//                       target is missed
//   WEB_ENGINES_MIB     the file's size in MiB (4; [64])
//   WEB_ENGINES_ROUNDS  the rounds (1; [7])
//   WEB_ENGINES         where to write the figures (JSON), if set
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { BROWSER, browser, page, scratch, open, startBrowser, stopBrowser } from './driver.mjs';

const TIMING = process.env.WEB_TIMING === '1';
const MIB = Number(process.env.WEB_ENGINES_MIB ?? (TIMING ? 64 : 4));
const ROUNDS = Number(process.env.WEB_ENGINES_ROUNDS ?? (TIMING ? 7 : 1));
const TARGET = 1.3;

before(startBrowser);
after(stopBrowser);

// The file: a line of commas, points and digits, as pointedit's dialogue has.
function answers() {
  const file = path.join(scratch, 'line.txt');
  const unit = '3,1.4,1,5.9,2,6.5,3,5a';
  const block = Buffer.from(unit.repeat(Math.ceil((1 << 20) / unit.length)).slice(0, 1 << 20), 'latin1');
  fs.writeFileSync(file, Buffer.concat(Array.from({ length: MIB }, () => block)));
  return file;
}

// One run of pointedit on the file: its time, exit status and output.
async function timed(file, withoutJspi) {
  await open('pointedit', { withoutJspi });
  await page.evaluate(() => {
    const post = Worker.prototype.postMessage;
    window.__engines = null;
    Worker.prototype.postMessage = function (message, ...rest) {
      if (message?.start) {
        const started = performance.now();
        this.addEventListener('message', ({ data }) => {
          if ('exit' in data) window.__engines = { ms: performance.now() - started, status: data.exit };
        });
      }
      return post.call(this, message, ...rest);
    };
  });
  await (await page.$('#file')).uploadFile(file);
  const end = Date.now() + 120_000;
  let run;
  while ((run = await page.evaluate(() => window.__engines)) === null) {
    assert.ok(Date.now() < end, 'the run did not end within 2 minutes');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const digest = await page.evaluate(async () => {
    await document.querySelector('#save').click();
    const bytes = await window.__saved.blob.arrayBuffer();
    const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return { size: bytes.byteLength, sha256: Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('') };
  });
  return { ...run, ...digest };
}

test(`pointedit on a ${MIB} MiB file: Asyncify and JSPI give the same bytes, timed side by side`, { skip: BROWSER !== 'chromium' && 'JSPI and its absence side by side need a browser with JSPI: chromium' }, async () => {
  const file = answers();
  const reference = spawnSync(path.join(process.env.WEB_NATIVE, 'pointedit'), { input: fs.readFileSync(file), maxBuffer: 1 << 30 });
  const expected = { size: reference.stdout.length, sha256: createHash('sha256').update(reference.stdout).digest('hex') };
  const times = { jspi: [], asyncify: [] };
  for (let round = 0; round < ROUNDS; round += 1) {
    // Alternately first, so that a change of load falls on both alike.
    const order = round % 2 === 0 ? ['jspi', 'asyncify'] : ['asyncify', 'jspi'];
    for (const engine of order) {
      const run = await timed(file, engine === 'asyncify');
      assert.equal(run.status, reference.status, `${engine}: exit status`);
      assert.deepEqual({ size: run.size, sha256: run.sha256 }, expected, `${engine}: the output differs from that of this machine's build`);
      times[engine].push(run.ms);
    }
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const round2 = (value) => Math.round(value * 100) / 100;
  const ratios = times.jspi.map((jspi, round) => times.asyncify[round] / jspi);
  const ratio = median(ratios);
  const report = {
    browser: BROWSER, version: await browser.version(), mib: MIB, rounds: ROUNDS,
    median_ms: { jspi: Math.round(median(times.jspi)), asyncify: Math.round(median(times.asyncify)) },
    ratio: round2(ratio), ratio_spread: [round2(Math.min(...ratios)), round2(Math.max(...ratios))],
    times_ms: times,
  };
  console.log(JSON.stringify(report));
  if (process.env.WEB_ENGINES) fs.writeFileSync(process.env.WEB_ENGINES, `${JSON.stringify(report, null, 2)}\n`);
  if (TIMING && ratio > TARGET) console.log(`Asyncify over JSPI, round by round: median ${ratio.toFixed(2)}, past the target of ${TARGET}`);
});

// What the worker's reads rely on under JSPI: a WebAssembly.Suspending
// import that returns a plain value (run.mjs's read when the bytes are
// there) goes on without a turn of the event loop: no task, no message,
// comes between it and the program's next call. (Chromium 156 still
// suspends there and resumes at the next microtask, some 0.1 us a call:
// the worker's reads that are ready go through a plain import instead,
// site/ready-read.mjs, tested below.)
// One that returns a promise settled by a task waits for it. A module calls
// its import twice; a task queued before the call is seen by the second
// call only if the first let the event loop turn.
const TWO_CALLS = [
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7f, // type: () -> i32
  0x02, 0x07, 0x01, 0x01, 0x6d, 0x01, 0x66, 0x00, 0x00, // import m.f
  0x03, 0x02, 0x01, 0x00, // one function
  0x07, 0x07, 0x01, 0x03, 0x72, 0x75, 0x6e, 0x00, 0x01, // export run
  0x0a, 0x09, 0x01, 0x07, 0x00, 0x10, 0x00, 0x10, 0x00, 0x6a, 0x0b, // f() + f()
];

test('JSPI: an import that returns a plain value goes on without a turn of the event loop', { skip: BROWSER !== 'chromium' && 'JSPI: chromium' }, async () => {
  await open('kopecks');
  const seen = await page.evaluate(async (bytes) => {
    const module = new WebAssembly.Module(new Uint8Array(bytes));
    const between = async (answer) => {
      let tasks = 0;
      const calls = [];
      const f = new WebAssembly.Suspending(() => {
        calls.push(tasks);
        return answer(calls.length);
      });
      const { run } = new WebAssembly.Instance(module, { m: { f } }).exports;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        tasks += 1;
      };
      channel.port2.postMessage(null);
      const sum = await WebAssembly.promising(run)();
      channel.port1.close();
      return { calls, sum };
    };
    return {
      plain: await between(() => 1),
      task: await between((call) => (call === 1 ? new Promise((resolve) => setTimeout(() => resolve(1), 10)) : 1)),
    };
  }, TWO_CALLS);
  assert.deepEqual(seen.plain, { calls: [0, 0], sum: 2 });
  assert.deepEqual(seen.task, { calls: [0, 1], sum: 2 });
});

// The worker's fd_read under JSPI (site/ready-read.mjs): a read whose bytes
// are there returns through a plain import, with no suspension, so that not
// even a microtask comes between it and the program's next call; a read
// that must wait suspends until its promise settles. A module calls its
// import twice, run(a, b) = f(a, 0, 0, 0) + f(b, 0, 0, 0); a microtask queued
// before the call is seen by the second call only if the first suspended.
const TWO_READS = [
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  0x01, 0x0f, 0x02, 0x60, 0x04, 0x7f, 0x7f, 0x7f, 0x7f, 0x01, 0x7f, 0x60, 0x02, 0x7f, 0x7f, 0x01, 0x7f,
  0x02, 0x07, 0x01, 0x01, 0x6d, 0x01, 0x66, 0x00, 0x00, // import m.f
  0x03, 0x02, 0x01, 0x01,
  0x07, 0x07, 0x01, 0x03, 0x72, 0x75, 0x6e, 0x00, 0x01, // export run
  0x0a, 0x19, 0x01, 0x17, 0x00,
  0x20, 0x00, 0x41, 0x00, 0x41, 0x00, 0x41, 0x00, 0x10, 0x00,
  0x20, 0x01, 0x41, 0x00, 0x41, 0x00, 0x41, 0x00, 0x10, 0x00,
  0x6a, 0x0b,
];

test('JSPI: a read whose bytes are there goes on without suspending; one that must wait suspends', { skip: BROWSER !== 'chromium' && 'JSPI: chromium' }, async () => {
  await open('kopecks');
  // The module's source as a script: its one export made a plain function.
  const source = fs.readFileSync(new URL('../site/ready-read.mjs', import.meta.url), 'utf8').replace(/^export /m, '');
  const seen = await page.evaluate(`(async () => {
    ${source}
    const twoReads = new WebAssembly.Module(new Uint8Array(${JSON.stringify(TWO_READS)}));
    const twice = async (a, b) => {
      let microtasks = 0;
      const calls = [];
      const fd_read = readyRead({
        ready: (fd) => fd === 0,
        now: (fd) => (calls.push(['now', fd, microtasks]), 1),
        wait: (fd) => (calls.push(['wait', fd, microtasks]), new Promise((resolve) => setTimeout(() => resolve(2), 10))),
      });
      const { run } = new WebAssembly.Instance(twoReads, { m: { f: fd_read } }).exports;
      queueMicrotask(() => { microtasks += 1; });
      const sum = await WebAssembly.promising(run)(a, b);
      return { calls, sum };
    };
    return { ready: await twice(0, 0), waiting: await twice(7, 0) };
  })()`);
  assert.deepEqual(seen.ready, { calls: [['now', 0, 0], ['now', 0, 0]], sum: 2 });
  assert.deepEqual(seen.waiting, { calls: [['wait', 7, 0], ['now', 0, 1]], sum: 3 });
});
