// The page as people meet it: on narrow screens and zoomed in, with text
// that comes as input events, with the editing keys, the buttons, Ctrl+C
// and Stop, with a screen reader's view and axe-core's rules, with bad
// input, and with many runs in a row. Only the part of the page API that
// every engine's driver gives is used.
//
// Environment: as browser.test.mjs (WEB_BROWSER, WEB_SITE, WEB_NATIVE), and
//   WEB_SHOTS  a folder for the screenshots (the system's temporary folder
//              by default), which the test names on its output
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { launch } from './browsers.mjs';
import { serve, trap } from './server.mjs';
import { screenRows } from './screen.mjs';
import { ended, keepSavedOutput, pressCtrl, savedBytes, selectFirstWord, shownRows, waitForRows } from './page-probes.mjs';
import { native } from './driver.mjs';

const BROWSER = process.env.WEB_BROWSER ?? 'chromium';
const SITE = process.env.WEB_SITE;
const NATIVE = process.env.WEB_NATIVE;
const AXE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const STOPPED = 130;

let site;
let proxy;
let browser;
let page;
let scratch;
let shots;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A page that records, from before its own scripts run: the errors it
// meets (console.error, uncaught errors and rejections, resources that fail
// to load), its policy's refusals, the workers it holds, and the blob that
// "Save output" offers. A page given serviceWorker: false registers no
// service worker.
async function newPage({ serviceWorker = BROWSER !== 'webkit' } = {}) {
  const fresh = await browser.newPage();
  // Where the driver reports the browser's own console (puppeteer's engines
  // do), its errors are kept too: those that no script of the page sees.
  fresh.__console = [];
  fresh.on?.('console', (message) => {
    if (message.type() === 'error') fresh.__console.push(`console: ${message.text()}`);
  });
  fresh.on?.('pageerror', (error) => fresh.__console.push(`page: ${error.message ?? error}`));
  // WebKit's pages get these scripts on their way from the network
  // (webdriver.mjs), which a page from the site's service worker's cache
  // does not take: there the pages register no worker, as in driver.mjs (a
  // page left open a while after its load would register one).
  if (!serviceWorker) {
    await fresh.evaluateOnNewDocument(() => {
      delete Navigator.prototype.serviceWorker;
    });
  }
  await fresh.evaluateOnNewDocument(() => {
    const state = { errors: [], workers: 0, started: 0 };
    window.__page = state;
    document.addEventListener('securitypolicyviolation', (event) => {
      state.errors.push(`policy: ${event.effectiveDirective} ${event.blockedURI}`);
    });
    window.addEventListener('error', (event) => {
      state.errors.push(`error: ${event.message ?? ''} ${event.target?.src ?? event.target?.href ?? ''}`);
    }, true);
    window.addEventListener('unhandledrejection', (event) => state.errors.push(`rejection: ${event.reason}`));
    const error = console.error;
    console.error = (...args) => {
      state.errors.push(`console: ${args.join(' ')}`);
      error.apply(console, args);
    };
    const Native = window.Worker;
    window.Worker = class extends Native {
      constructor(...args) {
        super(...args);
        state.workers += 1;
        state.started += 1;
        this.__live = true;
      }

      terminate() {
        if (this.__live) state.workers -= 1;
        this.__live = false;
        super.terminate();
      }
    };
  });
  await fresh.evaluateOnNewDocument(keepSavedOutput);
  return fresh;
}

async function closePage() {
  if (page === undefined) return;
  await page.close();
  page = undefined;
}

const rows = () => shownRows(page);
const waitFor = (what, condition, timeout) => waitForRows(page, what, condition, timeout);

const status = () => page.evaluate(() => document.querySelector('#status').textContent);

async function open(name, caption) {
  await closePage();
  page = await newPage();
  await page.goto(`${site.origin}/index.html#${name}`);
  if (caption !== undefined) await waitFor(`${name}'s caption`, (shown) => shown.length > 0 && shown[0].startsWith(caption));
}

