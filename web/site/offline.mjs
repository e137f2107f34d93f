// How the page is opened and kept. index.html carries a word for a page
// whose scripts cannot run (opened as a file, scripts switched off, the
// scripts sent with a wrong type), with the command that serves the site:
// once the scripts run, it is taken away. And the site's service worker
// (service-worker.js, written by the build) keeps the site for use with
// the network gone; it is registered once the page has loaded, so that its
// first filling of the cache does not compete with the page's start.
export function keepOffline() {
  document.getElementById('unserved')?.remove();
  if (!('serviceWorker' in navigator)) return;
  const register = () => {
    navigator.serviceWorker.register(new URL('service-worker.js', import.meta.url)).catch(() => {
      // No worker (a server without it, a private window): the site works
      // while it is served.
    });
  };
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}
