// Times pointedit.wasm editing one long line under node's WASI against the
// floor for the same job (bench/pointedit-floor-wasi.c, built here with the
// wasi build's compiler and flags), in turns that alternate the two, and
// prints a Markdown table: the medians of each with their range, and the
// median of the paired ratios with theirs (bench/paired.mjs). Both outputs
// are checked to be the same bytes first. The target: pointedit.wasm at most
// 1.2 times the floor.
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
import { asRun, band, load, machine, median, order, ratioBand } from './paired.mjs';

const here = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const bin = process.argv[2] ?? path.join(here, 'build/wasi/bin');
const sizeMiB = Number(process.env.SIZE_MB ?? 256);
const turns = Number(process.env.TURNS ?? 10);
const limit = 1.2;
const before = machine();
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
    for (const name of order(['pointedit', 'floor'], turn)) {
      times[name].push(run(name === 'pointedit' ? pointedit : floor, false).ms);
    }
  }
  const ms = (values) => band(values, 0).replace(/ \(/, ' ms (');
  console.log(`pointedit.wasm against its floor, \`${asRun(['SIZE_MB', 'TURNS'], 'node bench/pointedit-wasi.mjs', process.argv.slice(2))}\` under node ${process.version}: a ${sizeMiB} MiB ` +
    `line from a file, the wall time of the whole run, ${turns} turns alternating which goes first; ${before}; ` +
    `at the end, load ${load()}:\n`);
  console.log('| pointedit.wasm | floor | pointedit / floor |');
  console.log('|---|---|---|');
  console.log(`| ${ms(times.pointedit)} | ${ms(times.floor)} | ${ratioBand(times.pointedit, times.floor)} |`);
  const ratios = times.pointedit.map((t, i) => t / times.floor[i]);
  const over = ratios.filter((r) => r > limit).length;
  console.log(`\nThe target, at most ${limit} times the floor, is ${median(ratios) <= limit ? 'met' : 'missed'} by the median ` +
    `of the turns, ${over === 0 ? 'and in every turn' : `and missed in ${over} of the ${turns} turns`}.`);
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
