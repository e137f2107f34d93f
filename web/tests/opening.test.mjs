// The page opened where its programs cannot run: as a file (file://), with
// scripts switched off, and from a server that sends the .js files as
// text/plain. Each time the page lists the programs and says, in plain
// words, why nothing runs and the command that serves the site (and, as a
// file, the file beside it that runs so, console-exercises.html, which
// with scripts switched off says only that); served properly, that word
// never shows. And the command itself, run in the
// site's folder, serves a page that runs the programs. On a slow link
// (chromium's throttling) the page says that it is loading, and gives that
// word only once a script has failed.
//
// A file:// page is tested in every engine: Firefox runs the programs,
// chromium and WebKit do not, and say why. The other two
// openings are tested in chromium only, by nature: scripts are switched
// off through its DevTools protocol (puppeteer's setJavaScriptEnabled),
// and the refusal of a script of a wrong type under nosniff is one rule of
// every engine's. The scripts of a wrong type without nosniff (the engines
// differ there), the page served, also under a name other than localhost
// (no secure context), the README's commands, are tested in every engine.
//
// Environment: WEB_BROWSER, WEB_BROWSER_PATH, WEB_SITE (the built site).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { launch } from './browsers.mjs';
import { serve, trap } from './server.mjs';

const BROWSER = process.env.WEB_BROWSER ?? 'chromium';
const SITE = process.env.WEB_SITE;
const SKIP = BROWSER !== 'chromium' && 'chromium only, by nature: scripts switched off through the DevTools protocol, a wrong type under nosniff refused alike everywhere';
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

// The terminal's rows, as one text.
const rows = () => document.querySelector('.xterm-rows')?.textContent.replace(/\u00a0/g, ' ') ?? '';

// kopecks, given one answer, to its end.
async function answersKopecks(page) {
  await until("kopecks's caption", page, `(${rows})().includes('Vvedite N:')`);
  await page.keyboard.type('12345');
  await page.keyboard.press('Enter');
  await until('the end of the run', page, `(${rows})().includes('Summa ravna 123 rub. 45 kop.') && (${rows})().includes('exit status 0')`);
}

// Firefox runs the page from file://; chromium and WebKit make no worker
// there.
if (BROWSER === 'firefox') {
  test('opened as a file, the page runs the programs', async () => {
    const page = await browser.newPage();
    try {
      await page.goto(`file://${path.resolve(SITE)}/index.html#kopecks`);
      await answersKopecks(page);
      assert.equal((await shown(page)).word, null);
    } finally {
      await page.close();
    }
  });
} else {
  test('opened as a file, the page lists the programs and says to serve the folder', async () => {
    const page = await browser.newPage();
    try {
      await page.goto(`file://${path.resolve(SITE)}/index.html#kopecks`);
      const now = await wordShown(page);
      assertTold(now, /opened as a file/);
      // ... and points at the site in one file, beside it, which runs so.
      assert.match(now.word, /open console-exercises\.html instead/);
      const single = await page.evaluate(() => document.querySelector('#unserved a')?.href);
      assert.equal(single, `file://${path.resolve(SITE)}/console-exercises.html`);
      assert.ok(fs.existsSync(path.join(SITE, 'console-exercises.html')));
    } finally {
      await page.close();
    }
  });
}

