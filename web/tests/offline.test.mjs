// The site kept by its service worker, in every engine: the first visit
// fills the cache of the release, the site then opens and runs kopecks with
// its server gone, and a new release's cache replaces the old one. Also
// the web app manifest and its icons, which make the site installable, and
// the start-up time of a first and a later visit with and without the
// worker. "Offline" is the test's web server closed, which every engine
// meets the same way. The start-up times are written, not held to a bound:
// bench/web-timing.mjs runs the test at full length (WEB_TIMING=1) and prints
// them.
//
// Environment: WEB_BROWSER (chromium, firefox or webkit), WEB_BROWSER_PATH,
// WEB_SITE (the built site), WEB_NATIVE (the programs built for this
// machine), and
//   WEB_TIMING          1: the rounds' default in brackets
//   WEB_OFFLINE_ROUNDS  the rounds of the start-up test (1; [5])
//   WEB_OFFLINE_STARTUP where to write its figures (JSON), if set
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch } from './browsers.mjs';
import { serve, trap } from './server.mjs';
import { keepSavedOutput, savedBytes, timeCaption } from './page-probes.mjs';
import { release, workerSource, writeWorker } from '../build-tools/offline.mjs';

const BROWSER = process.env.WEB_BROWSER ?? 'chromium';
const SITE = process.env.WEB_SITE;
const NATIVE = process.env.WEB_NATIVE;
const HERE = path.dirname(new URL(import.meta.url).pathname);
const TEMPLATE = path.join(HERE, '..', 'site', 'service-worker.in.js');
const CAPTION = 'Vvedite N:';
const ROUNDS = Number(process.env.WEB_OFFLINE_ROUNDS ?? (process.env.WEB_TIMING === '1' ? 5 : 1));

let proxy;
let browser;
let scratch;

// The release the built worker names, and its files.
function built() {
  const source = fs.readFileSync(path.join(SITE, 'service-worker.js'), 'utf8');
  const name = /const RELEASE = '([^']+)';/.exec(source)[1];
  const files = [...source.slice(source.indexOf('const FILES = [')).split('];')[0].matchAll(/'([^']+)'/g)].map((m) => m[1]);
  return { name, files, version: name.slice(0, name.lastIndexOf('-')) };
}

// WebKit's driver gives its pages their scripts on the way from the network
// (webdriver.mjs): a page the service worker answers from its cache gets
// none. There, a later visit's caption is not timed, and "Save output" is
// watched from the moment the test asks for it.
const TIMES_CACHED_PAGES = BROWSER !== 'webkit';

async function newPage() {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(timeCaption, CAPTION);
  return page;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, check, timeout = 20_000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) assert.fail(`${what}: not after ${timeout} ms`);
    await pause(50);
  }
}

const screen = (page) =>
  page.evaluate(() => Array.from(document.querySelectorAll('.xterm-rows > div'), (row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()).join('\n'));

const captioned = (page) => until('the caption', async () => (await screen(page)).startsWith(CAPTION));

// The page's service worker active and in control, and the caches there are.
async function controlled(page) {
  await until('a service worker in control of the page', () =>
    page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration?.active?.state === 'activated' && navigator.serviceWorker.controller !== null;
    }),
  );
  return page.evaluate(() => caches.keys());
}

// What the cache of the given name holds, as paths of the site.
const cached = (page, name) =>
  page.evaluate(async (cacheName) => {
    const cache = await caches.open(cacheName);
    return (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1)).sort();
  }, name);

// The bytes "Save output" offers.
async function saved(page) {
  await page.evaluate(keepSavedOutput);
  return savedBytes(page);
}

// A copy of the built site, in the scratch folder under `name`.
function siteCopy(name) {
  const copy = path.join(scratch, name);
  fs.cpSync(SITE, copy, { recursive: true });
  return copy;
}

// The change that makes the next release of a copy, and how its page tells.
const NEXT = '\n/* the next release */\n';
const hasNext = async (page) => (await page.evaluate(() => fetch('site.css').then((response) => response.text()))).includes('the next release');

// A release of the copy: its worker written for its files, after `change`
// is appended to its site.css, if given.
function releaseOf(copy, change) {
  if (change !== undefined) fs.appendFileSync(path.join(copy, 'site.css'), change);
  return writeWorker(copy, TEMPLATE, built().version);
}

