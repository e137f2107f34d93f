// What a screen reader reads of a run: the program's output and the answers
// handed over, as lines of text in a log (role="log", which screen readers
// announce as it grows), each part added once, so that each caption and
// each result is read once. The drawn screen is hidden from them; the end of
// the run is said by the page's status line, not here.
//
// The transcript keeps the first READ_AT_MOST bytes of a flood of output,
// then only its last READ_AT_END bytes, which it adds once the output
// pauses for PAUSE_MS or the run ends, after a line saying how much was
// not read here: a screen reader reads no further usefully, a log of
// megabytes would cost the page more than the screen itself (a long line
// in the page's layout holds its thread), and the result must be read.
import { word } from './words.mjs';

const READ_AT_MOST = 16 * 1024;
const READ_AT_END = 2 * 1024;
const PAUSE_MS = 100;

export class Transcript {
  constructor(element) {
    this.element = element;
    this.begin();
  }

  begin() {
    this.element.replaceChildren();
    this.decoder = new TextDecoder();
    this.size = 0;
    this.held = [];
    this.heldSize = 0;
    this.skipped = 0;
    clearTimeout(this.pause);
    this.pause = null;
    this.line = null;
  }

  // Bytes the program wrote, or a line handed over to it (bytes too). Only
  // what the transcript keeps is decoded: a write may be of many megabytes.
  add(bytes) {
    const room = this.heldSize > 0 ? 0 : READ_AT_MOST - this.size;
    if (room > 0) {
      const kept = bytes.byteLength > room ? bytes.subarray(0, room) : bytes;
      this.size += kept.byteLength;
      this.text(this.decoder.decode(kept, { stream: true }));
      if (kept === bytes) return;
      bytes = bytes.subarray(room);
    }
    // A copy of its end alone: a line handed over is moved to the worker
    // after this.
    const end = Math.max(0, bytes.byteLength - READ_AT_END);
    this.skipped += end;
    this.held.push(bytes.slice(end));
    this.heldSize += bytes.byteLength - end;
    for (let over = this.heldSize - READ_AT_END; over > 0; over = this.heldSize - READ_AT_END) {
      const first = this.held[0];
      const dropped = Math.min(over, first.byteLength);
      if (dropped === first.byteLength) this.held.shift();
      else this.held[0] = first.subarray(dropped);
      this.heldSize -= dropped;
      this.skipped += dropped;
    }
    this.heldAt = performance.now();
    this.pause ??= setTimeout(() => this.paused(), PAUSE_MS);
  }

  paused() {
    this.pause = null;
    const since = performance.now() - this.heldAt;
    if (since >= PAUSE_MS) this.catchUp();
    else this.pause = setTimeout(() => this.paused(), PAUSE_MS - since);
  }

  // What is held, after a word of what was not read; the room starts
  // afresh.
  catchUp() {
    clearTimeout(this.pause);
    this.pause = null;
    if (this.heldSize === 0) return;
    if (this.skipped > 0) {
      this.newLine();
      this.line.textContent = word('transcript-left-out', this.skipped);
      this.line = null;
    }
    this.decoder = new TextDecoder();
    for (const part of this.held) this.text(this.decoder.decode(part, { stream: true }));
    this.held = [];
    this.heldSize = 0;
    this.skipped = 0;
    this.size = 0;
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
