// WebKit for the browser tests: Debian's WebKitWebDriver (webkit2gtk-driver)
// and its MiniBrowser on an Xvfb display of its own, driven over WebDriver's HTTP protocol
// with node's fetch, behind an object with the shape of a puppeteer Browser
// and Pages for what the tests use (see launchWebKit).
//
// The browser's proxy is a small one of this file's own (the front): it
// sends the requests for the loopback's servers on to them, and every other
// request, HTTPS's CONNECT included, to the test's trap. Every request the
// browser makes, a worker's too, passes through it, so the front is also
// where a page's "request" events come from. And since WebDriver (without
// BiDi, which this driver lacks) has no script that runs before the page's
// own, the front gives the page one: an HTML document it passes on gets a
// first <script> from the page's own origin, served by the front, with the
// scripts of evaluateOnNewDocument. A same-origin script, it is allowed by
// the site's policy (script-src 'self'), and a classic script in the head,
// it runs before the page's module scripts. A document that a service worker
// answers from its cache does not pass the front, and gets no such script.
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

// The front's path for the script of evaluateOnNewDocument, on every origin.
const INIT_PATH = '/__webdriver-init.js';

// WebDriver's key values for puppeteer's names of keys.
const KEYS = {
  Enter: '\uE007',
  Backspace: '\uE003',
  Delete: '\uE017',
  Tab: '\uE004',
  Escape: '\uE00C',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
  Home: '\uE011',
  End: '\uE010',
  PageUp: '\uE00E',
  PageDown: '\uE00F',
  Control: '\uE009',
  Shift: '\uE008',
  Alt: '\uE00A',
  Meta: '\uE03D',
  Space: ' ',
};

