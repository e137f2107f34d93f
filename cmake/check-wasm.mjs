// Checks a WASI program as it is shipped to a runtime or a browser:
//
//   node cmake/check-wasm.mjs PROGRAM.wasm MAX_BYTES
//
// at most MAX_BYTES long, a WASI command (it exports _start and its
// memory), and nothing imported but WASI's own calls: no library of a
// toolchain's or a page's is needed to run it.
import { readFileSync, writeSync } from 'node:fs';

const [path, max] = process.argv.slice(2);
const bytes = readFileSync(path);
const problems = [];
if (bytes.length > Number(max)) problems.push(`${bytes.length} bytes, more than ${max}`);
const module = new WebAssembly.Module(bytes);
const exports = WebAssembly.Module.exports(module).map((e) => `${e.name} (${e.kind})`);
for (const wanted of ['_start (function)', 'memory (memory)']) {
  if (!exports.includes(wanted)) problems.push(`no export ${wanted}`);
}
const imports = WebAssembly.Module.imports(module);
for (const i of imports) {
  if (i.module !== 'wasi_snapshot_preview1') problems.push(`imports ${i.module}.${i.name}`);
}
const report = `${path}: ${bytes.length} bytes; imports ${imports.map((i) => i.name).join(' ')}\n`;
writeSync(problems.length ? 2 : 1, report + problems.map((p) => `  ${p}\n`).join(''));
process.exit(problems.length ? 1 : 0);
