// Keys from the page's first moment: typed on the early screen before the
// terminal is there (its script held back by the server), at the hand-over
// from the early screen to the terminal, and on the terminal; the key row
// and Stop before the terminal; inserted text with line breaks; and keys at
// random through the hand-over and after it. Each run's bytes and status
// are those of the program built for this machine, given the lines the keys
// make (random-keys.mjs's model of the console).
//
// Environment: as browser.test.mjs (driver.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  BROWSER,
  consoleScreen,
  ctrl,
  ended,
  maskAddress,
  native,
  open,
  openPage,
  page,
  rows,
  saved,
  site,
  startBrowser,
  stopBrowser,
  waitFor,
} from './driver.mjs';
import { linesOf, randomKeys } from './random-keys.mjs';
import { keyValue } from './webdriver.mjs';
import { selectFirstWord } from './page-probes.mjs';

// The terminal's script, which the server holds back to keep the early
// screen on.
const TERMINAL_SCRIPT = '/terminal.js';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

before(() => startBrowser());
after(() => stopBrowser());

const earlyText = () => page.evaluate(() => document.querySelector('.early-screen')?.textContent ?? null);
async function waitEarly(what, condition) {
  for (const end = Date.now() + 20_000; Date.now() < end; await pause(10)) {
    const text = await earlyText();
    if (text !== null && condition(text)) return text;
  }
  assert.fail(`${what}: not on the early screen; it shows ${JSON.stringify(await earlyText())}`);
}

// A program's page with its terminal held back until release() and its
// caption on the early screen, the page's text box focused. The pages of
// these tests register no service worker, which would answer the
// terminal's script from its cache.
async function openEarly(name, caption) {
  const release = site.holdBack(TERMINAL_SCRIPT);
  try {
    await openPage(`index.html#${name}`, { serviceWorker: false });
    await waitEarly(`${name}'s caption`, (text) => text.startsWith(caption));
    for (let waited = 0; !(await page.evaluate(() => document.activeElement?.id === 'console-input')); waited += 1) {
      assert.ok(waited < 200, 'the text box has no focus');
      await pause(10);
    }
    assert.equal(await page.evaluate(() => document.querySelector('.xterm')), null, 'the terminal is there');
  } catch (error) {
    release();
    throw error;
  }
  return release;
}

// Keys by puppeteer's names, pressed as a user presses them; WebKit's in
// one WebDriver request (a few, for many keys).
async function typeKeys(keys) {
  if (BROWSER === 'webkit') {
    const list = keys.flatMap((key) => [
      { type: 'keyDown', value: keyValue(key) },
      { type: 'keyUp', value: keyValue(key) },
    ]);
    for (let at = 0; at < list.length; at += 2000) await page.keyboard.actions(list.slice(at, at + 2000));
    return;
  }
  for (const key of keys) {
    if ([...key].length === 1) await page.keyboard.type(key);
    else await page.keyboard.press(key);
  }
}

