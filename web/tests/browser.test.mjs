// The site in a real browser, as a user meets it: each program opened by its
// link, answers typed, pasted or given from a file, compared byte for byte
// with what the program built for this machine writes for the same answers
// through a pipe. The page driver and its environment: driver.mjs.
//
// The start-up and a run on a file are also timed, but no time is held to a
// bound: the tests check what the page shows and saves, and write the
// figures; bench/web-timing.mjs runs them at full length (WEB_TIMING=1), one
// at a time, and prints the tables of docs/performance.md from them.
//
// Environment, besides the driver's:
//   WEB_TIMING     1: the timed tests at full length (the defaults in
//                  brackets), and a word where a figure misses its target
//   WEB_STARTUP    where to write the start-up figures (JSON), if set
//   WEB_LARGE_MIB  the size of the one-line file given to pointedit (256;
//                  0 leaves that test out)
//   WEB_STARTUP_ROUNDS  the rounds of the start-up test (1; [7])
//   WEB_FILE_MIB, WEB_FILE_ROUNDS  the file that pointedit is timed on in
//                  the page and under node, and the rounds (1, 1; [64, 3];
//                  0 rounds leaves that test out)
//   WEB_FILE_RUNS  where to write those times (JSON), if set
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createHash } from 'node:crypto';
import { screenRows } from './screen.mjs';
import { STARTUP_ROWS, fileRunsTable, median, paired, startupTable } from '../../bench/page-tables.mjs';
import { underNode } from '../../bench/node-run.mjs';
import {
  BROWSER, WITHOUT_JSPI, CAPTIONS, PROGRAMS, READS, RANDOM, ENTER,
  site, proxy, scratch, browser, page, observed, violations, fromSite, elsewhere,
  native, maskAddress, maskNumbers, rows, waitFor, ended, waitForEnd, closePage, openPage, open,
  typeLine, ctrl, saved, consoleScreen, runFromFile, startBrowser, stopBrowser,
} from './driver.mjs';
import { LISTED } from './programs.mjs';

const NATIVE = process.env.WEB_NATIVE;
const LARGE_MIB = Number(process.env.WEB_LARGE_MIB ?? 256);
const TIMING = process.env.WEB_TIMING === '1';
const FILE_MIB = Number(process.env.WEB_FILE_MIB ?? (TIMING ? 64 : 1));
const FILE_ROUNDS = Number(process.env.WEB_FILE_ROUNDS ?? (TIMING ? 3 : 1));
const STARTUP_ROUNDS = Number(process.env.WEB_STARTUP_ROUNDS ?? (TIMING ? 7 : 1));

// From now on in the page, every run's start message carries `slice` (the
// size of the reads from a file; the worker's own when undefined), and the
// run's time, from its start message to its exit message, is kept as
// window.__run = {ms, status}.
async function watchRuns(slice) {
  await page.evaluate((size) => {
    const post = Worker.prototype.postMessage;
    window.__run = null;
    Worker.prototype.postMessage = function (message, ...rest) {
      if (message?.start) {
        window.__run = null;
        const started = performance.now();
        this.addEventListener('message', ({ data }) => {
          if ('exit' in data) window.__run = { ms: performance.now() - started, status: data.exit };
        });
        if (size !== null) message = { start: { ...message.start, slice: size } };
      }
      return post.call(this, message, ...rest);
    };
  }, slice ?? null);
}

