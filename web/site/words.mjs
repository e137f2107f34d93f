// The page's own words, in English and Russian, side by side: every text of
// the page that is not a program's (the programs' bytes are theirs, in
// whatever language they speak). index.html marks its elements by key:
// data-words="KEY" for an element's text, data-words-label="KEY" for its
// aria-label, data-words-attributes="NAME=KEY ..." for other attributes
// (an element whose text is one of them takes that one's new words); the
// scripts ask for the rest by key, with what goes into it
// (word('running', name)).
//
// The language is the one the user chose with the page's switch, kept in
// the browser's storage, or else the first of the browser's languages that
// the page speaks, or else English; without scripts the page is English,
// as index.html is written.

export const LANGUAGES = ['en', 'ru'];
// The switch's names: each language in its own words.
export const LANGUAGE_NAMES = { en: 'English', ru: 'Русский' };
const KEPT_AS = 'console-exercises-language';

// Digits grouped by threes, English with commas, Russian with no-break
// spaces; without toLocaleString, whose first call loads the engine's
// locale data, some 10 ms of the page's thread at a run's end.
const grouped = (n, by) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, by);
// A count of bytes: "1 byte", "39 bytes"; "1 байт", "2 байта", "5 байт".
const bytes = {
  en: (n) => `${grouped(n, ',')} byte${n === 1 ? '' : 's'}`,
  ru: (n) => {
    const tens = n % 100;
    const units = n % 10;
    const few = units >= 2 && units <= 4 && !(tens >= 12 && tens <= 14);
    return `${grouped(n, '\u00a0')} ${few ? 'байта' : 'байт'}`;
  },
};
// An amount left out: bytes, or from 1 MiB on MiB to a tenth.
const MIB = 1024 * 1024;
const amount = {
  en: (n) => (n < MIB ? bytes.en(n) : `${(n / MIB).toFixed(1)} MiB`),
  ru: (n) => (n < MIB ? bytes.ru(n) : `${(n / MIB).toFixed(1).replace('.', ',')} МиБ`),
};

// What each exit status a program ends with says, where it says more than
// its number: the run-time errors, and the system's error numbers for a
// read, a write or memory refused, as the programs built for WASI report
// them (WASI's numbers, with the names and texts of the C library's error
// messages).
export const ENDINGS = {
  106: { en: 'an answer is not a number', ru: 'ответ не является числом' },
  200: { en: 'a division by zero', ru: 'деление на ноль' },
  205: { en: 'an overflow: a value too large for a real number', ru: 'переполнение: значение слишком велико для вещественного числа' },
  207: { en: 'an invalid operation: a value that is not a number', ru: 'недопустимая операция: значение, которое не является числом' },
  8: { en: 'Bad file descriptor (EBADF)', ru: 'Неверный дескриптор файла (EBADF)' },
  22: { en: 'File too large (EFBIG)', ru: 'Файл слишком велик (EFBIG)' },
  29: { en: 'Input/output error (EIO)', ru: 'Ошибка ввода-вывода (EIO)' },
  31: { en: 'Is a directory (EISDIR)', ru: 'Это каталог (EISDIR)' },
  48: { en: 'Cannot allocate memory (ENOMEM)', ru: 'Не удаётся выделить память (ENOMEM)' },
  51: { en: 'No space left on device (ENOSPC)', ru: 'На устройстве не осталось места (ENOSPC)' },
  64: { en: 'Broken pipe (EPIPE)', ru: 'Обрыв канала (EPIPE)' },
  76: { en: 'Capabilities insufficient (ENOTCAPABLE)', ru: 'Недостаточно прав (ENOTCAPABLE)' },
};
// The statuses of the page's own: a stop (Ctrl+C or Stop, as a shell
// reports a console's interrupt), and a program that the engine stopped
// (run.mjs's).
export const STOPPED_STATUS = 130;
export const TRAP_STATUS = 134;

