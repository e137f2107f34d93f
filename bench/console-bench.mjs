// The console layer's micro benchmarks (console_bench, Google Benchmark) in
// turns, as a Markdown table: each benchmark's rate, the median over the
// turns with their range. With BEFORE, the console_bench of another build
// runs in the same turns, first one and then the other, alternating, and the
// table gives the ratio of the two rates turn by turn (bench/paired.mjs).
//
//   node bench/console-bench.mjs FILTER [CONSOLE_BENCH]
//       (default build/release/bench/console_bench)
//   BEFORE=/tmp/old/build/release/bench/console_bench BEFORE_NAME='commit 1234abc' TURNS=5 \
//     node bench/console-bench.mjs Real
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { asRun, band, load, machine, order, ratioBand } from './paired.mjs';

const here = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const [filter, bench = path.join(here, 'build/release/bench/console_bench')] = process.argv.slice(2);
if (!filter) {
  console.error('usage: console-bench.mjs FILTER [CONSOLE_BENCH]');
  process.exit(2);
}
const turns = Number(process.env.TURNS ?? 5);
const before = process.env.BEFORE;
const beforeName = process.env.BEFORE_NAME ?? before;
const started = machine();

// rates[build][benchmark] = [rate of turn 0, 1, ...], in items (or bytes)
// a second.
const rates = { after: {}, before: {} };
const units = {};
const builds = before ? ['after', 'before'] : ['after'];
for (let turn = 0; turn < turns; turn += 1) {
  for (const build of order(builds, turn)) {
    const json = JSON.parse(execFileSync(build === 'after' ? bench : before,
      [`--benchmark_filter=${filter}`, '--benchmark_format=json'], { encoding: 'utf8', maxBuffer: 1 << 26 }));
    for (const result of json.benchmarks) {
      const [rate, unit] = result.items_per_second !== undefined ? [result.items_per_second, 'M/s']
        : result.bytes_per_second !== undefined ? [result.bytes_per_second, 'MB/s'] : [1e9 / result.real_time, 'M/s'];
      units[result.name] = unit;
      (rates[build][result.name] ??= []).push(rate / 1e6);
    }
  }
}

console.log(`\`${asRun(['TURNS'], 'node bench/console-bench.mjs', [`'${filter}'`])}\`${before ? ` against the console_bench of ${beforeName}` : ''}: ${turns} turns` +
  `${before ? ', alternating which build goes first' : ''}; ${started} at the start; load ${load()} at the end. ` +
  'Rates in millions a second (items, or bytes for MB/s), the median of the turns and their range:\n');
console.log(before ? '| benchmark | before | after | after / before |' : '| benchmark | rate |');
console.log(before ? '|---|---|---|---|' : '|---|---|');
for (const [name, after] of Object.entries(rates.after)) {
  const cell = (values) => `${band(values, values[0] < 10 ? 2 : 1)} ${units[name]}`;
  const old = rates.before[name];
  console.log(before ? `| \`${name}\` | ${old ? cell(old) : ''} | ${cell(after)} | ${old ? ratioBand(after, old) : ''} |`
    : `| \`${name}\` | ${cell(after)} |`);
}
