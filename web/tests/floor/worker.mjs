// The floor of the site's worker: floor.wasm, the module that this browser
// runs of it (the site's engine.mjs, served beside this page by the tests'
// server), compiled by the page and run by the site's own worker and WASI
// shim (run.js), as the site runs a program, with no terminal: what it
// writes goes into the page's <pre>.
import { programModule } from './engine.mjs';

const output = document.getElementById('output');
const worker = new Worker(new URL('../run.js', import.meta.url));
worker.onmessage = ({ data }) => {
  if (data.out) output.textContent += String.fromCharCode(...data.out);
};
const module = await programModule('floor', new URL('..', import.meta.url));
worker.postMessage({ start: { module, name: 'floor', file: null } });
