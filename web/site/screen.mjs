// The screen: the terminal (xterm.js, loaded on the first run), as wide as
// its place on the page allows up to 80 columns, and what a run writes on
// it. A line longer than the screen wraps, as on a console; the bytes the
// program wrote are kept elsewhere, unchanged. Its rows are as many as fit
// with the key row in view (fit.mjs), the page scrolled to show both when
// an on-screen keyboard comes up (visualViewport). Its font follows the
// browser's font size, and its colours the page's (site.css): the light or
// dark scheme, or the system's colours where they are forced.
//
// The screen shows the start of a run's output, up to SHOWN_AT_MOST bytes
// since it last caught up, and then keeps only the last KEPT_AT_END bytes
// of what follows (flood.mjs); once the output pauses, or the run ends, it
// catches up: a dim line says how much it left out, and under it come the
// last rows of the output, as many as leave that line, and the status
// under them, in sight. So a flood's result, and the prompt or the status
// after it, are always on the screen. (Parsing output holds the page's
// thread, some 50 ms for the first 64 KiB, and xterm keeps only 5000 rows:
// a screen of more would scroll its start away.) Writes go to xterm one
// piece at a time, each once the one before is parsed, so that the page
// stays responsive and a new run can drop what an old one left unwritten.
//
// The screen is drawn for the eye: its rows are hidden from screen readers,
// which read the run's transcript (transcript.mjs) instead. It only draws:
// the keys go to the page's text box (keys.mjs), and xterm's own text box
// is left out of the page (inert), so that it takes neither the focus nor
// keys; the cursor is drawn as with the focus.
import { Terminal } from '@xterm/xterm';
import { adoptStyles, styleCellsByObject } from './xterm-styles.mjs';
import { MOST_ROWS, keepInView, rowsThatFit } from './fit.mjs';
import { FloodCut } from './flood.mjs';

const MOST_COLUMNS = 80;
// Fewer columns than a console's where the page is that narrow (a phone
// zoomed in): every column shown, the lines wrapped sooner.
const FEWEST_COLUMNS = 4;
// The font, at the browser's usual 16 px a rem.
const FONT_REM = 15 / 16;
const SHOWN_AT_MOST = 16 * 1024;
const KEPT_AT_END = 16 * 1024;
const PIECE = 64 * 1024;
// The width of xterm's vertical scroll bar (its overview ruler's default).
const SCROLL_BAR = 14;

// The terminal's colours, as the page's style gives them for the scheme
// and the display's settings (site.css, --terminal-*), as rgb() colours.
function theme(element) {
  const probe = document.createElement('span');
  probe.hidden = true;
  probe.style.forcedColorAdjust = 'none';
  element.append(probe);
  const colour = (name) => {
    probe.style.color = `var(--terminal-${name})`;
    return getComputedStyle(probe).color;
  };
  const colours = {
    foreground: colour('foreground'),
    background: colour('background'),
    cursor: colour('cursor'),
    cursorAccent: colour('cursor-accent'),
    selectionBackground: colour('selection'),
    selectionInactiveBackground: colour('selection'),
  };
  probe.remove();
  return colours;
}

export class Screen {
  // The screen in `element`.
  // `word(key, ...args)` gives the page's words (words.mjs: the page's copy,
  // which knows the page's language).
  static async open(element, { word }) {
    const styles = adoptStyles(element);
    const term = new Terminal({
      cols: MOST_COLUMNS,
      rows: MOST_ROWS,
      scrollback: 5000,
      screenReaderMode: false,
      cursorBlink: false,
      convertEol: false,
      fontFamily: 'ui-monospace, "DejaVu Sans Mono", monospace',
      fontSize: FONT_REM * parseFloat(getComputedStyle(document.documentElement).fontSize),
      theme: theme(element),
      disableStdin: true,
      cursorInactiveStyle: 'block',
    });
    term.open(element);
    term.textarea.inert = true;
    term.textarea.tabIndex = -1;
    styleCellsByObject(term);
    styles.watch();
    return new Screen(term, element, word);
  }

  constructor(term, element, word) {
    this.word = word;
    this.term = term;
    this.element = element;
    this.queue = [];
    this.busy = false;
    this.flood = new FloodCut(SHOWN_AT_MOST, KEPT_AT_END, () => this.catchUp());
    this.begin();
    this.hideRows();
    this.fit();
    // The place changes with the window; the cells with the font, once the
    // terminal has measured it.
    const observer = new ResizeObserver(() => this.fit());
    observer.observe(element.parentElement);
    observer.observe(element.querySelector('.xterm-screen'));
    // The visible part of the window: smaller with an on-screen keyboard
    // up, which then must not hide the answer's line or the key row.
    const viewport = window.visualViewport;
    viewport?.addEventListener('resize', () => {
      this.fit();
      if (element.contains(document.activeElement)) keepInView(element);
    });
    viewport?.addEventListener('scroll', () => this.fit());
    window.addEventListener('resize', () => this.fit());
    for (const query of ['(prefers-color-scheme: dark)', '(forced-colors: active)']) {
      matchMedia(query).addEventListener('change', () => {
        this.term.options.theme = theme(element);
      });
    }
  }

  // The rows, the cursor and the selection drawn are not for screen readers;
  // the input (xterm's textarea) is.
  hideRows() {
    for (const part of this.element.querySelectorAll('.xterm-rows, .xterm-selection, .xterm-decoration-container')) {
      part.setAttribute('aria-hidden', 'true');
    }
  }