// A copy of the built site under `name`, served as its first release.
async function servedCopy(name) {
  const copy = siteCopy(name);
  const first = releaseOf(copy);
  return { copy, first, site: await serve(copy) };
}

// The page at `address` showing the caption, its service worker in
// control; the caches there are.
async function openedControlled(page, address) {
  await page.goto(address);
  await captioned(page);
  return controlled(page);
}

// The page's registration asked to look for a new worker now (the browser
// does so at each visit).
const lookForUpdate = (page) => page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));

// A run of kopecks answered on the page: its status and bytes, the native
// program's. The status is read from the terminal's last line, not the
// page's text: the page's help names an exit status too.
async function answered(page, answer) {
  await page.keyboard.type(answer);
  await page.keyboard.press('Enter');
  const reference = spawnSync(path.join(NATIVE, 'kopecks'), { input: `${answer}\r\n` });
  const shown = await until('the end of the run', async () => /^exit status (\d+)$/m.exec(await screen(page)));
  assert.equal(Number(shown[1]), reference.status);
  assert.deepEqual(await saved(page), reference.stdout);
}

before(async () => {
  assert.ok(SITE && NATIVE, 'WEB_SITE and WEB_NATIVE name the site and the programs');
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-offline-'));
  proxy = await trap();
  browser = await launch(BROWSER, { proxyPort: proxy.port });
});

after(async () => {
  await browser?.close();
  proxy?.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

test('the built worker keeps every file of the site that a page loads, under the release of those files', () => {
  const { name, files, version } = built();
  assert.deepEqual({ name, files }, release(SITE, version));
  for (const file of ['index.html', 'page.js', 'terminal.js', 'run.js', 'manifest.json', 'icon-192.png', 'vendor/xterm/xterm.css', 'programs/kopecks.wasm']) {
    assert.ok(files.includes(file), `${file} is not kept`);
  }
  assert.ok(!files.includes('service-worker.js') && !files.includes('README.txt') && !files.some((file) => file.startsWith('notices/')));
});

test('after the first visit the site opens and runs kopecks with its server gone, byte for byte', async () => {
  const site = await serve(SITE);
  const page = await newPage();
  try {
    const { name, files } = built();
    assert.deepEqual(await openedControlled(page, `${site.origin}/index.html#kopecks`), [`console-exercises-${name}`]);
    assert.deepEqual(await cached(page, `console-exercises-${name}`), [...files].sort());
    // The worker asked the site for its own script and the files it keeps,
    // and for nothing else.
    assert.deepEqual([...new Set(site.worker)].sort(), ['/service-worker.js', ...files.map((file) => `/${file}`)].sort());

    site.close();
    // Gone: what the site never had in its cache cannot be fetched.
    assert.equal(await page.evaluate(() => fetch('no-such-file').then(() => 'fetched', () => 'failed')), 'failed');
    await page.reload();
    await captioned(page);
    await answered(page, '12345');
    // The address of the site itself, and any other of its pages, open the
    // page too.
    await page.goto(`${site.origin}/`);
    assert.ok(await page.evaluate(() => document.querySelector('#programs a[href="#kopecks"]') !== null));
  } finally {
    site.close();
    await page.close();
  }
});

test('a new release replaces the old one and deletes its cache, once no page of the old one is open', async () => {
  const { copy, first: old, site } = await servedCopy('site');
  let page = await newPage();
  try {
    await page.goto(`${site.origin}/index.html`);
    assert.deepEqual(await controlled(page), [`console-exercises-${old.name}`]);

    // The next release: a changed file, the worker written again.
    const next = releaseOf(copy, NEXT);
    assert.notEqual(next.name, old.name);
    // The new release is installed beside the old one, which still serves
    // the open page.
    await lookForUpdate(page);
    await until('the new release installed', () =>
      page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.waiting !== null)),
    );
    assert.deepEqual((await page.evaluate(() => caches.keys())).sort(), [`console-exercises-${old.name}`, `console-exercises-${next.name}`].sort());
    assert.ok(!(await hasNext(page)));

    // No page of the old release open: a later visit has the new one. Each
    // look is a fresh tab after the last one has closed: a reload would
    // keep the old release's page open through its own navigation, and with
    // it the old release.
    const visit = async () => {
      await page.close();
      await pause(100);
      page = await newPage();
      await page.goto(`${site.origin}/index.html`);
    };
    await visit();
    await until('only the new release kept', async () => {
      const names = await page.evaluate(() => caches.keys());
      if (names.length === 1 && names[0] === `console-exercises-${next.name}`) return true;
      await visit();
      return false;
    });
    assert.ok(await hasNext(page));
    assert.deepEqual(await cached(page, `console-exercises-${next.name}`), [...next.files].sort());
  } finally {
    site.close();
    await page.close();
  }
});

