// The first thing the page runs, while it is still being read: on a
// program's address (index.html#NAME), the first run's worker and the
// fetch of the program's module start here, before the page's style sheets
// are in and the page is first laid out. The rest of the page takes both
// (start.mjs: takeFirstRun()).
import { PROGRAM_NAME, addressed } from './address.mjs';

let firstRun = null;

export function startFirstRun() {
  const name = addressed();
  // Served only: a page opened as a file makes no worker (start.mjs).
  if (!PROGRAM_NAME.test(name) || !/^https?:$/.test(location.protocol)) return;
  try {
    const response = fetch(`programs/${name}.wasm`);
    // A failure is the page's modules' to report, when they take it.
    response.catch(() => {});
    const started = { name, response, worker: new Worker('run.js'), failed: false };
    // A failure before the page takes the worker over (its script refused)
    // is kept for the page (start.mjs), which would not see it.
    started.worker.onerror = () => {
      started.failed = true;
    };
    firstRun = started;
  } catch {
    // No worker here: the rest of the page starts the run, or says why not.
  }
}

// The first run's start, {name, response, worker, failed}, or null: once.
export function takeFirstRun() {
  const taken = firstRun;
  firstRun = null;
  return taken;
}
