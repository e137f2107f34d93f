// "Answers from a file" against node, as a user waits for it: pointedit on a
// one-line file, in the page from the choice of the file (the input's
// change event) to "exit status N" on the screen, against node's process
// running the same pointedit.wasm on the same file (its output to a file),
// in turns that alternate which goes first. Besides the whole, the page's
// time is split where the worker's messages pass: the choice to the start
// message (the module compiled, the worker ready), the start message to the
// exit message (the program's run in the worker), and the exit message to
// the status drawn (what the page still had to put on the screen). Both
// outputs are checked to be the same bytes first.
//
//   node bench/file-runs.mjs [--browser chromium|firefox|webkit] [--asyncify] [BUILD_WEB_DIR]
//   SIZE_MB=64 TURNS=7 node bench/file-runs.mjs --browser firefox
//
// With --profile (chromium), the page's thread is profiled in each run (the
// DevTools profiler, every 250 us), and the functions with the most time of
// their own printed. The browsers and the site are those of the web build's tests
// (its ctest settings, read from BUILD_WEB_DIR, default build/web; one given
// in the environment, e.g. WEB_SITE=another/site, wins). The targets:
// at most 1.3 times node in chromium and firefox, 1.5 in WebKit.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { asRun, band, load, machine, median, order } from './paired.mjs';
import { underNode } from './node-run.mjs';

const args = process.argv.slice(2);
const take = (flag) => {
  const at = args.indexOf(flag);
  if (at === -1) return null;
  return args.splice(at, flag.startsWith('--browser') ? 2 : 1).at(-1);
};
const browserName = take('--browser') ?? 'chromium';
const asyncify = take('--asyncify') !== null;
const profile = take('--profile') !== null;
const dir = path.resolve(args[0] ?? 'build/web');
const sizeMiB = Number(process.env.SIZE_MB ?? 64);
const turns = Number(process.env.TURNS ?? 5);
const target = browserName === 'webkit' ? 1.5 : 1.3;

// The environment of the web build's test of this browser.
const listed = spawnSync('ctest', ['--test-dir', dir, '--show-only=json-v1', '-R', `^web_${browserName}$`], { encoding: 'utf8' });
const test = JSON.parse(listed.stdout || '{"tests":[]}').tests[0];
if (!test) {
  console.error(`no web_${browserName} test in ${dir}: configure the web preset with that browser`);
  process.exit(1);
}
for (const setting of test.properties.find(({ name }) => name === 'ENVIRONMENT').value) {
  const [name, ...value] = setting.split('=');
  if (!/^WEB_(STARTUP|FILE_RUNS)$/.test(name) && !(name in process.env)) process.env[name] = value.join('=');
}
if (asyncify) process.env.WEB_ENGINE = 'asyncify';
const driver = await import('../web/tests/driver.mjs');

const wasm = path.join(process.env.WEB_SITE, 'programs', 'pointedit.wasm');

// Marks in the page: the file chosen, the worker's start and exit messages,
// and the status on the screen (performance.now() each), as window.__marks.
function watch() {
  const marks = {};
  window.__marks = marks;
  document.querySelector('#file').addEventListener('change', () => { marks.chosen = performance.now(); }, true);
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message?.start) {
      marks.start = performance.now();
      this.addEventListener('message', ({ data }) => {
        if ('exit' in data) marks.exit = performance.now();
      });
    }
    return post.call(this, message, ...rest);
  };
  const rows = document.querySelector('#terminal');
  const observer = new MutationObserver(() => {
    if (marks.chosen === undefined || marks.shown !== undefined) return;
    const last = Array.from(rows.querySelectorAll('.xterm-rows > div'), (row) => row.textContent).filter((text) => text.trim() !== '');
    if (last.some((text) => /^exit status \d+/.test(text.replace(/\u00a0/g, ' ')))) {
      marks.shown = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(rows, { subtree: true, childList: true, characterData: true });
}

// The functions with the most time of their own in a DevTools profile, with
// their scripts.
function top(profile, count = 10) {
  const self = new Map();
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  profile.samples.forEach((id, i) => {
    const { functionName, url } = byId.get(id).callFrame;
    const key = `${functionName || '(anonymous)'} ${url.split('/').pop()}`.trim();
    self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i + 1] ?? 0) / 1000);
  });
  return [...self].sort((a, b) => b[1] - a[1]).slice(0, count).map(([key, ms]) => `${key} ${ms.toFixed(0)} ms`).join('; ');
}

