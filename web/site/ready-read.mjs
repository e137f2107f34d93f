// A read that returns at once when its bytes are there. A program's fd_read
// import that is a WebAssembly.Suspending function suspends at every call,
// even one that returns a plain value: the program resumes only at the next
// microtask. So the program imports instead the fd_read of a small module of
// its own, which asks ready(fd) first: if the bytes are there, it calls now()
// (a plain import: no suspension); only if not, wait() (the Suspending one).
// The module, as text:
//
//   (module
//     (import "read" "ready" (func $ready (param i32) (result i32)))
//     (import "read" "now" (func $now (param i32 i32 i32 i32) (result i32)))
//     (import "read" "wait" (func $wait (param i32 i32 i32 i32) (result i32)))
//     (func (export "fd_read") (param i32 i32 i32 i32) (result i32)
//       (if (result i32) (call $ready (local.get 0))
//         (then (call $now (local.get 0) (local.get 1) (local.get 2) (local.get 3)))
//         (else (call $wait (local.get 0) (local.get 1) (local.get 2) (local.get 3))))))
const BYTES = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  // types: 0 (i32 i32 i32 i32) -> i32, 1 (i32) -> i32
  0x01, 0x0e, 0x02, 0x60, 0x04, 0x7f, 0x7f, 0x7f, 0x7f, 0x01, 0x7f, 0x60, 0x01, 0x7f, 0x01, 0x7f,
  // imports: read.ready (type 1), read.now and read.wait (type 0)
  0x02, 0x25, 0x03,
  0x04, 0x72, 0x65, 0x61, 0x64, 0x05, 0x72, 0x65, 0x61, 0x64, 0x79, 0x00, 0x01,
  0x04, 0x72, 0x65, 0x61, 0x64, 0x03, 0x6e, 0x6f, 0x77, 0x00, 0x00,
  0x04, 0x72, 0x65, 0x61, 0x64, 0x04, 0x77, 0x61, 0x69, 0x74, 0x00, 0x00,
  // one function of type 0, exported as fd_read (function 3)
  0x03, 0x02, 0x01, 0x00,
  0x07, 0x0b, 0x01, 0x07, 0x66, 0x64, 0x5f, 0x72, 0x65, 0x61, 0x64, 0x00, 0x03,
  // its body
  0x0a, 0x20, 0x01, 0x1e, 0x00,
  0x20, 0x00, 0x10, 0x00, 0x04, 0x7f,
  0x20, 0x00, 0x20, 0x01, 0x20, 0x02, 0x20, 0x03, 0x10, 0x01,
  0x05,
  0x20, 0x00, 0x20, 0x01, 0x20, 0x02, 0x20, 0x03, 0x10, 0x02,
  0x0b, 0x0b,
]);

let module = null;

// The fd_read for a program: ready(fd) says whether the read can be done
// now; now(...) does it; wait(...) returns a promise of it done (it is
// wrapped here as WebAssembly.Suspending).
export function readyRead({ ready, now, wait }) {
  module ??= new WebAssembly.Module(BYTES);
  const read = { ready: (fd) => (ready(fd) ? 1 : 0), now, wait: new WebAssembly.Suspending(wait) };
  return new WebAssembly.Instance(module, { read }).exports.fd_read;
}
