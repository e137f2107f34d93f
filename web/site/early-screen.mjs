// The screen of the page's first run until the terminal is there: what the
// run writes, as plain text in the terminal's frame and font. Making the
// terminal (xterm.js loaded, made and opened) holds the page's thread for
// some 100 ms, longer on a slow phone; the first run's caption shows here
// without waiting for it, and the terminal is made once the caption is
// drawn.
//
// It keeps the last line as a console does (characters written over it,
// Backspace and CR moving back along it, escape sequences left out), which
// is what the console's own echo needs. Everything asked of it is kept too,
// and handed to the terminal when that is there (moveTo), which then shows
// the run as though it had been there from the start.
//
// It only draws: keys go to the page's text box (keys.mjs) whichever screen
// shows the run. It is as high as the terminal will be (fit.mjs). Screen
// readers read the run's transcript, as with the terminal; the text here is
// hidden from them.

import { fitEarlyScreen } from './fit.mjs';

// What it draws of a run at most: a program that writes more before the
// terminal is there is shown whole by the terminal.
const DRAWN_AT_MOST = 64 * 1024;
const ESCAPE = /\x1b(?:\[[0-?]*[ -/]*[@-~]|[^[])/y;

export class EarlyScreen {
  // place: the terminal's element.
  constructor(place) {
    this.calls = [];
    this.decoder = new TextDecoder();
    this.drawn = 0;
    this.element = document.createElement('pre');
    this.element.className = 'early-screen';
    // The text is the screen's picture, which screen readers skip.
    this.text = document.createElement('span');
    this.text.setAttribute('aria-hidden', 'true');
    this.cursor = document.createElement('span');
    this.cursor.className = 'early-cursor';
    this.row = document.createElement('span');
    this.rest = document.createTextNode('');
    this.row.append(this.cursor, this.rest);
    this.text.append(this.row);
    this.element.append(this.text);
    this.before = '';
    this.after = '';
    this.asked = false;
    place.append(this.element);
    fitEarlyScreen(this.element, place);
    this.painted = new Promise((resolve) => {
      this.paint = resolve;
    });
  }

  begin() {}

  // Text or bytes the run wrote, or the console's echo.
  show(part) {
    this.calls.push(['show', part]);
    const room = DRAWN_AT_MOST - this.drawn;
    if (room <= 0) return false;
    const text = typeof part === 'string';
    this.draw(text ? part.slice(0, room) : this.decoder.decode(part.subarray(0, room), { stream: true }));
    this.drawn += text ? part.length : part.byteLength;
    // Once something is on the screen and drawn, the page may make the
    // terminal.
    if (!this.asked) requestAnimationFrame(() => setTimeout(this.paint));
    this.asked = true;
    return false;
  }

  // A line of the page's own under the output.
  note(text) {
    this.calls.push(['note', text]);
    if (this.before !== '' || this.after !== '') {
      this.newLine();
      this.drawLine();
    }
    const note = document.createElement('span');
    note.className = 'early-note';
    note.textContent = `${text}\n`;
    this.row.before(note);
    this.paint();
  }

  end() {
    this.calls.push(['end']);
    this.cursor.hidden = true;
  }

  // Nothing here is selected: a press on it gives the text box the focus.
  selected() {
    return '';
  }

  // The line being written: the text before the cursor and from it on.
  draw(text) {
    for (let i = 0; i < text.length; ) {
      const c = text[i];
      if (c === '\x1b') {
        ESCAPE.lastIndex = i;
        i = ESCAPE.test(text) ? ESCAPE.lastIndex : i + 1;
        continue;
      }
      i += 1;
      if (c === '\n') {
        this.newLine();
      } else if (c === '\r') {
        this.after = this.before + this.after;
        this.before = '';
      } else if (c === '\b') {
        const [last] = [...this.before].slice(-1);
        if (last === undefined) continue;
        this.before = this.before.slice(0, -last.length);
        this.after = last + this.after;
      } else if (c === '\t' || c >= ' ') {
        const shown = c === '\t' ? ' '.repeat(8 - ([...this.before].length % 8)) : c;
        const over = [...this.after];
        this.before += shown;
        this.after = over.slice([...shown].length).join('');
      }
    }
    this.drawLine();
  }

  newLine() {
    this.row.before(`${this.before}${this.after}\n`);
    this.before = '';
    this.after = '';
  }

  drawLine() {
    const [under = ' ', ...rest] = [...this.after];
    this.row.firstChild === this.cursor || this.row.firstChild.remove();
    this.row.prepend(this.before);
    this.cursor.textContent = under;
    this.rest.data = rest.join('');
  }

  // The run to the terminal: everything it was asked to show, in order.
  // This screen stays over the terminal until the terminal has drawn what it
  // was given, so that nothing flickers.
  moveTo(screen) {
    screen.begin();
    for (const [call, argument] of this.calls.splice(0)) screen[call](argument);
    this.element.classList.add('leaving');
    screen.drawn(() => this.drop());
  }

  // Off the page: the run was left for another, or the terminal has it.
  drop() {
    this.element.remove();
    this.paint();
  }
}