const ctrl = (key) => pressCtrl(page, key);

function saved() {
  return savedBytes(page);
}

async function errors() {
  return [...(await page.evaluate(() => window.__page.errors)), ...page.__console];
}

// Text given to the terminal as an input event would give it, not as keys:
// the beforeinput that the page may take, and the input that follows if it
// does not.
function inputEvents(text, how) {
  return page.evaluate(
    (text, how) => {
      const area = document.querySelector('#console-input');
      area.focus();
      if (how === 'insertText') {
        const options = { inputType: 'insertText', data: text, bubbles: true };
        if (area.dispatchEvent(new InputEvent('beforeinput', { ...options, cancelable: true }))) area.dispatchEvent(new InputEvent('input', options));
      } else {
        // Composition: the text grows in the textarea, and is taken at its
        // end.
        area.dispatchEvent(new CompositionEvent('compositionstart', { data: '', bubbles: true }));
        area.value += text;
        area.dispatchEvent(new CompositionEvent('compositionupdate', { data: text, bubbles: true }));
        area.dispatchEvent(new CompositionEvent('compositionend', { data: text, bubbles: true }));
        area.dispatchEvent(new InputEvent('input', { inputType: 'insertCompositionText', data: text, isComposing: false, bubbles: true }));
      }
      return new Promise((resolve) => setTimeout(resolve, 50));
    },
    text,
    how,
  );
}

let files = 0;
async function runFromFile(bytes) {
  files += 1;
  const file = path.join(scratch, `answers-${files}.txt`);
  fs.writeFileSync(file, bytes);
  const input = await page.$('#file');
  await input.uploadFile(file);
}

before(async () => {
  assert.ok(SITE && NATIVE, 'WEB_SITE and WEB_NATIVE name the site and the programs');
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web-page-test-'));
  shots = process.env.WEB_SHOTS ?? fs.mkdtempSync(path.join(os.tmpdir(), `web-page-shots-${BROWSER}-`));
  fs.mkdirSync(shots, { recursive: true });
  site = await serve(SITE);
  proxy = await trap();
  browser = await launch(BROWSER, { proxyPort: proxy.port });
});

after(async () => {
  await closePage();
  await browser?.close();
  site?.close();
  proxy?.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
  console.log(`screenshots: ${shots}`);
});

// Screens and zoom: W by H CSS pixels at Z% is a viewport of W*100/Z by
// H*100/Z CSS pixels drawn at Z/100 device pixels each.
const SCREENS = [
  [320, 640, 100],
  [390, 844, 100],
  [320, 640, 200],
  [390, 844, 200],
  [1280, 800, 100],
  [1280, 800, 200],
  [1280, 800, 400],
];

// Whether anything of the page sticks out at the right, and where the
// terminal's screen ends.
const geometry = () =>
  page.evaluate(() => {
    const root = document.documentElement;
    const screen = document.querySelector('.xterm-screen')?.getBoundingClientRect();
    const wide = Array.from(document.querySelectorAll('body *'))
      .filter((element) => element.getClientRects().length > 0 && !element.closest('.for-screen-readers, .xterm-helpers'))
      .filter((element) => element.getBoundingClientRect().right > root.clientWidth + 0.5)
      .map((element) => `${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ''}.${element.className}`);
    return {
      scrollWidth: root.scrollWidth,
      clientWidth: root.clientWidth,
      screenRight: screen?.right ?? null,
      wide,
    };
  });