// The page's word that a new version is ready (its text, if it shows), and
// its button's.
const updateNotice = (page) =>
  page.evaluate(() => {
    const notice = document.getElementById('update');
    if (notice === null || notice.hidden || notice.getBoundingClientRect().height === 0) return null;
    return notice.innerText.replace(/\s+/g, ' ').trim();
  });

// What the page answers, once it answers: across a reload a look may meet
// no page.
async function settled(page, fn, ...args) {
  try {
    return await page.evaluate(fn, ...args);
  } catch {
    return undefined;
  }
}

// The page reloaded as the new release: a page of its own (the mark the
// old one carried is gone), in the release's control, with only its cache.
async function reloadedAs(page, name) {
  await until(`the page reloaded as ${name}`, () =>
    settled(
      page,
      async (cacheName) => {
        if (window.__oldPage || navigator.serviceWorker.controller === null) return false;
        const names = await caches.keys();
        return names.length === 1 && names[0] === cacheName;
      },
      `console-exercises-${name}`,
    ),
  );
}

async function noticeSays(page, words) {
  await until(`the notice saying ${words}`, async () => words.test((await updateNotice(page)) ?? ''));
}

const READY = /A new version of this page is ready\. Load the new version$/;
const ASKED = /The program is still running: loading the new version ends its run\. End the run and load it$/;

test('a reload after a new release says at once that a new version is ready, and its button loads it, asking first while a run waits', async () => {
  const { copy, first: old, site } = await servedCopy('reloaded');
  const page = await newPage();
  try {
    await openedControlled(page, `${site.origin}/index.html#kopecks`);
    assert.equal(await updateNotice(page), null);

    // The next release served; the user reloads. The page is still the
    // old release's, and says so.
    const next = releaseOf(copy, NEXT);
    await page.reload();
    await captioned(page);
    assert.match(await until('the word that a new version is ready', () => updateNotice(page)), READY);
    assert.ok(!(await hasNext(page)));

    // A run waits for an answer, half typed: the button first says what
    // loading would do, and the page stays as it is.
    await page.evaluate(() => {
      window.__oldPage = true;
    });
    await page.keyboard.type('12');
    await page.click('#update-load');
    await page.focus('#console-input');
    await noticeSays(page, ASKED);
    await pause(500);
    assert.equal(await page.evaluate(() => window.__oldPage), true);
    assert.ok((await page.evaluate(() => caches.keys())).includes(`console-exercises-${old.name}`));
    // Asked again, it loads the new release, which deletes the old one.
    await page.click('#update-load');
    await reloadedAs(page, next.name);
    await captioned(page);
    assert.ok(await hasNext(page));
    assert.equal(await updateNotice(page), null);

    // With the run ended, a release that comes while the page is open is
    // offered at once, and the button loads it without asking.
    await answered(page, '12345');
    const third = releaseOf(copy, '/* and the one after */\n');
    await page.evaluate(() => {
      window.__oldPage = true;
      return navigator.serviceWorker.getRegistration().then((registration) => registration.update());
    });
    assert.match(await until('the word that a new version is ready', () => updateNotice(page)), READY);
    await page.click('#update-load');
    await reloadedAs(page, third.name);
  } finally {
    site.close();
    await page.close();
  }
});