// Gives the open page's program `file` through "Answers from a file" and
// waits for the run's end: its time and exit status.
async function runToEnd(file, timeout = 120_000) {
  await page.evaluate(() => {
    window.__run = null;
  });
  await (await page.$('#file')).uploadFile(file);
  const end = Date.now() + timeout;
  let run;
  while ((run = await page.evaluate(() => window.__run)) === null) {
    assert.ok(Date.now() < end, `the run on ${path.basename(file)} did not end within ${timeout / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return run;
}

// The size and SHA-256 of what "Save output" offers, taken in the page.
const savedDigest = () =>
  page.evaluate(async () => {
    await document.querySelector('#save').click();
    const bytes = await window.__saved.blob.arrayBuffer();
    const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return { size: bytes.byteLength, sha256: Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('') };
  });
const digest = (bytes) => ({ size: bytes.length, sha256: createHash('sha256').update(bytes).digest('hex') });

// A line of pointedit's: commas, points, digits and 3s, `size` bytes.
function pointeditLine(size) {
  const unit = '3,1.4,1,5.9,2,6.5,3,5a';
  return Buffer.from(unit.repeat(Math.ceil(size / unit.length) + 1).slice(0, size), 'latin1');
}

before(startBrowser);

after(stopBrowser);

test('a request to another host reaches the trap, so that none can pass unseen', async () => {
  await openPage('probe.html');
  const probe = 'http://elsewhere.invalid/probe';
  const end = Date.now() + 10_000;
  while (!(fromSite().length > 0 && observed.has(probe)) && Date.now() < end) {
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  assert.deepEqual(fromSite().map(({ request }) => request), [`GET ${probe}`]);
  assert.deepEqual(elsewhere(), [probe]);
  await closePage();
  proxy.requests.length = 0;
  observed.clear();
  site.requests.length = 0;
  violations.length = 0;
});

test('the page lists exactly the programs of programs.txt, each with its line, in its order', async () => {
  const listed = LISTED.map(({ name, about }) => ({ name, about }));
  await openPage('index.html');
  const links = await page.evaluate(() =>
    Array.from(document.querySelectorAll('#programs li'), (item) => ({
      name: item.querySelector('a').textContent,
      href: item.querySelector('a').getAttribute('href'),
      about: item.querySelector('span').textContent,
    })),
  );
  assert.deepEqual(links, listed.map(({ name, about }) => ({ name, href: `#${name}`, about })));
  assert.deepEqual(JSON.parse(await page.evaluate(() => fetch('programs.json').then((r) => r.text()))), listed);
});

for (const name of PROGRAMS) {
  test(`${name}: its link shows the caption before anything is typed`, async () => {
    assert.ok(name in CAPTIONS, `${name} has no caption in driver.mjs`);
    const shown = await open(name);
    if (READS.has(name)) {
      // The program waits for its answer, and writes nothing more meanwhile.
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.deepEqual(await rows(), shown);
      assert.equal(shown.length, 1);
      assert.equal(shown[0], CAPTIONS[name]);
    }
  });
}

test('each program ran as the module of the engine: Asyncify\'s where JSPI is missing, and only for the programs that read', async () => {
  const withoutJspi = BROWSER === 'webkit' || WITHOUT_JSPI;
  await openPage('index.html');
  assert.equal(await page.evaluate(() => typeof WebAssembly.Suspending === 'function'), !withoutJspi);
  // Every program's caption was opened above, each in a page of its own.
  const fetched = new Set(site.requests.map((url) => new URL(url, site.origin).pathname));
  for (const name of PROGRAMS) {
    assert.ok(fetched.has(`/programs/${name}.wasm`), `${name}.wasm not fetched`);
    assert.equal(fetched.has(`/programs/${name}.asyncify.wasm`), withoutJspi && READS.has(name), `${name}.asyncify.wasm`);
  }
});

// Typed dialogues: the answers, and the prompt after which each is echoed.
const DIALOGUES = [
  { name: 'ratiosum', answers: [['Vvedite S: ', '2'], ['Vvedite T: ', '3']] },
  { name: 'ratiosum', answers: [['Vvedite S: ', '-2.5e-1'], ['Vvedite T: ', '4']] },
  { name: 'kopecks', answers: [['Vvedite N: ', '12345']] },
  { name: 'kopecks', answers: [['Vvedite N: ', '$FF']] },
  { name: 'factorial', answers: [['Vvedite X: ', '17']] },
  { name: 'pointedit', answers: [['Vvedite posledovatelnost simvolov: \r\n', '1,234.5363']] },
  { name: 'pointedit', answers: [['Vvedite posledovatelnost simvolov: \r\n', ' , . 3 ']] },
  { name: 'bitdecode', answers: [['Vvedite posledovatelnost 0 i 1 is 10 simvolov:\r\n', '2a0x000000']] },
];

for (const { name, answers } of DIALOGUES) {
  const typed = answers.map(([, answer]) => answer);
  test(`${name}: ${typed.map((answer) => JSON.stringify(answer)).join(', ')} typed gives the screen and status of this machine's build`, async () => {
    await open(name);
    // Each answer once its prompt is on the screen, as a user types it.
    for (const [prompt, answer] of answers) {
      await waitFor(JSON.stringify(prompt), (shown) => shown.join('\n').includes(prompt.trim()));
      await typeLine(answer);
    }
    const shown = await waitForEnd();
    const reference = native(name, typed.map((answer) => answer + ENTER).join(''));
    assert.deepEqual(shown, consoleScreen(reference.out, answers.map(([prompt, answer]) => [prompt, answer + ENTER]), reference.status));
    assert.deepEqual(await saved(), reference.out);
  });
}

for (const name of RANDOM) {
  test(`${name}: the screen shows the bytes it writes, laid out as this machine's build lays them out`, async () => {
    await open(name);
    const shown = await waitForEnd();
    const out = await saved();
    assert.deepEqual(shown, [...screenRows(out), 'exit status 0']);
    assert.equal(maskNumbers(out.toString('latin1')), maskNumbers(native(name, '').out.toString('latin1')));
  });
}

test('kopecks: the dialogue can be read from the page, in its transcript for screen readers', async () => {
  await open('kopecks');
  await typeLine('105');
  await waitForEnd();
  // The transcript follows the screen a moment later; the end is said in
  // the status line.
  const expected = ['Vvedite N: 105', 'Summa ravna 1 rub. 05 kop.'];
  let read;
  for (const end = Date.now() + 5000; Date.now() < end; await new Promise((resolve) => setTimeout(resolve, 50))) {
    read = await page.evaluate(() =>
      Array.from(document.querySelectorAll('#transcript > *'), (row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()),
    );
    if (expected.every((row, i) => read[i] === row)) break;
  }
  assert.deepEqual(read, expected);
});

test('kopecks: "Run again" starts the program afresh on a clear screen', async () => {
  await open('kopecks');
  await typeLine('7');
  await waitForEnd();
  await page.click('#again');
  await waitFor('a fresh caption', (shown) => shown.length === 1 && shown[0] === 'Vvedite N:');
  await page.click('#terminal');
  await typeLine('250');
  assert.deepEqual(await waitForEnd(), ['Vvedite N: 250', 'Summa ravna 2 rub. 50 kop.', 'exit status 0']);
  assert.equal((await saved()).toString('latin1'), 'Vvedite N: Summa ravna 2 rub. 50 kop.');
});

test('kopecks: Backspace takes typed characters off the line and off the screen', async () => {
  await open('kopecks');
  await page.keyboard.type('12x');
  await page.keyboard.press('Backspace');
  await ctrl('KeyZ');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('345');
  await waitFor('the edited line', (shown) => shown[0] === 'Vvedite N: 12345');
  await page.keyboard.press('Enter');
  const shown = await waitForEnd();
  assert.deepEqual(shown, ['Vvedite N: 12345', 'Summa ravna 123 rub. 45 kop.', 'exit status 0']);
});

test('kopecks: Ctrl+Z typed is the end of the input', async () => {
  await open('kopecks');
  await ctrl('KeyZ');
  await page.keyboard.type('12345');
  await page.keyboard.press('Enter');
  const shown = await waitForEnd();
  const reference = native('kopecks', `\x1a12345${ENTER}`);
  assert.deepEqual(shown, consoleScreen(reference.out, [['Vvedite N: ', `^Z12345${ENTER}`]], reference.status));
  assert.equal(shown[1], 'Summa ravna 0 rub. 00 kop.');
});

test('kopecks: Ctrl+D at the start of a line ends the input', async () => {
  await open('kopecks');
  await ctrl('KeyD');
  const shown = await waitForEnd();
  const reference = native('kopecks', '');
  assert.deepEqual(shown, consoleScreen(reference.out, [], reference.status));
  assert.deepEqual(await saved(), reference.out);
});

for (const [name, answer] of [
  ['kopecks', '12abc'],
  ['factorial', '2.5'],
  ['ratiosum', '1,5'],
]) {
  test(`${name}: the malformed answer ${answer} shows the report and exit status 106`, async () => {
    await open(name);
    await typeLine(answer);
    const shown = await waitForEnd();
    assert.match(shown.at(-2), /^Runtime error 106 at [0-9A-F]{8}$/);
    assert.equal(shown.at(-1), 'exit status 106');
    const reference = native(name, answer + ENTER);
    assert.equal(reference.status, 106);
    assert.equal(maskAddress((await saved()).toString('latin1')), maskAddress(reference.out.toString('latin1')));
  });
}

// A 1 MiB line, copied with its line break: pasted with Ctrl+V from the
// clipboard, or given as the paste event that the browser makes of it.
// WebDriver has no way to let a page write the clipboard, so in WebKit only
// the paste event is tested; Firefox empties the data of a paste event that
// a page makes, so there only the clipboard is.
const PASTES = [
  {
    how: 'pasted with Ctrl+V',
    skip: BROWSER === 'webkit' && 'WebKit under WebDriver gives the page no clipboard to write',
    async paste(text) {
      assert.equal(await page.evaluate((t) => navigator.clipboard.writeText(t).then(() => 'copied'), text), 'copied');
      await ctrl('KeyV');
    },
  },
  {
    how: 'given as a paste event',
    skip: BROWSER === 'firefox' && 'Firefox gives a paste event made by the page no data',
    async paste(text) {
      await page.evaluate((t) => {
        const data = new DataTransfer();
        data.setData('text/plain', t);
        const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
        document.querySelector('#console-input').dispatchEvent(event);
      }, text);
    },
  },
];

// The screen of a run whose output was too large to show whole: a word of
// what it left out, then the end of the output and the status under it;
// and the same in the transcript and the status line.
const LEFT_OUT = /^\.\.\. [\d.,]+ (bytes|MiB) not shown here \("Save output" saves every byte\) \.\.\.$/;
async function assertResultShown(shown, out) {
  assert.ok(shown.some((row) => LEFT_OUT.test(row)), `no word of what was left out in:\n${shown.slice(-5).join('\n')}`);
  const last = shown.at(-2);
  assert.ok(last.length > 0 && out.toString('latin1').trimEnd().endsWith(last), `the last row shown, ${JSON.stringify(last.slice(-40))}, does not end the output`);
  assert.match(await page.evaluate(() => document.getElementById('status').textContent), /The screen left out [\d.,]+ (bytes|MiB) in the middle/);
  // ... and the transcript, for screen readers, the same way.
  const read = (await page.evaluate(() => Array.from(document.querySelectorAll('#transcript > *'), (line) => line.textContent))).filter((line) => line !== '');
  assert.ok(read.some((line) => /^[\d,]+ bytes of output are not read here; "Save output" saves every byte\. The last of it:$/.test(line)), 'no word in the transcript of what it left out');
  assert.ok(read.at(-1).length > 0 && out.toString('latin1').replace(/\r/g, '').trimEnd().endsWith(read.at(-1)), `the transcript does not end with the output: ${JSON.stringify(read.slice(-3).map((line) => line.slice(-60)))}, ${JSON.stringify(out.toString('latin1').slice(-60))}`);
}

for (const { how, skip, paste } of PASTES) {
  test(`pointedit: a line of 1 MiB ${how} reaches the program whole`, { skip }, async () => {
    const unit = '12,3.45,3a;';
    const line = unit.repeat(Math.ceil((1 << 20) / unit.length)).slice(0, 1 << 20);
    await open('pointedit');
    await paste(`${line}\n`);
    const shown = await waitForEnd(60_000);
    const reference = native('pointedit', line + ENTER);
    const out = await saved();
    assert.equal(out.length, reference.out.length);
    assert.ok(out.equals(reference.out), 'the output differs from that of this machine\'s build');
    assert.equal(shown.at(-1), 'exit status 0');
    // The echo fills the screen's room: the result still shows, under a
    // word of what was left out, and the status line says it too.
    await assertResultShown(shown, reference.out);
  });
}

for (const [name, answers] of [
  ['ratiosum', '2\n3\n'],
  ['kopecks', '42 17\n'],
  ['pointedit', 'a,b,c.3,3\r\nignored\n'],
  ['bitdecode', '1010101010xyz'],
  ['factorial', '7x\n'],
]) {
  test(`${name}: "Answers from a file" with ${JSON.stringify(answers)} gives the bytes of a pipe`, async () => {
    await runFromFile(name, answers);
    const shown = await waitForEnd();
    const reference = native(name, answers);
    const out = await saved();
    assert.equal(maskAddress(out.toString('latin1')), maskAddress(reference.out.toString('latin1')));
    assert.equal(shown.at(-1), `exit status ${reference.status}`);
    assert.deepEqual(shown.slice(0, -1).map(maskAddress), screenRows(reference.out).map(maskAddress));
  });
}

// The reads from a file, made small so that the files can be: every edge of
// a slice, and a line's end on either side of one, give the bytes of a pipe.
const SLICE = 4096;
const SLICE_CASES = [
  ['0 bytes', Buffer.alloc(0)],
  ['1 byte', Buffer.from('3')],
  ...[SLICE - 1, SLICE, SLICE + 1, 2 * SLICE + 1].map((size) => [`a line of ${size} bytes`, pointeditLine(size)]),
  ['CR as a slice\'s last byte, LF the next one\'s first', Buffer.concat([pointeditLine(SLICE - 1), Buffer.from('\r\n3,3'), pointeditLine(10)])],
  ['LF as a slice\'s first byte', Buffer.concat([pointeditLine(SLICE), Buffer.from('\nignored')])],
  ['Ctrl+Z as a slice\'s last byte', Buffer.concat([pointeditLine(SLICE - 1), Buffer.from('\x1a3,3\n')])],
  ['Ctrl+Z as a slice\'s first byte', Buffer.concat([pointeditLine(SLICE), Buffer.from('\x1a3,3\n')])],
];

test(`pointedit: "Answers from a file" read in slices of ${SLICE} bytes gives the bytes of a pipe at every edge of a slice`, async () => {
  await open('pointedit');
  await watchRuns(SLICE);
  for (const [what, bytes] of SLICE_CASES) {
    const file = path.join(scratch, `slices-${bytes.length}.txt`);
    fs.writeFileSync(file, bytes);
    const run = await runToEnd(file, 20_000);
    const reference = native('pointedit', bytes);
    assert.equal(run.status, reference.status, `${what}: exit status`);
    assert.deepEqual(await saved(), reference.out, `${what}: the output differs from a pipe's`);
  }
});

test(`pointedit: a one-line file of ${LARGE_MIB} MiB runs to its end, or to the out-of-memory report, and the page stays responsive`, { skip: LARGE_MIB === 0 }, async () => {
  const unit = '3,1.4,1,5.9,2,6.5,3,5a';
  const size = LARGE_MIB << 20;
  const file = path.join(scratch, 'line.txt');
  const block = Buffer.from(unit.repeat(Math.ceil((1 << 20) / unit.length)).slice(0, 1 << 20), 'latin1');
  const fd = fs.openSync(file, 'w');
  for (let written = 0; written < size; written += block.length) fs.writeSync(fd, block);
  fs.closeSync(fd);
  try {
    await open('pointedit');
    // The page's own timer, its ticks counted, and the longest that it was
    // held up.
    await page.evaluate(() => {
      window.__ticks = 0;
      window.__gap = 0;
      let last = performance.now();
      setInterval(() => {
        const now = performance.now();
        window.__ticks += 1;
        window.__gap = Math.max(window.__gap, now - last - 20);
        last = now;
      }, 20);
    });
    await (await page.$('#file')).uploadFile(file);
    // The page answers while the program runs: round trips through its
    // event loop come back, and its timer ticks, before the run's end (a
    // program run on the page's thread would hold both until then).
    let slowest = 0;
    let shown;
    const during = [];
    const end = Date.now() + 180_000;
    for (;;) {
      const asked = Date.now();
      const ticks = await page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(window.__ticks), 0)));
      slowest = Math.max(slowest, Date.now() - asked);
      shown = await rows();
      if (ended(shown)) break;
      during.push(ticks);
      assert.ok(Date.now() < end, 'the run did not end within 3 minutes');
      // Often: a 64 MiB run ends within a second.
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const gap = await page.evaluate(() => window.__gap);
    console.log(`the page answered within ${slowest} ms, its timer held up ${gap} ms at most`);
    assert.ok(during.length >= 3 && during.at(-1) > during[0], `the page answered ${during.length} times during the run, its timer at ${during.join(', ')}`);
    const status = Number(shown.find((row) => /^exit status \d+$/.test(row)).split(' ')[2]);
    if (status === 0) {
      const digest = await page.evaluate(async () => {
        await document.querySelector('#save').click();
        const bytes = await window.__saved.blob.arrayBuffer();
        return { size: bytes.byteLength, sha256: Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)), (b) => b.toString(16).padStart(2, '0')).join('') };
      });
      const reference = spawnSync(path.join(NATIVE, 'pointedit'), { input: fs.readFileSync(file), maxBuffer: 1 << 30 });
      assert.equal(digest.size, reference.stdout.length);
      assert.equal(digest.sha256, createHash('sha256').update(reference.stdout).digest('hex'));
      await assertResultShown(shown, reference.stdout);
    } else {
      // Out of memory: WASI's ENOMEM.
      assert.equal(status, 48);
      assert.match(shown.at(-2), /^Runtime error  48 at [0-9A-F]{8}$/);
    }
  } finally {
    fs.rmSync(file, { force: true });
  }
});