export function keyValue(key) {
  if (key in KEYS) return KEYS[key];
  const letter = /^Key([A-Z])$/.exec(key);
  if (letter) return letter[1].toLowerCase();
  const digit = /^Digit([0-9])$/.exec(key);
  if (digit) return digit[1];
  if ([...key].length === 1) return key;
  throw new Error(`no WebDriver key for ${JSON.stringify(key)}`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const isLoopback = (host) => host === '127.0.0.1' || host === 'localhost' || host === '[::1]';

// The proxy in front of the browser (see above). `scripts()` gives the
// source of what evaluateOnNewDocument asked for; `seen(url)` is told of
// every request.
async function front({ trapPort, scripts, seen }) {
  const server = http.createServer((request, response) => {
    let url;
    try {
      url = new URL(request.url);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (!isLoopback(url.hostname)) {
      seen(url.href);
      // To the trap, as a request to a proxy.
      const onward = http.request({ host: '127.0.0.1', port: trapPort, method: request.method, path: request.url, headers: request.headers }, (answer) => {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
      });
      onward.on('error', () => response.destroy());
      request.pipe(onward);
      return;
    }
    if (url.pathname === INIT_PATH) {
      response.writeHead(200, { 'content-type': 'text/javascript', 'cache-control': 'no-store' });
      response.end(scripts());
      return;
    }
    seen(url.href);
    const headers = { ...request.headers };
    delete headers['proxy-connection'];
    // The document is rewritten: it comes whole, never as a 304.
    delete headers['if-none-match'];
    delete headers['if-modified-since'];
    const onward = http.request({ host: url.hostname, port: url.port || 80, method: request.method, path: url.pathname + url.search, headers }, (answer) => {
      // A document the browser navigates to, not a page's fetch of one (a
      // service worker's cache, say), gets the script.
      const type = answer.headers['content-type'] ?? '';
      const navigation = ['document', 'iframe'].includes(request.headers['sec-fetch-dest']);
      if (!type.startsWith('text/html') || !navigation) {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
        return;
      }
      const parts = [];
      answer.on('data', (part) => parts.push(part));
      answer.on('end', () => {
        let page = Buffer.concat(parts).toString('utf8');
        const tag = `<script src="${INIT_PATH}?${Date.now()}"></script>`;
        const head = /<head[^>]*>/i.exec(page);
        page = head ? page.slice(0, head.index + head[0].length) + tag + page.slice(head.index + head[0].length) : tag + page;
        const body = Buffer.from(page, 'utf8');
        const out = { ...answer.headers, 'content-length': String(body.length), 'cache-control': 'no-store' };
        delete out['transfer-encoding'];
        response.writeHead(answer.statusCode, out);
        response.end(body);
      });
    });
    onward.on('error', () => response.destroy());
    request.pipe(onward);
  });
  // HTTPS: the tunnel goes to the trap, which records and refuses it.
  server.on('connect', (request, socket, head) => {
    seen(`https://${request.url}/`);
    const onward = net.connect(trapPort, '127.0.0.1', () => {
      onward.write(`CONNECT ${request.url} HTTP/1.1\r\nHost: ${request.url}\r\n\r\n`);
      if (head.length > 0) onward.write(head);
      onward.pipe(socket);
      socket.pipe(onward);
    });
    onward.on('error', () => socket.destroy());
    socket.on('error', () => onward.destroy());
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const tunnels = new Set();
  server.on('connect', (request, socket) => {
    tunnels.add(socket);
    socket.on('close', () => tunnels.delete(socket));
  });
  return {
    port: server.address().port,
    // Without waiting for the browser's idle connections.
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
        for (const socket of tunnels) socket.destroy();
      }),
  };
}

// A WebDriver session over HTTP.
class Session {
  constructor(base, id, capabilities) {
    this.base = base;
    this.id = id;
    this.capabilities = capabilities;
  }

  static async create(base, capabilities) {
    const { value } = await call(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    return new Session(base, value.sessionId, value.capabilities);
  }

  send(method, route, body) {
    return call(this.base, method, `/session/${this.id}${route}`, body).then(({ value }) => value);
  }
}

async function call(base, method, route, body) {
  const response = await fetch(base + route, {
    method,
    headers: { 'content-type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (answer.value?.error) {
    const error = new Error(`WebDriver ${method} ${route}: ${answer.value.error}: ${answer.value.message}`);
    error.webdriver = answer.value.error;
    throw error;
  }
  return answer;
}

// A script for "execute async" that calls fn (source text) with the
// arguments and hands back its result or its error.
function asyncCall(fnSource) {
  return `const done = arguments[arguments.length - 1];
const args = Array.prototype.slice.call(arguments, 0, -1);
Promise.resolve().then(() => (${fnSource}).apply(null, args)).then(
  (value) => done(value === undefined ? { undefined: true } : { value }),
  (error) => done({ error: String((error && error.stack) || error) }));`;
}

class Keyboard {
  constructor(page) {
    this.page = page;
  }

  actions(list) {
    return this.page.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: list }] });
  }

  async type(text) {
    const list = [];
    for (const c of text) {
      const value = c === '\n' || c === '\r' ? KEYS.Enter : c;
      list.push({ type: 'keyDown', value }, { type: 'keyUp', value });
    }
    // In parts, so that no one request is too large.
    for (let at = 0; at < list.length; at += 2000) await this.actions(list.slice(at, at + 2000));
  }

  press(key) {
    const value = keyValue(key);
    return this.actions([{ type: 'keyDown', value }, { type: 'keyUp', value }]);
  }

  down(key) {
    return this.actions([{ type: 'keyDown', value: keyValue(key) }]);
  }

  up(key) {
    return this.actions([{ type: 'keyUp', value: keyValue(key) }]);
  }
}

class Page {
  constructor(browser, handle) {
    this.browser = browser;
    this.handle = handle;
    this.keyboard = new Keyboard(this);
    this.listeners = new Map();
    this.initScripts = [];
    this.closed = false;
  }

  // A command in this page's window.
  async command(method, route, body) {
    await this.browser.activate(this);
    return this.browser.session.send(method, route, body);
  }

  on(event, listener) {
    if (!this.listeners.has(event)) this.listeners.set(event, []);
    this.listeners.get(event).push(listener);
    return this;
  }

  emit(event, value) {
    for (const listener of this.listeners.get(event) ?? []) listener(value);
  }

  async goto(url) {
    this.browser.loading = this;
    await this.command('POST', '/url', { url });
  }

  async reload() {
    this.browser.loading = this;
    await this.command('POST', '/refresh', {});
  }

  async evaluateOnNewDocument(fn, ...args) {
    const source = typeof fn === 'function' ? fn.toString() : `() => { ${fn} }`;
    this.initScripts.push(`(${source}).apply(null, ${JSON.stringify(args)});`);
  }

  async evaluate(fn, ...args) {
    const source = typeof fn === 'function' ? fn.toString() : `() => (${fn})`;
    const result = await this.command('POST', '/execute/async', { script: asyncCall(source), args });
    if (result === null || typeof result !== 'object') throw new Error(`evaluate: no result (${JSON.stringify(result)})`);
    if ('error' in result) throw new Error(`evaluate: ${result.error}`);
    return result.undefined ? undefined : result.value;
  }

  async element(selector) {
    try {
      const found = await this.command('POST', '/element', { using: 'css selector', value: selector });
      return Object.values(found)[0];
    } catch (error) {
      if (error.webdriver === 'no such element') return null;
      throw error;
    }
  }

  async click(selector) {
    const id = await this.element(selector);
    if (id === null) throw new Error(`click: no element ${selector}`);
    await this.command('POST', `/element/${id}/click`, {});
  }

  async focus(selector) {
    await this.evaluate((s) => document.querySelector(s).focus(), selector);
  }

  async $(selector) {
    const id = await this.element(selector);
    if (id === null) return null;
    return {
      uploadFile: (...files) => this.command('POST', `/element/${id}/value`, { text: files.join('\n') }),
    };
  }

  // The viewport in CSS pixels: the window's size is set to give it. WebKit
  // has no device scale factor of the test's choosing; the layout that the
  // tests look at is that of the CSS pixels.
  async setViewport({ width, height }) {
    for (let attempt = 0; attempt < 3; attempt += 1) {
      const [innerWidth, innerHeight, outerWidth, outerHeight] = await this.evaluate(() => [
        window.innerWidth,
        window.innerHeight,
        window.outerWidth,
        window.outerHeight,
      ]);
      if (innerWidth === width && innerHeight === height) return;
      await this.command('POST', '/window/rect', {
        width: width + (outerWidth - innerWidth),
        height: height + (outerHeight - innerHeight),
      });
      // The window takes its size a moment before the page's viewport does:
      // the next reading waits (a second at most) for each of the viewport's
      // sides to leave its old size, unless that was already the one asked
      // for, lest it pair the window's new size with the viewport's old one.
      for (const end = Date.now() + 1000; Date.now() < end; await sleep(20)) {
        const [w, h] = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
        if ((w !== innerWidth || innerWidth === width) && (h !== innerHeight || innerHeight === height)) break;
      }
    }
  }

  async screenshot({ path: file } = {}) {
    const png = Buffer.from(await this.command('GET', '/screenshot'), 'base64');
    if (file) fs.writeFileSync(file, png);
    return png;
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    await this.browser.closePage(this);
  }
}

// An X server for one browser: Xvfb, which takes the first display number
// that no other server holds as it binds it and then names it (-displayfd),
// so that servers started at the same time, by these tests or anyone's, never
// share one (xvfb-run -a picks its number before its server starts, and two
// started together can pick the same one). The server's cookie is the test's
// own: the server takes every cookie its file holds, whatever display an
// entry names, and the clients' file names the display it got.
async function startXvfb(dir, errors) {
  const cookie = randomBytes(16).toString('hex');
  const serverAuth = path.join(dir, 'server.xauth');
  const clientAuth = path.join(dir, 'client.xauth');
  execFileSync('xauth', ['-q', '-f', serverAuth, 'add', ':0', 'MIT-MAGIC-COOKIE-1', cookie]);
  const server = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-auth', serverAuth, '-screen', '0', '2560x1600x24'], {
    detached: true,
    stdio: ['ignore', errors, errors, 'pipe'],
  });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    server.once('exit', (code, signal) => reject(new Error(`Xvfb ended (${signal ?? code}) before it named its display`)));
    server.once('error', reject);
  });
  server.stdio[3].destroy();
  execFileSync('xauth', ['-q', '-f', clientAuth, 'add', display, 'MIT-MAGIC-COOKIE-1', cookie]);
  return { server, display, xauthority: clientAuth };
}