// One run in the page: its marks, and with --profile (chromium) where the
// page's thread spent it.
async function inPage(file) {
  await driver.open('pointedit');
  await driver.page.evaluate(watch);
  const session = profile ? await driver.page.target().createCDPSession() : null;
  if (session) {
    await session.send('Profiler.enable');
    await session.send('Profiler.setSamplingInterval', { interval: 250 });
    await session.send('Profiler.start');
  }
  await (await driver.page.$('#file')).uploadFile(file);
  const end = Date.now() + 180_000;
  let marks;
  while ((marks = await driver.page.evaluate(() => window.__marks)).shown === undefined) {
    if (Date.now() > end) throw new Error('no exit status on the screen within 3 minutes');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  if (session) console.log(`the page's thread: ${top((await session.send('Profiler.stop')).profile)}`);
  return marks;
}

const before = machine();
await driver.startBrowser();
try {
  const file = path.join(driver.scratch, 'line.txt');
  const out = path.join(driver.scratch, 'node.out');
  const unit = '3,1.4,1,5.9,2,6.5,3,5a';
  const block = Buffer.from(unit.repeat(Math.ceil((1 << 20) / unit.length)).slice(0, 1 << 20), 'latin1');
  fs.writeFileSync(file, Buffer.concat([Buffer.from('1,2,3,4,5,6,7,8.'), ...Array.from({ length: sizeMiB }, () => block)]).subarray(0, (sizeMiB << 20) - 1));
  fs.appendFileSync(file, '\n');

  // The same bytes from both.
  underNode(wasm, file, out);
  await inPage(file);
  const saved = await driver.page.evaluate(async () => {
    await document.querySelector('#save').click();
    return Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', await window.__saved.blob.arrayBuffer())), (b) => b.toString(16).padStart(2, '0')).join('');
  });
  if (saved !== createHash('sha256').update(fs.readFileSync(out)).digest('hex')) throw new Error('the page and node write different bytes');
  await driver.closePage();

  const times = { page: [], node: [], toStart: [], run: [], toShown: [] };
  for (let turn = 0; turn < turns; turn += 1) {
    for (const where of order(['page', 'node'], turn)) {
      if (where === 'node') {
        times.node.push(underNode(wasm, file, out).process);
      } else {
        const marks = await inPage(file);
        times.page.push(marks.shown - marks.chosen);
        times.toStart.push(marks.start - marks.chosen);
        times.run.push(marks.exit - marks.start);
        times.toShown.push(marks.shown - marks.exit);
        // Closed, the page leaves node the machine.
        await driver.closePage();
      }
    }
  }
  const ratios = times.page.map((ms, i) => ms / times.node[i]);
  const ms = (values) => band(values, 0);
  const engine = `${browserName}${asyncify ? ' (Asyncify)' : ''} ${await driver.browser.version()}`;
  console.log(`pointedit on a ${sizeMiB} MiB one-line file, "Answers from a file" in ${engine} against node ${process.version}, ` +
    `\`${asRun(['SIZE_MB', 'TURNS'], 'node bench/file-runs.mjs', process.argv.slice(2))}\`, ${turns} turns; ${before}; at the end, load ${load()}:\n`);
  console.log('| page, choice to status, ms | choice to start | start to exit | exit to status | node, ms | page / node |');
  console.log('|---|---|---|---|---|---|');
  console.log(`| ${ms(times.page)} | ${ms(times.toStart)} | ${ms(times.run)} | ${ms(times.toShown)} | ${ms(times.node)} | ${band(ratios)} |`);
  console.log(`\nThe target, at most ${target} times node, is ${median(ratios) <= target ? 'met' : 'missed'} by the median of the turns.`);
} finally {
  await driver.stopBrowser();
}
