// The sizes of the web site as built: every program's module (and its
// Asyncify module, for the engines without JSPI), the site's scripts,
// vendor/, the site in one file, and the whole site, as a Markdown table
// between two marker lines. The test web_doc_sizes checks the table in
// docs/performance.md against the build with this same code, so a size
// there is never other than the build's.
//
//   node bench/sizes.mjs SITE                 print the table
//   node bench/sizes.mjs SITE --check DOC     fail when DOC's table differs
//   node bench/sizes.mjs SITE --write DOC     put the table into DOC
import fs from 'node:fs';
import path from 'node:path';

export const BEGIN = '<!-- sizes: node bench/sizes.mjs build/web/site --write docs/performance.md -->';
export const END = '<!-- end of sizes -->';

// The site's scripts, as the build makes them.
const SCRIPTS = [
  ['page.js', 'the page'],
  ['terminal.js', 'the terminal, with xterm.js'],
  ['run.js', 'a run\'s worker, with the WASI shim'],
];

function files(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    return entry.isDirectory() ? files(full) : [full];
  });
}

const digits = (n) => n.toLocaleString('en-US');

// The table's lines, markers included.
export function sizesTable(site) {
  const sizes = new Map(files(site).map((file) => [path.relative(site, file).split(path.sep).join('/'), fs.statSync(file).size]));
  const sum = (filter) => [...sizes].filter(([name]) => filter(name)).reduce((total, [, size]) => total + size, 0);
  const programs = [...sizes.keys()]
    .filter((name) => /^programs\/[^/.]+\.wasm$/.test(name))
    .map((name) => path.basename(name, '.wasm'))
    .sort();
  if (programs.length === 0) throw new Error(`${site} has no programs/*.wasm: not a site`);
  const lines = [BEGIN, '| module | bytes | Asyncify module (bytes) |', '|---|---|---|'];
  for (const name of programs) {
    const asyncify = sizes.get(`programs/${name}.asyncify.wasm`);
    lines.push(`| ${name}.wasm | ${digits(sizes.get(`programs/${name}.wasm`))} | ${asyncify === undefined ? '(reads nothing)' : digits(asyncify)} |`);
  }
  const modules = [...sizes.keys()].filter((name) => name.endsWith('.wasm')).length;
  lines.push(`| all ${modules} modules | ${digits(sum((name) => name.endsWith('.wasm')))} | |`);
  for (const [script, what] of SCRIPTS) {
    if (!sizes.has(script)) throw new Error(`${site} has no ${script}: not a site`);
    lines.push(`| ${script} (${what}) | ${digits(sizes.get(script))} | |`);
  }
  lines.push(`| vendor/ (the terminal's style sheet, the licences of what the scripts carry) | ${digits(sum((name) => name.startsWith('vendor/')))} | |`);
  if (sizes.has('console-exercises.html')) {
    lines.push(`| console-exercises.html (the site in one file) | ${digits(sizes.get('console-exercises.html'))} | |`);
  }
  lines.push(`| the whole site, ${sizes.size} files | ${digits(sum(() => true))} | |`);
  lines.push(END);
  return lines;
}

// The lines of DOC's table, markers included, and where they are.
export function documentTable(text) {
  const lines = text.split('\n');
  const begin = lines.indexOf(BEGIN);
  const end = lines.indexOf(END, begin + 1);
  if (begin === -1 || end === -1) return null;
  return { begin, end, lines: lines.slice(begin, end + 1) };
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const [site, mode, doc] = process.argv.slice(2);
  if (!site || (mode !== undefined && !(['--check', '--write'].includes(mode) && doc))) {
    console.error('usage: sizes.mjs SITE [--check DOC | --write DOC]');
    process.exit(2);
  }
  const table = sizesTable(site);
  if (mode === undefined) {
    console.log(table.join('\n'));
    process.exit(0);
  }
  const text = fs.readFileSync(doc, 'utf8');
  const found = documentTable(text);
  if (found === null) {
    console.error(`${doc} has no table between the lines\n${BEGIN}\n${END}`);
    process.exit(1);
  }
  if (mode === '--write') {
    const lines = text.split('\n');
    lines.splice(found.begin, found.end - found.begin + 1, ...table);
    fs.writeFileSync(doc, lines.join('\n'));
    process.exit(0);
  }
  const differ = [];
  for (let i = 0; i < Math.max(table.length, found.lines.length); i += 1) {
    if (table[i] !== found.lines[i]) {
      differ.push(`${doc}:${found.begin + i + 1}: ${found.lines[i] ?? '(no line)'}\n  the build's: ${table[i] ?? '(no line)'}`);
    }
  }
  if (differ.length > 0) {
    console.error(`${doc} gives other sizes than the build's ${site}:\n${differ.join('\n')}`);
    console.error(`Put the build's in: node bench/sizes.mjs ${site} --write ${doc}`);
    process.exit(1);
  }
  console.log(`${doc}: the sizes are the build's (${table.length - 5} rows)`);
}
