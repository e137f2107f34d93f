// How the page is opened and kept. index.html carries a word for a page
// whose scripts cannot run (opened as a file, scripts switched off, the
// scripts sent with a wrong type), with the command that serves the site:
// once the scripts run, it is taken away, and put back if a run's worker
// cannot load its script. And the site's service worker
// (service-worker.js, written by the build) keeps the site for use with
// the network gone. It is registered a while after the page has loaded:
// its first filling of the cache, begun at once, held the first run's
// start back by half on two cores.
const AFTER_LOAD_MS = 2000;

let word = null;

export function keepOffline() {
  word = document.getElementById('unserved');
  word?.remove();
  if (!('serviceWorker' in navigator)) return;
  const register = () => {
    navigator.serviceWorker.register('service-worker.js').catch(() => {
      // No worker (a server without it, a private window): the site works
      // while it is served.
    });
  };
  const later = () => setTimeout(register, AFTER_LOAD_MS);
  if (document.readyState === 'complete') later();
  else window.addEventListener('load', later, { once: true });
}

// The word put back: the page's scripts ran, but a run's worker could not
// load its script (a server that sends it with a wrong type).
export function sayUnserved() {
  if (word !== null && !word.isConnected) document.querySelector('main')?.before(word);
}
