// The first thing the page runs, while it is still being read: on a
// program's address (index.html#NAME), the first run's worker and the
// fetch of the program's module start here, before the page's style sheets
// and modules are in and the page is first laid out, which a module script
// would wait for. The page's modules take both (start.mjs). A classic
// script imports nothing: the address is read here as start.mjs reads it
// (addressed(), PROGRAM_NAME).
'use strict';
(() => {
  let name = location.hash.slice(1);
  try {
    name = decodeURIComponent(name);
  } catch {
    // Left as written: no program has such a name.
  }
  // Served only: a page opened as a file runs none of its modules, and says
  // why.
  if (!/^[a-z0-9_-]+$/.test(name) || !/^https?:$/.test(location.protocol)) return;
  try {
    const response = fetch(`programs/${name}.wasm`);
    // A failure is the page's modules' to report, when they take it.
    response.catch(() => {});
    self.firstRun = { name, response, worker: new Worker('run.mjs', { type: 'module' }) };
  } catch {
    // No worker here: the page's modules start the run, or say why not.
  }
})();