test('a new version loaded in another tab is offered in this one, whose waiting run goes on', async () => {
  const { copy, site } = await servedCopy('two-tabs');
  const first = await newPage();
  let second;
  try {
    await openedControlled(first, `${site.origin}/index.html#kopecks`);
    second = await newPage();
    await openedControlled(second, `${site.origin}/index.html#kopecks`);
    await second.evaluate(() => {
      window.__oldPage = true;
    });

    const next = releaseOf(copy, NEXT);
    await lookForUpdate(first);
    await noticeSays(first, READY);
    await noticeSays(second, READY);
    // The first tab, its run ended, loads the new version at once. (A tab
    // in the background draws nothing in chromium: each is brought to the
    // front to be used, where the driver can.)
    await first.bringToFront?.();
    await first.focus('#console-input');
    await answered(first, '1');
    await first.click('#update-load');
    await reloadedAs(first, next.name);

    // The second is still the page it was, its run waiting, and says so.
    assert.equal(await second.evaluate(() => window.__oldPage), true);
    await second.bringToFront?.();
    await noticeSays(second, READY);
    await second.focus('#console-input');
    await answered(second, '12345');
    // Its next run starts on the new release's page, not on the old page
    // with the new release's worker and programs.
    await second.click('#again');
    await until('the second tab reloaded', () => settled(second, () => !window.__oldPage && navigator.serviceWorker.controller !== null));
  } finally {
    site.close();
    await first.close();
    await second?.close();
  }
});

test('200 releases served in a row: one word, the page answers throughout, the waiting run goes on, and the last release loads', async () => {
  const copy = siteCopy('many');
  // Each release keeps the page alone, so that its install is short; the
  // rest comes from the server.
  const releaseNamed = (n) => {
    fs.writeFileSync(path.join(copy, 'service-worker.js'), workerSource(TEMPLATE, `many-${n}`, ['index.html']));
    return `many-${n}`;
  };
  const COUNT = 200;
  releaseNamed(0);
  const site = await serve(copy);
  const page = await newPage();
  try {
    await openedControlled(page, `${site.origin}/index.html#kopecks`);
    // The page's timer: the longest it went without ticking.
    await page.evaluate(() => {
      window.__oldPage = true;
      window.__longestGap = 0;
      let last = performance.now();
      setInterval(() => {
        const now = performance.now();
        window.__longestGap = Math.max(window.__longestGap, now - last);
        last = now;
      }, 20);
    });
    // Each release served, and the page asked to look for it, one after
    // the other; an engine that puts off its updates (Firefox: a second)
    // gets the next before it has looked.
    await page.evaluate(async () => {
      window.__installs = 0;
      const registration = await navigator.serviceWorker.getRegistration();
      registration.addEventListener('updatefound', () => (window.__installs += 1));
    });
    let last;
    for (let n = 1; n <= COUNT; n += 1) {
      last = releaseNamed(n);
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await Promise.race([registration.update().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 30))]);
      });
    }
    // An update asked for while another is under way may be taken as that
    // one: the page asks until the browser has the last.
    await until('the last release waiting', () =>
      page.evaluate(async (cacheName) => {
        const registration = await navigator.serviceWorker.getRegistration();
        if (registration.installing === null && registration.waiting !== null && (await caches.has(cacheName))) return true;
        await registration.update().catch(() => {});
        return false;
      }, `console-exercises-${last}`),
    );
    assert.match(await updateNotice(page), READY);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#update').length), 1);
    const { gap, installs } = await page.evaluate(() => ({ gap: window.__longestGap, installs: window.__installs }));
    console.log(`${BROWSER}: ${COUNT} releases served in a row, ${installs} installed; the page's timer went at most ${gap.toFixed(0)} ms without ticking`);

    // The run still waits, and the button asks before ending it.
    await page.click('#update-load');
    await noticeSays(page, ASKED);
    assert.equal(await page.evaluate(() => window.__oldPage), true);
    // Back to the terminal, as the user clicks on it to answer.
    await page.focus('#console-input');
    await answered(page, '12345');
    // The run ended: the button loads the last release.
    await page.click('#update-load');
    await reloadedAs(page, last);
    await captioned(page);
  } finally {
    site.close();
    await page.close();
  }
});

