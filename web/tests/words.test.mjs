// The page's words on their own: the status line for each way a run ends,
// in both languages; the language the browser's list and the kept choice
// give; every word the page and its list ask for, in both languages.
//
// Environment: WEB_SITE, the built site (its index.html and programs.json).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { LANGUAGES, WORDS, about, browserLanguage, keepLanguage, keptLanguage, setLanguage, word } from '../site/words.mjs';

const SITE = process.env.WEB_SITE;

const inLanguage = (language, key, ...args) => {
  setLanguage(language);
  try {
    return word(key, ...args);
  } finally {
    setLanguage('en');
  }
};

test('the status line says how a run ended: finished only for 0, a run-time error with its meaning, a stop, a trap', () => {
  const endings = [
    [0, 39, undefined, 'kopecks finished: exit status 0. It wrote 39 bytes.', 'Программа kopecks завершилась: код завершения 0. Выведено 39 байт.'],
    [106, 25, undefined,
      'kopecks ended with a run-time error, exit status 106: an answer is not a number. It wrote 25 bytes.',
      'Программа kopecks прервана ошибкой выполнения, код завершения 106: ответ не является числом. Выведено 25 байт.'],
    [205, 1, undefined,
      'kopecks ended with a run-time error, exit status 205: an overflow: a value too large for a real number. It wrote 1 byte.',
      'Программа kopecks прервана ошибкой выполнения, код завершения 205: переполнение: значение слишком велико для вещественного числа. Выведено 1 байт.'],
    [51, 2, undefined,
      'kopecks ended with a run-time error, exit status 51: No space left on device (ENOSPC). It wrote 2 bytes.',
      'Программа kopecks прервана ошибкой выполнения, код завершения 51: На устройстве не осталось места (ENOSPC). Выведено 2 байта.'],
    [48, 1_048_576, undefined,
      'kopecks ended with a run-time error, exit status 48: Cannot allocate memory (ENOMEM). It wrote 1,048,576 bytes.',
      'Программа kopecks прервана ошибкой выполнения, код завершения 48: Не удаётся выделить память (ENOMEM). Выведено 1\u00a0048\u00a0576 байт.'],
    [130, 11, undefined, 'kopecks stopped: exit status 130. It wrote 11 bytes.', 'Программа kopecks остановлена: код завершения 130. Выведено 11 байт.'],
    [134, 0, 'unreachable',
      'kopecks was stopped by the WebAssembly engine: exit status 134 (unreachable). It wrote 0 bytes.',
      'Программу kopecks остановил движок WebAssembly: код завершения 134 (unreachable). Выведено 0 байт.'],
    [3, 12, undefined, 'kopecks ended: exit status 3. It wrote 12 bytes.', 'Программа kopecks завершилась с кодом 3. Выведено 12 байт.'],
  ];
  for (const [status, written, trap, en, ru] of endings) {
    assert.equal(inLanguage('en', 'ended', 'kopecks', status, written, trap), en);
    assert.equal(inLanguage('ru', 'ended', 'kopecks', status, written, trap), ru);
  }
  // What the screen left out of a flood, after the end.
  assert.equal(
    inLanguage('en', 'ended', 'pointedit', 0, 5_000_000, undefined, 4_900_000),
    'pointedit finished: exit status 0. It wrote 5,000,000 bytes. The screen left out 4.7 MiB in the middle; "Save output" saves every byte.',
  );
  assert.equal(
    inLanguage('ru', 'ended', 'pointedit', 130, 40_000, undefined, 23_000),
    'Программа pointedit остановлена: код завершения 130. Выведено 40\u00a0000 байт. Экран пропустил 23\u00a0000 байт в середине вывода; «Сохранить вывод» сохранит все байты.',
  );
});

test('Russian counts of bytes take the form their number asks for', () => {
  const forms = { 1: 'байт', 2: 'байта', 4: 'байта', 5: 'байт', 11: 'байт', 12: 'байт', 14: 'байт', 21: 'байт', 22: 'байта', 111: 'байт', 112: 'байт', 122: 'байта' };
  for (const [n, form] of Object.entries(forms)) {
    assert.match(inLanguage('ru', 'ended', 'x', 0, Number(n)), new RegExp(` ${form}\\.$`), `${n}`);
  }
});

test('the browser\'s list chooses the language; the kept choice comes first, wherever it could be kept', () => {
  const cases = [
    [['ru-RU', 'en-US'], 'ru'],
    [['ru'], 'ru'],
    [['en-GB', 'ru'], 'en'],
    [['uk-UA', 'ru-UA', 'en'], 'ru'],
    [['de-DE', 'fr'], 'en'],
    [[], 'en'],
    [undefined, 'en'],
  ];
  for (const [languages, chosen] of cases) assert.equal(browserLanguage(languages), chosen, JSON.stringify(languages));

  const storage = () => {
    const items = new Map();
    return { getItem: (key) => items.get(key) ?? null, setItem: (key, value) => items.set(key, value) };
  };
  const refused = {
    getItem() {
      throw new Error('SecurityError');
    },
    setItem() {
      throw new Error('SecurityError');
    },
  };
  const kept = { localStorage: storage(), sessionStorage: storage() };
  keepLanguage(kept, 'ru');
  assert.equal(keptLanguage(kept), 'ru');
  assert.equal(keptLanguage({ localStorage: kept.localStorage }), 'ru', 'kept where it lasts');
  // Local storage refused: the tab's own; both refused, or not there to
  // touch: this page's, for as long as it is open.
  const tab = { localStorage: refused, sessionStorage: storage() };
  keepLanguage(tab, 'en');
  assert.equal(keptLanguage({ sessionStorage: tab.sessionStorage }), 'en');
  const none = {};
  Object.defineProperty(none, 'localStorage', {
    get() {
      throw new Error('SecurityError');
    },
  });
  keepLanguage({ localStorage: refused, sessionStorage: refused }, 'ru');
  assert.equal(keptLanguage(none), 'ru');
});

test('every word the page and its list ask for is there in both languages, Russian in Cyrillic', () => {
  assert.ok(SITE, 'WEB_SITE names the built site');
  const page = fs.readFileSync(path.join(SITE, 'index.html'), 'utf8');
  const keys = [
    ...[...page.matchAll(/data-words(?:-label)?="([^"]+)"/g)].map(([, key]) => key),
    ...[...page.matchAll(/data-words-attributes="([^"]+)"/g)].flatMap(([, pairs]) => pairs.split(/\s+/).map((pair) => pair.split('=')[1])),
  ];
  assert.ok(keys.length > 20, `${keys.length} marked elements`);
  for (const key of new Set(keys)) {
    for (const language of LANGUAGES) assert.equal(typeof WORDS[key]?.[language], 'string', `${key} in ${language}`);
  }
  for (const [key, entry] of Object.entries(WORDS)) {
    // A failure's words are the browser's own.
    if (key === 'failed') continue;
    const ru = entry.ru;
    const text = typeof ru === 'function' ? ru('x', 0, 0) : ru;
    assert.match(text, /[а-яё]/i, `${key} in Russian`);
  }
  // The list: each program's line in Russian, and programs.txt's own in
  // English.
  const programs = JSON.parse(fs.readFileSync(path.join(SITE, 'programs.json'), 'utf8'));
  setLanguage('ru');
  try {
    for (const { name, about: english } of programs) assert.notEqual(about(name, english), english, `${name} in Russian`);
  } finally {
    setLanguage('en');
  }
  for (const { name, about: english } of programs) assert.equal(about(name, english), english);
});
