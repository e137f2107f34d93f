// The forms of pointedit's comma pass side by side: bench/comma-passes.cpp
// built for this machine with the release build's flags (the scalar, SSE2
// and SSSE3 forms) and for WASI with the wasi build's (the scalar and
// SIMD128 forms, run under node), each timing its forms in alternating
// turns. Prints a Markdown table: each form's median time for a head of
// 1 MiB and of 64 MiB (one symbol in 32 a comma), and the ratios of the
// turns' times, median and range.
//
//   node bench/comma-passes.mjs            TURNS=20 node bench/comma-passes.mjs
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { asRun, load, machine, median, ratioBand } from './paired.mjs';

const here = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const turns = Number(process.env.TURNS ?? 10);
const before = machine();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'comma-passes-'));
try {
  const source = path.join(here, 'bench/comma-passes.cpp');
  const common = ['-std=c++20', '-O3', '-DNDEBUG', '-Wall', '-Wextra', '-Werror', '-I', here];
  const native = path.join(work, 'comma-passes');
  execFileSync('c++', [...common, source, '-o', native]);
  // Compiled and linked apart, as the wasi build does: -O0 at the link runs
  // no wasm-opt of the machine's after it.
  const wasm = path.join(work, 'comma-passes.wasm');
  const target = ['--target=wasm32-wasi', '--sysroot=/usr', '-fno-exceptions'];
  execFileSync('clang++-14', [...target, ...common.map((flag) => (flag === '-O3' ? '-O2' : flag)), '-msimd128', '-c', source,
    '-o', `${wasm}.o`]);
  execFileSync('clang++-14', [...target, '-Wl,--strip-all', '-O0', `${wasm}.o`, '-o', wasm]);

  // times[where][form][bytes] = [ns of turn 0, 1, ...]
  const times = {};
  const run = (where, command, args) => {
    times[where] = {};
    for (const line of execFileSync(command, args, { encoding: 'utf8' }).trim().split('\n')) {
      const [form, bytes, , ns] = line.split(' ');
      ((times[where][form] ??= {})[bytes] ??= []).push(Number(ns));
    }
  };
  run('native', native, [String(turns)]);
  run('node', process.execPath, [path.join(here, 'cmake/wasi-run.mjs'), wasm, String(turns)]);

  const ms = (values) => {
    const m = median(values) / 1e6;
    return m < 1 ? `${(m * 1000).toFixed(0)} µs` : `${m.toFixed(2)} ms`;
  };
  const sizes = [[1 << 20, '1 MiB'], [64 << 20, '64 MiB']];
  console.log(`The comma pass alone, \`${asRun(['TURNS'], 'node bench/comma-passes.mjs')}\` (${turns} alternating turns, each time the median of ` +
    `21 runs for 1 MiB and 3 for 64 MiB), ${before}; at the end, load ${load()}:\n`);
  console.log('| where | head | scalar | SSE2 | SSSE3 | SIMD128 | scalar / fastest | SSE2 / SSSE3 |');
  console.log('|---|---|---|---|---|---|---|---|');
  for (const [where, label] of [['native', `x86-64, ${os.cpus()[0].model.trim()}`], ['node', `wasm32 under node ${process.version}`]]) {
    for (const [bytes, size] of sizes) {
      const of = (form) => times[where][form]?.[bytes];
      const cell = (form) => (of(form) ? ms(of(form)) : '');
      const fastest = ['simd128', 'ssse3', 'sse2'].find((form) => of(form)) ?? 'scalar';
      const sse = of('sse2') && of('ssse3') ? ratioBand(of('sse2'), of('ssse3')) : '';
      console.log(`| ${label} | ${size} | ${cell('scalar')} | ${cell('sse2')} | ${cell('ssse3')} | ${cell('simd128')} | ` +
        `${ratioBand(of('scalar'), of(fastest))} | ${sse} |`);
    }
  }
  console.log('\nEach time is the median over the turns; each ratio the median of the turns\' ratios, and their range.');
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
