// The site's Asyncify modules under node, without a browser: the worker's
// own WASI descriptors are not here, but the site's unwind and rewind
// (asyncify.mjs) and its WASI shim are, with a console whose every line
// arrives only after the program has asked for it. Each dialogue gives the
// bytes and status of this machine's build; and each module leaves the
// bytes where asyncify.mjs keeps the saved stack (below 1024) to no data and
// no stack.
//
//   node --test asyncify.test.mjs   (WEB_SITE: the built site;
//                                    WEB_NATIVE: this machine's programs)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const SITE = process.env.WEB_SITE;
const NATIVE = process.env.WEB_NATIVE;
const { WASI, WASIProcExit, Fd } = await import('@bjorn3/browser_wasi_shim');
const { isAsyncified, runAsyncified } = await import('../site/asyncify.mjs');

const SAVED_STACK_END = 1024;

// The answers of each dialogue, one line a read, as a console gives them.
const DIALOGUES = [
  ['kopecks', ['105\r\n']],
  ['ratiosum', ['2\r\n', '3\r\n']],
  ['ratiosum', ['-2.5e-1\r\n', '4\r\n']],
  ['factorial', ['17\r\n']],
  ['factorial', ['2.5\r\n']],
  ['pointedit', ['1,234.5363\r\n']],
  ['bitdecode', ['2a0x000000\r\n']],
  // The input ends (a read of nothing) after a wait.
  ['kopecks', []],
];

class Console extends Fd {
  constructor(lines) {
    super();
    this.lines = lines.map((line) => new TextEncoder().encode(line));
    this.ready = [];
    this.waits = 0;
  }

  mustWait(fd) {
    return fd === 0 && this.ready.length === 0 && this.waits <= this.lines.length;
  }

  // The next line, or the end, a moment after the program asked.
  arrival() {
    this.waits += 1;
    return new Promise((resolve) =>
      setTimeout(() => {
        const line = this.lines[this.waits - 1];
        if (line) this.ready.push(line);
        resolve();
      }, 1),
    );
  }

  fd_read() {
    return { ret: 0, data: this.ready.shift() ?? new Uint8Array(0) };
  }
}

class Output extends Fd {
  constructor() {
    super();
    this.parts = [];
  }

  fd_write(data) {
    this.parts.push(Buffer.from(data));
    return { ret: 0, nwritten: data.byteLength };
  }
}

for (const [name, lines] of DIALOGUES) {
  test(`${name}.asyncify.wasm: ${JSON.stringify(lines)}, each line after a wait, gives the bytes and status of this machine's build`, async () => {
    const module = new WebAssembly.Module(fs.readFileSync(path.join(SITE, 'programs', `${name}.asyncify.wasm`)));
    assert.ok(isAsyncified(module));
    const input = new Console(lines);
    const out = new Output();
    const shim = new WASI([name], [], [input, out, new Output()]);
    let status = 0;
    try {
      await runAsyncified(module, shim, { mustWait: (fd) => input.mustWait(fd), arrival: () => input.arrival() });
    } catch (error) {
      if (!(error instanceof WASIProcExit)) throw error;
      status = error.code;
    }
    const reference = spawnSync(path.join(NATIVE, name), { input: lines.join('') });
    const mask = (bytes) => bytes.toString('latin1').replace(/(Runtime error +\d+ at )[0-9A-F]{8}/g, '$1########');
    assert.equal(mask(Buffer.concat(out.parts)), mask(reference.stdout));
    assert.equal(status, reference.status);
    // A wait for each line; the program reads no more than its answers,
    // and with none it waits once, for the end.
    assert.equal(input.waits, Math.max(lines.length, 1));
  });
}

// The module's data segments (their offsets, constant) and its first global
// (the stack pointer, which the linker gives its initial value), read from
// the binary.
function layout(bytes) {
  let at = 8;
  const byte = () => bytes[at++];
  const leb = () => {
    let value = 0;
    let shift = 0;
    for (;;) {
      const b = byte();
      value += (b & 0x7f) * 2 ** shift;
      shift += 7;
      if (b < 0x80) return value;
    }
  };
  const sleb = () => {
    let value = 0;
    let shift = 0;
    let b;
    do {
      b = byte();
      value |= (b & 0x7f) << shift;
      shift += 7;
    } while (b >= 0x80);
    return shift < 32 && b & 0x40 ? value | (-1 << shift) : value;
  };
  const constant = () => {
    assert.equal(byte(), 0x41, 'an i32.const');
    const value = sleb();
    assert.equal(byte(), 0x0b);
    return value;
  };
  const segments = [];
  let stackPointer = null;
  while (at < bytes.length) {
    const id = byte();
    const size = leb();
    const end = at + size;
    if (id === 6 && stackPointer === null) {
      leb(); // count
      byte(); // i32
      byte(); // mutable
      stackPointer = constant();
    } else if (id === 11) {
      for (let count = leb(); count > 0; count -= 1) {
        assert.equal(leb(), 0, 'an active segment of memory 0');
        const offset = constant();
        const length = leb();
        segments.push({ offset, length });
        at += length;
      }
    }
    at = end;
  }
  return { segments, stackPointer };
}

test('every Asyncify module leaves the bytes below 1024 to no data and no stack', () => {
  const modules = fs.readdirSync(path.join(SITE, 'programs')).filter((file) => file.endsWith('.asyncify.wasm'));
  assert.equal(modules.length, 5);
  for (const file of modules) {
    const { segments, stackPointer } = layout(fs.readFileSync(path.join(SITE, 'programs', file)));
    assert.ok(segments.length > 0, `${file}: no data`);
    const lowest = Math.min(...segments.map(({ offset }) => offset));
    const dataEnd = Math.max(...segments.map(({ offset, length }) => offset + length));
    assert.ok(lowest >= SAVED_STACK_END, `${file}: data at ${lowest}`);
    // The stack lies above the data (it grows down towards it), not first.
    assert.ok(stackPointer > dataEnd, `${file}: the stack starts at ${stackPointer}, the data ends at ${dataEnd}`);
  }
});
