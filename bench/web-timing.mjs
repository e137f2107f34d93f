// The page's times: the web build's timed tests (ctest's label `timed`: the
// start-up against the floors and pointedit on a file against node in every
// browser, Asyncify against JSPI, the start-up with and without the service
// worker) run one at a time at full length (WEB_TIMING=1), then the figures
// they write printed as the tables of docs/performance.md. The tests check
// bytes and behaviour alone; the times are this script's.
//
//   node bench/web-timing.mjs [BUILD_WEB_DIR]            (default: build/web)
//   node bench/web-timing.mjs --tables [--all] [BUILD_WEB_DIR]
//       the tables from the figures already there (--all: fail unless there
//       are figures for all four; the test web_timing_tables, after the
//       timed tests' short runs)
//
// Any of the tests' settings given in the environment goes to them (e.g.
// WEB_STARTUP_ROUNDS=3, WEB_ENGINES_MIB=16: web/tests/browser.test.mjs,
// engines.test.mjs, offline.test.mjs); `-R REGEX` after the folder picks
// some of the timed tests, as ctest does.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileRunsTable, startupTable } from './page-tables.mjs';
import { asRun, band, load, machine, median } from './paired.mjs';

export const SETTINGS = [
  'WEB_STARTUP_ROUNDS', 'WEB_FILE_MIB', 'WEB_FILE_ROUNDS', 'WEB_ENGINES_MIB', 'WEB_ENGINES_ROUNDS', 'WEB_OFFLINE_ROUNDS',
];
const ORDER = ['chromium', 'firefox', 'webkit', 'fallback-chromium'];

// The JSON files PREFIX-NAME.json in `dir`, in the browsers' order.
function reports(dir, prefix) {
  return ORDER.map((name) => path.join(dir, `${prefix}-${name}.json`))
    .filter((file) => fs.existsSync(file))
    .map((file) => JSON.parse(fs.readFileSync(file, 'utf8')));
}

// engines.test.mjs's figures ({browser, version, mib, rounds, median_ms,
// ratio, ratio_spread, times_ms: {jspi, asyncify}}), one a row.
export function enginesTable(found) {
  const lines = [
    '| pointedit, one line, ms: median (range) | rounds | JSPI | Asyncify | Asyncify / JSPI, round by round |',
    '|---|---|---|---|---|',
  ];
  for (const r of found) {
    const ratios = r.times_ms.jspi.map((jspi, round) => r.times_ms.asyncify[round] / jspi);
    lines.push(`| ${r.browser}, ${r.mib} MiB | ${r.rounds} | ${band(r.times_ms.jspi, 0)} | ${band(r.times_ms.asyncify, 0)} | ${band(ratios)} |`);
  }
  return lines.join('\n');
}

// offline.test.mjs's figures ({browser, version, rounds, times_ms: {worker,
// none: {first, later}}}), one a row; a later visit is not timed in WebKit.
export function offlineTable(found) {
  const lines = [
    '| kopecks to its caption, ms: median (range), with the worker / without | rounds | first visit | later visit |',
    '|---|---|---|---|',
  ];
  const cell = (r, visit) => {
    const [worker, none] = [r.times_ms.worker[visit], r.times_ms.none[visit]];
    if (worker.length === 0) return 'not timed';
    return `${band(worker, 1)} / ${band(none, 1)} (${(median(worker) / median(none)).toFixed(2)})`;
  };
  for (const r of found) lines.push(`| ${r.browser} | ${r.rounds} | ${cell(r, 'first')} | ${cell(r, 'later')} |`);
  return lines.join('\n');
}

// The words of the tests' run where a figure missed its target, each after
// the name of its test, from ctest's log in `dir`.
export function missedTargets(dir) {
  const log = path.join(dir, 'Testing', 'Temporary', 'LastTest.log');
  if (!fs.existsSync(log)) return [];
  let test = '';
  const missed = [];
  for (const line of fs.readFileSync(log, 'utf8').split('\n')) {
    const started = /^\d+\/\d+ Testing: (\S+)/.exec(line);
    if (started) test = started[1];
    else if (line.includes('past the target')) missed.push(`${test}: ${line.trim()}`);
  }
  return missed;
}

// Every table there are figures for in `dir`, with the browsers' versions;
// with `all`, an error unless there are figures for every table.
export function tables(dir, all = false) {
  const startup = reports(dir, 'startup').filter((report) => report.times_ms?.['floor:browser']);
  const files = reports(dir, 'file-runs').filter((report) => report.page_ms);
  const engines = reports(dir, 'engines');
  const offline = reports(dir, 'offline-startup');
  const label = (report) => `${report.engine === 'asyncify' ? 'fallback ' : ''}${report.browser}`;
  const versions = new Set([...startup, ...files, ...engines, ...offline].map((report) => `${label(report)}: ${report.version}`));
  if (all) {
    const missing = Object.entries({ 'startup-*.json': startup, 'file-runs-*.json': files, 'engines-*.json': engines, 'offline-startup-*.json': offline })
      .filter(([, found]) => found.length === 0)
      .map(([name]) => name);
    if (missing.length > 0) throw new Error(`no ${missing.join(', ')} in ${dir}: run the timed web tests first`);
  }
  const out = [];
  if (versions.size > 0) out.push(`<!-- ${[...versions].join('; ')} -->`);
  if (startup.length > 0) out.push(`To the first caption:\n\n${startupTable(startup)}`);
  if (files.length > 0) out.push(`"Answers from a file" against node:\n\n${fileRunsTable(files)}`);
  if (engines.length > 0) out.push(`Asyncify against JSPI:\n\n${enginesTable(engines)}`);
  if (offline.length > 0) out.push(`The service worker:\n\n${offlineTable(offline)}`);
  return out.join('\n\n');
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  const args = process.argv.slice(2);
  const only = args[0] === '--tables';
  if (only) args.shift();
  const all = only && args[0] === '--all';
  if (all) args.shift();
  const dir = path.resolve(args[0] && !args[0].startsWith('-') ? args.shift() : 'build/web');
  const before = machine();
  if (!only) {
    const run = spawnSync('ctest', ['--test-dir', dir, '-L', '^timed$', '-j1', '--output-on-failure', ...args], {
      stdio: ['ignore', 'inherit', 'inherit'],
      env: { ...process.env, WEB_TIMING: '1' },
    });
    if (run.status !== 0) {
      console.error(`the timed tests failed (${run.error ?? `status ${run.status}`}): no tables`);
      process.exit(1);
    }
  }
  const printed = tables(dir, all);
  if (printed === '') {
    console.error(`no figures in ${dir}: run the timed web tests first`);
    process.exit(1);
  }
  console.log(`\n\`${asRun(SETTINGS, 'node bench/web-timing.mjs', only ? ['--tables'] : [])}\`: ${before}; load at the end ${load()}.\n`);
  console.log(printed);
  if (!only) {
    const missed = missedTargets(dir);
    console.log(`\nTargets missed: ${missed.length === 0 ? 'none' : `\n\n${missed.map((line) => `- ${line}`).join('\n')}`}`);
  }
}
