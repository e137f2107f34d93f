// How the page looks where a look decides: a phone's screen, with its
// keyboard up (the visible part of the window smaller), the system's
// scheme dark, its colours forced, and a larger font set in the browser;
// and a selection on the screen that the page's policy lets through. Each
// case leaves screenshots, which the test names on its output; its checks
// are the boxes' places, the computed colours and sizes, and the console.
//
// Environment: as page.test.mjs (WEB_BROWSER, WEB_SITE, WEB_SHOTS).
// Firefox's display settings are its preferences, given to a browser of
// their own; chromium's are emulated (DevTools); WebKit has the phone's
// cases only.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch } from './browsers.mjs';
import { serve, trap } from './server.mjs';
import { selectFirstWord, waitForRows } from './page-probes.mjs';

const BROWSER = process.env.WEB_BROWSER ?? 'chromium';
const SITE = process.env.WEB_SITE;
const PUPPETEER = BROWSER !== 'webkit';
const FONT = 24; // the browser's font size set, in px (its usual is 16)

let site;
let proxy;
let shots;
const browsers = new Map();

// The browser with Firefox's preferences `prefs` (for the other engines,
// the one browser).
async function browserWith(prefs = {}) {
  const key = BROWSER === 'firefox' ? JSON.stringify(prefs) : '';
  if (!browsers.has(key)) browsers.set(key, await launch(BROWSER, { proxyPort: proxy.port, firefoxPrefs: prefs }));
  return browsers.get(key);
}

// A page of `browser` that records its policy's refusals and console
// errors, open on `hash` once the program's caption is shown.
async function open(browser, hash, { width = 800, height = 600, before: setUp } = {}) {
  const page = await browser.newPage();
  page.__console = [];
  page.on?.('console', (message) => {
    if (message.type() === 'error') page.__console.push(message.text());
  });
  await page.evaluateOnNewDocument(() => {
    window.__refused = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__refused.push(`${event.effectiveDirective} ${event.sourceFile}:${event.lineNumber}`);
    });
  });
  await setUp?.(page);
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.goto(`${site.origin}/index.html#${hash}`);
  await waitForRows(page, 'the caption', (shown) => shown.length > 0 && shown[0].startsWith('Vvedite'));
  // The terminal drawn, its cursor there.
  await page.evaluate(() => new Promise((resolve) => {
    const wait = () => (document.querySelector('.xterm-rows .xterm-cursor') ? requestAnimationFrame(() => requestAnimationFrame(resolve)) : setTimeout(wait, 20));
    wait();
  }));
  return page;
}

const shot = (page, name) => page.screenshot({ path: path.join(shots, `looks-${name}.png`) });

// Boxes in the visible part of the window (visualViewport's coordinates
// are the layout viewport's): the key row, the cursor's cell, the buttons
// and links.
const boxes = (page) =>
  page.evaluate(() => {
    const box = (element) => {
      const { top, bottom, left, right, width, height } = element.getBoundingClientRect();
      return { top, bottom, left, right, width, height };
    };
    const viewport = window.visualViewport;
    return {
      visible: { top: viewport?.offsetTop ?? 0, bottom: (viewport?.offsetTop ?? 0) + (viewport?.height ?? innerHeight) },
      keys: box(document.querySelector('#keys')),
      cursor: box(document.querySelector('.xterm-rows .xterm-cursor')),
      terminal: box(document.querySelector('#terminal')),
      rows: Number(document.querySelector('#terminal').dataset.rows),
      targets: Array.from(document.querySelectorAll('#run button:not([hidden]), #programs a, h1 a'))
        .filter((element) => element.getClientRects().length > 0)
        .map((element) => ({ name: element.textContent.trim(), ...box(element) })),
    };
  });

const within = (inner, outer) => inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;

before(async () => {
  assert.ok(SITE, 'WEB_SITE names the site');
  shots = process.env.WEB_SHOTS ?? fs.mkdtempSync(path.join(os.tmpdir(), `web-looks-${BROWSER}-`));
  fs.mkdirSync(shots, { recursive: true });
  site = await serve(SITE);
  proxy = await trap();
});

after(async () => {
  for (const browser of browsers.values()) await browser.close();
  site?.close();
  proxy?.close();
  console.log(`screenshots: ${shots}`);
});