for (const [width, height, zoom] of SCREENS) {
  const label = `${width}x${height} at ${zoom}%`;
  test(`${label}: no sideways scrolling, and rowminima's result whole on the screen`, async () => {
    await closePage();
    page = await newPage();
    await page.setViewport({ width: Math.round((width * 100) / zoom), height: Math.round((height * 100) / zoom), deviceScaleFactor: zoom / 100 });
    await page.goto(`${site.origin}/index.html`);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    const index = await geometry();
    await page.screenshot({ path: path.join(shots, `index-${width}x${height}-${zoom}.png`) });
    assert.ok(index.scrollWidth <= index.clientWidth, `the index scrolls sideways: ${JSON.stringify(index)}`);
    assert.deepEqual(index.wide, []);

    await page.goto(`${site.origin}/index.html#rowminima`);
    // (On a screen a few columns wide the line under the output wraps too.)
    const shown = await waitFor('the end of rowminima', (rows) => rows.join('').replace(/ /g, '').endsWith('exitstatus0'));
    const out = await saved();
    const run = await geometry();
    await page.screenshot({ path: path.join(shots, `rowminima-${width}x${height}-${zoom}.png`) });
    assert.ok(run.scrollWidth <= run.clientWidth, `the run scrolls sideways: ${JSON.stringify(run)}`);
    assert.deepEqual(run.wide, []);
    assert.ok(run.screenRight <= run.clientWidth, `the screen ends at ${run.screenRight}, past ${run.clientWidth}`);
    // The rows are the output wrapped at the screen's width, its end on the
    // screen: every column of the result is there.
    const cols = await terminalColumns();
    assert.ok(cols >= 4 && cols <= 80, `${cols} columns`);
    if (width * (100 / zoom) >= 800) assert.equal(cols, 80);
    // (The page's line under the output starts a line of its own.)
    const expected = screenRows(Buffer.concat([out, Buffer.from(`${out.at(-1) === 10 ? '' : '\r\n'}exit status 0\r\n`)]), cols);
    const screenRowCount = await page.evaluate(() => Number(document.querySelector('#terminal').dataset.rows));
    assert.ok(shown.length >= Math.min(expected.length, screenRowCount - 1), `${shown.length} rows shown of ${screenRowCount}`);
    assert.deepEqual(shown, expected.slice(-shown.length));
    assert.deepEqual(out.subarray(0, 17).toString('latin1'), 'Ishodnaja matrica');
  });
}

// The screen's columns, as the page has fitted them.
const terminalColumns = () => page.evaluate(() => Number(document.querySelector('#terminal').dataset.columns));

test('turned from upright to across, the terminal follows its place: more columns, and the saved bytes the same', async () => {
  await closePage();
  page = await newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1 });
  await page.goto(`${site.origin}/index.html#pointedit`);
  await waitFor('the caption', (shown) => shown.length > 0);
  const line = '12,3.45,3a;'.repeat(8);
  await page.keyboard.type(line);
  const narrow = await terminalColumns();
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 1 });
  await pause(300);
  const wide = await terminalColumns();
  assert.ok(narrow < 60 && wide === 80, `${narrow} columns upright, ${wide} across`);
  const across = await geometry();
  assert.ok(across.scrollWidth <= across.clientWidth);
  await page.keyboard.press('Enter');
  await waitFor('the end', ended);
  assert.ok((await saved()).equals(native('pointedit', `${line}\r\n`).out));
});

test('kopecks: text from input events and from composition reaches the program as the same keys typed would', async () => {
  await open('kopecks', 'Vvedite N:');
  await inputEvents('12', 'insertText');
  await inputEvents('3', 'composition');
  await page.keyboard.type('4');
  await inputEvents('5', 'insertText');
  await waitFor('the echo', (shown) => shown[0] === 'Vvedite N: 12345');
  await page.keyboard.press('Enter');
  const shown = await waitFor('the end', ended);
  assert.deepEqual(shown, ['Vvedite N: 12345', 'Summa ravna 123 rub. 45 kop.', 'exit status 0']);
  assert.ok((await saved()).equals(native('kopecks', '12345\r\n').out));
});