export const WORDS = {
  site: { en: 'Console exercises', ru: 'Консольные упражнения' },
  intro: {
    en: 'Small console programs. Choose one: it runs here, in the page, and nothing you type or give it leaves this computer.',
    ru: 'Небольшие консольные программы. Выберите любую: она работает здесь, на странице, и ничего из того, что вы вводите или даёте ей, не покидает этот компьютер.',
  },
  language: { en: 'Language', ru: 'Язык' },
  programs: { en: 'Programs', ru: 'Программы' },
  'unknown-title': { en: 'No such program', ru: 'Такой программы нет' },
  'unknown-before': { en: 'There is no program called “', ru: 'Здесь нет программы «' },
  'unknown-after': {
    en: '” here. Names are in lower case; the programs are listed below.',
    ru: '». Имена пишутся строчными латинскими буквами; программы перечислены ниже.',
  },
  again: { en: 'Run again', ru: 'Запустить снова' },
  'from-file': { en: 'Answers from a file', ru: 'Ответы из файла' },
  save: { en: 'Save output', ru: 'Сохранить вывод' },
  keys: { en: 'Keys', ru: 'Клавиши' },
  'key-stop': { en: 'Stop', ru: 'Стоп' },
  'help-enter': { en: 'hands the answer to the program', ru: 'передаёт ответ программе' },
  'help-erase': {
    en: 'take the character before or under the cursor off the answer',
    ru: 'стирают символ перед курсором или под ним',
  },
  'help-move': { en: 'move the cursor within the answer', ru: 'двигают курсор по ответу' },
  'help-history': { en: 'bring back the earlier answers of this run', ru: 'возвращают прежние ответы этого запуска' },
  'help-paste': {
    en: 'pastes; each line break pasted is an Enter',
    ru: 'вставляет текст; каждый перевод строки в нём — как нажатие Enter',
  },
  'help-copy': {
    en: 'copies the text selected on the screen; with nothing selected it stops the program (exit status 130), as the Stop button does',
    ru: 'копирует текст, выделенный на экране; если ничего не выделено, останавливает программу (код завершения 130), как кнопка «Стоп»',
  },
  'help-ctrl-z': {
    en: 'the end-of-input character, typed into the answer as ^Z',
    ru: 'символ конца ввода; в ответе виден как ^Z',
  },
  'help-ctrl-d': { en: 'at the start of an answer, ends the input', ru: 'в начале ответа завершает ввод' },
  'help-tab': { en: 'a tab character in the answer, as at a console', ru: 'символ табуляции в ответе, как в консоли' },
  'help-leave-keys': { en: 'Escape, then Tab (or Shift+Tab)', ru: 'Escape, затем Tab (или Shift+Tab)' },
  'help-leave': { en: 'leaves the terminal for the rest of the page', ru: 'переносит фокус из терминала на остальную страницу' },
  'help-buttons': {
    en: '“Answers from a file” gives the program a file\'s bytes as its standard input, as redirecting it from the file would. The buttons under the terminal give the keys that an on-screen keyboard lacks.',
    ru: '«Ответы из файла» подаёт программе байты файла на стандартный ввод, как перенаправление ввода из файла. Кнопки под терминалом дают клавиши, которых нет на экранной клавиатуре.',
  },
  // Until the page's scripts have run (index.html has both languages).
  loading: { en: 'The page is loading its scripts…', ru: 'Страница загружает свои скрипты…' },
  // The site as one file's own word (web/build-tools/single-file.mjs).
  'as-a-file': {
    en: "This is the site in one file: it runs opened from the disk, with no server. Opened as a file, it is not kept as an installed app and does not update itself, since browsers run no service worker for a page opened as a file: to update it, save the new release's console-exercises.html over it.",
    ru: 'Это сайт в одном файле: он работает, открытый с диска, без сервера. Открытый как файл, он не сохраняется как установленное приложение и не обновляется сам, потому что браузеры не запускают service worker для страницы, открытой как файл: чтобы обновить его, сохраните поверх него console-exercises.html новой версии.',
  },
  // A new version of the site, ready in the browser (offline.mjs).
  'update-ready': { en: 'A new version of this page is ready.', ru: 'Готова новая версия этой страницы.' },
  'update-asked': {
    en: 'The program is still running: loading the new version ends its run.',
    ru: 'Программа ещё работает: загрузка новой версии прервёт её.',
  },
  'update-load': { en: 'Load the new version', ru: 'Загрузить новую версию' },
  'update-end-run': { en: 'End the run and load it', ru: 'Прервать программу и загрузить' },
  // The terminal's text box's description.
  'leave-terminal': {
    en: 'Escape, then Tab (or Shift+Tab), leaves the terminal.',
    ru: 'Чтобы выйти из терминала, нажмите Escape, затем Tab (или Shift+Tab).',
  },

  // Words with something of the run's in them.
  'page-title': { en: (name) => `${name} · Console exercises`, ru: (name) => `${name} · Консольные упражнения` },
  'unknown-page-title': { en: 'No such program · Console exercises', ru: 'Такой программы нет · Консольные упражнения' },
  terminal: { en: (name) => `${name}: terminal`, ru: (name) => `${name}: терминал` },
  'terminal-input': { en: (name) => `${name}: answers`, ru: (name) => `${name}: ответы` },
  transcript: {
    en: (name) => `${name}: what the program wrote and was given`,
    ru: (name) => `${name}: что программа вывела и что получила`,
  },
  running: { en: (name) => `${name} is running at the console.`, ru: (name) => `Программа ${name} работает в консоли.` },
  'running-file': {
    en: (name, file, size) => `${name} is running with the answers of ${file} (${bytes.en(size)}).`,
    ru: (name, file, size) => `Программа ${name} работает с ответами из файла ${file} (${bytes.ru(size)}).`,
  },
  // The status line at the end of a run: ended(name, status, written,
  // trap, left), `left` the bytes the screen left out.
  ended: {
    en: (name, status, written, trap, left = 0) =>
      `${ending('en', name, status, trap)} It wrote ${bytes.en(written)}.${left > 0 ? ` ${word('screen-left-out-in-all', left)}` : ''}`,
    ru: (name, status, written, trap, left = 0) =>
      `${ending('ru', name, status, trap)} Выведено ${bytes.ru(written)}.${left > 0 ? ` ${word('screen-left-out-in-all', left)}` : ''}`,
  },
  // A run that could not start: the reason as the browser gives it.
  failed: { en: (why) => why, ru: (why) => why },
  'could-not-start': { en: 'the run could not start', ru: 'запустить программу не удалось' },
  'no-terminal': {
    en: (why) => `The terminal could not be opened: ${why}`,
    ru: (why) => `Не удалось открыть терминал: ${why}`,
  },
  // Lines under the output, on the screen.
  'note-status': { en: (status) => `exit status ${status}`, ru: (status) => `код завершения ${status}` },
  'note-stopped': { en: 'stopped', ru: 'остановлена' },
  'note-trap': { en: (trap) => `the program was stopped: ${trap}`, ru: (trap) => `программа остановлена: ${trap}` },
  // Where the screen left output out, and in the status line after the end.
  'screen-left-out': {
    en: (n) => `... ${amount.en(n)} not shown here ("Save output" saves every byte) ...`,
    ru: (n) => `... здесь не показано ${amount.ru(n)} («Сохранить вывод» сохранит все байты) ...`,
  },
  'screen-left-out-in-all': {
    en: (n) => `The screen left out ${amount.en(n)} in the middle; "Save output" saves every byte.`,
    ru: (n) => `Экран пропустил ${amount.ru(n)} в середине вывода; «Сохранить вывод» сохранит все байты.`,
  },
  // ... and where the transcript did, before the end of the output.
  'transcript-left-out': {
    en: (n) => `${grouped(n, ',')} bytes of output are not read here; "Save output" saves every byte. The last of it:`,
    ru: (n) => `Здесь не прочитано ${bytes.ru(n)} вывода; «Сохранить вывод» сохранит все байты. Конец вывода:`,
  },

  // The programs' lines in the list: English as programs.txt gives them
  // (index.html has them), Russian here.
  'about-ratiosum': { ru: 'сумма трёх отношений двух вещественных чисел' },
  'about-kopecks': { ru: 'сумма в копейках — в рублях и копейках' },
  'about-factorial': { ru: 'факториал целого числа в 32-битной арифметике' },
  'about-pointedit': { ru: 'убрать запятые до точки, а цифры 3 после неё заменить на +' },
  'about-bitdecode': { ru: 'расшифровать десять символов по правилу «осталось или сменилось»' },
  'about-matrixabc': { ru: 'две случайные матрицы 5 на 5 и третья, построенная из них' },
  'about-rowminima': { ru: 'случайная матрица 10 на 10 и минимумы её нижнего треугольника' },
  'about-minpositive': { ru: 'наименьшее положительное из сорока случайных целых чисел' },
};

