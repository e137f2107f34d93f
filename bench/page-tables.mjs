// The page's tables of docs/performance.md, in their Markdown form, from
// the figures that the browser tests write (web/tests/browser.test.mjs):
// the start-up to the first caption against the floors, and pointedit on a
// file from "Answers from a file" against node's WASI on the same file.
//
//   node bench/page-tables.mjs [BUILD_WEB_DIR]     (default: build/web)
//
// after `ctest --test-dir build/web -R 'web_(chromium|firefox|webkit|fallback_chromium)$'`,
// which writes startup-*.json and file-runs-*.json there (at full length
// with WEB_TIMING=1, as bench/web-timing.mjs runs them). Every ratio is
// the median of ratios taken within a round (the runs of a round alternate
// their order from round to round), with the range of those ratios: a band
// tighter than that range is not claimed.
import fs from 'node:fs';
import path from 'node:path';

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// "median (least–most)" of `values`, to `digits` decimals.
export function spread(values, digits) {
  const f = (value) => value.toFixed(digits);
  return `${f(median(values))} (${f(Math.min(...values))}–${f(Math.max(...values))})`;
}

// Ratios of a to b, round by round.
export const paired = (a, b) => a.map((value, i) => value / b[i]);

// The rows of the start-up table, in order, and their names.
export const STARTUP_ROWS = [
  ['floor:browser', 'floor, the browser\'s (floor.wasm on the page\'s thread, no worker, no terminal)'],
  ['floor:worker', 'floor, the worker\'s (floor.wasm in the site\'s worker and shim, no terminal)'],
  ['floor', 'floor, the site\'s (floor.wasm in the site\'s page, as a program runs)'],
];

const label = (report) => `${report.engine === 'asyncify' ? 'fallback ' : ''}${report.browser}`;

// reports: what browser.test.mjs's start-up test writes ({browser, engine,
// version, rounds, times_ms: {NAME: [ms a round]}}), one per column.
export function startupTable(reports) {
  const names = Object.keys(reports[0].times_ms);
  const rows = [...STARTUP_ROWS.filter(([name]) => names.includes(name)), ...names.filter((name) => !name.startsWith('floor')).map((name) => [name, name])];
  const lines = [
    `| ms, median (range) of ${reports.map((r) => r.rounds).join(', ')} rounds | ${reports.map((r) => `${label(r)} | × the browser's floor`).join(' | ')} |`,
    `|---|${reports.map(() => '---|---').join('|')}|`,
  ];
  for (const [name, title] of rows) {
    const cells = reports.map((report) => {
      const times = report.times_ms[name];
      const ratio = name === 'floor:browser' ? '1' : spread(paired(times, report.times_ms['floor:browser']), 2);
      return `${spread(times, 1)} | ${ratio}`;
    });
    lines.push(`| ${title} | ${cells.join(' | ')} |`);
  }
  const worst = reports.map((report) => {
    const programs = names.filter((name) => !name.startsWith('floor'));
    const ratios = programs.map((name) => median(paired(report.times_ms[name], report.times_ms['floor:browser'])));
    return Math.max(...ratios).toFixed(2);
  });
  lines.push(`| the slowest program's median ratio | ${worst.map((w) => `| ${w}`).join(' | ')} |`);
  return lines.join('\n');
}

// reports: what the file-runs test writes ({browser, engine, version, mib,
// rounds, page_ms, node_ms (node's process), node_run_ms (the run within
// it): [ms a round]}), one per row.
export function fileRunsTable(reports) {
  const lines = [
    '| pointedit, one line, ms: median (range) | rounds | the page | node, its process | node, the run alone | page / node\'s process | page / node\'s run |',
    '|---|---|---|---|---|---|---|',
  ];
  for (const r of reports) {
    lines.push(`| ${label(r)}, ${r.mib} MiB | ${r.rounds} | ${spread(r.page_ms, 0)} | ${spread(r.node_ms, 0)} | ${spread(r.node_run_ms, 0)} | ${spread(paired(r.page_ms, r.node_ms), 2)} | ${spread(paired(r.page_ms, r.node_run_ms), 2)} |`);
  }
  return lines.join('\n');
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  const dir = process.argv[2] ?? 'build/web';
  const order = ['chromium', 'firefox', 'webkit', 'fallback-chromium'];
  const read = (prefix) =>
    order
      .map((name) => path.join(dir, `${prefix}-${name}.json`))
      .filter((file) => fs.existsSync(file))
      .map((file) => JSON.parse(fs.readFileSync(file, 'utf8')))
      .filter((report) => report.times_ms || report.page_ms);
  const startup = read('startup').filter((report) => report.times_ms?.['floor:browser']);
  const files = read('file-runs');
  if (startup.length === 0 && files.length === 0) {
    console.error(`no startup-*.json or file-runs-*.json in ${dir}: run the browser tests first`);
    process.exit(1);
  }
  const versions = new Set([...startup, ...files].map((report) => `${label(report)}: ${report.version}`));
  console.log(`<!-- ${[...versions].join('; ')} -->`);
  if (startup.length > 0) console.log(`\n${startupTable(startup)}`);
  if (files.length > 0) console.log(`\n${fileRunsTable(files)}`);
}