// The first run starts on the early screen while the terminal's script
// loads (here held back by the server): its caption is there at once, keys
// typed there reach the program, and the terminal, once there, shows the
// whole run as though it had been there from the start.
test('kopecks before the terminal is there: the caption at once, an answer typed and edited, and the terminal takes the run over whole', async () => {
  // A page of an earlier test may have registered the site's service
  // worker (a page left open a while after its load does), which would
  // answer terminal.js from its cache, past the server: it is unregistered
  // first, and this test's page registers none.
  await closePage();
  page = await newPage();
  await page.goto(`${site.origin}/index.html`);
  await page.evaluate(async () => {
    for (const registration of (await navigator.serviceWorker?.getRegistrations()) ?? []) await registration.unregister();
  });
  const release = site.holdBack('/terminal.js');
  try {
    await closePage();
    page = await newPage({ serviceWorker: false });
    await page.goto(`${site.origin}/index.html#kopecks`);
    const early = () => page.evaluate(() => document.querySelector('.early-screen')?.textContent ?? null);
    const waitEarly = async (what, condition) => {
      for (const end = Date.now() + 20_000; Date.now() < end; await pause(20)) {
        const text = await early();
        if (text !== null && condition(text)) return text;
      }
      assert.fail(`${what}: not on the early screen; it shows ${JSON.stringify(await early())}`);
    };
    await waitEarly('the caption', (text) => text.startsWith('Vvedite N:'));
    assert.equal(await page.evaluate(() => document.querySelector('.xterm')), null);
    // The page's text box focused at its first frame.
    for (let waited = 0; !(await page.evaluate(() => document.activeElement?.id === 'console-input')); waited += 1) {
      assert.ok(waited < 100, 'the text box has no focus');
      await pause(20);
    }
    await page.keyboard.type('1239');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('45');
    await waitEarly('the echo', (text) => text.startsWith('Vvedite N: 12345'));
    await page.keyboard.press('Enter');
    await waitEarly('the answer', (text) => text.includes('Summa ravna 123 rub. 45 kop.') && text.includes('exit status 0'));
    release();
    const shown = await waitFor('the run on the terminal', ended);
    assert.deepEqual(shown, ['Vvedite N: 12345', 'Summa ravna 123 rub. 45 kop.', 'exit status 0']);
    assert.ok((await saved()).equals(native('kopecks', '12345\r\n').out));
    // The early screen is gone, the transcript read the caption once, and
    // the end was said once.
    for (let waited = 0; (await early()) !== null; waited += 1) {
      assert.ok(waited < 100, 'the early screen stays over the terminal');
      await pause(20);
    }
    const read = await page.evaluate(() => document.querySelector('#transcript').textContent);
    assert.equal(read.split('Vvedite N:').length, 2, read);
    assert.equal(await status(), 'kopecks finished: exit status 0. It wrote 39 bytes.');
  } finally {
    release();
  }
});

test('ratiosum: ←, →, Home, End and Delete edit the answer, ↑ brings back the earlier one; the program gets the finished lines', async () => {
  await open('ratiosum', 'Vvedite S:');
  await page.keyboard.type('25');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.type('.');
  await page.keyboard.press('Home');
  await page.keyboard.type('-');
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Delete');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.type('75');
  await page.keyboard.press('Enter');
  await waitFor('the second prompt', (shown) => shown.join('\n').includes('Vvedite T:'));
  // ↑ gives "-2.75" again; the first character taken off.
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Home');
  await page.keyboard.press('Delete');
  await page.keyboard.press('Enter');
  const shown = await waitFor('the end', ended);
  const reference = native('ratiosum', '-2.75\r\n2.75\r\n');
  assert.ok((await saved()).equals(reference.out));
  assert.equal(shown[0], 'Vvedite S: -2.75');
  assert.equal(shown[1], 'Vvedite T: 2.75');
  assert.equal(shown.at(-1), `exit status ${reference.status}`);
});

