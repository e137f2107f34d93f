// The first thing the page runs, while it is still being read: on a
// program's address (index.html#NAME), the first run's worker and the
// fetch of the program's module start here, before the page's style sheets
// are in and the page is first laid out. The rest of the page takes both
// (start.mjs). This imports nothing, so that nothing stands before it: the
// address is read here as start.mjs reads it (addressed(), PROGRAM_NAME).
export function startFirstRun() {
  let name = location.hash.slice(1);
  try {
    name = decodeURIComponent(name);
  } catch {
    // Left as written: no program has such a name.
  }
  // Served only: a page opened as a file makes no worker (start.mjs).
  if (!/^[a-z0-9_-]+$/.test(name) || !/^https?:$/.test(location.protocol)) return;
  try {
    const response = fetch(`programs/${name}.wasm`);
    // A failure is the page's modules' to report, when they take it.
    response.catch(() => {});
    const firstRun = { name, response, worker: new Worker('run.js'), failed: false };
    // A failure before the page takes the worker over (its script refused)
    // is kept for the page (start.mjs), which would not see it.
    firstRun.worker.onerror = () => {
      firstRun.failed = true;
    };
    self.firstRun = firstRun;
  } catch {
    // No worker here: the rest of the page starts the run, or says why not.
  }
}
