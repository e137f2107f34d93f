// What a screen reader reads of a run: the program's output and the answers
// handed over, as lines of text in a log (role="log", which screen readers
// announce as it grows), each part added once, so that each caption and
// each result is read once. The drawn screen is hidden from them; the end of
// the run is said by the page's status line, not here.
//
// The transcript keeps the first READ_AT_MOST bytes of a flood of output,
// then only its last READ_AT_END bytes (flood.mjs), which it adds once the
// output pauses or the run ends, after a line saying how much was
// not read here: a screen reader reads no further usefully, a log of
// megabytes would cost the page more than the screen itself (a long line
// in the page's layout holds its thread), and the result must be read.
import { word } from './words.mjs';
import { FloodCut } from './flood.mjs';

const READ_AT_MOST = 16 * 1024;
const READ_AT_END = 2 * 1024;

export class Transcript {
  constructor(element) {
    this.element = element;
    this.flood = new FloodCut(READ_AT_MOST, READ_AT_END, () => this.catchUp());
    this.begin();
  }

  begin() {
    this.element.replaceChildren();
    this.decoder = new TextDecoder();
    this.flood.begin();
    this.line = null;
  }

  // Bytes the program wrote, or a line handed over to it (bytes too). Only
  // what the transcript keeps is decoded: a write may be of many megabytes.
  add(bytes) {
    if (this.flood.room() > 0) {
      const count = this.flood.pass(bytes.byteLength);
      this.text(this.decoder.decode(count === bytes.byteLength ? bytes : bytes.subarray(0, count), { stream: true }));
      if (count === bytes.byteLength) return;
      bytes = bytes.subarray(count);
    }
    // The cut holds a copy of its end alone: a line handed over is moved to
    // the worker after this.
    this.flood.hold(bytes);
  }

  // What is held, after a word of what was not read; the room starts
  // afresh.
  catchUp() {
    const taken = this.flood.take();
    if (taken === null) return;
    if (taken.skipped > 0) {
      this.newLine();
      this.line.textContent = word('transcript-left-out', taken.skipped);
      this.line = null;
    }
    this.decoder = new TextDecoder();
    this.text(this.decoder.decode(taken.bytes, { stream: true }));
  }

  // The run's end: what is held is added.
  end() {
    this.catchUp();
  }

  text(text) {
    const lines = text.split('\n');
    lines.forEach((part, i) => {
      if (i > 0) this.newLine();
      const shown = part.replace(/\r/g, '');
      if (shown.length === 0) return;
      if (this.line === null) this.newLine();
      this.line.append(shown);
    });
  }

  newLine() {
    this.line = document.createElement('div');
    this.element.append(this.line);
  }
}
