// The page's figures, each from paired runs, as the tables of
// docs/performance.md:
//
// - the first caption of every program against the minimal page
//   (web/tests/floor/bare.html#NAME: the same module fetched, compiled and
//   run on the page's thread by a few lines of script), in each engine;
// - "Answers from a file" (pointedit, one line of 64 MiB), from the choice
//   of the file to the exit status on the screen, with JSPI against the
//   same page given no JSPI (Asyncify), in chromium;
// - the same run against node's process on the same file, in each engine;
// - the single-file site's first caption against the served site's, in
//   each engine.
//
//   node bench/page-figures.mjs [BUILD_WEB_DIR] [options]   (default: build/web)
//     --rounds N         rounds of the captions (7)
//     --file-rounds N    rounds of the file runs (5)
//     --mib N            the file's size (64)
//     --engines LIST     chromium,firefox,webkit: those of the web build
//     --programs LIST    the programs whose captions are timed (all)
//     --only LIST        of caption,jspi,file,single (all)
//     --single A B       the two addresses of the last table, NAME standing
//                        for the program: a path of the served site or a
//                        file:// address (console-exercises.html#NAME from
//                        file://, or served where the engine's driver cannot
//                        time a file:// page (WebKit); against
//                        index.html#NAME)
//
// Each browser runs with the environment of the build's own test of it
// (ctest's web_BROWSER), through bench/page-runs.mjs, one engine at a time.
// The cores are those the script may run on: `taskset -c 0,1 node
// bench/page-figures.mjs` for two. Each ratio is taken round by round, the
// order of the openings turned round from one round to the next; a figure is
// the median of the rounds' ratios with their range (paired.mjs).
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { band, load, machine, median } from './paired.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);
const ENGINES = ['chromium', 'firefox', 'webkit'];
const TARGETS = {
  caption: { chromium: 2, firefox: 2, webkit: 2.5 },
  jspi: { chromium: 1.05 },
  file: { chromium: 1.3, firefox: 1.3, webkit: 1.5 },
  single: { chromium: 1.2, firefox: 1.2, webkit: 1.2 },
};
const NAMES = { chromium: 'chromium', firefox: 'firefox-esr', webkit: 'WebKit' };

// The environment of the build's test web_BROWSER, as ctest gives it; null
// when the build has no such test.
function testEnvironment(dir, name) {
  const listed = execFileSync('ctest', ['--test-dir', dir, '--show-only=json-v1', '-R', `^web_${name}$`], { encoding: 'utf8' });
  const test = JSON.parse(listed).tests[0];
  if (!test) return null;
  const settings = test.properties.find((property) => property.name === 'ENVIRONMENT')?.value ?? [];
  return Object.fromEntries(settings.map((setting) => [setting.slice(0, setting.indexOf('=')), setting.slice(setting.indexOf('=') + 1)]));
}

// The cores this process may run on, as the kernel lists them.
function cores() {
  try {
    const list = /^Cpus_allowed_list:\s*(\S+)/m.exec(fs.readFileSync('/proc/self/status', 'utf8'))[1];
    return `cores ${list}`;
  } catch {
    return 'cores unknown';
  }
}

function parse(argv) {
  const options = {
    dir: 'build/web', rounds: 7, fileRounds: 5, mib: 64, engines: null, programs: null,
    only: ['caption', 'jspi', 'file', 'single'], single: null,
  };
  const args = [...argv];
  if (args[0] && !args[0].startsWith('--')) options.dir = args.shift();
  const list = (value) => value.split(',').filter(Boolean);
  while (args.length > 0) {
    const option = args.shift();
    const value = () => {
      if (args.length === 0) throw new Error(`${option} wants a value`);
      return args.shift();
    };
    if (option === '--rounds') options.rounds = Number(value());
    else if (option === '--file-rounds') options.fileRounds = Number(value());
    else if (option === '--mib') options.mib = Number(value());
    else if (option === '--engines') options.engines = list(value());
    else if (option === '--programs') options.programs = list(value());
    else if (option === '--only') options.only = list(value());
    else if (option === '--single') options.single = [value(), value()];
    else throw new Error(`unknown option ${option}`);
  }
  for (const [name, n] of [['--rounds', options.rounds], ['--file-rounds', options.fileRounds], ['--mib', options.mib]]) {
    if (!(Number.isInteger(n) && n > 0)) throw new Error(`${name} wants a whole number above 0`);
  }
  options.dir = path.resolve(options.dir);
  return options;
}