// The moments of the hand-over, watched in the page: when the terminal is
// made (its element there, the early screen still the run's) and when the
// run has been handed to it (the early screen leaving, over the terminal).
// At each, `made` and `handed` are pressed there and then (key events of the
// page's own, which go the way of the browser's; ['compose', text] starts a
// composition, ['composed', text] ends it with that text); `pressed` counts
// the keys that had reached the text box by then.
function watchHandOver(made = [], handed = []) {
  return page.evaluate(
    (made, handed) => {
      const place = document.querySelector('#terminal');
      const input = document.querySelector('#console-input');
      const seen = { pressed: 0, made: null, handed: null };
      window.__handOver = seen;
      input.addEventListener('keydown', () => (seen.pressed += 1), true);
      const press = (key) => {
        if (Array.isArray(key)) {
          const [step, data] = key;
          if (step === 'compose') input.dispatchEvent(new CompositionEvent('compositionstart', { data: '', bubbles: true }));
          input.dispatchEvent(new CompositionEvent('compositionupdate', { data, bubbles: true }));
          if (step === 'composed') input.dispatchEvent(new CompositionEvent('compositionend', { data, bubbles: true }));
          return;
        }
        for (const type of ['keydown', 'keyup']) {
          input.dispatchEvent(new KeyboardEvent(type, { key, code: key.length > 1 ? key : '', bubbles: true, cancelable: true }));
        }
      };
      const observer = new MutationObserver(() => {
        if (seen.made === null && place.querySelector('.xterm') !== null) {
          seen.made = seen.pressed;
          made.forEach(press);
        }
        if (seen.handed === null && place.querySelector('.early-screen.leaving') !== null) {
          seen.handed = seen.pressed;
          handed.forEach(press);
          observer.disconnect();
        }
      });
      observer.observe(place, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
    },
    made,
    handed,
  );
}
const handOver = () => page.evaluate(() => window.__handOver);

// The run's bytes, status and screen against this machine's build given the
// lines that `keys` make; the program's caption is its first prompt.
async function checkRun(name, prompt, keys) {
  const answers = linesOf(keys).map((line) => `${line}\r\n`);
  const reference = native(name, answers.join(''));
  const shown = await waitFor('the end', ended);
  assert.equal(maskAddress((await saved()).toString('latin1')), maskAddress(reference.out.toString('latin1')));
  assert.equal(shown.at(-1), `exit status ${reference.status}`);
  const echo = answers[0].replace(/\t/g, '^I');
  assert.deepEqual(shown.map(maskAddress), consoleScreen(reference.out, [[prompt, echo]], reference.status).map(maskAddress));
}

// The answers the early screen used to change: ← and Home were dropped,
// Tab took the focus away.
const KOPECKS = [
  ['12 ← 3', ['1', '2', 'ArrowLeft', '3', 'Enter']],
  ['12 Home -', ['1', '2', 'Home', '-', 'Enter']],
  ['7 Tab 9', ['7', 'Tab', '9', 'Enter']],
];

test('kopecks: answers typed and edited before the terminal is there give the native bytes, shown once', async () => {
  for (const [what, keys] of KOPECKS) {
    const release = await openEarly('kopecks', 'Vvedite N:');
    try {
      await typeKeys(keys);
      await waitEarly(`${what}: the end`, (text) => /exit status \d+/.test(text));
      release();
      await checkRun('kopecks', 'Vvedite N: ', keys);
    } finally {
      release();
    }
  }
});

test('kopecks: keys at the moments of the hand-over, before it, at it and after it, each once and in order', async () => {
  const composed = ['1', ['compose', '2'], ['composed', '23'], 'Enter'];
  for (const [what, keys] of [...KOPECKS, ['a composition through the hand-over', composed]]) {
    const release = await openEarly('kopecks', 'Vvedite N:');
    try {
      await typeKeys(keys.slice(0, 1));
      const [made, handed] = keys === composed ? [[keys[1]], [keys[2]]] : [keys.slice(1, 3), keys.slice(3, -1)];
      await watchHandOver(made, handed);
      release();
      await waitFor(`${what}: the terminal`, (shown) => shown.length > 0);
      const seen = await handOver();
      assert.ok(seen.made !== null && seen.handed !== null, `${what}: ${JSON.stringify(seen)}`);
      await typeKeys(keys.slice(-1));
      await checkRun('kopecks', 'Vvedite N: ', keys === composed ? ['1', '2', '3', 'Enter'] : keys);
    } finally {
      release();
    }
  }
});

test('kopecks: the same answers on the terminal', async () => {
  await open('kopecks', { serviceWorker: false });
  for (const [, keys] of KOPECKS) {
    await typeKeys(keys);
    await checkRun('kopecks', 'Vvedite N: ', keys);
    await page.click('#again');
    await waitFor('a fresh caption', (shown) => shown.length === 1 && shown[0] === 'Vvedite N:');
  }
});

test('the key row before the terminal: Backspace, Ctrl+Z and Enter, and Ctrl+D, reach the run', async () => {
  let release = await openEarly('kopecks', 'Vvedite N:');
  try {
    await typeKeys(['1', '2', '9']);
    await page.click('#keys [data-key="backspace"]');
    await typeKeys(['4']);
    await page.click('#keys [data-key="ctrl-z"]');
    await page.click('#keys [data-key="enter"]');
    await waitEarly('the end', (text) => text.includes('exit status 0'));
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'console-input');
    release();
    assert.deepEqual(await waitFor('the end', ended), ['Vvedite N: 124^Z', 'Summa ravna 1 rub. 24 kop.', 'exit status 0']);
  } finally {
    release();
  }
  release = await openEarly('kopecks', 'Vvedite N:');
  try {
    await page.click('#keys [data-key="ctrl-d"]');
    await waitEarly('the end', (text) => /exit status \d+/.test(text));
    release();
    await waitFor('the end', ended);
    assert.ok((await saved()).equals(native('kopecks', '').out));
  } finally {
    release();
  }
});

test('Stop just after the caption stops the run, every time', async () => {
  for (let round = 0; round < 3; round += 1) {
    await openPage('index.html#factorial', { serviceWorker: false });
    await waitEarly('the caption', (text) => text.startsWith('Vvedite X:'));
    await page.click('#stop');
    const shown = await waitFor('the stop', ended);
    assert.deepEqual(shown, ['Vvedite X:', 'stopped', 'exit status 130'], `round ${round}`);
    assert.match(await page.evaluate(() => document.querySelector('#status').textContent), /^factorial stopped: exit status 130\./);
  }
});