// Served under a name of its own (from another machine, as the site is
// reached on a school's network), the page is no secure context: no
// service worker keeps it, and the programs run all the same.
test('served under another name than localhost, the page runs the programs, with no service worker', async () => {
  const site = await serve(SITE);
  const { port } = new URL(site.origin);
  proxy.forward(`classroom.test:${port}`, Number(port));
  const page = await browser.newPage();
  try {
    await page.goto(`http://classroom.test:${port}/index.html#kopecks`);
    await answersKopecks(page);
    assert.deepEqual(await page.evaluate(() => ({ secure: window.isSecureContext, worker: 'serviceWorker' in navigator })), { secure: false, worker: false });
    assert.equal((await shown(page)).word, null);
  } finally {
    await page.close();
    site.close();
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
test('the site in one file, with scripts switched off, says so and not to serve it', { skip: SKIP }, async () => {
  const page = await browser.newPage();
  try {
    await page.setJavaScriptEnabled(false);
    await page.goto(`file://${path.resolve(SITE)}/console-exercises.html#kopecks`);
    const now = await shown(page);
    assert.deepEqual(now.links, programs());
    assert.match(now.word ?? '', /Scripts are switched off.*switch scripts on for this page/);
    assert.ok(!now.word.includes(COMMAND), now.word);
  } finally {
    await page.close();
  }
});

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

// A slow link, in chromium (its DevTools protocol throttles the network):
// a second and a half's round trip, and some 50 KB a second.
const SLOW_LINK = { offline: false, latency: 1500, downloadThroughput: 50 * 1024, uploadThroughput: 20 * 1024 };
const SLOW_SKIP = BROWSER !== 'chromium' && "chromium only: the network throttled through its DevTools protocol";

// A page opened on the slow link, watched from its first moment: whether
// the word for scripts that have not started, and the word that the page
// is loading, were ever on the screen.
async function openSlowly(url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.__seen = { warned: false, loading: false };
    const visible = (element) => element !== null && getComputedStyle(element).visibility === 'visible' && element.getBoundingClientRect().height > 0;
    setInterval(() => {
      if (visible(document.getElementById('unserved'))) window.__seen.warned = true;
      if (visible(document.getElementById('loading'))) window.__seen.loading = true;
    }, 20);
  });
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', SLOW_LINK);
  await page.goto(url, { waitUntil: 'domcontentloaded', timeout: 60_000 });
  return page;
}

// The page's one script comes before the page's body, and takes the word
// away as soon as the body is read: the word that the page is loading
// shows at most for a moment, and the program's module and the terminal
// come much later.
test('on a slow link the page never says that its programs cannot run, from the first moment to the caption', { skip: SLOW_SKIP }, async () => {
  const site = await serve(SITE);
  let page;
  try {
    page = await openSlowly(`${site.origin}/index.html#kopecks`);
    await until("kopecks's caption", page, () => Boolean(document.querySelector('.early-screen, .xterm-rows')?.textContent.replace(/\u00a0/g, ' ').includes('Vvedite N:')), 60_000);
    // Past the moment a slow page's load ends.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await page.evaluate(() => window.__seen.warned), false);
    assert.equal((await shown(page)).word, null);
  } finally {
    await page?.close();
    site.close();
  }
});

// A script refused on the slow link: the word shows as soon as the page is
// there, with no word of loading before it.
test('on a slow link, with its scripts sent as text/plain under nosniff, the page says so at once', { skip: SLOW_SKIP }, async () => {
  const site = await serve(SITE, {}, { types: { '.js': 'text/plain' }, headers: { 'x-content-type-options': 'nosniff' } });
  let page;
  try {
    page = await openSlowly(`${site.origin}/index.html#kopecks`);
    assertTold(await wordShown(page), /with a wrong type/);
    assert.equal(await page.evaluate(() => window.__seen.loading), false);
  } finally {
    await page?.close();
    site.close();
  }
});

// The commands README.txt gives to serve the site, each run in the site's
// folder as the README says, on a port of the test's: each serves a page
// that runs the programs. A server not on this machine is skipped (CI
// installs them all).
const SERVERS = [
  { command: COMMAND, program: 'python3', args: (port) => ['-m', 'http.server', '--bind', '127.0.0.1', String(port)] },
  { command: 'php -S localhost:8000', program: 'php', args: (port) => ['-S', `127.0.0.1:${port}`] },
  { command: 'busybox httpd -f -p 8000', program: 'busybox', args: (port) => ['httpd', '-f', '-p', `127.0.0.1:${port}`] },
];
const README = fs.readFileSync(path.join(SITE ?? '.', 'README.txt'), 'utf8');

const freePort = () =>
  new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

for (const { command, program, args } of SERVERS) {
  const here = spawnSync('sh', ['-c', `command -v ${program}`]).status === 0;
  test(`"${command}", as README.txt gives it, run in the site's folder, serves a page that runs the programs`, { skip: !here && `no ${program} here` }, async () => {
    assert.ok(README.replace(/\s+/g, ' ').includes(command), `README.txt does not give ${command}`);
    const port = await freePort();
    const server = spawn(program, args(port), { cwd: SITE, stdio: 'ignore' });
    const page = await browser.newPage();
    try {
      const end = Date.now() + 10_000;
      while (!(await fetch(`http://127.0.0.1:${port}/index.html`).then((response) => response.ok, () => false))) {
        if (Date.now() > end) assert.fail(`${command}: no answer on port ${port}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      await page.goto(`http://127.0.0.1:${port}/index.html#kopecks`);
      await answersKopecks(page);
      assert.equal((await shown(page)).word, null);
    } finally {
      await page.close();
      server.kill();
    }
  });
}