test('the manifest names the site, its start and its icons, which are there in the sizes it says', async () => {
  const site = await serve(SITE);
  const page = await newPage();
  try {
    await page.goto(`${site.origin}/index.html`);
    const found = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const manifest = await fetch(link.href).then((response) => response.json());
      const icons = [];
      for (const icon of manifest.icons) {
        const url = new URL(icon.src, link.href);
        const response = await fetch(url);
        const image = new Image();
        image.src = url;
        await image.decode();
        icons.push({ ...icon, status: response.status, contentType: response.headers.get('content-type'), width: image.naturalWidth, height: image.naturalHeight });
      }
      return { manifest, icons };
    });
    const { manifest, icons } = found;
    assert.equal(manifest.name, 'Console exercises');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.start_url, 'index.html');
    for (const icon of icons) {
      assert.equal(icon.status, 200, icon.src);
      assert.equal(icon.contentType, icon.type, icon.src);
      if (icon.sizes !== 'any') assert.equal(`${icon.width}x${icon.height}`, icon.sizes, icon.src);
    }
    assert.deepEqual(icons.filter((icon) => icon.type === 'image/png').map((icon) => icon.sizes).sort(), ['192x192', '512x512']);
  } finally {
    site.close();
    await page.close();
  }
});

test('chromium finds the site installable', { skip: BROWSER !== 'chromium' && 'chromium only: its own report of installability (DevTools protocol)' }, async () => {
  const site = await serve(SITE);
  const page = await newPage();
  try {
    await page.goto(`${site.origin}/index.html`);
    await controlled(page);
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const { url, errors } = await session.send('Page.getAppManifest');
    assert.equal(url, `${site.origin}/manifest.json`);
    assert.deepEqual(errors, []);
    await session.detach();
  } finally {
    site.close();
    await page.close();
  }
});

test('start-up: a first and a later visit, with the worker and without it, each come to the caption, timed', async () => {
  // Each round serves the site at a new address, as a first visit: once
  // as built, once with no worker there (the page then registers none).
  const times = { worker: { first: [], later: [] }, none: { first: [], later: [] } };
  const visit = async (origin) => {
    const page = await newPage();
    await page.goto(`${origin}/index.html#kopecks`);
    await captioned(page);
    const at = await until('the caption time', () => page.evaluate(() => window.__captionAt));
    return { page, at };
  };
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const kind of round % 2 === 0 ? ['worker', 'none'] : ['none', 'worker']) {
      const site = await serve(SITE, kind === 'none' ? { '/service-worker.js': path.join(scratch, 'no-such-file') } : {});
      try {
        const first = await visit(site.origin);
        times[kind].first.push(first.at);
        if (kind === 'worker') await controlled(first.page);
        else await pause(300);
        await first.page.close();
        if (TIMES_CACHED_PAGES) {
          const later = await visit(site.origin);
          times[kind].later.push(later.at);
          if (kind === 'worker') assert.equal(await later.page.evaluate(() => navigator.serviceWorker.controller !== null), true);
          await later.page.close();
        }
      } finally {
        site.close();
      }
    }
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const figures = {};
  for (const kind of ['worker', 'none']) {
    for (const visitKind of TIMES_CACHED_PAGES ? ['first', 'later'] : ['first']) {
      figures[`${kind}, ${visitKind}`] = Number(median(times[kind][visitKind]).toFixed(1));
    }
  }
  console.log(`${BROWSER}, kopecks to its caption, medians of ${ROUNDS} rounds in ms: ${JSON.stringify(figures)}`);
  // The target: the worker holds neither visit back by more than half.
  for (const visitKind of TIMES_CACHED_PAGES ? ['first', 'later'] : ['first']) {
    const ratio = figures[`worker, ${visitKind}`] / figures[`none, ${visitKind}`];
    if (process.env.WEB_TIMING === '1' && ratio > 1.5) console.log(`the ${visitKind} visit ${ratio.toFixed(2)} times as long with the worker, past the target of 1.5`);
  }
  if (process.env.WEB_OFFLINE_STARTUP) {
    const report = { browser: BROWSER, version: await browser.version(), rounds: ROUNDS, median_ms: figures, times_ms: times };
    fs.writeFileSync(process.env.WEB_OFFLINE_STARTUP, `${JSON.stringify(report, null, 2)}\n`);
  }
});
