// One run of one program, in a worker of its own so that the page stays
// responsive whatever the program computes. WASI comes from
// browser_wasi_shim, with descriptors of this file's own for standard input
// and output. A read that has to wait for the user suspends the program,
// and the worker takes its messages meanwhile: through JSPI
// (WebAssembly.Suspending and WebAssembly.promising), or, for a module that
// the build transformed with Asyncify (engine.mjs chooses which module),
// through its stack unwound out of fd_read and rewound once the line is
// there (asyncify.mjs). A module that reads nothing just runs.
//
// From the page:
//   {start: {module, name, file, slice}}
//                                  a compiled WebAssembly.Module, the
//                                  program's name (its argv[0]), a File for
//                                  standard input (or one that the page
//                                  reads: embedded.mjs) or null for the
//                                  console,
//                                  and, if given, the size of the file's
//                                  slices (the tests make it small)
//   {line: Uint8Array}             console input handed over
//   {end: true}                    the console's input has ended
// To the page:
//   {out: Uint8Array}              bytes the program wrote to standard output
//   {err: Uint8Array}              ... and to standard error
//   {exit: status, waits}          the run has ended with that exit status,
//                                  its reads having waited `waits` times
//   {trap: message}                the engine stopped the program
import { WASI, WASIProcExit, Fd, wasi } from '@bjorn3/browser_wasi_shim';
import { isAsyncified, runAsyncified } from './asyncify.mjs';
import { readableFile } from './embedded.mjs';
import { readyRead } from './ready-read.mjs';

// The status of a program that the engine stopped (a trap: an unreachable
// instruction, a stack that overflowed), as a process that aborts gets it.
const TRAP_STATUS = 134;

// What fd_filestat_get writes: the layout of WASI's filestat, all 64 bytes.
// (The shim's own Filestat puts the three times two to four bytes early.)
function filestat(filetype, size) {
  return {
    write_bytes(view, at) {
      view.setBigUint64(at, 0n, true); // dev
      view.setBigUint64(at + 8, 0n, true); // ino
      view.setUint8(at + 16, filetype);
      view.setBigUint64(at + 24, 1n, true); // nlink
      view.setBigUint64(at + 32, size, true);
      view.setBigUint64(at + 40, 0n, true); // atim
      view.setBigUint64(at + 48, 0n, true); // mtim
      view.setBigUint64(at + 56, 0n, true); // ctim
    },
  };
}

// A character device: what a terminal's descriptors say of themselves.
class CharacterDevice extends Fd {
  fd_fdstat_get() {
    return { ret: wasi.ERRNO_SUCCESS, fdstat: new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0) };
  }

  fd_filestat_get() {
    return { ret: wasi.ERRNO_SUCCESS, filestat: filestat(wasi.FILETYPE_CHARACTER_DEVICE, 0n) };
  }
}

// A terminal: a character device, so the program takes it for a console and
// flushes every statement. What is written goes to the page at once, moved
// rather than copied (the shim hands over a copy of its own). The shim then
// takes the moved buffer's length, 0, for a short write and ends a gathered
// write there; the program writes the rest with the next call.
class TerminalOutput extends CharacterDevice {
  constructor(kind) {
    super();
    this.kind = kind;
  }

  fd_write(data) {
    const nwritten = data.byteLength;
    postMessage({ [this.kind]: data }, [data.buffer]);
    return { ret: wasi.ERRNO_SUCCESS, nwritten };
  }
}

// The console's input: the lines the page hands over, one line a read at
// most, as a terminal gives them; a read of nothing once the input has ended.
class ConsoleInput extends CharacterDevice {
  constructor() {
    super();
    this.lines = [];
    this.at = 0; // bytes of lines[0] already read
    this.ended = false;
    this.wakeUp = null;
  }

  give(line) {
    if (line.byteLength !== 0) this.lines.push(line);
    this.wake();
  }

  end() {
    this.ended = true;
    this.wake();
  }

  wake() {
    const wakeUp = this.wakeUp;
    this.wakeUp = null;
    wakeUp?.();
  }

