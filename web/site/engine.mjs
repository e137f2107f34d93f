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
import { EMBEDDED, embeddedFile } from './embedded.mjs';

export const jspi = typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';

// The module `file` of the site (programs/...), from the folder `base` (a
// URL), or from the page itself where it holds the site whole.
async function compileFrom(file, base, name, fetched = undefined) {
  if (EMBEDDED) {
    const bytes = embeddedFile(file);
    if (bytes === null) throw new Error(`there is no program ${name} here`);
    return WebAssembly.compile(bytes);
  }
  const response = await (fetched ?? fetch(new URL(file, base)));
  if (!response.ok) throw new Error(`there is no program ${name} here (${response.status})`);
  return WebAssembly.compile(await response.arrayBuffer());
}

const reads = (module) =>
  WebAssembly.Module.imports(module).some(({ module: from, name }) => from === 'wasi_snapshot_preview1' && name === 'fd_read');

// The compiled module that this browser runs of the program `name`, from
// the folder `base` (a URL); `fetched`, if given, is the fetch of the
// module as built, already under way.
export async function programModule(name, base, fetched = undefined) {
  const module = await compileFrom(`programs/${name}.wasm`, base, name, fetched);
  if (jspi || !reads(module)) return module;
  return compileFrom(`programs/${name}.asyncify.wasm`, base, name);
}