test('the buttons give Enter, Backspace, Ctrl+Z and Ctrl+D, and leave the focus in the terminal', async () => {
  await open('kopecks', 'Vvedite N:');
  await page.keyboard.type('129');
  await page.click('#keys [data-key="backspace"]');
  await page.keyboard.type('4');
  await page.click('#keys [data-key="ctrl-z"]');
  await waitFor('the echo', (shown) => shown[0] === 'Vvedite N: 124^Z');
  assert.equal(await page.evaluate(() => document.activeElement?.id === 'console-input'), true);
  await page.click('#keys [data-key="enter"]');
  assert.deepEqual(await waitFor('the end', ended), ['Vvedite N: 124^Z', 'Summa ravna 1 rub. 24 kop.', 'exit status 0']);
  await page.click('#again');
  await waitFor('a fresh caption', (shown) => shown.length === 1 && shown[0] === 'Vvedite N:');
  await page.click('#keys [data-key="ctrl-d"]');
  await waitFor('the end', ended);
  assert.ok((await saved()).equals(native('kopecks', '').out));
});

test('Ctrl+C with nothing selected stops the run, says "stopped" with its status, and leaves no worker', async () => {
  await open('factorial', 'Vvedite X:');
  await page.keyboard.type('12');
  await ctrl('KeyC');
  const shown = await waitFor('the stop', ended);
  assert.deepEqual(shown, ['Vvedite X: 12', 'stopped', `exit status ${STOPPED}`]);
  assert.equal(await status(), `factorial stopped: exit status ${STOPPED}. It wrote 11 bytes.`);
  assert.equal(await page.evaluate(() => window.__page.workers), 0);
  // Keys after the stop go nowhere.
  await page.keyboard.type('5');
  await page.keyboard.press('Enter');
  await pause(200);
  assert.deepEqual(await rows(), shown);
});

test('Ctrl+C with text selected on the screen copies it and leaves the run going', async () => {
  await open('kopecks', 'Vvedite N:');
  // A drag over the caption's first word.
  await selectFirstWord(page);
  await page.evaluate(() => document.querySelector('#console-input').focus());
  await ctrl('KeyC');
  await pause(300);
  assert.deepEqual(await rows(), ['Vvedite N:']);
  assert.equal(await page.evaluate(() => window.__page.workers), 1);
  await page.keyboard.type('7');
  await page.keyboard.press('Enter');
  assert.equal((await waitFor('the end', ended)).at(-1), 'exit status 0');
});

test('Stop while the program writes: "stopped", the page responsive, and the next run clean', async () => {
  await open('pointedit', 'Vvedite');
  const unit = '3,1.4,1,5.9,2,6.5,3,5a';
  // The page is asked to stop the run once the first MiB of the program's
  // output has come, within the message that brings it: the run's later
  // output and its end are still on their way, however fast the program
  // writes them.
  await page.evaluate(() => {
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (message, ...rest) {
      if (message?.start) {
        Worker.prototype.postMessage = post;
        let bytes = 0;
        const watch = ({ data }) => {
          bytes += data?.out?.byteLength ?? 0;
          if (bytes < 1 << 20) return;
          this.removeEventListener('message', watch);
          document.querySelector('#stop').click();
          window.__stoppedAt = performance.now();
        };
        this.addEventListener('message', watch);
      }
      return post.call(this, message, ...rest);
    };
  });
  await runFromFile(unit.repeat(Math.ceil((48 << 20) / unit.length)));
  const shown = await waitFor('the stop', ended, 30_000);
  assert.deepEqual(shown.slice(-2), ['stopped', `exit status ${STOPPED}`]);
  assert.match(await status(), new RegExp(`^pointedit stopped: exit status ${STOPPED}\\.`));
  assert.equal(await page.evaluate(() => window.__page.workers), 0);
  await page.click('#again');
  // Nothing of the stopped run comes after the fresh caption.
  await waitFor('a fresh caption', (shown) => shown.length === 1 && shown[0] === 'Vvedite posledovatelnost simvolov:');
  await pause(500);
  assert.deepEqual(await rows(), ['Vvedite posledovatelnost simvolov:']);
  await page.keyboard.type('1,2.3,4');
  await page.keyboard.press('Enter');
  await waitFor('the end', ended);
  assert.ok((await saved()).equals(native('pointedit', '1,2.3,4\r\n').out));
});