// The terminal's selection is its own (xterm's); the keys stay with the
// page's text box, which copies it.
test('the terminal\'s cursor is drawn; Ctrl+C copies the screen\'s selection and the run goes on; a click on the screen gives the keys back to the run', async () => {
  await open('kopecks', { serviceWorker: false });
  // The terminal draws its cursor, though its own text box never has the
  // focus.
  assert.ok(await page.evaluate(() => document.querySelector('.xterm-rows .xterm-cursor.xterm-cursor-block') !== null), 'no cursor on the terminal');
  // A drag over the caption's first word.
  await selectFirstWord(page);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'console-input');
  await ctrl('KeyC');
  // The clipboard can be read back where the browser lets the page read it.
  if (BROWSER === 'chromium') {
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(copied.length >= 4 && 'Vvedite N:'.startsWith(copied), JSON.stringify(copied));
  }
  // A right button press over it brings the text box, holding the
  // selection selected, under the mouse: the browser's menu there is the
  // box's, with Copy.
  const menu = await page.evaluate(() => {
    const screen = document.querySelector('.xterm-screen');
    const box = screen.getBoundingClientRect();
    const row = document.querySelector('.xterm-rows > div').getBoundingClientRect();
    const at = { clientX: box.left + 20, clientY: row.top + row.height / 2, bubbles: true, cancelable: true, button: 2, buttons: 2 };
    screen.dispatchEvent(new MouseEvent('mousedown', at));
    return {
      under: document.elementFromPoint(at.clientX, at.clientY)?.id,
      focused: document.activeElement?.id,
      held: String(document.getSelection()),
    };
  });
  assert.equal(menu.under, 'console-input');
  assert.equal(menu.focused, 'console-input');
  assert.ok(menu.held.length >= 4 && 'Vvedite N:'.startsWith(menu.held), JSON.stringify(menu));
  await pause(100);
  assert.deepEqual(await rows(), ['Vvedite N:']);
  // Away from the terminal, and back with a click on it.
  await typeKeys(['Escape', 'Tab']);
  assert.notEqual(await page.evaluate(() => document.activeElement?.id), 'console-input');
  await page.click('#terminal .xterm-screen');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'console-input');
  await typeKeys(['5', 'Enter']);
  await checkRun('kopecks', 'Vvedite N: ', ['5', 'Enter']);
});

// Text inserted at once, line breaks and all, as keyboard chips and
// dictation insert it: the beforeinput the page takes (and, were it not
// taken, the input after it).
function insertText(text) {
  return page.evaluate((text) => {
    const input = document.querySelector('#console-input');
    const options = { inputType: 'insertText', data: text, bubbles: true };
    if (input.dispatchEvent(new InputEvent('beforeinput', { ...options, cancelable: true }))) input.dispatchEvent(new InputEvent('input', options));
  }, text);
}

test('ratiosum: text inserted with line breaks, before the terminal and on it, is typed as a paste, each break an Enter', async () => {
  const reference = native('ratiosum', '2\r\n3\r\n');
  const release = await openEarly('ratiosum', 'Vvedite S:');
  try {
    await insertText('2\n3\n');
    await waitEarly('the end', (text) => text.includes('exit status 0'));
    release();
    await waitFor('the end', ended);
    assert.ok((await saved()).equals(reference.out));
  } finally {
    release();
  }
  await page.click('#again');
  await waitFor('a fresh caption', (shown) => shown.length === 1);
  // In chromium as the browser itself inserts text (what an IME or an
  // on-screen keyboard's chip gives).
  if (BROWSER === 'chromium') await page.keyboard.sendCharacter('2\n3\n');
  else await insertText('2\r\n3\r\n');
  await waitFor('the end', ended);
  assert.ok((await saved()).equals(reference.out));
});

// Keys at random: pointedit's line typed and edited from the early screen
// on, the terminal let in while the keys come, so that the hand-over falls
// among them; then ratiosum's two lines on the terminal (↑ and ↓ bring the
// first back). The characters are those the programs take, and some they
// do not.
test('keys at random through the hand-over and after it give the native bytes for the lines they make', async () => {
  const first = randomKeys(2027, 900, { characters: '0123456789,.;a3 Я' });
  let handedAt = null;
  const release = await openEarly('pointedit', 'Vvedite');
  try {
    await watchHandOver();
    await typeKeys(first.slice(0, 300));
    release();
    // On in parts, with a pause while the hand-over has not come, so that
    // it comes before the last key.
    for (let at = 300; at < first.length; at += 25) {
      await typeKeys(first.slice(at, at + 25));
      if ((await handOver()).handed === null) await pause(10);
    }
    const seen = await handOver();
    handedAt = seen.handed;
    assert.ok(seen.handed > 0 && seen.handed < first.length, `the hand-over came after ${seen.handed} of ${first.length} keys`);
    await waitFor('the end', ended, 60_000);
    const reference = native('pointedit', `${linesOf(first)[0]}\r\n`);
    assert.ok((await saved()).equals(reference.out), 'pointedit: not the native bytes');
  } finally {
    release();
  }

  await page.evaluate(() => {
    location.hash = 'ratiosum';
  });
  await waitFor('ratiosum\'s caption', (shown) => shown.length === 1 && shown[0] === 'Vvedite S:');
  const second = randomKeys(28, 600, { characters: '0123456789.', lines: 2 });
  await typeKeys(second);
  const shown = await waitFor('the end', ended);
  const reference = native('ratiosum', linesOf(second).map((line) => `${line}\r\n`).join(''));
  assert.equal(maskAddress((await saved()).toString('latin1')), maskAddress(reference.out.toString('latin1')));
  assert.equal(shown.at(-1), `exit status ${reference.status}`);
  console.log(`${first.length + second.length} keys at random; the hand-over after key ${handedAt} of the first ${first.length}`);
});
