// The first thing the page runs, while it is still being read: on a
// program's address (index.html#NAME), the first run's worker and the
// fetch of the program's module start here, before the page's style sheets
// and modules are in and the page is first laid out, which a module script
// would wait for. The page's modules take both (start.mjs). A classic
// script imports nothing: the address is read here as start.mjs reads it
// (addressed(), PROGRAM_NAME).
'use strict';
// The page's word for scripts that have not started (index.html's
// #unserved, offline.css) shows only when that is sure: a script of the
// page's has failed to load (a module refused as a file, or sent with a
// wrong type), or the page has loaded, every script of it run, and the
// modules have not taken the word away; or, should the page never finish
// loading, after a long while. Until then the page says that it is loading,
// however slow the link.
(() => {
  const root = document.documentElement;
  root.classList.add('scripts');
  const unserved = () => {
    const word = document.getElementById('unserved');
    if (word === null) return;
    word.hidden = false;
    root.classList.add('unserved');
  };
  document.addEventListener(
    'error',
    (event) => {
      if (event.target instanceof HTMLScriptElement) unserved();
    },
    true,
  );
  window.addEventListener('load', unserved, { once: true });
  setTimeout(unserved, 120_000);
})();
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