for (const [what, bytes] of [
  ['a file of 0 bytes', ''],
  ['a file without a final line break', '4217'],
]) {
  test(`kopecks: ${what} gives the bytes and status of this machine's build`, async () => {
    await open('kopecks', 'Vvedite N:');
    await runFromFile(bytes);
    const shown = await waitFor('the end', ended);
    const reference = native('kopecks', bytes);
    assert.ok((await saved()).equals(reference.out));
    assert.equal(shown.at(-1), `exit status ${reference.status}`);
  });
}

test('pointedit: 1 MiB given at once and a key held down for 10,000 Backspaces; the program gets the line so edited', async () => {
  await open('pointedit', 'Vvedite');
  const unit = '12,3.45,3a;';
  const line = unit.repeat(Math.ceil((1 << 20) / unit.length)).slice(0, 1 << 20);
  // Given at once, as a paste or a dictation gives it (an input event:
  // Firefox leaves the data out of a paste event made by a script).
  await inputEvents(`xx${line}`, 'insertText');
  // Backspace held down: repeated key presses, as a held key gives them.
  const slowest = await page.evaluate(async () => {
    const area = document.querySelector('#console-input');
    let slowest = 0;
    for (let i = 0; i < 10_000; i += 1) {
      const options = { key: 'Backspace', code: 'Backspace', keyCode: 8, repeat: i > 0, bubbles: true, cancelable: true };
      area.dispatchEvent(new KeyboardEvent('keydown', options));
      if (i % 1000 === 0) {
        const asked = performance.now();
        await new Promise((resolve) => setTimeout(resolve, 0));
        slowest = Math.max(slowest, performance.now() - asked);
      }
    }
    area.dispatchEvent(new KeyboardEvent('keyup', { key: 'Backspace', code: 'Backspace', keyCode: 8, bubbles: true }));
    return slowest;
  });
  console.log(`the page answered within ${slowest} ms between the Backspaces`);
  // 10,000 characters off the end; the line put back as it was, but for the
  // first two.
  await inputEvents(line.slice(-10_000 + 2), 'insertText');
  await page.keyboard.press('Enter');
  await waitFor('the end', ended, 60_000);
  // The Backspaces took 10,000 characters off the end, the second paste
  // gave back all of them but 2.
  const out = await saved();
  assert.ok(out.equals(native('pointedit', `xx${line.slice(0, -10_000)}${line.slice(-10_000 + 2)}\r\n`).out));
});

test('the terminal is a labelled region, its drawn rows hidden from screen readers, and the end of a run said once', async () => {
  await open('kopecks', 'Vvedite N:');
  const region = await page.evaluate(() => {
    const terminal = document.querySelector('#terminal');
    return { role: terminal.getAttribute('role'), label: terminal.getAttribute('aria-label'), rows: document.querySelector('.xterm-rows').getAttribute('aria-hidden') };
  });
  assert.deepEqual(region, { role: 'region', label: 'kopecks: terminal', rows: 'true' });
  await page.keyboard.type('105');
  await page.keyboard.press('Enter');
  await waitFor('the end', ended);
  await pause(200);
  const read = await page.evaluate(() => ({
    transcript: Array.from(document.querySelectorAll('#transcript > *'), (row) => row.textContent),
    status: document.querySelector('#status').textContent,
    live: Array.from(document.querySelectorAll('[aria-live], [role="status"], [role="log"], [role="alert"]'), (element) => element.id),
  }));
  // The caption and the result once, in the transcript; the end once, in
  // the status line; no other live region but the word that a new version
  // is ready, which says nothing of a run.
  assert.deepEqual(read.transcript, ['Vvedite N: 105', 'Summa ravna 1 rub. 05 kop.']);
  assert.equal(read.status, 'kopecks finished: exit status 0. It wrote 37 bytes.');
  assert.deepEqual(read.live.sort(), ['status', 'transcript', 'update']);
});

