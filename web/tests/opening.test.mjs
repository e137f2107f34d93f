// The page opened where its programs cannot run: as a file (file://), with
// scripts switched off, and from a server that sends the .js files as
// text/plain. Each time the page lists the programs and says, in plain
// words, why nothing runs and the command that serves the site; served
// properly, that word never shows. And the command itself, run in the
// site's folder, serves a page that runs the programs.
//
// The three openings are tested in chromium only, by nature: it is the
// engine that refuses workers from file:// (Firefox runs them), scripts
// are switched off through its DevTools protocol (puppeteer's
// setJavaScriptEnabled), and the refusal of a script of a wrong type under
// nosniff is one rule of every engine's. The scripts of a wrong type
// without nosniff (the engines differ there), the page served, and the
// command, are tested in every engine.
//
// Environment: WEB_BROWSER, WEB_BROWSER_PATH, WEB_SITE (the built site).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch } from './browsers.mjs';
import { serve, trap } from './server.mjs';

const BROWSER = process.env.WEB_BROWSER ?? 'chromium';
const SITE = process.env.WEB_SITE;
const SKIP = BROWSER !== 'chromium' && 'chromium only, by nature: file:// refusing workers, scripts switched off through the DevTools protocol';
const COMMAND = 'python3 -m http.server';

let proxy;
let browser;

before(async () => {
  assert.ok(SITE, 'WEB_SITE names the site');
  proxy = await trap();
  browser = await launch(BROWSER, { proxyPort: proxy.port });
});

after(async () => {
  await browser?.close();
  proxy?.close();
});

const programs = () =>
  fs
    .readFileSync(path.join(SITE, 'programs.json'), 'utf8')
    .match(/"name": "[^"]+"/g)
    .map((entry) => entry.slice(9, -1));

// What the page shows: its links, and the word for a page whose scripts did
// not run, as far as it is visible (its text, if it is on the screen).
const shown = (page) =>
  page.evaluate(() => {
    const word = document.getElementById('unserved');
    const box = word?.getBoundingClientRect();
    const visible = word !== null && getComputedStyle(word).visibility === 'visible' && box.height > 0 && box.width > 0;
    return {
      links: Array.from(document.querySelectorAll('#programs a'), (link) => link.textContent),
      word: visible ? word.innerText.replace(/\s+/g, ' ').trim() : null,
      terminal: document.querySelector('.xterm') !== null,
    };
  });

async function until(what, page, check, timeout = 20_000) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(check))) {
    if (Date.now() > end) assert.fail(`${what}: not after ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function wordShown(page) {
  const end = Date.now() + 10_000;
  for (;;) {
    const now = await shown(page);
    if (now.word !== null || Date.now() > end) return now;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function assertTold(now, why) {
  assert.deepEqual(now.links, programs());
  assert.notEqual(now.word, null, 'the page says nothing of why its programs do not run');
  assert.match(now.word, why);
  assert.ok(now.word.includes(COMMAND), now.word);
  assert.equal(now.terminal, false);
}

test('opened as a file, the page lists the programs and says to serve the folder', { skip: SKIP }, async () => {
  const page = await browser.newPage();
  try {
    await page.goto(`file://${path.resolve(SITE)}/index.html#kopecks`);
    assertTold(await wordShown(page), /opened as a file/);
  } finally {
    await page.close();
  }
});

test('with scripts switched off, the page lists the programs and says so at once', { skip: SKIP }, async () => {
  const site = await serve(SITE);
  const page = await browser.newPage();
  try {
    await page.setJavaScriptEnabled(false);
    await page.goto(`${site.origin}/index.html#kopecks`);
    // At once: not after the moment the page gives its scripts.
    const now = await shown(page);
    assertTold(now, /Scripts are switched off/);
  } finally {
    await page.close();
    site.close();
  }
});