// Where the key row ends in the first frame that shows the early screen
// (the first run's screen until the terminal is made), as
// window.__earlyKeysBottom. For evaluateOnNewDocument.
function watchEarlyScreen() {
  window.__earlyKeysBottom = null;
  const observer = new MutationObserver(() => {
    if (document.querySelector('.early-screen') === null) return;
    observer.disconnect();
    requestAnimationFrame(() => {
      window.__earlyKeysBottom = document.querySelector('#keys').getBoundingClientRect().bottom;
    });
  });
  observer.observe(document, { childList: true, subtree: true });
}

test('a phone, 390 by 844: the key row on the first screen, and every target 44 by 44', async () => {
  const page = await open(await browserWith(), 'kopecks', { width: 390, height: 844, before: (fresh) => fresh.evaluateOnNewDocument(watchEarlyScreen) });
  await shot(page, 'phone-390x844');
  const seen = await boxes(page);
  assert.ok(seen.keys.bottom <= 844, `the key row ends at ${seen.keys.bottom}`);
  const early = await page.evaluate(() => window.__earlyKeysBottom);
  assert.ok(early !== null && early <= 844, `with the early screen the key row ends at ${early}`);
  assert.ok(within(seen.cursor, seen.visible));
  const small = seen.targets.filter((target) => target.width < 43.5 || target.height < 43.5);
  assert.deepEqual(small, [], 'targets smaller than 44 by 44');
  await page.close();
});

test('a phone with its keyboard up (390 by 400 visible): the answer\'s line and the key row in view', async () => {
  const page = await open(await browserWith(), 'kopecks', { width: 390, height: 844 });
  await page.keyboard.type('12');
  // The keyboard takes the lower half of the window: what is visible is
  // 390 by 400.
  await page.setViewport({ width: 390, height: 400, deviceScaleFactor: 1 });
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
  await page.keyboard.type('3');
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await shot(page, 'phone-keyboard-up');
  const seen = await boxes(page);
  assert.ok(within(seen.terminal, seen.visible), `the terminal at ${JSON.stringify(seen.terminal)}, the visible ${JSON.stringify(seen.visible)}`);
  assert.ok(within(seen.cursor, seen.visible), `the answer's line at ${JSON.stringify(seen.cursor)}, the visible ${JSON.stringify(seen.visible)}`);
  assert.ok(within(seen.keys, seen.visible), `the key row at ${JSON.stringify(seen.keys)}, the visible ${JSON.stringify(seen.visible)}`);
  const line = await page.evaluate(() => document.querySelector('.xterm-rows > div').textContent.trimEnd());
  assert.equal(line, 'Vvedite N: 123');
  await page.close();
});

test('a selection on the screen is drawn, and nothing is refused or logged', async () => {
  const page = await open(await browserWith(), 'kopecks');
  for (let count = 0; count < 3; count += 1) await selectFirstWord(page);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
  const selected = await page.evaluate(() => {
    const cell = document.querySelector('.xterm-rows > div > span');
    return { text: cell.textContent, background: getComputedStyle(cell).backgroundColor };
  });
  assert.equal(selected.text, 'Vvedite');
  assert.equal(selected.background, 'rgb(77, 77, 77)');
  assert.deepEqual(await page.evaluate(() => window.__refused), []);
  assert.deepEqual(page.__console, []);
  await page.close();
});

// The display settings, as each engine is given them.
const SETTINGS = {
  dark: {
    firefox: { 'layout.css.prefers-color-scheme.content-override': 0 },
    chromium: (session) => session.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-color-scheme', value: 'dark' }] }),
  },
  forced: {
    firefox: { 'browser.display.document_color_use': 2 },
    chromium: (session) => session.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] }),
  },
  font: {
    firefox: { 'font.size.variable.x-western': FONT },
    chromium: (session) => session.send('Page.setFontSizes', { fontSizes: { standard: FONT } }),
  },
};

async function openWith(setting, hash) {
  const given = SETTINGS[setting];
  const browser = await browserWith(BROWSER === 'firefox' ? given.firefox : {});
  return open(browser, hash, {
    before: BROWSER === 'chromium' ? async (page) => given.chromium(await page.createCDPSession()) : undefined,
  });
}

