// pointedit.wasm under node's WASI, as the page's file runs are timed
// against it (bench/file-runs.mjs, web/tests/browser.test.mjs): the file as
// standard input, the output to a file, the module compiled first. Gives
// node's process time from its start to its end, and within it the time of
// instantiating the compiled module and running it.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';

const NODE_RUN = `
import fs from 'node:fs';
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');
const module = await WebAssembly.compile(fs.readFileSync(process.argv.at(-1)));
const started = performance.now();
const wasi = new WASI({ version: 'preview1', args: ['pointedit'], returnOnExit: true });
const status = wasi.start(await WebAssembly.instantiate(module, wasi.getImportObject()));
fs.writeSync(2, JSON.stringify({ ms: performance.now() - started, status }));
`;

// The run of `wasm` on `file`, written to `out`: {process, ms, status}
// (ms: the run within the process; status: the program's, 0). Throws if
// node or the program fails.
export function underNode(wasm, file, out) {
  const input = fs.openSync(file, 'r');
  const output = fs.openSync(out, 'w');
  const started = performance.now();
  const run = spawnSync(process.execPath, ['--no-turbo-fast-api-calls', '--input-type=module', '-e', NODE_RUN, wasm], { stdio: [input, output, 'pipe'] });
  const ms = performance.now() - started;
  fs.closeSync(input);
  fs.closeSync(output);
  if (run.status !== 0) throw new Error(`node: status ${run.status} ${run.signal} ${run.error ?? ''} ${run.stderr}`);
  const result = { ...JSON.parse(run.stderr.toString().trim().split('\n').at(-1)), process: ms };
  if (result.status !== 0) throw new Error(`node: pointedit's exit status ${result.status}`);
  return result;
}
