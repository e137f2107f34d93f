// Which module of a program this browser runs. A program that reads waits
// for the user inside fd_read; the engine lets it wait in one of two ways:
//
// - JSPI (WebAssembly.Suspending and WebAssembly.promising), where the
//   browser has it: programs/NAME.wasm, the module as built.
// - Asyncify elsewhere: programs/NAME.asyncify.wasm, the same module
//   transformed by the build so that it can unwind its stack out of fd_read
//   and rewind it later (run.mjs drives it).
//
// A program that reads nothing needs neither, and has no second module: the
// module as built tells which it is, by its imports.

export const jspi = typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';

async function compileFrom(name, fetched) {
  const response = await fetched;
  if (!response.ok) throw new Error(`there is no program ${name} here (${response.status})`);
  return WebAssembly.compile(await response.arrayBuffer());
}

const reads = (module) =>
  WebAssembly.Module.imports(module).some(({ module: from, name }) => from === 'wasi_snapshot_preview1' && name === 'fd_read');

// The compiled module that this browser runs of the program `name`, from
// the folder `base` (a URL); `fetched`, if given, is the fetch of the
// module as built, already under way; `load(url)`, if given, what stands
// for fetch (a promise of a Response).
export async function programModule(name, base, fetched = undefined, load = fetch) {
  const module = await compileFrom(name, fetched ?? load(new URL(`programs/${name}.wasm`, base)));
  if (jspi || !reads(module)) return module;
  return compileFrom(name, load(new URL(`programs/${name}.asyncify.wasm`, base)));
}