// The single-file site's address in `engine`, and the served one's.
function singleAddresses(options, engine, site) {
  if (options.single) return options.single;
  const file = path.join(site, 'console-exercises.html');
  if (!fs.existsSync(file)) return null;
  // WebKit's driver gives a page its first script on the way from the
  // network (web/tests/webdriver.mjs): a file:// page gets none.
  return [engine === 'webkit' ? 'console-exercises.html#NAME' : `file://${file}#NAME`, 'index.html#NAME'];
}

// One engine's measures: bench/page-runs.mjs in that browser.
function runEngine(options, engine, env) {
  const jobs = [];
  const programs = options.programs ?? undefined;
  if (options.only.includes('caption')) {
    jobs.push({ table: 'caption', measure: 'caption', rounds: options.rounds, a: 'index.html#NAME', b: 'floor/bare.html#NAME', programs });
  }
  if (options.only.includes('jspi') && engine === 'chromium') {
    jobs.push({ table: 'jspi', measure: 'file', rounds: options.fileRounds, mib: options.mib, against: 'asyncify' });
  }
  if (options.only.includes('file')) {
    jobs.push({ table: 'file', measure: 'file', rounds: options.fileRounds, mib: options.mib, against: 'node' });
  }
  const single = options.only.includes('single') ? singleAddresses(options, engine, env.WEB_SITE) : null;
  if (single) jobs.push({ table: 'single', measure: 'caption', rounds: options.rounds, a: single[0], b: single[1], programs });
  const runs = () =>
    spawnSync(process.execPath, [path.join(HERE, 'page-runs.mjs'), JSON.stringify(jobs)], {
      env: { ...process.env, ...env },
      encoding: 'utf8',
      maxBuffer: 1 << 26,
      stdio: ['ignore', 'pipe', 'inherit'],
    });
  const ended = (run) => `${engine}: bench/page-runs.mjs ended with ${run.error ?? `status ${run.status}`}`;
  let run = runs();
  // Once in a while, on a loaded machine, firefox-esr's driver stops
  // answering a call in the page (puppeteer's ProtocolError, "timed out").
  // The figures are taken again, once, and said so; a run that fails twice
  // fails the benchmark.
  if (run.status !== 0) {
    console.error(`${ended(run)}: its runs once more`);
    run = runs();
  }
  if (run.status !== 0) throw new Error(ended(run));
  return JSON.parse(run.stdout.trim().split('\n').at(-1));
}

// "met" or by how much a median misses.
const verdict = (ratio, target) => (ratio <= target ? 'met' : `missed by ${((ratio / target - 1) * 100).toFixed(0)}%`);

function captionTable(found, title, [aName, bName], targets) {
  const engines = found.map(({ engine }) => engine);
  const programs = found[0].figure.programs;
  const lines = [
    `| ${title}, ms: median (range) of ${found.map(({ figure }) => figure.rounds).join(', ')} rounds | ${engines.map((e) => `${NAMES[e]}: ${aName} | ${bName} | ratio`).join(' | ')} |`,
    `|---|${engines.map(() => '---|---|---').join('|')}|`,
  ];
  for (const name of programs) {
    const cells = found.map(({ figure }) => {
      const [a, b] = [figure.times.a[name], figure.times.b[name]];
      return `${band(a, 1)} | ${band(b, 1)} | ${band(a.map((x, i) => x / b[i]))}`;
    });
    lines.push(`| ${name} | ${cells.join(' | ')} |`);
  }
  const notes = [];
  for (const { engine, figure } of found) {
    const ratios = programs.map((name) => ({ name, ratios: figure.times.a[name].map((x, i) => x / figure.times.b[name][i]) }));
    const worst = ratios.reduce((w, r) => (median(r.ratios) > median(w.ratios) ? r : w));
    const over = ratios.filter((r) => median(r.ratios) > targets[engine]).map((r) => r.name);
    notes.push(`${NAMES[engine]}: the slowest, ${worst.name}, ${median(worst.ratios).toFixed(2)} against the target of ${targets[engine]}: ${verdict(median(worst.ratios), targets[engine])}` +
      (over.length > 0 ? ` (over it: ${over.length} of ${programs.length})` : ' (every program within it)'));
  }
  return `${lines.join('\n')}\n\n${notes.map((note) => `- ${note}`).join('\n')}`;
}

