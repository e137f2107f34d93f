// The page: the list of programs (index.html's own, made by the build from
// the list of programs), and one program at a time running in a terminal.
// index.html#NAME runs programs/NAME.wasm; a name that is not on the list
// gets a page that says so, above the list.
//
// The parts: the screen (screen.mjs, the terminal), what screen readers
// read of a run (transcript.mjs), the run (session.mjs, its worker and its
// bytes), the page's keys and buttons (keys.mjs), and the console's line
// editing (console-input.mjs). The page compiles each module itself, so
// that its Content-Security-Policy covers it, and hands it to the run.
import { keepOffline } from './offline.mjs';
import { Session } from './session.mjs';
import { programModule } from './engine.mjs';
import { Transcript } from './transcript.mjs';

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
const say = (text) => {
  $('status').textContent = text;
};

// The screen, made once, on the first run: its modules are imported at
// once, and the terminal is made once `ready` has settled (the first run's
// module compiled and its start posted, or failed). Making the terminal
// holds the page's thread for tens of milliseconds, in which the worker
// then loads its modules and runs the program up to its caption.
let screen = null;
let screenOpened = null;
function openScreen(ready) {
  screen ??= Promise.all([import('./screen.mjs'), import('./keys.mjs'), ready.catch(() => {})]).then(async ([{ Screen }, { attachKeys }]) => {
    const opened = await Screen.open($('terminal'));
    attachKeys(opened.term, {
      typed: (data) => current?.typed(data),
      stop: () => current?.interrupt(),
      buttons: $('keys'),
    });
    screenOpened = opened;
    return opened;
  });
  return screen;
}

// The compiled module of a program, fetched and compiled once a page: the
// one this browser runs (engine.mjs).
const modules = new Map();
function compiled(name) {
  if (!modules.has(name)) {
    modules.set(name, programModule(name, document.baseURI));
    // A failure is not kept: the next ask fetches again.
    modules.get(name).catch(() => modules.delete(name));
  }
  return modules.get(name);
}

// A run starts at once: its worker starts, its module is fetched and
// compiled, and on the first run the terminal's modules load, all side by
// side; the program starts as soon as its module is there, and what it
// writes is held until the terminal is.
function startRun(name, file = null) {
  current?.close();
  const session = new Session({ name, file, transcript, say });
  current = session;
  const started = session.start(compiled(name));
  session.show(screenOpened ?? openScreen(started));
}

function stopRun() {
  current?.close();
  current = null;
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
  const hash = location.hash.slice(1);
  let name;
  try {
    name = decodeURIComponent(hash);
  } catch {
    name = hash;
  }
  let known = programs.has(name);
  if (!known && /^[a-z0-9_-]+$/.test(name)) {
    stopRun();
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
      document.title = 'No such program · Console exercises';
    } else {
      document.title = 'Console exercises';
    }
    return;
  }
  $('terminal').setAttribute('aria-label', `${name}: terminal`);
  $('transcript').setAttribute('aria-label', `${name}: what the program wrote and was given`);
  $('title').textContent = name;
  $('about').textContent = programs.get(name) ?? '';
  document.title = `${name} · Console exercises`;
  compiled(name);
  startRun(name);
}

$('again').addEventListener('click', () => routed && startRun(routed));
$('from-file').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', (event) => {
  const [file] = event.target.files;
  event.target.value = '';
  if (file && routed) startRun(routed, file);
});
$('save').addEventListener('click', () => current?.save());
window.addEventListener('hashchange', route);
route();
keepOffline();
