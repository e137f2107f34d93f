// The page: the list of programs (index.html's own, made by the build from
// the list of programs), and one program at a time running in a terminal.
// index.html#NAME runs programs/NAME.wasm; a name that is not on the list
// gets a page that says so, above the list.
//
// The parts: the start of the first run's worker and module before the
// rest of the page is in (page.mjs, boot.mjs, start.mjs), the screen
// (screen.mjs, the terminal, its own script, and early-screen.mjs until the
// terminal is made), what screen
// readers read of a run (transcript.mjs), the run (session.mjs, its worker
// and its bytes), the page's one way in for keys and buttons, from the
// first run's start on whichever screen shows it (keys.mjs), the console's
// line editing (console-input.mjs), and the page's own words, in English and
// Russian (words.mjs). The page compiles each module itself,
// so that its Content-Security-Policy covers it, and hands it to the run.
import { keepOffline, mustReload, sayUnserved } from './offline.mjs';
import { EarlyScreen } from './early-screen.mjs';
import { attachKeys } from './keys.mjs';
import { Session } from './session.mjs';
import { terminalScript } from './terminal-script.mjs';
import { PROGRAM_NAME, addressed } from './address.mjs';
import { compiled, dropSpareWorker } from './start.mjs';
import { Transcript } from './transcript.mjs';
import { about, browserLanguage, keepLanguage, keptLanguage, language, onLanguage, setLanguage, translate, word } from './words.mjs';

const $ = (id) => document.getElementById(id);

// The programs of the list, by name, with what each does.
const programs = new Map(
  Array.from(document.querySelectorAll('#programs li'), (item) => [
    item.querySelector('a').textContent,
    item.querySelector('span')?.textContent ?? '',
  ]),
);

let current = null;
const transcript = new Transcript($('transcript'));
// The status line: words by key (word()), said again in another language
// when the user chooses one.
let said = null;
const say = (key, ...args) => {
  said = [key, ...args];
  $('status').textContent = word(key, ...args);
};

// Keys, input events, pastes and the buttons: to the current run's console,
// whichever screen shows it.
const keys = attachKeys({
  input: $('console-input'),
  place: $('terminal'),
  buttons: $('keys'),
  typed: (data) => current?.typed(data),
  stop: () => current?.interrupt(),
  selected: () => current?.screen.selected?.() ?? '',
});

// The terminal, made once, on the first run: the first run starts on the
// early screen, which shows its caption while the terminal is not there, and
// the terminal's script is loaded and the terminal made once the early
// screen has drawn something (or the run has written nothing for a while):
// making it holds the page's thread for some 100 ms, which would otherwise
// stand between the worker's first output and the screen.
const MAKE_TERMINAL_BY = 1000;
let screen = null;
let screenOpened = null;
function openScreen(when) {
  screen ??= when.then(async () => {
    const { Screen } = await terminalScript();
    const opened = await Screen.open($('terminal'), { word });
    screenOpened = opened;
    return opened;
  });
  return screen;
}

// A run starts at once: its worker starts and its module is fetched and
// compiled side by side, and the program starts as soon as its module is
// there. Until the terminal is made (on the first run), the run is shown on
// the early screen.
function startRun(name, file = null) {
  // Another tab has loaded a new release: the run starts on the new page.
  if (mustReload()) {
    window.location.reload();
    return;
  }
  current?.leave();
  const early = screenOpened === null ? new EarlyScreen($('terminal')) : null;
  const session = new Session({ name, file, screen: screenOpened ?? early, transcript, say, refused: sayUnserved });
  current = session;
  keys.focus();
  session.start(compiled(name));
  if (early !== null) {
    const drawn = Promise.race([early.painted, new Promise((resolve) => setTimeout(resolve, MAKE_TERMINAL_BY))]);
    session.moveTo(openScreen(drawn));
  }
}

function stopRun() {
  current?.leave();
  current = null;
  dropSpareWorker();
}

// The page the address names: the list, a program's run, or a word that
// there is no such program, above the list. A name must be written as the
// list writes it. A module of the site that is not on the list (a test's own)
// runs when its name is asked for; any other name gets the word at once, or
// once the site has said it has no such module.
let routed = null;
let routes = 0;
async function route() {
  const route = ++routes;
  const name = addressed();
  let known = programs.has(name);
  if (!known && PROGRAM_NAME.test(name)) {
    current?.leave();
    current = null;
    known = await compiled(name).then(
      () => true,
      () => false,
    );
    if (route !== routes) return;
  }
  routed = known ? name : null;
  for (const link of document.querySelectorAll('#programs a')) {
    if (known && link.textContent === name) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
  $('unknown').hidden = known || name === '';
  $('run').hidden = !known;
  document.body.classList.toggle('running', known);
  if (!known) {
    stopRun();
    if (name !== '') {
      $('unknown-name').textContent = name;
    }
    labelPage();
    return;
  }
  $('title').textContent = name;
  labelPage();
  compiled(name);
  startRun(name);
}

// The words of the page that name what it shows, in the page's language.
function labelPage() {
  const name = routed;
  if (name === null) {
    document.title = word(addressed() === '' ? 'site' : 'unknown-page-title');
    return;
  }
  $('terminal').setAttribute('aria-label', word('terminal', name));
  $('transcript').setAttribute('aria-label', word('transcript', name));
  $('about').textContent = about(name, programs.get(name) ?? '');
  document.title = word('page-title', name);
  // The text box, which index.html describes by how to leave it (Tab is
  // the console's there), named for the run.
  $('console-input').setAttribute('aria-label', word('terminal-input', name));
}

// The page's language: the user's choice, kept, or the browser's. The
// switch names each language in its own words.
function showLanguage() {
  translate(document);
  for (const item of document.querySelectorAll('#programs li')) {
    const name = item.querySelector('a').textContent;
    item.querySelector('span').textContent = about(name, programs.get(name));
  }
  for (const button of document.querySelectorAll('#languages button')) {
    button.setAttribute('aria-pressed', String(button.dataset.language === language()));
  }
  labelPage();
  if (said !== null) say(...said);
}
onLanguage(showLanguage);
setLanguage(keptLanguage(window) ?? browserLanguage(navigator.languages));
$('languages').hidden = false;
$('languages').addEventListener('click', (event) => {
  const chosen = event.target.closest('button')?.dataset.language;
  if (!chosen) return;
  keepLanguage(window, chosen);
  setLanguage(chosen);
});

$('again').addEventListener('click', () => routed && startRun(routed));
$('from-file').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', (event) => {
  const [file] = event.target.files;
  event.target.value = '';
  if (file && routed) startRun(routed, file);
});
$('save').addEventListener('click', () => current?.save());
// The link of the program that runs starts it again: the address does not
// change, so no hashchange comes. A click that opens a tab or a window is
// the browser's.
$('programs').addEventListener('click', (event) => {
  const link = event.target.closest('a');
  if (!link || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
  if (routed === null || link.hash !== location.hash || link.textContent !== routed) return;
  event.preventDefault();
  startRun(routed);
});
window.addEventListener('hashchange', route);
route();
// A new version of the site is loaded when the user asks; a run going on is
// ended only once the user has been told so.
keepOffline({ running: () => (current !== null && !current.done ? current : null) });
