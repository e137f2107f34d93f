// The page driver of the browser tests: the test's servers and browser, a
// page of the site opened as a user opens it, its terminal's rows as the
// page shows them, keys, "Save output" and "Answers from a file", the
// programs built for this machine as the reference, and the network guard
// (every request the pages make, and which of them went elsewhere than to
// the site).
//
// The browser is WEB_BROWSER's, started by launch() (browsers.mjs): chromium
// and firefox under puppeteer, webkit under WebDriver, behind the same
// subset of puppeteer's Page (see browsers.mjs). `page` is the page that
// open() or openPage() opened last, a live binding.
//
// Environment:
//   WEB_BROWSER         chromium, firefox or webkit
//   WEB_BROWSER_PATH    its program (for webkit: WebKitWebDriver)
//   WEB_SITE            the built site
//   WEB_NATIVE          the folder of the programs built for this machine
//   WEB_FLOOR           a minimal WASI program: the floor of the start-up time
//   WEB_FLOOR_ASYNCIFY  ... and the same transformed for the engines without
//                       JSPI
//   WEB_ENGINE          asyncify: the pages are given a browser without JSPI
//                       (WebAssembly.Suspending and WebAssembly.promising
//                       removed before the page's scripts run)
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch } from './browsers.mjs';
import { serve, trap } from './server.mjs';
import { screenRows } from './screen.mjs';
import { ended, keepSavedOutput, pressCtrl, savedBytes, shownRows, timeCaption, waitForRows } from './page-probes.mjs';

export const BROWSER = process.env.WEB_BROWSER ?? 'chromium';
const SITE = process.env.WEB_SITE;
const NATIVE = process.env.WEB_NATIVE;
const FLOOR = process.env.WEB_FLOOR;
const FLOOR_ASYNCIFY = process.env.WEB_FLOOR_ASYNCIFY;
// Whether the pages run without JSPI, whatever the browser has.
export const WITHOUT_JSPI = process.env.WEB_ENGINE === 'asyncify';
export const HERE = path.dirname(new URL(import.meta.url).pathname);

// The first thing each program writes, as the screen shows it: the start
// of its sample's output (programs.mjs); and the floor's, a test page of
// the tests' own.
import { PROGRAMS, caption } from './programs.mjs';
export const CAPTIONS = {
  ...Object.fromEntries(PROGRAMS.map((name) => [name, caption(name)])),
  floor: 'floor: ready',
};
// The programs, and those that read, from the build's programs.json: a
// program listed there without a sample fails to load the tests.
export { PROGRAMS, READS, RANDOM } from './programs.mjs';
// The console's line end: Enter gives CR LF.
export const ENTER = '\r\n';

export let site;
export let proxy;
// The test's files, removed at its end.
export let scratch;
export let browser;
export let page;

// The requests that reached the trap from a page of the site.
export const fromSite = () => proxy.requests.filter(({ from }) => from?.startsWith(site.origin));
// The URLs the pages asked for elsewhere than at the site.
export const elsewhere = () => [...observed].filter((url) => !url.startsWith(`${site.origin}/`) && !/^(blob|data):/.test(url));
// Every URL that the pages and their workers asked for, as the browser
// reports them.
export const observed = new Set();
export const violations = [];

// What the program built for this machine writes for `input` through a pipe.
export function native(name, input) {
  const run = spawnSync(path.join(NATIVE, name), { input, maxBuffer: 1 << 30 });
  assert.equal(run.error, undefined, `${name}: ${run.error}`);
  return { out: run.stdout, status: run.status };
}

// The report's address is the program's own: the same statement has another
// address in another build.
export const maskAddress = (text) => text.replace(/(Runtime error +\d+ at )[0-9A-F]{8}/g, '$1########');
// The random programs' numbers differ from run to run; their layout may not.
export const maskNumbers = (text) => text.replace(/-?\d+/g, '#');

