// The site as one file as built (WEB_SITE/console-exercises.html): its
// policy allows its own inline scripts and style sheets by their hashes and
// nothing inline besides, never 'unsafe-inline'; it names no file to load;
// and it holds the worker's and the terminal's scripts and every module of
// programs/, byte for byte. And the build's tool refuses a script that
// would end its element early.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { SINGLE_FILE, hash, singleFile } from '../build-tools/single-file.mjs';

const SITE = process.env.WEB_SITE;
const page = () => fs.readFileSync(path.join(SITE, SINGLE_FILE), 'utf8');

const directives = (text) => {
  const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(text)?.[1];
  assert.ok(policy, 'no Content-Security-Policy');
  return Object.fromEntries(policy.split(';').map((part) => part.trim().split(/\s+/)).map(([name, ...values]) => [name, values]));
};

// The file's blocks, by path: the bytes of each.
const blocks = (text) =>
  new Map(
    Array.from(text.matchAll(/<script type="(application\/octet-stream" data-file="([^"]+)" data-deflated|text\/plain" data-file="([^"]+)")>([\s\S]*?)<\/script>/g), ([, , deflated, plain, data]) =>
      plain ? [plain, Buffer.from(data, 'utf8')] : [deflated, zlib.inflateRawSync(Buffer.from(data, 'base64'))],
    ),
  );

test('the policy allows its inline scripts and styles by hash, blob: workers only, nothing else', () => {
  const text = page();
  const policy = directives(text);
  assert.ok(!text.includes('unsafe-inline'));
  const scripts = Array.from(text.matchAll(/<script>([\s\S]*?)<\/script>/g), ([, body]) => hash(body));
  // ... and the terminal's, which the page runs from its block.
  scripts.push(hash(blocks(text).get('terminal.js').toString('utf8')));
  const styles = Array.from(text.matchAll(/<style>([\s\S]*?)<\/style>/g), ([, body]) => hash(body));
  assert.ok(scripts.length > 0 && styles.length >= 3);
  assert.deepEqual(policy['script-src'].sort(), [...scripts, "'wasm-unsafe-eval'"].sort());
  assert.deepEqual(policy['style-src'].sort(), styles.sort());
  assert.deepEqual(policy['default-src'], ["'none'"]);
  assert.deepEqual(policy['worker-src'], ['blob:']);
  // Every script is inline or a block that is never run; nothing is linked.
  const kinds = Array.from(text.matchAll(/<script\b([^>]*)>/g), ([, attributes]) => attributes);
  assert.deepEqual(kinds.filter((a) => a !== '' && !/^ type="(application\/octet-stream" data-file="[^"]+" data-deflated|text\/plain" data-file="[^"]+")$/.test(a)), []);
  assert.deepEqual(Array.from(text.matchAll(/\s(?:src|href)="([^"#][^"]*)"/g), ([, url]) => url), []);
});

test('it holds the worker, the terminal and every module of the site, byte for byte', () => {
  const held = blocks(page());
  for (const script of ['run.js', 'terminal.js']) assert.ok(held.get(script)?.equals(fs.readFileSync(path.join(SITE, script))), script);
  const programs = fs.readdirSync(path.join(SITE, 'programs')).sort();
  assert.ok(programs.length > 0);
  for (const file of programs) {
    assert.ok(held.get(`programs/${file}`)?.equals(fs.readFileSync(path.join(SITE, 'programs', file))), `programs/${file}`);
  }
  assert.deepEqual([...held.keys()].filter((file) => file.startsWith('programs/')).sort(), programs.map((file) => `programs/${file}`));
});

test('the tool refuses a script that would end its element in the page', (t) => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'single-file-'));
  t.after(() => fs.rmSync(site, { recursive: true, force: true }));
  fs.mkdirSync(path.join(site, 'programs'));
  fs.writeFileSync(
    path.join(site, 'index.html'),
    '<!doctype html>\n<html><head><meta http-equiv="Content-Security-Policy" content="x"></head><body><header></header><div id="unserved"><div></div></div></body></html>',
  );
  fs.writeFileSync(path.join(site, 'run.js'), 'postMessage(1);');
  fs.writeFileSync(path.join(site, 'terminal.js'), 'self.consoleTerminal = {};');
  for (const [script, refused] of [
    ['document.title = "a";', false],
    ['document.write("</script>");', true],
    ['document.write("</SCRIPT >");', true],
    ['x = "<!--";', true],
  ]) {
    fs.writeFileSync(path.join(site, 'page.js'), script);
    if (refused) assert.throws(() => singleFile(site), /would end it/, script);
    else assert.match(singleFile(site), /<script>document\.title = "a";<\/script>/);
  }
});