  // Whether a read would have to wait for the user.
  waits() {
    return this.lines.length === 0 && !this.ended;
  }

  // A promise of the next line or of the end.
  arrival() {
    return new Promise((resolve) => {
      this.wakeUp = resolve;
    });
  }

  fd_read(size) {
    if (this.lines.length === 0) return { ret: wasi.ERRNO_SUCCESS, data: new Uint8Array(0) };
    const line = this.lines[0];
    const n = Math.min(size, line.byteLength - this.at);
    const data = line.subarray(this.at, this.at + n);
    this.at += n;
    if (this.at === line.byteLength) {
      this.lines.shift();
      this.at = 0;
    }
    return { ret: wasi.ERRNO_SUCCESS, data };
  }

  fd_seek() {
    return { ret: wasi.ERRNO_SPIPE, offset: 0n };
  }

  fd_tell() {
    return { ret: wasi.ERRNO_SPIPE, offset: 0n };
  }
}

// A file chosen in the page as standard input: a regular file, read where it
// lies, a slice of at most SLICE bytes at a time, and never all at once into
// the worker's memory. A read of the program's is served from the slice
// held.
//
// Where a read can wait (JSPI, or Asyncify: begin(true)), the browser reads
// the next AHEAD slices side by side while the program works, from before
// the program starts, and a read that needs a slice before it is there waits
// for it. The browser reads several slices of a file at once nearly as fast
// as one. Where a read cannot wait, or a read ahead failed, the slice is read
// there and then (FileReaderSync). Each read costs about a millisecond
// besides its bytes, so the slices are large: read 256 KiB at a time, one
// read for each of the program's, a 64 MiB file took three times as long in
// the page as under node. At most AHEAD + 1 slices are held (40 MiB), and
// the reads ahead that a seek left on their way until they end.
const SLICE = 8 * 1024 * 1024;
const AHEAD = 4;
const NOTHING = new Uint8Array(0);

class FileInput extends Fd {
  constructor(file, slice) {
    super();
    this.file = file;
    this.slice = Number.isSafeInteger(slice) && slice > 0 ? slice : SLICE;
    this.canWait = false;
    this.reader = null;
    this.position = 0;
    // The slice held: the file's bytes from `held` on.
    this.held = 0;
    this.bytes = NOTHING;
    // The slices being read ahead, in the file's order, one after another:
    // {from, bytes (null until read), failed, ready (a promise of either)}.
    this.ahead = [];
  }

  // The run's start: whether its reads can wait.
  begin(canWait) {
    this.canWait = canWait;
    this.readAhead(0);
  }

  holds() {
    const at = this.position - this.held;
    return at >= 0 && at < this.bytes.byteLength;
  }

  // Reads ahead from `from` on, AHEAD slices in all.
  readAhead(from) {
    if (!this.canWait) return;
    if (this.ahead[0]?.from !== from) this.ahead = [];
    let next = this.ahead.length === 0 ? from : this.ahead.at(-1).to;
    while (this.ahead.length < AHEAD && next < this.file.size) {
      const slice = { from: next, to: Math.min(this.file.size, next + this.slice), bytes: null, failed: false };
      slice.ready = this.file
        .slice(slice.from, slice.to)
        .arrayBuffer()
        .then(
          (buffer) => {
            slice.bytes = new Uint8Array(buffer);
          },
          () => {
            slice.failed = true;
          },
        );
      this.ahead.push(slice);
      next = slice.to;
    }
  }

  // Whether the next read would have to wait for its slice.
  waits() {
    if (!this.canWait || this.holds() || this.position >= this.file.size) return false;
    this.readAhead(this.position);
    return this.ahead[0].bytes === null && !this.ahead[0].failed;
  }

  // A promise of the moment it need not.
  arrival() {
    return this.ahead[0].ready;
  }