function fileTable(found, against, targets) {
  const other = against === 'node' ? 'node, its process' : 'Asyncify';
  const lines = [
    `| pointedit, ${found[0].figure.mib} MiB, from the choice of the file to the status, ms: median (range) | rounds | ${against === 'node' ? 'the page' : 'JSPI'} | ${other} | ${against === 'node' ? 'page / node' : 'JSPI / Asyncify'} | target | ${against === 'node' ? 'the page' : 'JSPI'}'s medians: to the start message + the run + exit to the status |${against === 'node' ? '' : ' Asyncify\'s | the run alone, JSPI / Asyncify |'}`,
    `|---|---|---|---|---|---|---|${against === 'node' ? '' : '---|---|'}`,
  ];
  const parts = (split) => ['start', 'run', 'screen'].map((key) => (split[key].some((v) => v === null) ? '?' : median(split[key]).toFixed(0))).join(' + ');
  for (const { engine, figure } of found) {
    const [a, b] = [figure.times.page, figure.times[against]];
    const ratios = a.map((x, i) => x / b[i]);
    let line = `| ${NAMES[engine]} | ${figure.rounds} | ${band(a, 0)} | ${band(b, 0)} | ${band(ratios)} | ${targets[engine]}: ${verdict(median(ratios), targets[engine])} | ${parts(figure.split.page)} |`;
    if (against !== 'node') {
      const [runA, runB] = [figure.split.page.run, figure.split[against].run];
      const alone = runA.some((v) => v === null) || runB.some((v) => v === null) ? '?' : band(runA.map((x, i) => x / runB[i]));
      line += ` ${parts(figure.split[against])} | ${alone} |`;
    }
    lines.push(line);
  }
  return lines.join('\n');
}

const quote = (arg) => (/^[\w@%+=:,./#-]+$/.test(arg) ? arg : `'${arg.replaceAll("'", "'\\''")}'`);

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  let options;
  try {
    options = parse(process.argv.slice(2));
  } catch (error) {
    console.error(`page-figures.mjs: ${error.message}`);
    process.exit(2);
  }
  const command = ['node', 'bench/page-figures.mjs', ...process.argv.slice(2)].map(quote).join(' ');
  const started = `${machine()}, ${cores()}`;
  const results = [];
  let failed = false;
  for (const engine of options.engines ?? ENGINES) {
    const env = testEnvironment(options.dir, engine);
    if (env === null) {
      if (options.engines) {
        console.error(`no test web_${engine} in ${options.dir}: not a browser of this build`);
        failed = true;
      }
      continue;
    }
    try {
      const { version, figures } = runEngine(options, engine, env);
      for (const figure of figures) results.push({ engine, version, figure });
    } catch (error) {
      console.error(error.message);
      failed = true;
    }
  }
  const of = (table) => results.filter(({ figure }) => figure.table === table);
  const versions = [...new Set(results.map(({ engine, version }) => `${NAMES[engine]}: ${version}`))];
  console.log(`\`${command}\`: ${started}; load at the end ${load()}.\n`);
  if (versions.length > 0) console.log(`<!-- ${versions.join('; ')} -->\n`);
  const tables = [];
  if (of('caption').length > 0) {
    tables.push(`First caption, the site against the minimal page (bare.html: the same module on the page's thread):\n\n${captionTable(of('caption'), 'to the first caption', ['site', 'minimal'], TARGETS.caption)}`);
  }
  if (of('jspi').length > 0) tables.push(`JSPI against Asyncify (the page given no JSPI):\n\n${fileTable(of('jspi'), 'asyncify', TARGETS.jspi)}`);
  if (of('file').length > 0) tables.push(`"Answers from a file" against node:\n\n${fileTable(of('file'), 'node', TARGETS.file)}`);
  if (of('single').length > 0) {
    const [a, b] = of('single')[0].figure.a.startsWith('file:') || !options.single ? ['single file', 'served'] : ['A', 'B'];
    const where = of('single').map(({ engine, figure }) => `${NAMES[engine]}: ${figure.a.replace(/^file:\/\/.*\//, 'file://…/')} against ${figure.b}`);
    tables.push(`First caption, ${a} against ${b} (${where.join('; ')}):\n\n${captionTable(of('single'), 'to the first caption', [a, b], TARGETS.single)}`);
  } else if (options.only.includes('single') && results.length > 0) {
    tables.push('No single-file site in the build (site/console-exercises.html): its table is left out; `--single A B` times two other addresses.');
  }
  console.log(tables.join('\n\n'));
  if (failed || results.length === 0) process.exit(1);
}
