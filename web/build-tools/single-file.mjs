// The site as one file, for a page opened from a disk (file://), where
// browsers load no module scripts, no workers from files and no service
// worker: console-exercises.html, written beside index.html, holding
//
// - the page's style sheets, as <style> elements where index.html links
//   them;
// - the page's script (page.js, a classic script) inline at the end of the
//   body;
// - the worker's script (run.js) as a block of text, and the terminal's
//   (terminal.js, which the page runs once its first caption is shown) and
//   every module of programs/ deflated (raw DEFLATE) in base64, in blocks
//   that are never run: <script type="text/plain" data-file=PATH> and
//   <script type="application/octet-stream" data-file=PATH data-deflated>,
//   which the page takes when it needs a file (site/embedded.mjs). Deflated,
//   the file is some half as large: WebKit reads the whole of a file before
//   the page's script starts, some 25 ms for 880 KB;
//
// under a Content-Security-Policy of its own that allows exactly that: the
// hashes of its inline scripts and style sheets, 'wasm-unsafe-eval' for the
// programs, blob: for the worker, nothing else.
//
//   node single-file.mjs SITE OUT
//
// SITE is the site as built (index.html, its style sheets, its classic
// scripts page.js, terminal.js and run.js, programs/); OUT is written only
// when it changes.
import fs from 'node:fs';
import path from 'node:path';
import { createHash } from 'node:crypto';
import zlib from 'node:zlib';
import { WORDS } from '../site/words.mjs';

export const SINGLE_FILE = 'console-exercises.html';

// What the page says where only the single file can: what the browsers
// refuse a page opened as a file, and what that means for its reader (in
// the page's language: site/words.mjs).
const AS_A_FILE = `<p id="as-a-file" data-words="as-a-file">${WORDS['as-a-file'].en}</p>`;
// ... and its word for the one reason left why the programs would not start.
const UNSERVED = `<div>
<noscript><p><strong>Scripts are switched off</strong> for this page in this browser.</p></noscript>
<p>The programs run on this page's scripts, and they have not started: switch scripts on for
this page and open it again.</p>
</div>
<div lang="ru">
<noscript><p><strong>Скрипты отключены</strong> для этой страницы в этом браузере.</p></noscript>
<p>Программы работают на скриптах этой страницы, а они не запустились: включите скрипты для
этой страницы и откройте её снова.</p>
</div>`;

// Whose software the file carries, for a file that travels alone.
const CARRIES = `<!-- Console exercises, the site in one file. It carries xterm.js (MIT), browser_wasi_shim
(MIT or Apache-2.0) and a few lines of esbuild's (MIT), and its programs link wasi-libc and LLVM's
libc++, libc++abi and compiler-rt: their licences are in NOTICES.txt, notices/ and vendor/, beside
it in the site. -->`;

export const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// The text of an inline element must not end it early, nor be read other
// than as written.
function inline(tag, text, what) {
  if (text.includes('\r')) throw new Error(`${what} has a carriage return, which the page's text would lose`);
  if (new RegExp(`</${tag}`, 'i').test(text) || (tag === 'script' && /<!--/.test(text))) {
    throw new Error(`${what} holds "</${tag}" or "<!--", which would end it in the page`);
  }
  return text;
}

// The element with id="ID" in `page`, from its start tag to its end tag.
function element(page, id) {
  const start = page.search(new RegExp(`<(\\w+)[^>]*\\sid="${id}"`));
  if (start === -1) return null;
  const tag = /^<(\w+)/.exec(page.slice(start))[1];
  const tags = new RegExp(`<(/?)${tag}\\b[^>]*>`, 'g');
  tags.lastIndex = start;
  let depth = 0;
  for (let match; (match = tags.exec(page)) !== null; ) {
    depth += match[1] ? -1 : 1;
    if (depth === 0) return { start, end: tags.lastIndex, tag };
  }
  throw new Error(`index.html: the element #${id} does not end`);
}

