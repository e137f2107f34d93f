// The site's scripts, built from the modules of web/site by esbuild into
// classic scripts, each with what it imports:
//
//   page.js       page.mjs: the page's first and only script
//   terminal.js   terminal.mjs: the terminal (xterm and the screen), which
//                 the page loads once the first run's caption is shown
//   run.js        run.mjs: a run's worker, with its WASI shim
//
// Their source maps go to MAPS, beside the build, not into the site. The
// same sources give the same bytes at every build: no time, no absolute
// path goes into either. Writes a file only when its bytes change, so that
// what depends on it is not rebuilt for nothing.
//
//   node bundle.mjs SITE MAPS
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const WEB = path.resolve(fileURLToPath(new URL('..', import.meta.url)));

export const BUNDLES = [
  { entry: 'site/page.mjs', out: 'page.js' },
  { entry: 'site/terminal.mjs', out: 'terminal.js' },
  { entry: 'site/run.mjs', out: 'run.js' },
];

// The bundles' files, as esbuild makes them: [{path, contents}], the
// scripts under `site`, their maps under `maps`.
export async function bundle(site, maps) {
  const files = [];
  for (const { entry, out } of BUNDLES) {
    const result = await esbuild.build({
      absWorkingDir: WEB,
      entryPoints: [entry],
      outfile: path.join(site, out),
      bundle: true,
      format: 'iife',
      platform: 'browser',
      target: ['chrome120', 'firefox115', 'safari16'],
      minify: true,
      sourcemap: 'external',
      sourcesContent: true,
      legalComments: 'eof',
      charset: 'utf8',
      logLevel: 'silent',
      write: false,
    });
    for (const warning of result.warnings) console.warn(`${entry}: ${warning.text}`);
    for (const file of result.outputFiles) {
      if (file.path.endsWith('.map')) {
        // The map, beside the build: its sources named from there.
        const map = JSON.parse(file.text);
        const fromMaps = (source) => path.relative(maps, path.resolve(site, source)).split(path.sep).join('/');
        map.sources = map.sources.map(fromMaps);
        files.push({ path: path.join(maps, `${out}.map`), contents: `${JSON.stringify(map)}\n` });
      } else {
        files.push({ path: file.path, contents: file.contents });
      }
    }
  }
  return files;
}

function writeChanged(file, contents) {
  const bytes = Buffer.from(contents);
  if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) return;
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [site, maps] = process.argv.slice(2);
  if (!site || !maps) {
    console.error('usage: bundle.mjs SITE MAPS');
    process.exit(2);
  }
  try {
    for (const file of await bundle(path.resolve(site), path.resolve(maps))) writeChanged(file.path, file.contents);
  } catch (error) {
    // esbuild's errors, each with its file and line.
    for (const message of error.errors ?? []) {
      const where = message.location ? `${message.location.file}:${message.location.line}: ` : '';
      console.error(`${where}${message.text}`);
    }
    if (!error.errors) console.error(error);
    process.exit(1);
  }
}
