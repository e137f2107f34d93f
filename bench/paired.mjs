// What every script in bench/ reports with its tables: paired runs and their
// ratios, and the machine they ran on.
//
// A ratio of two commands is taken pair by pair: in each turn both run, one
// after the other, and the first of a turn alternates, so that a change of
// the machine's load falls on both alike. A turn's ratio is the ratio of the
// two commands' times in that turn (their medians when a turn holds several
// runs of each); the figure given is the median of the turns' ratios with
// their spread, the least and the greatest. No band tighter than that spread
// is to be read into it.
//
// As a module (node scripts): order, median, band, ratioBand, machine,
// load, asRun.
// From a shell (bench/whole-runs, bench/pointedit-vs-cat):
//
//   node bench/paired.mjs machine
//       "15 cores, load 6.43 4.84 3.33 (1, 5 and 15 min.), commit 1234abc"
//   node bench/paired.mjs load          "6.43 4.84 3.33"
//   node bench/paired.mjs as-run 'RUNS TURNS' bench/whole-runs ARGS...
//       "RUNS=10 bench/whole-runs ARGS...": the settings that were given
//   node bench/paired.mjs hyperfine A B JSON...
//       A's and B's medians in ms over all their runs, and the band of the
//       turns' A / B, tab-separated: "12.34	10.20	1.21 (1.18–1.25)"
//
// In hyperfine's JSON a command named "X/N" is X in turn N; a command
// named "X" is X in the turn of its file (one file a turn).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The order of the commands in turn `turn`: as given, then reversed.
export function order(names, turn) {
  return turn % 2 === 0 ? [...names] : [...names].reverse();
}

export function median(values) {
  if (values.length === 0) throw new Error('the median of no values');
  const sorted = [...values].sort((x, y) => x - y);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export function summary(values) {
  return { median: median(values), min: Math.min(...values), max: Math.max(...values), n: values.length };
}

// "median (least–greatest)" of values, with `digits` decimals.
export function band(values, digits = 2) {
  const { median: m, min, max } = summary(values);
  return `${m.toFixed(digits)} (${min.toFixed(digits)}–${max.toFixed(digits)})`;
}

// The band of a[i] / b[i], each pair a turn.
export function ratioBand(a, b, digits = 2) {
  if (a.length !== b.length || a.length === 0) throw new Error(`${a.length} and ${b.length} turns do not pair`);
  return band(a.map((x, i) => x / b[i]), digits);
}

// The cores this process may run on (as nproc counts them), the load
// averages from /proc/loadavg, and the commit of the worktree.
export function load() {
  try {
    return fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  } catch {
    return 'unknown';
  }
}

export function machine() {
  let commit = 'unknown';
  try {
    const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
    commit = execFileSync('git', ['-C', root, 'rev-parse', '--short', 'HEAD'], { encoding: 'utf8' }).trim();
    const dirty = execFileSync('git', ['-C', root, 'status', '--porcelain', '--untracked-files=no'], { encoding: 'utf8' });
    if (dirty.trim() !== '') commit += ' with changes';
  } catch {
    // not a worktree
  }
  return `${os.availableParallelism()} cores, load ${load()} (1, 5 and 15 min.), commit ${commit}`;
}

// The command line of a script as it was run: the settings of `names`
// given in the environment, the script, its arguments.
export function asRun(names, script, args = []) {
  const settings = names.filter((name) => process.env[name] !== undefined).map((name) => `${name}=${process.env[name]}`);
  return [...settings, script, ...args].join(' ');
}

// Every run of each command in hyperfine's JSON files, by turn:
// { name: Map(turn -> [seconds...]) }.
export function hyperfineTurns(files) {
  const turns = {};
  files.forEach((file, index) => {
    for (const result of JSON.parse(fs.readFileSync(file, 'utf8')).results) {
      const match = /^(.*)\/(\d+)$/.exec(result.command);
      const [name, turn] = match ? [match[1], `${index}/${match[2]}`] : [result.command, `${index}`];
      turns[name] ??= new Map();
      turns[name].set(turn, [...(turns[name].get(turn) ?? []), ...result.times]);
    }
  });
  return turns;
}

// A's and B's medians over all runs, in ms, and the per-turn ratios A / B.
export function hyperfinePair(files, a, b) {
  const turns = hyperfineTurns(files);
  for (const name of [a, b]) if (!turns[name]) throw new Error(`no command ${name} in ${files.join(' ')}`);
  const keys = [...turns[a].keys()].filter((key) => turns[b].has(key));
  const all = (name) => [...turns[name].values()].flat();
  return {
    a: median(all(a)) * 1000,
    b: median(all(b)) * 1000,
    ratios: keys.map((key) => median(turns[a].get(key)) / median(turns[b].get(key))),
  };
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const [command, ...args] = process.argv.slice(2);
  if (command === 'machine') {
    console.log(machine());
  } else if (command === 'as-run' && args.length >= 2) {
    console.log(asRun(args[0].split(' '), args[1], args.slice(2)));
  } else if (command === 'load') {
    console.log(load());
  } else if (command === 'hyperfine' && args.length >= 3) {
    const [a, b, ...files] = args;
    const pair = hyperfinePair(files, a, b);
    console.log(`${pair.a.toFixed(3)}\t${pair.b.toFixed(3)}\t${band(pair.ratios)}`);
  } else {
    console.error('usage: paired.mjs machine | paired.mjs load | paired.mjs as-run NAMES SCRIPT [ARGS...] | paired.mjs hyperfine A B JSON...');
    process.exit(2);
  }
}