// The floors of the start-up: floor.wasm, which writes its caption and
// waits, run by a page of its own on the page's thread (the browser's
// floor), through the site's worker and shim in a page with no terminal
// (the worker's: web/tests/floor/), and as a program of the site (the
// site's, with the terminal).
const FLOOR_PAGES = { 'floor:browser': 'floor/bare.html#floor', 'floor:worker': 'floor/worker.html#floor' };

async function captionAt(name) {
  if (name in FLOOR_PAGES) {
    await openPage(FLOOR_PAGES[name]);
    for (const end = Date.now() + 20_000; Date.now() < end; await new Promise((resolve) => setTimeout(resolve, 10))) {
      const at = await page.evaluate(() => window.__captionAt);
      if (at !== null) return at;
    }
    assert.fail(`${name}: no caption in 20 s`);
  }
  await open(name);
  const at = await page.evaluate(() => window.__captionAt);
  assert.ok(at !== null, `${name}: no time for its caption`);
  return at;
}

test('start-up: from opening a link to the caption on the screen, against the floors', async () => {
  const rounds = STARTUP_ROUNDS;
  const names = [...STARTUP_ROWS.map(([name]) => name), ...PROGRAMS];
  const times = Object.fromEntries(names.map((name) => [name, []]));
  for (let round = 0; round < rounds; round += 1) {
    // Forwards and backwards in turn, so that a change of load falls on all
    // alike; each time is compared with the browser's floor of its round.
    const order = round % 2 === 0 ? names : [...names].reverse();
    const at = {};
    for (const name of order) at[name] = await captionAt(name);
    for (const name of names) times[name].push(Math.round(at[name] * 10) / 10);
  }
  const report = { browser: BROWSER, engine: WITHOUT_JSPI ? 'asyncify' : 'jspi', version: await browser.version(), rounds, times_ms: times };
  console.log(JSON.stringify(report));
  console.log(startupTable([report]));
  if (process.env.WEB_STARTUP) fs.writeFileSync(process.env.WEB_STARTUP, `${JSON.stringify(report, null, 2)}\n`);
  for (const name of names) assert.ok(times[name].every((ms) => ms > 0), `${name}: no time for its caption`);
  // The target is 2 times the browser's floor, and docs/performance.md
  // records how close each browser comes.
  if (TIMING) {
    for (const name of PROGRAMS) {
      const ratio = median(paired(times[name], times['floor:browser']));
      if (ratio > 2) console.log(`${name}: ${ratio.toFixed(2)} times the browser's floor, past the target of 2`);
    }
  }
});

