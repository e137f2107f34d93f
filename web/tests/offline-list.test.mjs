// The build's step that writes the site's service worker, on small sites of
// the test's own: the list of files follows whatever is in the site (a
// ninth program appears with no edit anywhere), the notes for whoever
// unpacks the site are left out, and the release changes with any byte of
// the site and only then. And the icons: the same bytes at every run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { release, writeWorker, WORKER } from '../build-tools/offline.mjs';
import { png, SIZES } from '../build-tools/icons.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);
const TEMPLATE = path.join(HERE, '..', 'site', 'service-worker.in.js');

function site(files) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-list-'));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    fs.writeFileSync(path.join(root, name), text);
  }
  return root;
}

const SITE = {
  'index.html': '<!doctype html>',
  'page.js': '"use strict";',
  'programs/kopecks.wasm': '\0asm',
  'terminal.js': '"use strict";',
  'vendor/xterm/xterm.css': '.xterm {}',
  'vendor/xterm/LICENSE': 'MIT',
  'README.txt': 'python3 -m http.server',
  'NOTICES.txt': 'notices',
  'LICENSE': 'MIT',
  'notices/wasi-libc.copyright': 'CC0',
};

// The worker's source, run for its two constants.
function constants(root) {
  const source = fs.readFileSync(path.join(root, WORKER), 'utf8');
  const head = source.slice(0, source.indexOf('const PREFIX'));
  return new Function(`${head}; return { RELEASE, FILES };`)();
}

test('the worker keeps the files a page loads, in order, and none of the notes', () => {
  const root = site(SITE);
  writeWorker(root, TEMPLATE, '1.2.3');
  const { RELEASE, FILES } = constants(root);
  assert.match(RELEASE, /^1\.2\.3-[0-9a-f]{16}$/);
  assert.deepEqual(FILES, ['index.html', 'page.js', 'programs/kopecks.wasm', 'terminal.js', 'vendor/xterm/xterm.css']);
  fs.rmSync(root, { recursive: true });
});

test('a ninth program, or any file more, is kept, under a new release', () => {
  const root = site(SITE);
  const before = writeWorker(root, TEMPLATE, '1.2.3');
  fs.writeFileSync(path.join(root, 'programs', 'ninth.wasm'), '\0asm');
  fs.writeFileSync(path.join(root, 'programs', 'kopecks-asyncify.wasm'), '\0asm');
  const after = writeWorker(root, TEMPLATE, '1.2.3');
  assert.notEqual(after.name, before.name);
  assert.deepEqual(constants(root).FILES, [
    'index.html',
    'page.js',
    'programs/kopecks-asyncify.wasm',
    'programs/kopecks.wasm',
    'programs/ninth.wasm',
    'terminal.js',
    'vendor/xterm/xterm.css',
  ]);
  fs.rmSync(root, { recursive: true });
});

test('the release follows every byte of the site, its notes too, and nothing else', () => {
  const one = site(SITE);
  const two = site(SITE);
  const name = release(one, '1.2.3').name;
  // The same files elsewhere, and the worker itself written: the same.
  writeWorker(two, TEMPLATE, '1.2.3');
  assert.equal(release(two, '1.2.3').name, name);
  assert.notEqual(release(one, '1.2.4').name, name);
  for (const [file, text] of [['page.js', '"use strict" ;'], ['notices/wasi-libc.copyright', 'CC0 1.0']]) {
    fs.writeFileSync(path.join(two, file), text);
    assert.notEqual(release(two, '1.2.3').name, name, file);
    fs.writeFileSync(path.join(two, file), SITE[file]);
  }
  // A file's bytes moved to another name.
  fs.renameSync(path.join(two, 'page.js'), path.join(two, 'page2.js'));
  assert.notEqual(release(two, '1.2.3').name, name);
  fs.rmSync(one, { recursive: true });
  fs.rmSync(two, { recursive: true });
});

test('the worker is written only when it changes', () => {
  const root = site(SITE);
  writeWorker(root, TEMPLATE, '1.2.3');
  const file = path.join(root, WORKER);
  const old = new Date(2000, 0, 1);
  fs.utimesSync(file, old, old);
  writeWorker(root, TEMPLATE, '1.2.3');
  assert.equal(fs.statSync(file).mtime.getTime(), old.getTime());
  fs.rmSync(root, { recursive: true });
});

test('the icons are the same bytes at every run, PNGs of the sizes they are named by', () => {
  for (const size of SIZES) {
    const bytes = png(size);
    assert.deepEqual(png(size), bytes);
    assert.equal(bytes.toString('latin1', 12, 16), 'IHDR');
    assert.equal(bytes.readUInt32BE(16), size);
    assert.equal(bytes.readUInt32BE(20), size);
    // Grey and alpha: a clear corner, an opaque middle.
    const at = bytes.indexOf('IDAT', 0, 'latin1');
    const pixels = zlib.inflateSync(bytes.subarray(at + 4, at + 4 + bytes.readUInt32BE(at - 4)));
    const row = 1 + 2 * size;
    assert.equal(pixels.length, size * row);
    assert.equal(pixels[2], 0);
    assert.equal(pixels[(size / 2) * row + 1 + size + 1], 255);
    assert.ok(bytes.length < 8 * 1024, `${size}: ${bytes.length} bytes`);
  }
});
