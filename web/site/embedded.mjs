// The site as one file (console-exercises.html, which the build makes from
// the site, web/build-tools/single-file.mjs): a page that runs opened from
// a disk, without a server. Its <html> element is marked data-embedded, and
// the files that the served page fetches are blocks of the document
// instead, <script type="application/octet-stream" data-file="PATH">, each
// file's bytes in base64 (a block of that type is never run). The worker's
// script is one of them, started from a blob: address.
export const EMBEDDED = document.documentElement.hasAttribute('data-embedded');

function decode(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text.trim());
  const binary = atob(text.trim());
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The bytes of the site's file `path` (as the served site names it), or
// null if the page holds no such file.
export function embeddedFile(path) {
  for (const block of document.querySelectorAll('script[data-file]')) {
    if (block.dataset.file === path) return decode(block.textContent);
  }
  return null;
}

// The address of the worker's script, made once a page.
let workerURL = null;
export function embeddedWorker() {
  workerURL ??= URL.createObjectURL(new Blob([embeddedFile('run.js')], { type: 'text/javascript' }));
  return new Worker(workerURL);
}
