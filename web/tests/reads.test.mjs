// The worker's reads (run.mjs), at their edges, under node: the site's
// worker as served (run.js) in a thread of node's (worker-thread.mjs),
// running a program's Asyncify module, whose reads unwind only when they
// must wait. Console lines handed over before the program reads them, or
// only once it waits for them, and files read in tiny slices, give the
// bytes and status of this machine's build whichever way each read went; a
// read whose bytes are there does not wait.
//
//   node --test reads.test.mjs   (WEB_SITE: the built site;
//                                 WEB_NATIVE: this machine's programs)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Worker } from 'node:worker_threads';

const SITE = path.resolve(process.env.WEB_SITE);
const NATIVE = path.resolve(process.env.WEB_NATIVE);
const THREAD = new URL('./worker-thread.mjs', import.meta.url);
// A guard against a run that never ends (a read waiting for what is there).
const HANG = 20_000;
const bytes = (text) => Buffer.from(text, 'latin1');

// One run: `given` is {lines, when: 'before' (handed over with the start)
// or 'waiting' (each once the program has written and had time to wait)}
// or {file, slice}. Its output, status and the worker's count of waits.
function run(name, given) {
  const module = new WebAssembly.Module(fs.readFileSync(path.join(SITE, 'programs', `${name}.asyncify.wasm`)));
  const worker = new Worker(THREAD, { workerData: { run: path.join(SITE, 'run.js') } });
  const out = [];
  const lines = [...(given.lines ?? [])];
  let timer = null;
  const next = () => (lines.length > 0 ? { line: new Uint8Array(bytes(lines.shift())) } : { end: true });
  const handOver = () => worker.postMessage(next());
  return new Promise((resolve, reject) => {
    worker.on('error', reject);
    worker.on('message', (data) => {
      if (data.ready) {
        const file = given.file ? { fileBytes: new Uint8Array(given.file), slice: given.slice } : { file: null };
        const start = { start: { module, name, ...file } };
        // The lines in the same go as the start: there before any read.
        const early = [];
        if (given.when === 'before') while (lines.length > 0) early.push(next());
        worker.postMessage({ batch: [start, ...early] });
      } else if (data.out) {
        out.push(Buffer.from(data.out));
        // The program writes its prompt and reads at once: a moment later
        // its read is waiting.
        if (given.when === 'waiting') {
          clearTimeout(timer);
          timer = setTimeout(handOver, 50);
        }
      } else if ('exit' in data) {
        clearTimeout(timer);
        worker.terminate();
        resolve({ out: Buffer.concat(out), status: data.exit, waits: data.waits });
      } else if (data.trap) {
        reject(new Error(data.trap));
      }
    });
  });
}

const native = (name, input) => spawnSync(path.join(NATIVE, name), { input });
const mask = (buffer) => buffer.toString('latin1').replace(/(Runtime error +\d+ at )[0-9A-F]{8}/g, '$1########');
const line = (size) => '3,1.4,1,5.9,2,6.5,3,5a'.repeat(Math.ceil(size / 22) + 1).slice(0, size);

const CONSOLE_CASES = [
  // Every line there before the program asks: no read waits.
  ['ratiosum', ['2\r\n', '3\r\n'], 'before', 0],
  ['kopecks', ['105\r\n'], 'before', 0],
  // Each read finds nothing, waits, and gets the line handed over meanwhile.
  ['ratiosum', ['2\r\n', '3\r\n'], 'waiting', 2],
  ['pointedit', ['1,234.5363\r\n'], 'waiting', 1],
  // The input ends while the read waits: a read of nothing.
  ['kopecks', [], 'waiting', 1],
];

for (const [name, lines, when, waits] of CONSOLE_CASES) {
  test(`${name}: console lines ${JSON.stringify(lines)} handed over ${when === 'before' ? 'before the reads' : 'while a read waits'}: ${waits} waits, the bytes of this machine's build`, { timeout: HANG }, async () => {
    const got = await run(name, { lines, when });
    const reference = native(name, lines.join(''));
    assert.equal(mask(got.out), mask(reference.stdout));
    assert.equal(got.status, reference.status);
    assert.equal(got.waits, waits);
  });
}

// Files read in slices of SLICE bytes: a read that ends a slice exactly, one
// that finds the held slice used up, and Ctrl+Z (0x1a, the end of the
// input) on either side of a slice's edge.
const SLICE = 16;
const FILE_CASES = [
  ['exactly one slice', bytes(`${line(SLICE - 1)}\n`)],
  ['one byte past a slice', bytes(`${line(SLICE)}\n`)],
  ['three slices and a byte', bytes(`${line(3 * SLICE)}\n`)],
  ['CR ending a slice, LF starting the next', bytes(`${line(SLICE - 1)}\r\n3,3`)],
  ['Ctrl+Z ending a slice', bytes(`${line(SLICE - 1)}\x1a3,3\n`)],
  ['Ctrl+Z starting a slice', bytes(`${line(SLICE)}\x1a3,3\n`)],
  ['nothing', Buffer.alloc(0)],
];

for (const [what, file] of FILE_CASES) {
  test(`pointedit: a file read in slices of ${SLICE} bytes, ${what}: the bytes of this machine's build`, { timeout: HANG }, async () => {
    const got = await run('pointedit', { file, slice: SLICE });
    const reference = native('pointedit', file);
    assert.equal(mask(got.out), mask(reference.stdout));
    assert.equal(got.status, reference.status);
  });
}
