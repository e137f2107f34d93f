// Starts Debian's chromium or firefox-esr headless under puppeteer-core, with
// a fresh profile, and every host but the loopback's sent to `proxyPort`
// (the test's trap); or WebKit: Debian's WebKitWebDriver and MiniBrowser on
// an Xvfb display of their own (webdriver.mjs), every request through a
// proxy of the test's own that sends other hosts to the trap. The network
// here is closed:
// the browsers' own background traffic is switched off as far as their
// switches go.
//
// What the tests may use of what launch() gives, in every engine: of the
// Browser newPage(), close() and version(); of a Page goto(url), reload(),
// evaluate(fn, ...args) and evaluate(string), evaluateOnNewDocument(fn,
// arg), keyboard.type/press/down/up with puppeteer's names of keys, click,
// focus, $(selector) and its uploadFile(path), setViewport({width, height,
// deviceScaleFactor}) (WebKit sizes the viewport in CSS pixels and keeps
// its own scale factor), screenshot({path}) and close(); and on('request').
//
// `language`, a language tag (ru-RU), makes it the browser's language, the
// first of navigator.languages and of Accept-Language; otherwise the
// browser's own choice.
import puppeteer, { Connection } from 'puppeteer-core';
import { launchWebKit } from './webdriver.mjs';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';

// puppeteer-core 23 numbers the messages of each DevTools session from 1,
// and takes an error that comes without a session for one of the browser's
// own: a message to a session that has just ended (a page's service worker,
// detached as the page closes) is answered that way, and failed whichever
// request of the browser's own had the same number (opening a page). Such
// an error is never the answer to one of those: it is dropped. The patch
// replaces a method that is no part of puppeteer's interface, written for
// PATCHED_PUPPETEER alone: another version stops the tests at once.
export const PATCHED_PUPPETEER = '23.11.1';

export function checkPuppeteer(loaded) {
  if (loaded !== PATCHED_PUPPETEER) {
    throw new Error(
      `web/tests/browsers.mjs replaces Connection.prototype.onMessage of puppeteer-core ${PATCHED_PUPPETEER}, ` +
        `and puppeteer-core ${loaded} is installed: see whether that version still fails a browser's own ` +
        'request with the error for a session that has ended (later versions number the messages of all ' +
        'sessions as one), then drop the patch or write it for that version and set PATCHED_PUPPETEER',
    );
  }
}

checkPuppeteer(createRequire(import.meta.url)('puppeteer-core/package.json').version);
const onMessage = Connection.prototype.onMessage;
Connection.prototype.onMessage = function (message) {
  if (message.includes('Session with given id not found')) {
    const object = JSON.parse(message);
    if (object.sessionId === undefined && object.error?.code === -32001) return undefined;
  }
  return onMessage.call(this, message);
};

// The browser's program: WEB_BROWSER_PATH, or the usual names on PATH.
export function browserPath(name) {
  if (process.env.WEB_BROWSER_PATH) return process.env.WEB_BROWSER_PATH;
  const names = { firefox: ['firefox-esr', 'firefox'], webkit: ['WebKitWebDriver'] }[name] ?? ['chromium', 'chromium-browser'];
  for (const candidate of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${candidate}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error(`no ${names.join(' or ')} on PATH; set WEB_BROWSER_PATH`);
}

// WebKitWebDriver starts the MiniBrowser it was built with, unless
// WEB_MINIBROWSER names another. Firefox is given `firefoxPrefs` besides
// its own (its display settings, say).
export async function launch(name, { proxyPort, firefoxPrefs = {}, language = null }) {
  if (name === 'webkit') {
    return launchWebKit({ driver: browserPath(name), browserBinary: process.env.WEB_MINIBROWSER ?? null, proxyPort, language });
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `web-test-${name}-`));
  const executablePath = browserPath(name);
  let browser;
  if (name === 'firefox') {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath,
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: {
        'network.proxy.type': 1,
        'network.proxy.http': '127.0.0.1',
        'network.proxy.http_port': proxyPort,
        'network.proxy.ssl': '127.0.0.1',
        'network.proxy.ssl_port': proxyPort,
        'network.proxy.no_proxies_on': '',
        'network.proxy.allow_hijacking_localhost': false,
        'network.dns.disablePrefetch': true,
        'network.prefetch-next': false,
        'browser.download.dir': profile,
        'browser.download.folderList': 2,
        ...(language ? { 'intl.accept_languages': language } : {}),
        ...firefoxPrefs,
      },
    });
  } else {
    const args = [
      '--headless',
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--user-data-dir=${profile}`,
      `--proxy-server=http://127.0.0.1:${proxyPort}`,
    ];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    // (--lang is the interface's language, which on Linux is the
    // environment's.)
    if (language) args.push(`--accept-lang=${language}`);
    browser = await puppeteer.launch({ executablePath, headless: true, args });
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}
