// The console's line editing: what the keys typed into the terminal make of
// a program's standard input, and what they echo on the screen.
//
// - A printable character is added to the line and echoed.
// - Backspace (DEL or Ctrl+H) takes the last character off the line and off
//   the screen.
// - Enter hands the line over with the console's line end, CR LF, and the
//   cursor goes to the next screen line.
// - Ctrl+Z is the byte 26, added to the line like any character and echoed
//   as ^Z; so is every other control character, echoed in caret form.
// - Ctrl+D at the start of a line ends the input; within a line it hands the
//   line over as it stands, without a line end.
// - The sequences that cursor and function keys send are dropped.
//
// Pasted text arrives as typed text, its line breaks as Enter (the terminal
// turns them into CR), so a pasted line of any length is handed over whole.

const ENTER = '\r';
const CTRL_D = '\x04';
const BACKSPACE = '\x7f';
const CTRL_H = '\b';
const ESC = '\x1b';

// Everything that is neither a C0 control nor DEL: echoed as it is.
const PLAIN = /[^\x00-\x1f\x7f]+/y;
// What an ESC starts, up to its final byte: CSI and SS3 sequences, or the
// one character after a lone ESC.
const ESCAPE = /\x1b(?:\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]?|O.?|.?)/sy;

const encoder = new TextEncoder();

// The caret form of a control character: ^@ to ^_, and ^? for DEL.
function caret(c) {
  return c === '\x7f' ? '^?' : `^${String.fromCharCode(c.charCodeAt(0) + 64)}`;
}

// How many cells the echo of the line's last character takes: two for a
// control character in caret form, one for anything else.
function lastWidth(line) {
  const code = line.charCodeAt(line.length - 1);
  return code < 0x20 || code === 0x7f ? 2 : 1;
}

// The line's last character, as a string: two code units for a character
// outside the Basic Multilingual Plane.
function lastCharacter(line) {
  const code = line.charCodeAt(line.length - 1);
  return code >= 0xdc00 && code <= 0xdfff && line.length >= 2 ? line.slice(-2) : line.slice(-1);
}

export class LineEditor {
  // echo(text): what to write on the screen; deliver(bytes): a line handed
  // over (UTF-8 bytes, a Uint8Array); end(): the input has ended.
  constructor({ echo, deliver, end }) {
    this.echo = echo;
    this.deliver = deliver;
    this.end = end;
    this.line = '';
    this.ended = false;
  }

  // What the terminal gives for keys typed or text pasted.
  key(data) {
    let echoed = '';
    let i = 0;
    while (i < data.length && !this.ended) {
      PLAIN.lastIndex = i;
      const plain = PLAIN.exec(data);
      if (plain !== null) {
        this.line += plain[0];
        echoed += plain[0];
        i = PLAIN.lastIndex;
        continue;
      }
      const c = data[i];
      if (c === ESC) {
        ESCAPE.lastIndex = i;
        ESCAPE.exec(data);
        i = ESCAPE.lastIndex;
        continue;
      }
      i += 1;
      if (c === ENTER) {
        echoed += '\r\n';
        this.flushEcho(echoed);
        echoed = '';
        this.handOver('\r\n');
      } else if (c === BACKSPACE || c === CTRL_H) {
        if (this.line.length === 0) continue;
        const width = lastWidth(this.line);
        this.line = this.line.slice(0, -lastCharacter(this.line).length);
        echoed += '\b \b'.repeat(width);
      } else if (c === CTRL_D) {
        this.flushEcho(echoed);
        echoed = '';
        if (this.line.length === 0) {
          this.ended = true;
          this.end();
        } else {
          this.handOver('');
        }
      } else {
        this.line += c;
        echoed += caret(c);
      }
    }
    this.flushEcho(echoed);
  }

  handOver(lineEnd) {
    const bytes = encoder.encode(this.line + lineEnd);
    this.line = '';
    this.deliver(bytes);
  }

  flushEcho(text) {
    if (text.length !== 0) this.echo(text);
  }
}