// The environment that makes `language` (a tag: ru-RU) WebKitGTK's, which
// takes it from the C library's locale of messages: the locale compiled into
// `folder` from the system's sources (Debian's locales), since a machine
// has few compiled.
function localeOf(language, folder) {
  const name = `${language.replace('-', '_')}.UTF-8`;
  const compiled = path.join(folder, 'locale');
  fs.mkdirSync(compiled, { recursive: true });
  try {
    execFileSync('localedef', ['-i', name.replace('.UTF-8', ''), '-f', 'UTF-8', path.join(compiled, name)], { stdio: 'pipe' });
  } catch (error) {
    throw new Error(`WebKit's language is its locale's, and ${name} could not be compiled (\`apt-get install locales\`): ${error.stderr ?? error.message}`);
  }
  return { LOCPATH: compiled, LC_ALL: name, LANGUAGE: name.replace('.UTF-8', '') };
}

// Starts WebKitWebDriver on a display of its own and opens a session in
// MiniBrowser.
//   driver: the WebKitWebDriver program; browserBinary: MiniBrowser, or
//   null for the driver's own choice; proxyPort: the test's trap; language:
//   a tag (ru-RU) for the browser's language, or null for the environment's.
export async function launchWebKit({ driver, browserBinary, proxyPort, language = null }) {
  const port = await freePort();
  // A home of its own: a fresh profile (the browser's data and cache under
  // XDG_DATA_HOME and XDG_CACHE_HOME), and a GTK style that lets the window
  // around the page shrink, so that a viewport can be as narrow as a phone's
  // (MiniBrowser's toolbar holds it at 447 pixels or more otherwise). The
  // style is GTK's, for the browser's own widgets; the page's are WebKit's.
  const log = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-webkit-'));
  fs.mkdirSync(path.join(log, 'config', 'gtk-3.0'), { recursive: true });
  fs.writeFileSync(
    path.join(log, 'config', 'gtk-3.0', 'gtk.css'),
    '* { font-size: 1px; min-width: 0; min-height: 0; padding: 0; margin: 0; border-width: 0; }\n',
  );
  const errors = fs.openSync(path.join(log, 'driver.log'), 'w');
  const x = await startXvfb(log, errors);
  // A process group of its own, so that the browser goes with the driver.
  const child = spawn(driver, [`--port=${port}`], {
    detached: true,
    stdio: ['ignore', errors, errors],
    env: {
      ...process.env,
      DISPLAY: x.display,
      XAUTHORITY: x.xauthority,
      // No accessibility bus to reach: there is no desktop session.
      NO_AT_BRIDGE: '1',
      XDG_CONFIG_HOME: path.join(log, 'config'),
      XDG_DATA_HOME: path.join(log, 'data'),
      XDG_CACHE_HOME: path.join(log, 'cache'),
      // WebKitGTK takes the page's languages from GLib's, the environment's.
      ...(language ? localeOf(language, log) : {}),
    },
  });
  const stopDriver = () => {
    for (const group of [child, x.server]) {
      try {
        process.kill(-group.pid, 'SIGTERM');
      } catch {
        // gone already
      }
    }
  };
  const base = `http://127.0.0.1:${port}`;
  for (let waited = 0; ; waited += 50) {
    try {
      await call(base, 'GET', '/status');
      break;
    } catch (error) {
      if (waited > 20_000 || child.exitCode !== null) {
        stopDriver();
        throw new Error(`WebKitWebDriver did not start: ${fs.readFileSync(path.join(log, 'driver.log'), 'utf8')}`);
      }
      await sleep(50);
    }
  }
  const browser = new WebKitBrowser();
  const proxy = await front({
    trapPort: proxyPort,
    scripts: () => (browser.loading?.initScripts ?? []).join('\n'),
    seen: (url) => browser.loading?.emit('request', { url: () => url }),
  });
  const options = { args: ['--automation'] };
  if (browserBinary) options.binary = browserBinary;
  let session;
  try {
    session = await Session.create(base, {
      'webkitgtk:browserOptions': options,
      proxy: { proxyType: 'manual', httpProxy: `127.0.0.1:${proxy.port}`, sslProxy: `127.0.0.1:${proxy.port}`, noProxy: [] },
      timeouts: { script: 600_000, pageLoad: 60_000, implicit: 0 },
    });
  } catch (error) {
    await proxy.close();
    stopDriver();
    throw error;
  }
  browser.session = session;
  browser.spare = await session.send('GET', '/window');
  browser.active = browser.spare;
  // The driver, its browser and the X server go with this process in any case.
  process.once('exit', stopDriver);
  browser.stop = async () => {
    // At most 5 s for the session's end; the timer is cleared, or it would
    // hold the test's process that long after the browser is gone.
    let timer;
    const timeout = new Promise((resolve) => {
      timer = setTimeout(resolve, 5000);
    });
    await Promise.race([session.send('DELETE', '').catch(() => {}), timeout]);
    clearTimeout(timer);
    stopDriver();
    process.off('exit', stopDriver);
    await proxy.close();
    fs.rmSync(log, { recursive: true, force: true });
  };
  return browser;
}

// The Browser: one session; each page a window of its own, beside a spare
// window that keeps the session when no page is open.
class WebKitBrowser {
  constructor() {
    this.session = null;
    this.spare = null;
    this.active = null;
    // The page that navigated last: the front's requests are its.
    this.loading = null;
  }

  async activate(page) {
    if (page.closed) throw new Error('the page is closed');
    if (this.active === page.handle) return;
    await this.session.send('POST', '/window', { handle: page.handle });
    this.active = page.handle;
  }

  async newPage() {
    const { handle } = await this.session.send('POST', '/window/new', { type: 'window' });
    const page = new Page(this, handle);
    await this.activate(page);
    return page;
  }

  async closePage(page) {
    if (this.active !== page.handle) await this.session.send('POST', '/window', { handle: page.handle });
    await this.session.send('DELETE', '/window');
    await this.session.send('POST', '/window', { handle: this.spare });
    this.active = this.spare;
    if (this.loading === page) this.loading = null;
  }

  async version() {
    const { browserName, browserVersion } = this.session.capabilities;
    return `${browserName} (WebKitGTK) ${browserVersion}`;
  }

  async close() {
    await this.stop();
  }
}
