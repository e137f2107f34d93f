// The console's line editing: what the keys typed into the terminal make of
// a program's standard input, and what they echo on the screen. The program
// gets only finished lines; everything before Enter is the editor's.
//
// - A printable character is put into the line at the cursor and echoed.
// - Backspace (DEL or Ctrl+H) takes the character before the cursor off the
//   line and off the screen; Delete the one under it.
// - ← and → move the cursor within the line, Home and End to its ends.
// - ↑ and ↓ bring back the earlier lines of the run, the newest first; ↓
//   past the newest gives back the line being typed.
// - Enter hands the whole line over with the console's line end, CR LF,
//   wherever the cursor is, and the cursor goes to the next screen line.
// - Ctrl+Z is the byte 26, put into the line like any character and echoed
//   as ^Z; so is every other control character, echoed in caret form.
// - Ctrl+D at the start of an empty line ends the input; within a line it
//   hands the line over as it stands, without a line end.
// - The sequences of other cursor and function keys are dropped.
//
// Pasted and inserted text arrives as typed text, each of its line breaks an
// Enter (typedText()), so a pasted line of any length is handed over whole.
//
// The echo moves the cursor with backspaces only (the screen goes back over
// its soft line wraps) and forward by writing the characters again, so that
// it works on a line that wraps at any width.

// The bytes of the keys, as the page's keys and buttons give them
// (keys.mjs) and as this editor takes them: every key that the console
// knows, named once.
export const KEY = Object.freeze({
  enter: '\r',
  backspace: '\x7f',
  tab: '\t',
  'ctrl-d': '\x04',
  'ctrl-z': '\x1a',
  left: '\x1b[D',
  right: '\x1b[C',
  home: '\x1b[H',
  end: '\x1b[F',
  delete: '\x1b[3~',
  up: '\x1b[A',
  down: '\x1b[B',
});

const ENTER = KEY.enter;
const CTRL_D = KEY['ctrl-d'];
const BACKSPACE = KEY.backspace;
const CTRL_H = '\b';
const ESC = '\x1b';

// Everything that is neither a C0 control nor DEL: echoed as it is.
const PLAIN = /[^\x00-\x1f\x7f]+/y;
// What an ESC starts, up to its final byte: CSI and SS3 sequences, or the
// one character after a lone ESC.
const ESCAPE = /\x1b(?:\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]?|O.?|.?)/sy;
// The editing keys' sequences.
const EDITING = Object.fromEntries(
  ['left', 'right', 'home', 'end', 'delete', 'up', 'down'].map((name) => [KEY[name], name]),
);
const CONTROLS = /[\x00-\x1f\x7f]/g;

const encoder = new TextEncoder();

// The caret form of a control character: ^@ to ^_, and ^? for DEL.
function caret(c) {
  return c === '\x7f' ? '^?' : `^${String.fromCharCode(c.charCodeAt(0) + 64)}`;
}

// What the screen shows of text of the line, and how many cells it takes:
// two for a control character in caret form, one for anything else.
const shown = (text) => text.replace(CONTROLS, caret);
function width(text) {
  let controls = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code < 0x20 || code === 0x7f) controls += 1;
  }
  return codePoints(text) + controls;
}
function codePoints(text) {
  let count = text.length;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code >= 0xdc00 && code <= 0xdfff && i > 0) {
      const before = text.charCodeAt(i - 1);
      if (before >= 0xd800 && before <= 0xdbff) count -= 1;
    }
  }
  return count;
}

// The last and the first character of text, as strings: two code units for a
// character outside the Basic Multilingual Plane.
function lastCharacter(text) {
  const code = text.charCodeAt(text.length - 1);
  return code >= 0xdc00 && code <= 0xdfff && text.length >= 2 ? text.slice(-2) : text.slice(-1);
}
function firstCharacter(text) {
  const code = text.charCodeAt(0);
  return code >= 0xd800 && code <= 0xdbff && text.length >= 2 ? text.slice(0, 2) : text.slice(0, 1);
}

const back = (cells) => '\b'.repeat(cells);

// Text pasted or inserted, as the keys that type it: each line break (CR LF,
// LF or CR) an Enter.
export const typedText = (text) => text.replace(/\r\n?|\n/g, ENTER);

