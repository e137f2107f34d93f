// What a screen reader reads of a run: the program's output and the answers
// handed over, as lines of text in a log (role="log", which screen readers
// announce as it grows), each part added once, so that each caption and
// each result is read once. The drawn screen is hidden from them; the end of
// the run is said by the page's status line, not here.
//
// The transcript keeps the first READ_AT_MOST bytes of a run and then
// says where the rest is: a screen reader reads no further usefully, and a
// log of megabytes would cost the page more than the screen itself.
import { word } from './words.mjs';

const READ_AT_MOST = 256 * 1024;

export class Transcript {
  constructor(element) {
    this.element = element;
    this.begin();
  }

  begin() {
    this.element.replaceChildren();
    this.decoder = new TextDecoder();
    this.size = 0;
    this.cut = false;
    this.line = null;
  }

  // Bytes the program wrote, or a line handed over to it (bytes too). Only
  // what the transcript keeps is decoded: a write may be of many megabytes.
  add(bytes) {
    if (this.cut) return;
    const room = READ_AT_MOST - this.size;
    const kept = bytes.byteLength > room ? bytes.subarray(0, room) : bytes;
    this.size += kept.byteLength;
    this.text(this.decoder.decode(kept, { stream: true }));
    if (kept !== bytes) {
      this.cut = true;
      this.newLine();
      this.line.textContent = word('transcript-cut');
    }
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