// A classic script of a wrong type runs unless the server says nosniff, as
// many do: then the page's scripts are refused.
test('from a server that sends .js files as text/plain, nosniff, the page says so', { skip: SKIP }, async () => {
  const site = await serve(SITE, {}, { types: { '.js': 'text/plain' }, headers: { 'x-content-type-options': 'nosniff' } });
  const page = await browser.newPage();
  try {
    await page.goto(`${site.origin}/index.html#kopecks`);
    assertTold(await wordShown(page), /with a wrong type/);
  } finally {
    await page.close();
    site.close();
  }
});

// Without nosniff the page's scripts run, and a run's worker is what a
// wrong type stops: firefox-esr and WebKit refuse a worker's script of a
// wrong type, and then the page says so; chromium runs it, and the program.
test('from a server that sends .js files as text/plain, the page runs the program or says why not', async () => {
  const site = await serve(SITE, {}, { types: { '.js': 'text/plain' } });
  const page = await browser.newPage();
  try {
    await page.goto(`${site.origin}/index.html#kopecks`);
    if (BROWSER === 'chromium') {
      await until('kopecks\'s caption', page, () =>
        Boolean(document.querySelector('.early-screen, .xterm-rows')?.textContent.replace(/\u00a0/g, ' ').includes('Vvedite N:')),
      );
      assert.equal((await shown(page)).word, null);
    } else {
      const now = await wordShown(page);
      assert.notEqual(now.word, null, 'the page says nothing of why kopecks does not run');
      assert.match(now.word, /with a wrong type/);
      assert.ok(now.word.includes(COMMAND), now.word);
      assert.equal(await page.evaluate(() => document.getElementById('status').textContent), 'the run could not start');
    }
  } finally {
    await page.close();
    site.close();
  }
});

test('served, the page never shows that word, not even before its scripts run', async () => {
  const site = await serve(SITE);
  const page = await browser.newPage();
  try {
    // How the word stands at the first frame after it is parsed, if it is
    // still there then: the scripts may take it away before.
    await page.evaluateOnNewDocument(() => {
      window.__wordAtFirst = 'never parsed';
      const observer = new MutationObserver(() => {
        if (document.getElementById('unserved') === null) return;
        observer.disconnect();
        window.__wordAtFirst = 'taken away before a frame';
        requestAnimationFrame(() => {
          const word = document.getElementById('unserved');
          if (word !== null) window.__wordAtFirst = getComputedStyle(word).visibility;
        });
      });
      observer.observe(document, { childList: true, subtree: true });
    });
    await page.goto(`${site.origin}/index.html`);
    await until('the word taken away', page, () => document.getElementById('unserved') === null);
    assert.ok(['hidden', 'taken away before a frame'].includes(await page.evaluate(() => window.__wordAtFirst)));
    // Past the moment it would show.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual(await shown(page), { links: programs(), word: null, terminal: false });
  } finally {
    await page.close();
    site.close();
  }
});

const python = spawnSync('python3', ['--version']).status === 0;
test(`"${COMMAND}", run in the site's folder, serves a page that runs the programs`, { skip: !python && 'no python3 here' }, async () => {
  // Port 0: one of the system's choosing, which the server prints.
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'], { cwd: SITE, stdio: ['ignore', 'pipe', 'pipe'] });
  const page = await browser.newPage();
  try {
    const port = await new Promise((resolve, reject) => {
      let out = '';
      server.stdout.on('data', (data) => {
        out += data;
        const found = /port (\d+)/.exec(out);
        if (found) resolve(Number(found[1]));
      });
      server.once('exit', (status) => reject(new Error(`${COMMAND} ended with ${status}: ${out}`)));
    });
    await page.goto(`http://127.0.0.1:${port}/index.html#kopecks`);
    await until('kopecks\'s caption', page, () =>
      Boolean(document.querySelector('.xterm-rows')?.textContent.replace(/\u00a0/g, ' ').includes('Vvedite N:')),
    );
    assert.equal((await shown(page)).word, null);
  } finally {
    await page.close();
    server.kill();
  }
});
