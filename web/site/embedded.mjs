// The site as one file (console-exercises.html, which the build makes from
// the site, web/build-tools/single-file.mjs): a page that runs opened from
// a disk, without a server. Its <html> element is marked data-embedded, and
// the files that the served page fetches are blocks of the document
// instead, which are never run: <script type="application/octet-stream"
// data-file="PATH" data-deflated>, a file's bytes deflated (raw DEFLATE)
// in base64, and <script type="text/plain" data-file="PATH">, a script's
// text. The worker's script is one of them, started from a blob: address.
//
// The worker imports this module too, for a file given as standard input
// (fileForWorker, readableFile).
export const EMBEDDED = typeof document !== 'undefined' && document.documentElement.hasAttribute('data-embedded');

function decode(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text.trim());
  const binary = atob(text.trim());
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function block(path) {
  for (const found of document.querySelectorAll('script[data-file]')) {
    if (found.dataset.file === path) return found;
  }
  return null;
}

// The bytes of the site's file `path` (as the served site names it), as a
// Response, or null if the page holds no such file.
function embeddedFile(path) {
  const found = block(path);
  if (found === null) return null;
  const bytes = new Blob([decode(found.textContent)]).stream();
  return new Response(found.hasAttribute('data-deflated') ? bytes.pipeThrough(new DecompressionStream('deflate-raw')) : bytes);
}

// What a fetch of the site's file at `url` would give (engine.mjs takes it
// in place of fetch): a promise of a Response of its bytes, or a 404.
export function embeddedFetch(url) {
  const file = embeddedFile(new URL(url, document.baseURI).href.slice(new URL('.', document.baseURI).href.length));
  return Promise.resolve(file ?? new Response(null, { status: 404 }));
}

// The text of the site's script `path`.
function embeddedText(path) {
  const found = block(path);
  if (found === null) throw new Error(`the page holds no ${path}`);
  return found.textContent;
}

// Runs the site's classic script `path` (terminal.js) from its block, as an
// inline script, which the page's policy allows by its hash: a promise of
// its end.
export async function runEmbeddedScript(path) {
  const file = embeddedFile(path);
  if (file === null) throw new Error(`the page holds no ${path}`);
  const script = document.createElement('script');
  script.textContent = await file.text();
  document.head.append(script);
  script.remove();
}

// The address of the worker's script, made once a page.
let workerURL = null;
export function embeddedWorker() {
  workerURL ??= URL.createObjectURL(new Blob([embeddedText('run.js')], { type: 'text/javascript' }));
  return new Worker(workerURL);
}

// A file chosen as standard input, as the run's worker gets it: {file,
// transfer}, what to post and what to transfer with it. A worker of a page
// opened as a file cannot read a File that the page hands it in every
// engine (WebKit: "NotReadableError: The I/O read operation failed."), so
// there the page reads the slices that the worker asks for, over a channel
// of their own, and the worker gets the file's name, size and that channel.
export function fileForWorker(file) {
  if (!EMBEDDED || file === null) return { file, transfer: [] };
  const { port1, port2 } = new MessageChannel();
  port1.onmessage = async ({ data: { id, from, to } }) => {
    try {
      const buffer = await file.slice(from, to).arrayBuffer();
      port1.postMessage({ id, buffer }, [buffer]);
    } catch (error) {
      port1.postMessage({ id, error: String(error?.message ?? error) });
    }
  };
  return { file: { name: file.name, size: file.size, port: port2 }, transfer: [port2] };
}

// ... and in the worker, what it reads: the File itself, or for a file read
// by the page, an object with the File's size and slice(from, to), whose
// arrayBuffer() asks the page for those bytes.
export function readableFile(file) {
  if (!file?.port) return file;
  const waiting = new Map();
  let asked = 0;
  file.port.onmessage = ({ data: { id, buffer, error } }) => {
    const { resolve, reject } = waiting.get(id);
    waiting.delete(id);
    if (error === undefined) resolve(buffer);
    else reject(new Error(error));
  };
  const arrayBuffer = (from, to) =>
    new Promise((resolve, reject) => {
      asked += 1;
      waiting.set(asked, { resolve, reject });
      file.port.postMessage({ id: asked, from, to });
    });
  return { name: file.name, size: file.size, slice: (from, to) => ({ arrayBuffer: () => arrayBuffer(from, to) }) };
}