// The colours and sizes that tell the settings apart.
const looks = (page) =>
  page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    const cursor = style('.xterm-rows .xterm-cursor');
    return {
      page: style('body').backgroundColor,
      text: style('body').color,
      root: parseFloat(style('html').fontSize),
      terminalFont: parseFloat(style('.xterm-rows').fontSize),
      terminalText: style('.xterm-rows').color,
      terminalBackground: style('#terminal').backgroundColor,
      cursor: cursor.backgroundColor,
      cursorText: cursor.color,
      button: document.querySelector('#keys button').getBoundingClientRect().height,
      frame: { colour: style('#terminal').outlineColor, style: style('#terminal').outlineStyle, width: parseFloat(style('#terminal').outlineWidth) },
      focused: document.querySelector('#terminal').contains(document.activeElement),
      forced: matchMedia('(forced-colors: active)').matches,
      dark: matchMedia('(prefers-color-scheme: dark)').matches,
    };
  });

// The lightness of an rgb() colour, 0 to 255.
const light = (colour) => {
  const [r, g, b] = colour.match(/[\d.]+/g).map(Number);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};

const displays = { skip: BROWSER === 'webkit' && 'WebKit\'s driver sets no display settings' };

test('a dark scheme: the page dark, its text light, and the terminal in the dark theme', displays, async () => {
  const page = await openWith('dark', 'kopecks');
  await shot(page, 'dark');
  const seen = await looks(page);
  assert.equal(seen.dark, true);
  assert.ok(light(seen.page) < 60 && light(seen.text) > 180, `page ${seen.page}, text ${seen.text}`);
  assert.equal(seen.terminalText, 'rgb(230, 230, 230)');
  await page.close();
});

test('forced colours: the cursor and the focus frame visible, in the system\'s colours', displays, async () => {
  const page = await openWith('forced', 'kopecks');
  await shot(page, 'forced');
  const seen = await looks(page);
  assert.equal(seen.forced, true);
  assert.equal(seen.focused, true);
  // The terminal is drawn in the page's colours: the cursor a block of
  // the text's colour, its character in the page's.
  assert.equal(seen.terminalBackground, seen.page);
  assert.equal(seen.cursor, seen.text);
  assert.notEqual(seen.cursor, seen.terminalBackground);
  assert.equal(seen.frame.style, 'solid');
  assert.ok(seen.frame.width >= 3, `the focus outline ${seen.frame.width} px`);
  assert.notEqual(seen.frame.colour, seen.page);
  await page.close();
});

test(`the browser's font size (${FONT} px): the page's text, the terminal's and the targets follow it`, displays, async () => {
  const page = await openWith('font', 'kopecks');
  await shot(page, 'font');
  const seen = await looks(page);
  assert.equal(seen.root, FONT);
  assert.equal(seen.terminalFont, (FONT * 15) / 16);
  assert.ok(seen.button >= FONT * 2.75 - 0.5, `a key ${seen.button} px high`);
  await page.close();
});

// A phone turned while an answer is typed: 390 by 844, then 844 by 390 and
// back, with keys between the turns (an edit among them) and Enter after.
// The program gets the line the keys make, the screen keeps its echo, and
// the page answers at once when asked to run again.
test('a phone turned twice in the middle of an answer: the program gets the typed line', async () => {
  const { keepSavedOutput, savedBytes } = await import('./page-probes.mjs');
  const { native } = await import('./driver.mjs');
  const page = await open(await browserWith(), 'kopecks', { width: 390, height: 844, before: (fresh) => fresh.evaluateOnNewDocument(keepSavedOutput) });
  const settle = () => page.evaluate(() => new Promise((resolve) => setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(resolve)), 200)));
  const columns = () => page.evaluate(() => Number(document.querySelector('#terminal').dataset.columns));
  const narrow = await columns();
  await page.keyboard.type('12');
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 1 });
  await page.keyboard.type('34');
  await settle();
  const wide = await columns();
  assert.ok(wide > narrow, `turned, the screen has ${wide} columns, ${narrow} before`);
  await page.keyboard.press('ArrowLeft');
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1 });
  await page.keyboard.type('5');
  await settle();
  await shot(page, 'phone-turned');
  const answer = await waitForRows(page, 'the answer', (shown) => shown.join('').includes('12354'));
  assert.equal(answer.join(''), 'Vvedite N: 12354');
  await page.keyboard.press('Enter');
  const reference = native('kopecks', '12354\r\n');
  const shown = await waitForRows(page, 'the end', (rows) => rows.at(-1)?.startsWith('exit status'));
  assert.equal(shown.at(-1), `exit status ${reference.status}`);
  assert.ok((await savedBytes(page)).equals(reference.out), 'not the native bytes');
  await page.click('#again');
  await waitForRows(page, 'the caption again', (rows) => rows.length === 1 && rows[0].startsWith('Vvedite'), 5_000);
  await page.close();
});