// pointedit on a one-line file of FILE_MIB MiB, in the page ("Answers from a
// file", the worker's time from its start message to its exit message, the
// module compiled before) and under node's WASI, the file as standard input
// and the output to a file: node's process from its start to its end (as
// bench/pointedit-wasi.mjs times it), and within it the time of
// instantiating the compiled module and running it. The rounds alternate
// which goes first. Both give the same bytes.
test(`pointedit: "Answers from a file" of ${FILE_MIB} MiB, timed against node on the same file`, { skip: FILE_ROUNDS === 0 }, async () => {
  const file = path.join(scratch, 'timed.txt');
  const out = path.join(scratch, 'timed-node.out');
  fs.writeFileSync(file, Buffer.concat([Buffer.from('1,2,3,4,5,6,7,8.'), pointeditLine((FILE_MIB << 20) - 17), Buffer.from('\n')]));
  const wasm = path.join(process.env.WEB_SITE, 'programs', 'pointedit.wasm');
  const times = { page: [], node: [], nodeRun: [] };
  let pageOutput;
  for (let round = 0; round < FILE_ROUNDS; round += 1) {
    const order = round % 2 === 0 ? ['page', 'node'] : ['node', 'page'];
    for (const where of order) {
      if (where === 'node') {
        const run = underNode(wasm, file, out);
        assert.equal(run.status, 0, 'node: exit status');
        times.node.push(Math.round(run.process));
        times.nodeRun.push(Math.round(run.ms));
      } else {
        await open('pointedit');
        await watchRuns();
        const run = await runToEnd(file);
        assert.equal(run.status, 0, 'the page: exit status');
        times.page.push(Math.round(run.ms));
        if (round === 0) pageOutput = await savedDigest();
        // Closed, the page leaves node the machine.
        await closePage();
      }
    }
  }
  assert.deepEqual(pageOutput, digest(fs.readFileSync(out)), 'the page\'s output differs from node\'s');
  fs.rmSync(file, { force: true });
  fs.rmSync(out, { force: true });
  const report = { browser: BROWSER, engine: WITHOUT_JSPI ? 'asyncify' : 'jspi', version: await browser.version(), mib: FILE_MIB, rounds: FILE_ROUNDS, page_ms: times.page, node_ms: times.node, node_run_ms: times.nodeRun };
  console.log(JSON.stringify(report));
  console.log(fileRunsTable([report]));
  if (process.env.WEB_FILE_RUNS) fs.writeFileSync(process.env.WEB_FILE_RUNS, `${JSON.stringify(report, null, 2)}\n`);
  // The target is 1.3 times node's process (1.5 in WebKit); what a user
  // waits for, the choice of the file to the status on the screen, is
  // bench/file-runs.mjs's.
  const target = BROWSER === 'webkit' ? 1.5 : 1.3;
  const ratio = median(paired(times.page, times.node));
  if (TIMING && ratio > target) console.log(`pointedit: the page ${ratio.toFixed(2)} times node, past the target of ${target}`);
});

test('nothing was asked of any host but the site\'s, and the page broke no rule of its policy', async () => {
  await closePage();
  assert.deepEqual(elsewhere(), []);
  assert.deepEqual(fromSite(), []);
  // The browser reported every request that the site's server answered, so
  // a request elsewhere would not have gone unseen.
  const seen = new Set([...observed].map((url) => new URL(url).pathname + new URL(url).search));
  assert.deepEqual([...new Set(site.requests)].filter((request) => !seen.has(request)), []);
  const background = proxy.requests.filter(({ from }) => from === null);
  if (background.length > 0) {
    console.log(`the browser's own traffic, named by no page: ${[...new Set(background.map(({ request }) => request.split('?')[0]))].join(', ')}`);
  }
  // xterm's own <style> elements are refused; their rules are carried over
  // by the page (xterm-styles.mjs).
  assert.deepEqual(violations.filter((v) => !v.startsWith('style-src-elem inline')), []);
});