export class LineEditor {
  // echo(text): what to write on the screen; deliver(bytes): a line handed
  // over (UTF-8 bytes, a Uint8Array); end(): the input has ended.
  constructor({ echo, deliver, end }) {
    this.echo = echo;
    this.deliver = deliver;
    this.end = end;
    // The line: the text before the cursor and the text from it on.
    this.before = '';
    this.after = '';
    this.ended = false;
    // The lines handed over, oldest first; `recalled` is the one on the
    // line now (history.length: none), `draft` the line being typed before.
    this.history = [];
    this.recalled = 0;
    this.draft = '';
    this.pending = '';
  }

  get line() {
    return this.before + this.after;
  }

  // What the terminal gives for keys typed or text pasted.
  key(data) {
    let i = 0;
    while (i < data.length && !this.ended) {
      PLAIN.lastIndex = i;
      const plain = PLAIN.exec(data);
      if (plain !== null) {
        this.insert(plain[0]);
        i = PLAIN.lastIndex;
        continue;
      }
      const c = data[i];
      if (c === ESC) {
        ESCAPE.lastIndex = i;
        ESCAPE.exec(data);
        this.edit(EDITING[data.slice(i, ESCAPE.lastIndex)]);
        i = ESCAPE.lastIndex;
        continue;
      }
      i += 1;
      if (c === ENTER) {
        this.say(shown(this.after) + '\r\n');
        this.flush();
        this.handOver('\r\n');
      } else if (c === BACKSPACE || c === CTRL_H) {
        if (this.before.length === 0) continue;
        const gone = lastCharacter(this.before);
        this.before = this.before.slice(0, -gone.length);
        const cells = width(gone);
        this.say(back(cells) + this.redraw(cells));
      } else if (c === CTRL_D) {
        this.say(shown(this.after));
        this.flush();
        if (this.line.length === 0) {
          this.ended = true;
          this.end();
        } else {
          this.handOver('');
        }
      } else {
        this.insert(c);
      }
    }
    this.flush();
  }

  insert(text) {
    this.before += text;
    this.say(shown(text) + this.redraw(0));
  }

  edit(what) {
    if (what === 'left' && this.before.length > 0) {
      const c = lastCharacter(this.before);
      this.before = this.before.slice(0, -c.length);
      this.after = c + this.after;
      this.say(back(width(c)));
    } else if (what === 'right' && this.after.length > 0) {
      const c = firstCharacter(this.after);
      this.after = this.after.slice(c.length);
      this.before += c;
      this.say(shown(c));
    } else if (what === 'home') {
      this.say(back(width(this.before)));
      this.after = this.before + this.after;
      this.before = '';
    } else if (what === 'end') {
      this.say(shown(this.after));
      this.before += this.after;
      this.after = '';
    } else if (what === 'delete' && this.after.length > 0) {
      const c = firstCharacter(this.after);
      this.after = this.after.slice(c.length);
      this.say(this.redraw(width(c)));
    } else if (what === 'up' && this.recalled > 0) {
      if (this.recalled === this.history.length) this.draft = this.line;
      this.recalled -= 1;
      this.replace(this.history[this.recalled]);
    } else if (what === 'down' && this.recalled < this.history.length) {
      this.recalled += 1;
      this.replace(this.recalled === this.history.length ? this.draft : this.history[this.recalled]);
    }
  }

  // The echo that writes the text after the cursor again, blanks over the
  // `freed` cells past its end, and comes back to the cursor.
  redraw(freed) {
    if (this.after.length === 0 && freed === 0) return '';
    const cells = width(this.after) + freed;
    return shown(this.after) + ' '.repeat(freed) + back(cells);
  }

  // The whole line replaced by `text`, the cursor at its end.
  replace(text) {
    const old = width(this.line);
    this.say(back(width(this.before)) + ' '.repeat(old) + back(old) + shown(text));
    this.before = text;
    this.after = '';
  }

  handOver(lineEnd) {
    const line = this.line;
    if (line.length !== 0 && this.history.at(-1) !== line) this.history.push(line);
    this.recalled = this.history.length;
    this.draft = '';
    this.before = '';
    this.after = '';
    this.deliver(encoder.encode(line + lineEnd));
  }

  // The echo is gathered and written at once, before anything is handed over.
  say(text) {
    this.pending += text;
  }

  flush() {
    if (this.pending.length === 0) return;
    const text = this.pending;
    this.pending = '';
    this.echo(text);
  }
}