  // As many columns as the width of the element's place holds, up to 80,
  // and as many rows as fit (fit.mjs).
  fit() {
    const screen = this.element.querySelector('.xterm-screen');
    if (screen === null) return;
    const box = screen.getBoundingClientRect();
    const cell = box.width / this.term.cols;
    const cellHeight = box.height / this.term.rows;
    // The room is the frame's place, its parent's width, less the frame.
    const style = getComputedStyle(this.element);
    const sides = (names) => names.reduce((sum, side) => sum + parseFloat(style[side]), 0);
    const frame = sides(['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth']);
    const room = this.element.parentElement.clientWidth - frame;
    // Room for the scroll bar whether it shows or not, so that the columns
    // do not change when the output first scrolls.
    const usable = room - SCROLL_BAR;
    if (!(cell > 0) || !(usable > 0) || !(cellHeight > 0)) return;
    const columns = Math.max(FEWEST_COLUMNS, Math.min(MOST_COLUMNS, Math.floor(usable / cell)));
    const rows = rowsThatFit(this.element, cellHeight);
    if (columns !== this.term.cols || rows !== this.term.rows) this.term.resize(columns, rows);
    // The size, for whoever asks (the tests do).
    this.element.dataset.columns = String(columns);
    this.element.dataset.rows = String(rows);
  }

  get columns() {
    return this.term.cols;
  }

  // A clear screen for a new run; what the last run left unwritten is
  // dropped.
  begin() {
    this.queue.length = 0;
    this.left = 0; // bytes left out in all this run
    this.flood.begin();
    this.column = 0; // whether the last line is open (0: at its start)
    // A soft reset, the cursor shown, the screen and its scrollback
    // cleared, and Backspace allowed back over a soft line wrap (reverse
    // wraparound). (xterm's own reset() keeps a little of every call.)
    // The main screen asked for (where the run is already) has xterm draw
    // the cursor, which it otherwise draws only once its own text box has
    // had the focus, and that never has it here.
    this.enqueue('\x1b[!p\x1b[?25h\x1b[?1047l\x1b[H\x1b[2J\x1b[3J\x1b[?45h');
  }

  enqueue(item) {
    this.queue.push(item);
    this.pump();
  }

  pump() {
    while (!this.busy && this.queue.length > 0) {
      const item = this.queue.shift();
      if (typeof item === 'function') {
        item();
      } else {
        this.busy = true;
        this.term.write(item, () => {
          this.busy = false;
          this.pump();
        });
      }
    }
  }

  // Writes text or bytes: while there is room, at once; past it, only the
  // last KEPT_AT_END bytes are kept, and shown once the output pauses.
  show(part) {
    const text = typeof part === 'string';
    const size = text ? part.length : part.byteLength;
    if (size === 0) return;
    const count = this.flood.pass(size);
    const cut = (from, to) => (text ? part.slice(from, to) : part.subarray(from, to));
    if (count > 0) this.write(count === size ? part : cut(0, count));
    if (count === size) return;
    const rest = count === 0 ? part : cut(count);
    this.flood.hold(text ? new TextEncoder().encode(rest) : rest);
  }

  write(part) {
    const text = typeof part === 'string';
    const size = text ? part.length : part.byteLength;
    for (let at = 0; at < size; at += PIECE) {
      const end = Math.min(size, at + PIECE);
      this.enqueue(text ? part.slice(at, end) : part.subarray(at, end));
    }
    this.column = (text ? part.charCodeAt(size - 1) : part[size - 1]) === 10 ? 0 : 1;
  }

  // What is held that fits on the screen under a word of what was left out
  // (so that both are in sight), after that word; the room starts afresh.
  catchUp() {
    const taken = this.flood.take();
    if (taken === null) return;
    const held = taken.bytes;
    // The rows left for the output: less the word's (a little longer once
    // the amount grows) and the status's.
    const wordRows = Math.ceil((this.word('screen-left-out', taken.skipped).length + 4) / this.term.cols);
    const from = this.lastRows(held, Math.max(1, this.term.rows - 2 - wordRows));
    const skipped = taken.skipped + from;
    this.left += skipped;
    if (skipped > 0) this.note(this.word('screen-left-out', skipped));
    if (from < held.byteLength) this.write(held.subarray(from));
  }

  // Where the last `rows` rows of `bytes` start, as the screen wraps them
  // (near enough: a byte a column).
  lastRows(bytes, rows) {
    const columns = this.term.cols;
    let end = bytes.byteLength;
    if (bytes[end - 1] === 10) end -= 1;
    for (let at = end - 1, used = 0, run = 0; at >= 0; at -= 1) {
      if (bytes[at] === 10) {
        used += Math.max(1, Math.ceil(run / columns));
        run = 0;
        if (used >= rows) return at + 1;
      } else if (++run + used * columns > rows * columns) {
        return at + 1;
      }
    }
    return 0;
  }

  // A line of the page's own under the output, on a line of its own.
  note(text) {
    this.catchUp();
    this.enqueue(`${this.column === 0 ? '' : '\r\n'}\x1b[2m${text}\x1b[0m\r\n`);
    this.column = 0;
  }

  // No cursor: nothing more is read.
  end() {
    this.catchUp();
    this.enqueue('\x1b[?25l');
  }

  // The text selected on the screen ('' for none).
  selected() {
    return this.term.hasSelection() ? this.term.getSelection() : '';
  }

  // Calls `callback` once what was asked of the screen so far is on it: its
  // writes parsed and the frame after them drawn.
  drawn(callback) {
    this.enqueue(() => requestAnimationFrame(() => requestAnimationFrame(callback)));
  }
}
