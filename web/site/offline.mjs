// How the page is opened and kept. index.html carries a word for a page
// whose scripts cannot run (opened as a file, scripts switched off, the
// scripts sent with a wrong type), with the command that serves the site,
// and a word that the page is loading (watchOpening() shows one or the
// other): once the scripts run, both are taken away, and the first put
// back if a run's worker cannot load its script. And the site's service worker
// (service-worker.js, written by the build) keeps the site for use with
// the network gone. It is registered a while after the page has loaded:
// its first filling of the cache, begun at once, held the first run's
// start back by half on two cores.
//
// A new release of the site installs beside the one this page came from,
// and waits. The page says at once that a new version is ready (index.html's
// #update), and its button loads it: the new release's worker takes over
// and the page reloads. A run still going is not cut off without asking:
// then the first press says what loading would do, and the second loads.
//
// The site as one file (embedded.mjs) is kept by being on the disk:
// browsers give no page opened as a file a service worker.
import { EMBEDDED } from './embedded.mjs';

const AFTER_LOAD_MS = 2000;
// How often at most a tab coming back into view asks for a new release (the
// browser asks by itself at each visit).
const LOOK_AGAIN_MS = 60_000;

let word = null;
// Whether another tab has loaded a new release: this page's later fetches
// (the terminal's script, a run's worker, the programs) are then answered
// from the new release, which this page's scripts were not made with.
let replaced = false;

// Whether a new run must first load the page anew (mustReload()), so that
// the page and the files of its run are of one release.
export const mustReload = () => replaced;

// running(): the run going on the page, which loading the new version would
// end, or null.
export function keepOffline({ running = () => null } = {}) {
  word = document.getElementById('unserved');
  word?.remove();
  document.getElementById('loading')?.remove();
  if (EMBEDDED || !('serviceWorker' in navigator)) return;
  const releases = new Releases(running);
  const register = () => {
    navigator.serviceWorker
      .register('service-worker.js')
      .then((registration) => releases.follow(registration))
      .catch(() => {
        // No worker (a server without it, a private window): the site works
        // while it is served.
      });
  };
  const later = () => setTimeout(register, AFTER_LOAD_MS);
  if (document.readyState === 'complete') later();
  else window.addEventListener('load', later, { once: true });
  // A page of a later visit follows its registration from the start.
  navigator.serviceWorker
    .getRegistration()
    .then((registration) => registration && releases.follow(registration))
    .catch(() => {});
}

class Releases {
  constructor(running) {
    this.running = running;
    this.registration = null;
    this.notice = document.getElementById('update');
    this.button = document.getElementById('update-load');
    // The run for which the user has been told that loading ends it.
    this.asked = null;
    this.loading = false;
    this.lookedAt = Date.now();
    this.button?.addEventListener('click', () => this.load());
    // Another tab has loaded the new version: this page's files are now
    // answered by it, and this page says so as for a release that waits.
    // (A first visit's page comes under its first worker's control: no new
    // version.)
    let controlled = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (this.loading) window.location.reload();
      else if (controlled) {
        replaced = true;
        this.offer();
      }
      controlled = true;
    });
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState !== 'visible' || Date.now() - this.lookedAt < LOOK_AGAIN_MS) return;
      this.lookedAt = Date.now();
      this.registration?.update().catch(() => {});
    });
  }

  follow(registration) {
    if (this.registration === registration) return;
    this.registration = registration;
    // A release installed while this page was away, or before it came.
    if (registration.waiting && navigator.serviceWorker.controller) this.offer();
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      // The first release of a first visit is no new version: it has no
      // release before it to wait for.
      if (worker === null || registration.active === null) return;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed') this.offer();
      });
    });
  }

  // The word that a new version is ready, once, however many come.
  offer() {
    if (this.notice === null || !this.notice.hidden) return;
    this.show(false);
    this.notice.hidden = false;
  }

  show(asked) {
    for (const word of this.notice.querySelectorAll('[data-when]')) word.hidden = word.dataset.when !== (asked ? 'asked' : 'ready');
    this.button.textContent = asked ? this.button.dataset.asked : this.button.dataset.ready;
  }

  load() {
    const run = this.running();
    if (run !== null && this.asked !== run) {
      this.asked = run;
      this.show(true);
      return;
    }
    this.loading = true;
    const waiting = this.registration?.waiting;
    if (!waiting) {
      // Already taken over, from another tab.
      window.location.reload();
      return;
    }
    // The newest release waits: it takes over, and the page reloads as it
    // does (controllerchange). Should a newer one come first and take its
    // place, that one is asked.
    waiting.addEventListener('statechange', () => {
      if (waiting.state === 'redundant') this.load();
    });
    waiting.postMessage({ type: 'take-over' });
  }
}

// The word put back: the page's scripts ran, but a run's worker could not
// load its script (a server that sends it with a wrong type).
export function sayUnserved() {
  if (word === null || word.isConnected) return;
  document.querySelector('main')?.before(word);
  word.hidden = false;
  document.documentElement.classList.add('unserved');
}

// From the page's first moment (page.mjs): the word for a page whose
// programs cannot run (index.html's #unserved, offline.css) shows only
// when that is sure: a script of the page's has failed to load, or the
// page has loaded, its first script run, and the rest of it has not taken
// the word away (no worker here: chromium's page opened as a file); or,
// should the page never finish loading, after a long while. Until then the
// page says that it is loading, however slow the link.
export function watchOpening() {
  const root = document.documentElement;
  root.classList.add('scripts');
  const unserved = () => {
    const shown = document.getElementById('unserved');
    if (shown === null) return;
    shown.hidden = false;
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
}
