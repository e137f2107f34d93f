// The service worker of the site as built: its template with the release
// (the project's version and a hash of every file of the site) and the list
// of the files a page may load, taken from the site's folder itself, so
// that whatever the build puts there is kept for offline use. Writes
// SITE/service-worker.js, and leaves it untouched when it would not change.
//
//   node offline.mjs SITE TEMPLATE VERSION
import fs from 'node:fs';
import path from 'node:path';
import { createHash } from 'node:crypto';

export const WORKER = 'service-worker.js';

// Files of the site that no page loads: the notes for whoever unpacks it,
// and the site as one file, which is opened from a disk.
const UNLOADED = [/^README\.txt$/, /^NOTICES\.txt$/, /^notices\//, /(^|\/)LICENSE[^/]*$/, /^console-exercises\.html$/];

function files(root, folder = root) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) return files(root, full);
    return [path.relative(root, full).split(path.sep).join('/')];
  });
}

// The release and the files to keep, of the site in `root`.
export function release(root, version) {
  const all = files(root)
    .filter((file) => file !== WORKER)
    .sort();
  const hash = createHash('sha256');
  for (const file of all) {
    const bytes = fs.readFileSync(path.join(root, file));
    hash.update(`${file}\0${bytes.length}\0`);
    hash.update(bytes);
  }
  return {
    name: `${version}-${hash.digest('hex').slice(0, 16)}`,
    files: all.filter((file) => !UNLOADED.some((pattern) => pattern.test(file))),
  };
}

// The worker's source: the template with the release's name and files.
export function workerSource(template, name, kept) {
  const source = fs.readFileSync(template, 'utf8');
  for (const marker of ["'@RELEASE@'", "['@FILES@']"]) {
    if (!source.includes(marker)) throw new Error(`${template} has no ${marker}`);
  }
  return source
    .replace("'@RELEASE@'", JSON.stringify(name).replace(/"/g, "'"))
    .replace("['@FILES@']", `[\n${kept.map((file) => `  ${JSON.stringify(file).replace(/"/g, "'")},\n`).join('')}]`);
}

export function writeWorker(root, template, version) {
  const { name, files: kept } = release(root, version);
  const text = workerSource(template, name, kept);
  const out = path.join(root, WORKER);
  if (!fs.existsSync(out) || fs.readFileSync(out, 'utf8') !== text) fs.writeFileSync(out, text);
  return { name, files: kept };
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  const [root, template, version] = process.argv.slice(2);
  if (!root || !template || !version) {
    console.error('usage: offline.mjs SITE TEMPLATE VERSION');
    process.exit(2);
  }
  const { name, files: kept } = writeWorker(root, template, version);
  console.log(`${WORKER}: release ${name}, ${kept.length} files kept`);
}