// A fresh page; `withoutJspi`: whether to take JSPI away from it before its
// scripts run (WEB_ENGINE's choice unless given); `serviceWorker: false`: a
// page that registers none (so that every file it asks for reaches the
// site's server, which may hold one back).
export async function newPage({ withoutJspi = WITHOUT_JSPI, serviceWorker = true } = {}) {
  const fresh = await browser.newPage();
  fresh.on('request', (request) => observed.add(request.url()));
  // Chromium reports a worker's requests on the worker's own session;
  // Firefox reports them as the page's, and WebKit's are seen on their way
  // through the proxy in front of it (webdriver.mjs), a worker's too.
  fresh.on('workercreated', async (worker) => {
    if (BROWSER !== 'chromium') return;
    worker.client.on('Network.requestWillBeSent', ({ request }) => observed.add(request.url));
    await worker.client.send('Network.enable').catch(() => {});
  });
  // WebKit's pages get their scripts on the way from the network
  // (webdriver.mjs), which a page from the site's service worker's cache
  // does not take: there the pages register no worker (offline.test.mjs
  // tests it in every engine).
  if (BROWSER === 'webkit' || !serviceWorker) {
    await fresh.evaluateOnNewDocument(() => {
      delete Navigator.prototype.serviceWorker;
    });
  }
  if (withoutJspi) {
    await fresh.evaluateOnNewDocument(() => {
      delete WebAssembly.Suspending;
      delete WebAssembly.promising;
    });
  }
  // A window tall enough for the terminal's 25 rows, 80 columns wide: the
  // screens the tests compare are the console's.
  await fresh.setViewport({ width: 800, height: 1000, deviceScaleFactor: 1 });
  await fresh.evaluateOnNewDocument(keepSavedOutput);
  await fresh.evaluateOnNewDocument(() => {
    const state = { violations: [] };
    window.__test = state;
    document.addEventListener('securitypolicyviolation', (event) => {
      state.violations.push(`${event.effectiveDirective} ${event.blockedURI}`);
    });
  });
  // The moment the program's caption is on the screen, from the opening of
  // the link.
  await fresh.evaluateOnNewDocument(
    `(${timeCaption})(${JSON.stringify(CAPTIONS)}[decodeURIComponent(location.hash.slice(1))])`,
  );
  return fresh;
}

// The terminal's rows as the page shows them, without trailing blanks and
// without the empty rows at the end.
export const rows = () => shownRows(page);

export const waitFor = (what, condition, timeout) => waitForRows(page, what, condition, timeout);

export { ended };
export const waitForEnd = (timeout) => waitFor('exit status', ended, timeout);

// Closes the page, keeping the rules of its policy that it broke.
export async function closePage() {
  if (page === undefined) return;
  violations.push(...(await page.evaluate(() => window.__test.violations)));
  await page.close();
  page = undefined;
}

// A fresh page (the previous one closed) at the site's `address`, or at an
// address of its own (file://...).
export async function openPage(address, options = {}) {
  await closePage();
  page = await newPage(options);
  await page.goto(new URL(address, `${site.origin}/`).href);
  return page;
}

// The site as one file, opened from the disk as a double-click opens it.
export const SINGLE_FILE = () => pathToFileURL(path.join(SITE, 'console-exercises.html')).href;

// A program's page, and its caption on the screen; `at`: the page's address
// (the site's index.html unless given).
export async function open(name, { at = 'index.html', ...options } = {}) {
  await openPage(`${at}#${name}`, options);
  return waitFor(`${name}'s caption`, (shown) => shown.length > 0 && shown[0].startsWith(CAPTIONS[name]));
}

export async function typeLine(text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

export const ctrl = (key) => pressCtrl(page, key);

// The bytes "Save output" offers.
export function saved() {
  return savedBytes(page);
}

// The screen of a dialogue at a console: the program's output with each
// answer echoed after its prompt, and the page's line under it.
export function consoleScreen(out, answers, status) {
  let text = out.toString('latin1');
  let at = 0;
  for (const [prompt, echo] of answers) {
    const found = text.indexOf(prompt, at);
    assert.notEqual(found, -1, `the prompt ${JSON.stringify(prompt)} is not in ${JSON.stringify(text)}`);
    const after = found + prompt.length;
    text = text.slice(0, after) + echo + text.slice(after);
    at = after + echo.length;
  }
  return [...screenRows(Buffer.from(text, 'latin1')), `exit status ${status}`];
}

// Runs the program on a file of the given bytes through "Answers from a
// file".
let files = 0;
export async function runFromFile(name, bytes) {
  files += 1;
  const file = path.join(scratch, `answers-${files}.txt`);
  fs.writeFileSync(file, bytes);
  await open(name);
  const input = await page.$('#file');
  await input.uploadFile(file);
}

// The servers and the browser, for before(); `extra` maps further paths of
// the site to files (serve() in server.mjs).
export async function startBrowser(extra = {}) {
  assert.ok(SITE && NATIVE && FLOOR && FLOOR_ASYNCIFY, 'WEB_SITE, WEB_NATIVE, WEB_FLOOR and WEB_FLOOR_ASYNCIFY name the site and the programs');
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-files-'));
  site = await serve(SITE, {
    '/programs/floor.wasm': FLOOR,
    '/programs/floor.asyncify.wasm': FLOOR_ASYNCIFY,
    '/probe.html': path.join(HERE, 'probe.html'),
    // The floors of the start-up time without the terminal (floor/).
    ...Object.fromEntries(['bare.html', 'bare.mjs', 'worker.html', 'worker.mjs'].map((file) => [`/floor/${file}`, path.join(HERE, 'floor', file)])),
    '/floor/engine.mjs': path.join(HERE, '..', 'site', 'engine.mjs'),
    ...extra,
  });
  proxy = await trap();
  browser = await launch(BROWSER, { proxyPort: proxy.port });
  if (BROWSER === 'chromium') {
    await browser.defaultBrowserContext().overridePermissions(site.origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  }
}

// ... and for after().
export async function stopBrowser() {
  await closePage().catch(() => {});
  await browser?.close();
  site?.close();
  proxy?.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
}
