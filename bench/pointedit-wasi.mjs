// Times pointedit.wasm editing one long line under node's WASI against the
// floor for the same job (bench/pointedit-floor-wasi.c, built here with the
// wasi build's compiler and flags), in turns that alternate the two, and
// prints a Markdown table: the medians of each with their range, and the
// median of the paired ratios with theirs. Both outputs are checked to be
// the same bytes first.
//
//   node bench/pointedit-wasi.mjs [WASI_BIN_DIR]     (default: build/wasi/bin)
//   SIZE_MB=64 TURNS=5 node bench/pointedit-wasi.mjs
//
// The line is SIZE_MB MiB (default 256) of letters, digits, commas and 3s,
// its first point after 16 bytes (the 3-to-+ pass runs over nearly all of
// it), and its LF, read from a file.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const here = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const bin = process.argv[2] ?? path.join(here, 'build/wasi/bin');
const sizeMiB = Number(process.env.SIZE_MB ?? 256);
const turns = Number(process.env.TURNS ?? 10);
const runner = path.join(here, 'cmake/wasi-run.mjs');
const pointedit = path.join(bin, 'pointedit.wasm');
if (!fs.existsSync(pointedit)) {
  console.error(`no ${pointedit}: build the wasi preset first`);
  process.exit(1);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pointedit-wasi-'));
try {
  // Compiled and linked apart, as the wasi build does: the link's -O0 (no
  // wasm-opt from the machine after it) must not reach the compile.
  const floor = path.join(work, 'floor.wasm');
  const object = path.join(work, 'floor.o');
  const target = ['--target=wasm32-wasi', '--sysroot=/usr'];
  execFileSync('clang-14', [...target, '-O2', '-msimd128', '-Wall', '-Wextra', '-Werror', '-I', here, '-c',
    path.join(here, 'bench/pointedit-floor-wasi.c'), '-o', object]);
  execFileSync('clang-14', [...target, '-Wl,--strip-all', '-O0', object, '-o', floor]);

  const line = path.join(work, 'line.txt');
  const unit = Buffer.from('3,1.4,1,5.9,2,6.5,3,5a'.repeat(Math.ceil((1 << 20) / 23)).slice(0, 1 << 20), 'latin1');
  const fd = fs.openSync(line, 'w');
  fs.writeSync(fd, Buffer.from('1,2,3,4,5,6,7,8.', 'latin1'));
  for (let written = 16; written + unit.length <= sizeMiB << 20; written += unit.length) fs.writeSync(fd, unit);
  fs.writeSync(fd, Buffer.from('\n'));
  fs.closeSync(fd);

  const run = (module, capture) => {
    const input = fs.openSync(line, 'r');
    const started = process.hrtime.bigint();
    const result = spawnSync(process.execPath, [runner, module], {
      stdio: [input, capture ? 'pipe' : 'ignore', 'inherit'],
      maxBuffer: 2 ** 31 - 1,
    });
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    fs.closeSync(input);
    if (result.status !== 0) throw new Error(`${module} ended with ${result.status}`);
    return { ms, out: result.stdout };
  };
  const a = run(pointedit, true).out;
  const b = run(floor, true).out;
  if (!a.equals(b)) throw new Error('pointedit.wasm and the floor write different bytes');

  const times = { pointedit: [], floor: [] };
  for (let turn = 0; turn < turns; turn += 1) {
    // Alternate which goes first, so that neither always follows the other.
    const order = turn % 2 === 0 ? ['pointedit', 'floor'] : ['floor', 'pointedit'];
    for (const name of order) times[name].push(run(name === 'pointedit' ? pointedit : floor, false).ms);
  }
  const median = (values) => {
    const sorted = [...values].sort((x, y) => x - y);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  };
  const range = (values) => `${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)}`;
  const ratios = times.pointedit.map((t, i) => t / times.floor[i]);
  const spread = `${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)}`;
  console.log(`pointedit.wasm against its floor under node ${process.version}, a ${sizeMiB} MiB line from a file, ` +
    `${turns} alternating turns, ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}:\n`);
  console.log('| pointedit.wasm | floor | pointedit / floor |');
  console.log('|---|---|---|');
  console.log(`| ${median(times.pointedit).toFixed(0)} ms (${range(times.pointedit)}) | ` +
    `${median(times.floor).toFixed(0)} ms (${range(times.floor)}) | ${median(ratios).toFixed(2)} (${spread}) |`);
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
