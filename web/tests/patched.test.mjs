// The patches of other packages' internals stop at once, and say why, when
// the package is not the version they were written for: puppeteer-core's
// (browsers.mjs) as the tests start, xterm's (site/xterm-styles.mjs) as the
// build is configured. Each is shown a version it was not written for.
//
// Environment: WEB_CMAKE, the cmake that configures the build.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PATCHED_PUPPETEER, checkPuppeteer } from './browsers.mjs';

const HERE = path.dirname(new URL(import.meta.url).pathname);
const SCRIPT = path.join(HERE, '..', 'build-tools', 'patched-version.cmake');

test('browsers.mjs loads with the puppeteer-core it patches, and refuses another, naming both', () => {
  assert.doesNotThrow(() => checkPuppeteer(PATCHED_PUPPETEER));
  assert.throws(() => checkPuppeteer('24.10.0'), (error) => {
    assert.match(error.message, /Connection\.prototype\.onMessage of puppeteer-core 23\.11\.1, and puppeteer-core 24\.10\.0 is installed/);
    return true;
  });
});

test('the build refuses an xterm other than the one xterm-styles.mjs is written for, naming both', () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web-patched-'));
  try {
    const run = (version) => {
      const json = path.join(scratch, 'package.json');
      fs.writeFileSync(json, JSON.stringify({ name: '@xterm/xterm', version }));
      return spawnSync(process.env.WEB_CMAKE ?? 'cmake',
        [`-DPACKAGE_JSON=${json}`, '-DVERSION=6.0.0', '-DPATCH=web/site/xterm-styles.mjs', '-P', SCRIPT], { encoding: 'utf8' });
    };
    const same = run('6.0.0');
    assert.equal(same.status, 0, same.stderr);
    const other = run('6.1.0');
    assert.notEqual(other.status, 0);
    assert.match(other.stderr.replace(/\s+/g, ' '), /web\/site\/xterm-styles\.mjs is written for @xterm\/xterm 6\.0\.0, and \S+ is @xterm\/xterm 6\.1\.0/);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});
