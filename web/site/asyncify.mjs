// A module transformed by Asyncify (the build's programs/NAME.asyncify.wasm)
// waits for input without JSPI: where fd_read would have to wait, the import
// starts an unwind and returns; every function on the way out saves its
// locals and returns, and _start returns to us. Once the line is there we
// start a rewind and call _start again: each function takes its locals back
// and calls on, down to fd_read, which is now called a second time, stops
// the rewind and reads.
//
// The saved stack lives in the module's own memory, in the bytes below
// 1024 that the linker leaves to no data (its data starts at 1024, and
// only a null pointer points lower): 8 bytes of Asyncify's own (where the
// saved stack is at, where it must end) and the rest for the stack.
// Asyncify traps rather than writing past the end.
const DATA = 16;
const DATA_END = 1024;

// asyncify_get_state
const UNWINDING = 1;
const REWINDING = 2;

export const isAsyncified = (module) =>
  WebAssembly.Module.exports(module).some(({ name }) => name === 'asyncify_start_unwind');

// Runs the module's _start to its end. mustWait(fd): whether a read of fd
// would have to wait; arrival(): a promise of the moment it need not.
export async function runAsyncified(module, shim, { mustWait, arrival }) {
  const readNow = shim.wasiImport.fd_read;
  let exports = null;
  let waiting = null;
  const fd_read = (fd, iovs, count, done) => {
    if (exports.asyncify_get_state() === REWINDING) exports.asyncify_stop_rewind();
    if (!mustWait(fd)) return readNow(fd, iovs, count, done);
    const view = new DataView(exports.memory.buffer);
    view.setUint32(DATA, DATA + 8, true);
    view.setUint32(DATA + 4, DATA_END, true);
    waiting = arrival();
    exports.asyncify_start_unwind(DATA);
    return 0; // not seen: the unwind drops it
  };
  const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: { ...shim.wasiImport, fd_read } });
  exports = instance.exports;
  shim.inst = instance;
  for (;;) {
    exports._start();
    if (exports.asyncify_get_state() !== UNWINDING) return;
    exports.asyncify_stop_unwind();
    await waiting;
    waiting = null;
    exports.asyncify_start_rewind(DATA);
  }
}
