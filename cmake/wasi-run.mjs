// Runs a WASI program (a .wasm module) under node's WASI, on this process's
// standard input, output and error, with its arguments and environment:
//
//   node cmake/wasi-run.mjs PROGRAM.wasm [ARGUMENTS...]
//
// The exit status is the program's (proc_exit, or 0 when _start returns).
// A program that traps (an abort, an unreachable instruction, a stack that
// overflows) ends with 134, the status of a process that aborts, and its
// error on standard error. Needs node 18 or later.
//
// The build uses it as the emulator of its WASI programs and tests, and the
// end-to-end tests put it in front of every program they start.
import { writeSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import v8 from 'node:v8';

// `process` is node's global, and standard error is written with writeSync:
// importing node:process, or process.stderr, would make node's streams on
// the descriptors, which puts them into non-blocking mode.
const [path, ...args] = process.argv.slice(2);
if (path === undefined) {
  writeSync(2, 'usage: wasi-run.mjs PROGRAM.wasm [ARGUMENTS...]\n');
  process.exit(2);
}

// A write past the file-size limit is refused (EFBIG) and the program
// reports it, as a program of the system's own does: the signal that would
// end the process instead is taken and dropped.
process.on('SIGXFSZ', () => {});

// node says on standard error that its WASI is experimental, at every run.
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');
// V8's fast calls into node's WASI keep the program's memory as it was
// before the program grew it (node 20), and node then crashes on its way
// out; the ordinary calls look the memory up at each call.
v8.setFlagsFromString('--no-turbo-fast-api-calls');

const wasi = new WASI({
  version: 'preview1',
  args: [path, ...args],
  env: process.env,
  returnOnExit: true,
});

let status;
try {
  const module = await WebAssembly.compile(await readFile(path));
  const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
  status = wasi.start(instance);
} catch (error) {
  writeSync(2, `${path}: ${error instanceof WebAssembly.RuntimeError ? 'trap: ' : ''}${error.message}\n`);
  status = error instanceof WebAssembly.RuntimeError ? 134 : 125;
}
process.exit(status);
