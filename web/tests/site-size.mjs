// The site's size limits: each program at most 256 KiB, the whole site at
// most 2 MiB, counted as the files' bytes. Prints every file's size.
//
//   node site-size.mjs SITE
import fs from 'node:fs';
import path from 'node:path';

const PROGRAM_LIMIT = 256 * 1024;
const SITE_LIMIT = 2 * 1024 * 1024;

const [root] = process.argv.slice(2);
if (!root) {
  console.error('usage: site-size.mjs SITE');
  process.exit(2);
}

function files(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    return entry.isDirectory() ? files(full) : [full];
  });
}

const failures = [];
let total = 0;
let programs = 0;
for (const file of files(root).sort()) {
  const { size } = fs.statSync(file);
  total += size;
  const name = path.relative(root, file);
  console.log(`${String(size).padStart(9)}  ${name}`);
  if (file.endsWith('.wasm')) {
    programs += 1;
    if (size > PROGRAM_LIMIT) failures.push(`${name}: ${size} bytes, more than ${PROGRAM_LIMIT}`);
  }
}
console.log(`${String(total).padStart(9)}  in all, ${programs} programs`);
if (programs === 0) failures.push('no .wasm program in the site');
if (total > SITE_LIMIT) failures.push(`the site: ${total} bytes, more than ${SITE_LIMIT}`);
for (const failure of failures) console.error(failure);
console.log(`${failures.length === 0 ? 1 : 0} passed, ${failures.length === 0 ? 0 : 1} failed`);
process.exit(failures.length === 0 ? 0 : 1);
