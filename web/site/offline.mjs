// How the page is opened and kept. index.html carries a word for a page
// whose scripts cannot run (opened as a file, scripts switched off, the
// scripts sent with a wrong type), with the command that serves the site:
// once the scripts run, it is taken away. And the site's service worker
// (service-worker.js, written by the build) keeps the site for use with
// the network gone. It is registered a while after the page has loaded:
// its first filling of the cache, begun at once, held the first run's
// start back by half on two cores. The site as one file (embedded.mjs) is
// kept by being on the disk: browsers give no page opened as a file a
// service worker.
import { EMBEDDED } from './embedded.mjs';

const AFTER_LOAD_MS = 2000;

export function keepOffline() {
  document.getElementById('unserved')?.remove();
  if (EMBEDDED || !('serviceWorker' in navigator)) return;
  const register = () => {
    navigator.serviceWorker.register(new URL('service-worker.js', import.meta.url)).catch(() => {
      // No worker (a server without it, a private window): the site works
      // while it is served.
    });
  };
  const later = () => setTimeout(register, AFTER_LOAD_MS);
  if (document.readyState === 'complete') later();
  else window.addEventListener('load', later, { once: true });
}
