// The page's first script (page.js, the one script of index.html, built
// with all that it imports but the terminal): the first run's start at
// once, while the page is still being read (boot.mjs), and the page itself
// (main.mjs) once it is read.
//
// Where no worker can be made (chromium's page opened as a file, but for
// the site as one file, whose worker is a blob's: embedded.mjs), nothing
// starts, and index.html's word for a page whose programs cannot run stays.
import { startFirstRun } from './boot.mjs';
import { EMBEDDED } from './embedded.mjs';
import { watchOpening } from './offline.mjs';

function workersRun() {
  if (EMBEDDED || /^https?:$/.test(location.protocol)) return true;
  try {
    new Worker('run.js').terminate();
    return true;
  } catch {
    return false;
  }
}

watchOpening();
startFirstRun();
if (workersRun()) {
  const page = () => import('./main.mjs');
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', page, { once: true });
  else page();
}