// How a run ended, in a sentence of the language's.
function ending(language, name, status, trap) {
  const ru = language === 'ru';
  if (status === 0) return ru ? `Программа ${name} завершилась: код завершения 0.` : `${name} finished: exit status 0.`;
  if (status === STOPPED_STATUS) {
    return ru ? `Программа ${name} остановлена: код завершения ${status}.` : `${name} stopped: exit status ${status}.`;
  }
  if (status === TRAP_STATUS && trap) {
    return ru
      ? `Программу ${name} остановил движок WebAssembly: код завершения ${status} (${trap}).`
      : `${name} was stopped by the WebAssembly engine: exit status ${status} (${trap}).`;
  }
  const meaning = ENDINGS[status]?.[language];
  if (meaning === undefined) {
    return ru ? `Программа ${name} завершилась с кодом ${status}.` : `${name} ended: exit status ${status}.`;
  }
  return ru
    ? `Программа ${name} прервана ошибкой выполнения, код завершения ${status}: ${meaning}.`
    : `${name} ended with a run-time error, exit status ${status}: ${meaning}.`;
}

let current = 'en';
const listeners = [];

export const language = () => current;

// The words for `key` in the page's language, with `args` in them.
export function word(key, ...args) {
  const text = WORDS[key]?.[current];
  if (text === undefined) throw new Error(`no words for ${key} in ${current}`);
  return typeof text === 'function' ? text(...args) : text;
}

