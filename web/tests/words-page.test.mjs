// The page's words in a browser whose language is Russian: the page in
// Russian from the first load, the switch and the choice kept across
// reloads, the status line's words for a run-time error, the current
// program's link starting it again, and the terminal's text box described
// by how to leave it.
//
// Environment: as page.test.mjs (WEB_BROWSER, WEB_SITE, WEB_NATIVE,
// WEB_PROGRAMS, WEB_SHOTS).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch } from './browsers.mjs';
import { serve, trap } from './server.mjs';
import { shownRows, waitForRows } from './page-probes.mjs';
import { ENTER, consoleScreen, native } from './driver.mjs';
import { caption } from './programs.mjs';

const BROWSER = process.env.WEB_BROWSER ?? 'chromium';
const SITE = process.env.WEB_SITE;

let site;
let proxy;
let browser;
let page;
let shots;

const rows = () => shownRows(page);
const waitFor = (what, condition) => waitForRows(page, what, condition);
const endedWith = (status) => (shown) => shown.includes(`код завершения ${status}`) || shown.includes(`exit status ${status}`);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What the page says of itself: its language, heading, title, status line,
// the switch's state, and one program's line in the list.
const words = () =>
  page.evaluate(() => ({
    lang: document.documentElement.lang,
    heading: document.querySelector('h1').textContent,
    title: document.title,
    status: document.querySelector('#status').textContent,
    pressed: Array.from(document.querySelectorAll('#languages button[aria-pressed="true"]'), (button) => button.textContent),
    again: document.querySelector('#again').textContent,
    about: document.querySelector('#programs a[href="#kopecks"]').parentElement.querySelector('span').textContent,
  }));

async function until(what, condition) {
  for (let waited = 0; ; waited += 1) {
    const seen = await words();
    if (condition(seen)) return seen;
    assert.ok(waited < 400, `${what}: ${JSON.stringify(seen)}`);
    await pause(25);
  }
}

async function open(address) {
  if (page === undefined) {
    page = await browser.newPage();
    // The page's service worker is offline.test.mjs's; these pages keep to
    // the network's copy.
    await page.evaluateOnNewDocument(() => {
      delete Navigator.prototype.serviceWorker;
    });
  }
  await page.goto(`${site.origin}/${address}`);
}

before(async () => {
  assert.ok(SITE, 'WEB_SITE names the site');
  shots = process.env.WEB_SHOTS ?? fs.mkdtempSync(path.join(os.tmpdir(), `web-words-shots-${BROWSER}-`));
  fs.mkdirSync(shots, { recursive: true });
  site = await serve(SITE);
  proxy = await trap();
  browser = await launch(BROWSER, { proxyPort: proxy.port, language: 'ru-RU' });
});

after(async () => {
  await page?.close();
  await browser?.close();
  site?.close();
  proxy?.close();
  console.log(`screenshots: ${shots}`);
});

test('a Russian browser gets the page in Russian; the switch changes it, and the choice outlasts a reload', async () => {
  await open('index.html');
  const russian = await until('the page in Russian', (seen) => seen.lang === 'ru');
  assert.deepEqual(russian, {
    lang: 'ru',
    heading: 'Консольные упражнения',
    title: 'Консольные упражнения',
    status: '',
    pressed: ['Русский'],
    again: 'Запустить снова',
    about: 'сумма в копейках — в рублях и копейках',
  });
  await page.screenshot({ path: path.join(shots, 'words-list-ru.png') });
  // The word of a new version (hidden until one comes), its button's two
  // states included, which the update's code takes from its attributes.
  assert.deepEqual(
    await page.evaluate(() => {
      const button = document.querySelector('#update-load');
      return [document.querySelector('#update p').textContent, button.textContent, button.dataset.ready, button.dataset.asked];
    }),
    ['Готова новая версия этой страницы.', 'Загрузить новую версию', 'Загрузить новую версию', 'Прервать программу и загрузить'],
  );

  await page.click('#languages button[lang="en"]');
  const english = await until('the page in English', (seen) => seen.lang === 'en');
  assert.equal(english.heading, 'Console exercises');
  assert.deepEqual(english.pressed, ['English']);
  assert.equal(english.about, 'an amount of kopecks as rubles and kopecks');
  await page.reload();
  await pause(200);
  assert.equal((await until('English after a reload', (seen) => seen.pressed.length === 1)).lang, 'en');

  await page.click('#languages button[lang="ru"]');
  await until('Russian again', (seen) => seen.lang === 'ru');
  await page.reload();
  await pause(200);
  assert.equal((await until('Russian after a reload', (seen) => seen.pressed.length === 1)).lang, 'ru');
});

test('the status line says what a run-time error means, in the language chosen, also once the run has ended', async () => {
  await open('index.html#ratiosum');
  await waitFor('the caption', (shown) => shown[0]?.startsWith(caption('ratiosum')));
  assert.match((await words()).status, /^Программа ratiosum работает в консоли\.$/);
  await page.keyboard.type('1,5');
  await page.keyboard.press('Enter');
  const shown = await waitFor('the end', endedWith(106));
  assert.equal(shown.at(-1), 'код завершения 106');
  const { out } = native('ratiosum', '1,5\r\n');
  const written = out.length;
  assert.match(
    (await words()).status,
    new RegExp(`^Программа ratiosum прервана ошибкой выполнения, код завершения 106: ответ не является числом\\. Выведено ${written} байта?\\.$`),
  );
  await page.screenshot({ path: path.join(shots, 'words-106-ru.png') });
  await page.click('#languages button[lang="en"]');
  const english = await until('the status in English', (seen) => seen.lang === 'en');
  assert.equal(english.status, `ratiosum ended with a run-time error, exit status 106: an answer is not a number. It wrote ${written} bytes.`);
  assert.equal(english.title, 'ratiosum · Console exercises');
  await page.click('#languages button[lang="ru"]');
  await until('Russian again', (seen) => seen.lang === 'ru');
});

test('the current program\'s link starts it again, and the terminal\'s text box says how to leave it', async () => {
  await open('index.html#kopecks');
  await waitFor('the caption', (shown) => shown[0]?.startsWith(caption('kopecks')));
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  await waitFor('the first run\'s end', endedWith(0));
  const started = await page.evaluate(() => document.querySelector('#status').textContent);
  assert.match(started, /завершилась: код завершения 0\./);
  await page.click('#programs a[href="#kopecks"]');
  const again = await waitFor('a fresh run', (shown) => shown.length === 1 && shown[0].startsWith(caption('kopecks')));
  assert.equal(again.length, 1);
  assert.equal((await words()).status, 'Программа kopecks работает в консоли.');
  await page.keyboard.type('150');
  await page.keyboard.press('Enter');
  // The run as a fresh page's: the program's bytes, the answer echoed, and
  // the page's line under them in Russian.
  const { out } = native('kopecks', '150\r\n');
  const shown = await waitFor('the second run\'s end', endedWith(0));
  assert.deepEqual(shown, [...consoleScreen(out, [['Vvedite N: ', `150${ENTER}`]], 0).slice(0, -1), 'код завершения 0']);

  const box = await page.evaluate(() => {
    const input = document.querySelector('#console-input');
    const described = (input.getAttribute('aria-describedby') ?? '').split(/\s+/).map((id) => document.getElementById(id)?.textContent ?? `no #${id}`);
    return { label: input.getAttribute('aria-label'), described, focused: document.activeElement === input };
  });
  assert.deepEqual(box, {
    label: 'kopecks: ответы',
    described: ['Чтобы выйти из терминала, нажмите Escape, затем Tab (или Shift+Tab).'],
    focused: true,
  });
});