test('the terminal\'s label reaches the accessibility tree', { skip: BROWSER !== 'chromium' && 'puppeteer gives the accessibility tree in chromium only' }, async () => {
  await open('kopecks', 'Vvedite N:');
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  const found = [];
  const walk = (node) => {
    if (node.role === 'region') found.push(node.name);
    for (const child of node.children ?? []) walk(child);
  };
  walk(tree);
  assert.ok(found.includes('kopecks: terminal'), `regions: ${JSON.stringify(found)}`);
});

test('the focus on the terminal is visible, Tab is the console\'s, and Escape then Tab leaves the terminal', async () => {
  await open('kopecks', 'Vvedite N:');
  const frame = () => page.evaluate(() => getComputedStyle(document.querySelector('#terminal')).borderTopColor);
  await page.keyboard.press('Tab');
  await waitFor('the tab', (shown) => shown[0] === 'Vvedite N: ^I');
  assert.equal(await page.evaluate(() => document.activeElement?.id === 'console-input'), true);
  const focused = await frame();
  const windowFocused = await page.evaluate(() => document.hasFocus());
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.key), 'enter');
  // (A window without the system's focus, as WebKit's under Xvfb,
  // matches no :focus-within: there the frame cannot show it.)
  if (windowFocused) assert.notEqual(await frame(), focused, 'the frame looks the same without the focus');
  else console.log('the window has not the system\'s focus: the focus frame is not compared');
  assert.deepEqual(await rows(), ['Vvedite N: ^I']);
});

test('axe-core finds no serious or critical violation on the index, on a run before and after an answer, and on an unknown name', async () => {
  const check = async (where) => {
    // axe's source, given as one expression, which every driver evaluates.
    await page.evaluate(`(function () {\n${AXE}\n; return true; })()`);
    const found = await page.evaluate(() =>
      window.axe.run(document, { resultTypes: ['violations'] }).then(({ violations }) =>
        violations.map(({ id, impact, nodes }) => ({ id, impact, nodes: nodes.map((node) => node.target.join(' ')) })),
      ),
    );
    const bad = found.filter(({ impact }) => impact === 'serious' || impact === 'critical');
    assert.deepEqual(bad, [], `${where}: ${JSON.stringify(bad)}`);
    return found;
  };
  await closePage();
  page = await newPage();
  await page.goto(`${site.origin}/index.html`);
  await check('the index');
  await page.goto(`${site.origin}/index.html#kopecks`);
  await waitFor('the caption', (shown) => shown[0] === 'Vvedite N:');
  await check('kopecks before an answer');
  await page.keyboard.type('250');
  await page.keyboard.press('Enter');
  await waitFor('the end', ended);
  await check('kopecks after an answer');
  await page.goto(`${site.origin}/index.html#nosuch`);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
  await check('an unknown name');
});

test('the run page says what the exercise does, in the index\'s words', async () => {
  await open('bitdecode', 'Vvedite');
  const { about, listed } = await page.evaluate(() => ({
    about: document.querySelector('#about').textContent,
    listed: document.querySelector('#programs a[href="#bitdecode"]').parentElement.querySelector('span').textContent,
  }));
  assert.ok(about.length > 0);
  assert.equal(about, listed);
});

for (const name of ['nosuch', 'Kopecks', 'kopecks%20', '%E2%82%AC']) {
  test(`#${name}, after a run: a page that says there is no such program, the list, and nothing of the run`, async () => {
    await open('kopecks', 'Vvedite N:');
    await page.evaluate((hash) => {
      location.hash = hash;
    }, name);
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
    const seen = await page.evaluate(() => {
      const visible = (element) => element !== null && element.getClientRects().length > 0;
      return {
        unknown: visible(document.querySelector('#unknown')),
        said: document.querySelector('#unknown').textContent.replace(/\s+/g, ' ').trim(),
        run: visible(document.querySelector('#run')),
        abouts: Array.from(document.querySelectorAll('#programs span')).filter(visible).length,
        links: document.querySelectorAll('#programs a').length,
        workers: window.__page.workers,
      };
    });
    assert.deepEqual(
      { ...seen, said: undefined },
      { unknown: true, said: undefined, run: false, abouts: seen.links, links: seen.links, workers: 0 },
    );
    assert.ok(seen.links >= 8);
    assert.match(seen.said, new RegExp(`There is no program called “${decodeURIComponent(name).replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}” here`));
  });
}