// A program's line in the list, in the page's language: `english` is the
// list's own.
export const about = (name, english) => WORDS[`about-${name}`]?.[current] ?? english;

// The language of the browser's list (navigator.languages) that the page
// speaks first, or English.
export function browserLanguage(languages) {
  for (const tag of languages ?? []) {
    const primary = String(tag).toLowerCase().split('-')[0];
    if (LANGUAGES.includes(primary)) return primary;
  }
  return 'en';
}

// The choice kept, where the browser keeps it: local storage, refused in
// some browsers' private windows and for pages opened as files; then the
// tab's own storage; then nothing but this page.
let keptHere = null;
function storages(window) {
  const found = [];
  for (const name of ['localStorage', 'sessionStorage']) {
    try {
      const storage = window[name];
      if (storage) found.push(storage);
    } catch {
      // Refused: a storage the page may not touch.
    }
  }
  return found;
}

export function keptLanguage(window) {
  for (const storage of storages(window)) {
    try {
      const kept = storage.getItem(KEPT_AS);
      if (LANGUAGES.includes(kept)) return kept;
    } catch {
      // Refused: the next one.
    }
  }
  return keptHere;
}

export function keepLanguage(window, chosen) {
  keptHere = chosen;
  for (const storage of storages(window)) {
    try {
      storage.setItem(KEPT_AS, chosen);
      return;
    } catch {
      // Refused or full: the next one.
    }
  }
}

// Calls `listener` whenever the language changes.
export function onLanguage(listener) {
  listeners.push(listener);
}

export function setLanguage(chosen) {
  current = LANGUAGES.includes(chosen) ? chosen : 'en';
  for (const listener of listeners) listener(current);
}

// The page's marked elements in the language, and <html lang>.
export function translate(document) {
  document.documentElement.lang = current;
  for (const element of document.querySelectorAll('[data-words]')) element.textContent = word(element.dataset.words);
  for (const element of document.querySelectorAll('[data-words-label]')) {
    element.setAttribute('aria-label', word(element.dataset.wordsLabel));
  }
  for (const element of document.querySelectorAll('[data-words-attributes]')) {
    for (const pair of element.dataset.wordsAttributes.trim().split(/\s+/)) {
      const [name, key] = pair.split('=');
      const shown = element.textContent === element.getAttribute(name);
      element.setAttribute(name, word(key));
      if (shown) element.textContent = word(key);
    }
  }
}
