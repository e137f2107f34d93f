// The page: the list of programs (index.html's own, made by the build from
// the list of programs), and one program at a time running in a terminal.
// index.html#NAME runs programs/NAME.wasm.
//
// A run is a worker (run.mjs) holding the program. The page compiles the
// module (so that the page's Content-Security-Policy covers it), edits the
// console's lines (console-input.mjs) and hands them over, and keeps every
// byte the program writes for "Save output"; the terminal shows at most
// SHOWN_AT_MOST bytes of a run and says so when there were more.
import { LineEditor } from './console-input.mjs';
import { keepOffline } from './offline.mjs';
import { programModule } from './engine.mjs';

const COLUMNS = 80;
const ROWS = 25;
const SHOWN_AT_MOST = 4 * 1024 * 1024;
// xterm's screen-reader mode mirrors the screen into an accessibility tree,
// which costs more than the screen itself: it is switched off for a run
// once the run has shown this much.
const READ_ALOUD_AT_MOST = 256 * 1024;
// xterm parses one write at a time and yields to the page between writes:
// large parts go to it in pieces of this size.
const PIECE = 64 * 1024;

const $ = (id) => document.getElementById(id);

// The terminal, made once, on the first run: xterm.js is loaded only then.
let terminal = null;
async function openTerminal() {
  if (terminal !== null) return terminal;
  const [{ Terminal }, { adoptStyles }] = await Promise.all([
    import('./vendor/xterm/xterm.mjs'),
    import('./xterm-styles.mjs'),
  ]);
  const term = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    scrollback: 5000,
    screenReaderMode: true,
    cursorBlink: false,
    convertEol: false,
    fontFamily: 'ui-monospace, "DejaVu Sans Mono", monospace',
    fontSize: 15,
  });
  const element = $('terminal');
  const styles = adoptStyles(element);
  term.open(element);
  styles.watch();
  terminal = term;
  // Ctrl+V pastes, as on the console, rather than typing ^V: the browser
  // pastes into the terminal when xterm leaves the key alone.
  term.attachCustomKeyEventHandler(
    (event) => !(event.ctrlKey && !event.altKey && !event.metaKey && event.code === 'KeyV'),
  );
  term.onData((data) => current?.typed(data));
  return term;
}

// The compiled module of a program, fetched and compiled once a page: the
// one this browser runs (engine.mjs).
const modules = new Map();
function compiled(name) {
  if (!modules.has(name)) modules.set(name, programModule(name, document.baseURI));
  return modules.get(name);
}

const plural = (n, word) => `${n.toLocaleString('en')} ${word}${n === 1 ? '' : 's'}`;

// One run of a program: its worker, its input, and what it has written.
class Run {
  constructor(name, file) {
    this.name = name;
    this.file = file;
    this.output = [];
    this.written = 0;
    this.shown = 0;
    this.cut = false;
    this.column = 0; // whether the terminal's last line is open (0: at its start)
    this.done = false;
    this.editor = file
      ? null
      : new LineEditor({
          echo: (text) => this.show(text),
          deliver: (line) => this.worker.postMessage({ line }, [line.buffer]),
          end: () => this.worker.postMessage({ end: true }),
        });
    this.worker = new Worker(new URL('run.mjs', import.meta.url), { type: 'module' });
    this.worker.onmessage = ({ data }) => this.message(data);
    this.worker.onerror = (event) => this.fail(event.message || 'the run could not start');
  }

  async start() {
    const [term, module] = await Promise.all([openTerminal(), compiled(this.name)]);
    if (this !== current) return;
    term.reset();
    term.options.screenReaderMode = true;
    // Backspace may go back over a soft line wrap (reverse wraparound).
    term.write('\x1b[?45h');
    term.focus();
    this.worker.postMessage({ start: { module, name: this.name, file: this.file } });
  }

  typed(data) {
    if (!this.done) this.editor?.key(data);
  }

  message(data) {
    if (data.out) {
      this.output.push(data.out);
      this.written += data.out.byteLength;
      this.show(data.out);
    } else if (data.err) {
      this.show(data.err);
    } else if (data.trap) {
      this.note(`the program was stopped: ${data.trap}`);
    } else if ('exit' in data) {
      this.finish(data.exit);
    }
  }

  // Writes to the terminal, up to SHOWN_AT_MOST bytes of a run in all.
  show(part) {
    if (this.cut) return;
    const text = typeof part === 'string';
    const size = text ? part.length : part.byteLength;
    const room = SHOWN_AT_MOST - this.shown;
    const count = Math.min(size, room);
    if (count > 0) {
      const shown = count === size ? part : part.slice(0, count);
      for (let at = 0; at < count; at += PIECE) {
        terminal.write(text ? shown.slice(at, at + PIECE) : shown.subarray(at, at + PIECE));
      }
      this.shown += count;
      if (this.shown > READ_ALOUD_AT_MOST && terminal.options.screenReaderMode) {
        terminal.options.screenReaderMode = false;
      }
      this.column = (text ? shown.charCodeAt(count - 1) : shown[count - 1]) === 10 ? 0 : 1;
    }
    if (size > room) {
      this.cut = true;
      this.note(`the terminal shows the first ${SHOWN_AT_MOST / 1024 / 1024} MiB; "Save output" saves every byte`);
    }
  }

  // A line of the page's own under the output, on a line of its own.
  note(text) {
    terminal.write(`${this.column === 0 ? '' : '\r\n'}\x1b[2m${text}\x1b[0m\r\n`);
    this.column = 0;
  }

  finish(status) {
    this.done = true;
    this.worker.terminate();
    this.note(`exit status ${status}`);
    terminal.write('\x1b[?25l'); // no cursor: nothing more is read
    $('status').textContent = `${this.name} ended with exit status ${status}; it wrote ${plural(this.written, 'byte')}.`;
  }

  fail(message) {
    this.done = true;
    this.worker.terminate();
    if (terminal !== null) this.note(message);
    $('status').textContent = message;
  }

  stop() {
    this.done = true;
    this.worker.terminate();
  }

  save() {
    const blob = new Blob(this.output, { type: 'application/octet-stream' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `${this.name}-output.txt`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
  }
}

let current = null;

function startRun(name, file = null) {
  current?.stop();
  const run = new Run(name, file);
  current = run;
  const source = file ? `with the answers of ${file.name} (${plural(file.size, 'byte')})` : 'at the console';
  $('status').textContent = `${name} is running ${source}.`;
  run.start().catch((error) => run.fail(String(error?.message ?? error)));
}

// The program the address names, or none.
function route() {
  const name = decodeURIComponent(location.hash.slice(1));
  for (const link of document.querySelectorAll('#programs a')) {
    if (link.hash === `#${name}`) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
  if (!/^[a-z0-9_-]+$/.test(name)) {
    current?.stop();
    current = null;
    $('run').hidden = true;
    document.body.classList.remove('running');
    return;
  }
  $('run').hidden = false;
  document.body.classList.add('running');
  $('terminal').setAttribute('aria-label', `${name}: terminal`);
  $('title').textContent = name;
  document.title = `${name} · Console exercises`;
  compiled(name);
  startRun(name);
}


$('again').addEventListener('click', () => current && startRun(current.name));
$('from-file').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', (event) => {
  const [file] = event.target.files;
  event.target.value = '';
  if (file && current) startRun(current.name, file);
});
$('save').addEventListener('click', () => current?.save());
window.addEventListener('hashchange', route);
route();
keepOffline();
