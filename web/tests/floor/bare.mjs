// The browser's floor of the start-up time: a module of the site's
// (bare.html#NAME runs programs/NAME.wasm; floor.wasm when no name is given)
// fetched, compiled and run on the page's own thread, with no worker, no
// WASI shim and no terminal. Its WASI is the least the module needs: what it
// writes goes into the page's <pre>, and its reads get the end of the input.
const output = document.getElementById('output');
const name = decodeURIComponent(location.hash.slice(1)) || 'floor';
const module = await WebAssembly.compileStreaming(fetch(`../programs/${name}.wasm`));
let memory = null;
const iovecs = (at, count) =>
  Array.from({ length: count }, (_, i) => {
    const view = new DataView(memory.buffer);
    return new Uint8Array(memory.buffer, view.getUint32(at + 8 * i, true), view.getUint32(at + 8 * i + 4, true));
  });
const done = (at, n) => {
  new DataView(memory.buffer).setUint32(at, n, true);
  return 0;
};
class Exit extends Error {}
const calls = {
  fd_write(fd, at, count, written) {
    const parts = iovecs(at, count);
    output.textContent += parts.map((part) => String.fromCharCode(...part)).join('');
    return done(written, parts.reduce((sum, part) => sum + part.byteLength, 0));
  },
  fd_read: (fd, at, count, read) => done(read, 0),
  proc_exit(status) {
    throw new Exit(String(status));
  },
};
// Whatever else wasi-libc's start asks for succeeds doing nothing.
const wasi = new Proxy(calls, { get: (own, name) => own[name] ?? (() => 0) });
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi });
memory = instance.exports.memory;
try {
  instance.exports._start();
} catch (error) {
  if (!(error instanceof Exit)) throw error;
}
