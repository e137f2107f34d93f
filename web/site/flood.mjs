// The cut of a flood of output, as the screen and the transcript make it:
// the first `atMost` bytes since the last catch-up pass at once; of what
// follows, only the last `keptAtEnd` bytes are held and the rest is counted
// as left out; once the output pauses for PAUSE_MS, `paused` is called, for
// its owner to catch up with what is held (take).
export const PAUSE_MS = 100;

export class FloodCut {
  constructor(atMost, keptAtEnd, paused) {
    this.atMost = atMost;
    this.keptAtEnd = keptAtEnd;
    this.paused = paused;
    this.timer = null;
    this.begin();
  }

  // Afresh, for a new run: nothing passed, held or left out.
  begin() {
    this.passed = 0; // passed since the last catch-up
    this.held = []; // the last bytes, while output is left out
    this.heldSize = 0;
    this.skipped = 0; // left out since the last catch-up
    clearTimeout(this.timer);
    this.timer = null;
  }

  // How many bytes more may pass at once: none while anything is held.
  room() {
    return this.heldSize > 0 ? 0 : this.atMost - this.passed;
  }

  // How much of `size` more passes at once, counted as passed.
  pass(size) {
    const count = Math.min(size, this.room());
    this.passed += count;
    return count;
  }

  // Bytes that did not pass: a copy of their end alone is held (the owner
  // may hand the bytes on after this), and the held are kept to their last
  // keptAtEnd bytes.
  hold(bytes) {
    const end = Math.max(0, bytes.byteLength - this.keptAtEnd);
    this.skipped += end;
    this.held.push(bytes.slice(end));
    this.heldSize += bytes.byteLength - end;
    for (let over = this.heldSize - this.keptAtEnd; over > 0; over = this.heldSize - this.keptAtEnd) {
      const first = this.held[0];
      const dropped = Math.min(over, first.byteLength);
      if (dropped === first.byteLength) this.held.shift();
      else this.held[0] = first.subarray(dropped);
      this.heldSize -= dropped;
      this.skipped += dropped;
    }
    this.heldAt = performance.now();
    // One timer, not one a write: a flood comes in thousands of writes.
    this.timer ??= setTimeout(() => this.wait(), PAUSE_MS);
  }

  wait() {
    this.timer = null;
    const since = performance.now() - this.heldAt;
    if (since >= PAUSE_MS) this.paused();
    else this.timer = setTimeout(() => this.wait(), PAUSE_MS - since);
  }

  // What is held, as one array of bytes, and how much was left out before
  // it (null if nothing is held); the room starts afresh.
  take() {
    clearTimeout(this.timer);
    this.timer = null;
    if (this.heldSize === 0) return null;
    const bytes = new Uint8Array(this.heldSize);
    let at = 0;
    for (const part of this.held) {
      bytes.set(part, at);
      at += part.byteLength;
    }
    const taken = { bytes, skipped: this.skipped };
    this.held = [];
    this.heldSize = 0;
    this.skipped = 0;
    this.passed = 0;
    return taken;
  }
}