test('no error on the console, and no refusal by the policy, on load and through a run', async () => {
  await closePage();
  page = await newPage();
  await page.goto(`${site.origin}/index.html`);
  await pause(300);
  assert.deepEqual(await errors(), [], 'the index');
  await page.click('#programs a[href="#kopecks"]');
  await waitFor('the caption', (shown) => shown[0] === 'Vvedite N:');
  await page.keyboard.type('99');
  await page.keyboard.press('Enter');
  await waitFor('the end', ended);
  await page.click('#again');
  await waitFor('a fresh caption', (shown) => shown.length === 1);
  await ctrl('KeyC');
  await waitFor('the stop', ended);
  await pause(300);
  assert.deepEqual(await errors(), []);
  const policy = await page.evaluate(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content);
  assert.doesNotMatch(policy, /unsafe-inline/);
  // xterm's style rules are there, in a sheet the policy allows, and no
  // <style> element.
  const styles = await page.evaluate(() => ({
    elements: document.querySelectorAll('style').length,
    rules: document.adoptedStyleSheets.reduce((sum, sheet) => sum + sheet.cssRules.length, 0),
  }));
  assert.equal(styles.elements, 0);
  assert.ok(styles.rules > 5, `${styles.rules} rules adopted`);
});

test('200 runs started and stopped in a row: no worker left, and the page\'s memory as after the first', async () => {
  await open('kopecks', 'Vvedite N:');
  await page.click('#stop');
  const cycle = (count) =>
    page.evaluate(async (count) => {
      const caption = () => document.querySelector('#transcript').textContent.startsWith('Vvedite N:');
      for (let i = 0; i < count; i += 1) {
        document.querySelector('#again').click();
        // The fresh run's caption (in its transcript, which the run clears).
        for (let waited = 0; !(caption() && document.querySelector('#status').textContent.includes('running')); waited += 1) {
          if (waited > 2000) throw new Error(`run ${i}: no caption`);
          await new Promise((resolve) => setTimeout(resolve, 5));
        }
        document.querySelector('#stop').click();
        if (!document.querySelector('#status').textContent.includes('stopped')) throw new Error(`run ${i}: not stopped`);
      }
      return { workers: window.__page.workers, started: window.__page.started };
    }, count);
  // The size of what the page's heap holds alive: a heap snapshot's objects,
  // after a collection. (The heap's used size also counts what the
  // collector has not given back yet.)
  const heap = async () => {
    if (BROWSER !== 'chromium') return null;
    const session = await page.target().createCDPSession();
    let data = '';
    session.on('HeapProfiler.addHeapSnapshotChunk', ({ chunk }) => {
      data += chunk;
    });
    await session.send('HeapProfiler.collectGarbage');
    await session.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
    await session.detach();
    const snapshot = JSON.parse(data);
    const fields = snapshot.snapshot.meta.node_fields;
    const size = fields.indexOf('self_size');
    let total = 0;
    for (let i = size; i < snapshot.nodes.length; i += fields.length) total += snapshot.nodes[i];
    return total;
  };
  await cycle(1);
  const first = await heap();
  const counted = await cycle(199);
  assert.deepEqual(counted, { workers: 0, started: 201 });
  const last = await heap();
  if (first !== null) {
    console.log(`live heap after the first run ${first} bytes, after 200 ${last} bytes (${((last / first - 1) * 100).toFixed(1)}%)`);
    assert.ok(last <= first * 1.1, `the heap grew from ${first} to ${last} bytes`);
  }
  assert.equal(await page.evaluate(() => document.querySelector('#status').textContent), `kopecks stopped: exit status ${STOPPED}. It wrote 11 bytes.`);
});

test('nothing was asked of any host but the site\'s', () => {
  assert.deepEqual(proxy.requests.filter(({ from }) => from?.startsWith(site.origin)), []);
});
