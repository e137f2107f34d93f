// The start of a run's worker and of its program's module: on a program's
// address they were started by the page's first script (boot.mjs), which
// these take over, and otherwise here.
import { takeFirstRun } from './boot.mjs';
import { EMBEDDED, embeddedFetch, embeddedWorker } from './embedded.mjs';
import { programModule } from './engine.mjs';

// The compiled module of a program, fetched and compiled once a page: the
// one this browser runs (engine.mjs). A failure is not kept: the next ask
// fetches again.
const modules = new Map();
const started = takeFirstRun();
let first = started;
let spare = started?.worker ?? null;
export function compiled(name) {
  if (!modules.has(name)) {
    const fetched = name === first?.name ? first.response : undefined;
    modules.set(name, programModule(name, document.baseURI, fetched, EMBEDDED ? embeddedFetch : fetch));
    first = null;
    modules.get(name).catch(() => modules.delete(name));
  }
  return modules.get(name);
}

const newWorker = () => (EMBEDDED ? embeddedWorker() : new Worker('run.js'));

// A worker for a run (run.js, built from run.mjs): the one started with the
// page, the first time, and a new one after that.
// One that failed before (its script refused) is replaced, so that the run
// sees the failure.
export function runWorker() {
  if (started?.failed) dropSpareWorker();
  const worker = spare ?? newWorker();
  spare = null;
  return worker;
}

// The worker started with the page, ended if no run takes it.
export function dropSpareWorker() {
  spare?.terminate();
  spare = null;
}