  fd_read(size) {
    if (!this.holds()) {
      // The old slice let go before the next one is read.
      this.bytes = NOTHING;
      if (this.position >= this.file.size) return { ret: wasi.ERRNO_SUCCESS, data: NOTHING };
      const first = this.ahead[0]?.from === this.position ? this.ahead.shift() : null;
      if (first?.bytes) {
        this.bytes = first.bytes;
      } else {
        this.reader ??= new FileReaderSync();
        const end = first?.to ?? Math.min(this.file.size, this.position + this.slice);
        this.bytes = new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(this.position, end)));
      }
      this.held = this.position;
      this.readAhead(this.held + this.bytes.byteLength);
    }
    const at = this.position - this.held;
    const data = this.bytes.subarray(at, at + Math.min(size, this.bytes.byteLength - at));
    this.position += data.byteLength;
    return { ret: wasi.ERRNO_SUCCESS, data };
  }

  fd_seek(offset, whence) {
    const from = { [wasi.WHENCE_SET]: 0, [wasi.WHENCE_CUR]: this.position, [wasi.WHENCE_END]: this.file.size }[whence];
    const to = from === undefined ? -1 : from + Number(offset);
    if (to < 0) return { ret: wasi.ERRNO_INVAL, offset: 0n };
    this.position = to;
    return { ret: wasi.ERRNO_SUCCESS, offset: BigInt(to) };
  }

  fd_tell() {
    return { ret: wasi.ERRNO_SUCCESS, offset: BigInt(this.position) };
  }

  fd_fdstat_get() {
    return { ret: wasi.ERRNO_SUCCESS, fdstat: new wasi.Fdstat(wasi.FILETYPE_REGULAR_FILE, 0) };
  }

  fd_filestat_get() {
    return { ret: wasi.ERRNO_SUCCESS, filestat: filestat(wasi.FILETYPE_REGULAR_FILE, BigInt(this.file.size)) };
  }
}

let input = null;

const readsFrom = (module) => WebAssembly.Module.imports(module).some(({ name }) => name === 'fd_read');

// Runs the module's _start to its end, a read from the console waiting for
// a line, or the end, without holding the worker.
// A read returns at once when its bytes are there, and waits (suspends or
// unwinds) only when they are not: `waits` counts those.
let waits = 0;
async function start(module, shim) {
  const readNow = shim.wasiImport.fd_read;
  const mustWait = (fd) => {
    const must = fd === 0 && input.waits?.() === true;
    if (must) waits += 1;
    return must;
  };
  if (isAsyncified(module)) {
    input.begin?.(true);
    await runAsyncified(module, shim, { mustWait, arrival: () => input.arrival() });
    return;
  }
  const imports = { ...shim.wasiImport };
  const suspends =
    readsFrom(module) && typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';
  input.begin?.(suspends);
  if (!suspends) {
    // Only a file, or input already there: nothing can wait here.
    imports.fd_read = (fd, iovs, count, done) => {
      if (mustWait(fd)) throw new Error('this module cannot wait for input in this browser');
      return readNow(fd, iovs, count, done);
    };
  } else {
    imports.fd_read = readyRead({
      ready: (fd) => !mustWait(fd),
      now: readNow,
      wait: (fd, iovs, count, done) => input.arrival().then(() => readNow(fd, iovs, count, done)),
    });
  }
  const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: imports });
  shim.inst = instance;
  if (suspends) await WebAssembly.promising(instance.exports._start)();
  else instance.exports._start();
}

async function run({ module, name, file, slice }) {
  input = file ? new FileInput(readableFile(file), slice) : new ConsoleInput();
  waits = 0;
  const shim = new WASI([name], [], [input, new TerminalOutput('out'), new TerminalOutput('err')]);
  let status;
  try {
    await start(module, shim);
    status = 0;
  } catch (error) {
    if (!(error instanceof WASIProcExit)) {
      postMessage({ trap: String(error?.message ?? error) });
      status = TRAP_STATUS;
    } else {
      status = error.code;
    }
  }
  postMessage({ exit: status, waits });
}

onmessage = ({ data }) => {
  if (data.start) run(data.start);
  else if (data.line) input?.give?.(data.line);
  else if (data.end) input?.end?.();
};