function files(folder, under = '') {
  return fs.readdirSync(path.join(folder, under), { withFileTypes: true }).flatMap((entry) => {
    const name = under ? `${under}/${entry.name}` : entry.name;
    return entry.isDirectory() ? files(folder, name) : [name];
  });
}

const block = (file, bytes) =>
  `<script type="application/octet-stream" data-file="${file}" data-deflated>${zlib.deflateRawSync(bytes, { level: 9 }).toString('base64')}</script>\n`;
const textBlock = (file, text) => `<script type="text/plain" data-file="${file}">${text}</script>\n`;

export function singleFile(site) {
  let page = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const styles = [];
  // The page's links: its style sheets come in; the files a served page
  // fetches (scripts, module preloads, icons, the manifest) go.
  page = page.replace(/<link\s[^>]*>\n?/g, (link) => {
    const rel = /\srel="([^"]*)"/.exec(link)?.[1];
    if (rel !== 'stylesheet') return '';
    const href = /\shref="([^"]*)"/.exec(link)[1];
    const text = inline('style', fs.readFileSync(path.join(site, href), 'utf8'), href);
    styles.push(text);
    return `<style>${text}</style>\n`;
  });
  page = page.replace(/<script\s[^>]*\bsrc="[^"]*"[^>]*><\/script>\n?/g, '');
  if (/<script\b/.test(page)) {
    throw new Error('index.html has a script of its own, which the single file does not take');
  }
  if (!/^<!doctype html>\n/i.test(page)) throw new Error('index.html does not start with <!doctype html>');
  page = page.replace(/^<!doctype html>\n/i, (doctype) => `${doctype}${CARRIES}\n`);
  page = page.replace(/<html\b/, '<html data-embedded');
  const unserved = element(page, 'unserved');
  if (unserved === null) throw new Error('index.html has no #unserved');
  const open = /^<[^>]*>/.exec(page.slice(unserved.start))[0];
  page = `${page.slice(0, unserved.start)}${open}\n${UNSERVED}\n</${unserved.tag}>${page.slice(unserved.end)}`;
  if (!page.includes('</header>')) throw new Error('index.html has no </header>');
  page = page.replace('</header>', () => `${AS_A_FILE}\n</header>`);

  const script = (name) => {
    const file = path.join(site, name);
    return fs.existsSync(file) ? inline('script', fs.readFileSync(file, 'utf8'), name) : null;
  };
  const [main, terminal, worker] = ['page.js', 'terminal.js', 'run.js'].map(script);
  if (main === null || terminal === null || worker === null) throw new Error(`${site} has no page.js, terminal.js or run.js`);
  let blocks = textBlock('run.js', worker) + block('terminal.js', Buffer.from(terminal, 'utf8'));
  for (const file of files(site, 'programs').sort()) blocks += block(file, fs.readFileSync(path.join(site, file)));
  if (!page.includes('</body>')) throw new Error('index.html has no </body>');
  page = page.replace('</body>', () => `${blocks}<script>${main}</script>\n</body>`);

  // The scripts that run: the page's, and the terminal's when the page puts
  // it in.
  const ran = [main, terminal];
  const policy = [
    "default-src 'none'",
    `script-src ${ran.map(hash).join(' ')} 'wasm-unsafe-eval'`,
    `style-src ${styles.map(hash).join(' ')}`,
    'worker-src blob:',
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
  const meta = /<meta http-equiv="Content-Security-Policy" content="[^"]*">/;
  if (!meta.test(page)) throw new Error('index.html has no Content-Security-Policy');
  return page.replace(meta, () => `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  const [site, out] = process.argv.slice(2);
  if (!site || !out) {
    console.error('usage: single-file.mjs SITE OUT');
    process.exit(2);
  }
  const text = singleFile(site);
  if (!fs.existsSync(out) || fs.readFileSync(out, 'utf8') !== text) fs.writeFileSync(out, text);
  console.log(`${path.basename(out)}: ${Buffer.byteLength(text).toLocaleString('en')} bytes`);
}
