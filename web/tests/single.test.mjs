// The site as one file (console-exercises.html), opened from the disk as a
// double-click opens it (file://), in WEB_BROWSER: every program starts, and
// a typed dialogue, answers from a file and a random program give the bytes
// and status of the programs built for this machine; the page says what a
// page opened as a file goes without, breaks no rule of its policy and asks
// for nothing beyond itself. In chromium the dialogue runs on the engine
// without JSPI too. The page driver and its environment: driver.mjs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { screenRows } from './screen.mjs';
import { keepSavedOutput } from './page-probes.mjs';
import {
  BROWSER, CAPTIONS, PROGRAMS, ENTER, scratch, page, observed, violations,
  native, maskNumbers, rows, waitFor, waitForEnd, closePage, open, typeLine, saved, consoleScreen,
  startBrowser, stopBrowser, SINGLE_FILE,
} from './driver.mjs';

// Each test and hook has a hang guard, far beyond its time on a loaded
// machine: a page that stops answering fails the test that it stopped.
const GUARD = { timeout: 180_000 };
before(startBrowser, GUARD);
after(stopBrowser, GUARD);

// The program's page of the single file, and its caption on the screen.
// WebKit's driver gives a page opened as a file none of the tests' first
// scripts: what the tests watch is put in once it is open.
async function openSingle(name, options = {}) {
  const shown = await open(name, { at: SINGLE_FILE(), ...options });
  await page.evaluate(keepSavedOutput);
  await page.evaluate(() => {
    window.__test ??= { violations: [] };
  });
  return shown;
}

const engines = BROWSER === 'chromium' ? [{ withoutJspi: false }, { withoutJspi: true }] : [{}];
for (const options of engines) {
  const engine = options.withoutJspi ? ', without JSPI' : '';
  test(`kopecks typed${engine}: the screen, the bytes and the status of this machine's build`, GUARD, async () => {
    const answers = [['Vvedite N: ', '12345']];
    await openSingle('kopecks', options);
    assert.equal(await page.evaluate(() => typeof WebAssembly.Suspending === 'function'), BROWSER !== 'webkit' && !options.withoutJspi);
    await typeLine('12345');
    const shown = await waitForEnd();
    const reference = native('kopecks', `12345${ENTER}`);
    assert.deepEqual(shown, consoleScreen(reference.out, answers.map(([prompt, answer]) => [prompt, answer + ENTER]), reference.status));
    assert.deepEqual(await saved(), reference.out);
  });
}

// The file read in slices of 5 bytes: the page answers many asks of the
// worker's, in their order.
test('pointedit: "Answers from a file" gives the bytes and status of a pipe', GUARD, async () => {
  const answers = 'a,b,c.3,3\r\nignored\n';
  const file = path.join(scratch, 'single-answers.txt');
  fs.writeFileSync(file, answers);
  await openSingle('pointedit');
  await page.evaluate(() => {
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (message, ...rest) {
      return post.call(this, message?.start ? { start: { ...message.start, slice: 5 } } : message, ...rest);
    };
  });
  await (await page.$('#file')).uploadFile(file);
  const shown = await waitForEnd();
  const reference = native('pointedit', answers);
  const out = await saved();
  assert.deepEqual(out, reference.out);
  assert.equal(shown.at(-1), `exit status ${reference.status}`);
});

test('matrixabc: the screen shows the bytes it writes, laid out as this machine\'s build lays them out', GUARD, async () => {
  await openSingle('matrixabc');
  const shown = await waitForEnd();
  const out = await saved();
  assert.deepEqual(shown, [...screenRows(out), 'exit status 0']);
  assert.equal(maskNumbers(out.toString('latin1')), maskNumbers(native('matrixabc', '').out.toString('latin1')));
});

test('every program of the list starts from its link and shows its caption', GUARD, async () => {
  await openSingle(PROGRAMS[0]);
  for (const name of PROGRAMS) {
    await page.click(`#programs a[href="#${name}"]`);
    await waitFor(`${name}'s caption`, (shown) => shown.length > 0 && shown[0].startsWith(CAPTIONS[name]));
  }
});

test('the page says why it is not kept as an app, breaks no rule of its policy, and loads nothing', GUARD, async () => {
  await openSingle('kopecks');
  const words = await page.evaluate(() => ({
    note: document.getElementById('as-a-file')?.textContent.replace(/\s+/g, ' '),
    unserved: document.getElementById('unserved') !== null,
  }));
  assert.match(words.note ?? '', /runs opened from the disk, with no server/);
  assert.match(words.note, /browsers run no service worker for a page opened as a file/);
  assert.equal(words.unserved, false, 'the word for scripts that did not start is still there');
  await closePage();
  assert.deepEqual(violations, []);
  const file = SINGLE_FILE();
  assert.deepEqual([...observed].filter((url) => !url.startsWith(`${file}#`) && url !== file && !url.startsWith('blob:')), []);
});
