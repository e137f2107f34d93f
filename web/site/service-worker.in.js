// The site's service worker: it keeps the files of one release in a cache
// named after that release, so that the site opens and runs with the
// network gone. The build writes RELEASE (the project's version and a hash
// of the site's files) and FILES (every file of the site that a page may
// load, as built). A new release is a new script: the browser installs it
// beside the running one, filling the new release's cache, and it waits:
// the pages of the old release load the rest of their files (the terminal,
// the programs) from the old cache. It takes over once no page of the old
// release is open, or when a page asks for it (offline.mjs: the user chose
// to load the new version), and deletes the old cache.
const RELEASE = '@RELEASE@';
const FILES = ['@FILES@'];

const PREFIX = 'console-exercises-';
const CACHE = `${PREFIX}${RELEASE}`;
// The site's own address, which stands for its index.html.
const HOME = new URL('./', self.location.href).href;
const INDEX = new URL('index.html', HOME).href;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache, which may still hold another release's
  // files under the same names.
  const requests = FILES.map((file) => new Request(new URL(file, HOME), { cache: 'no-cache' }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(requests)));
});

// A page's word that the user has chosen the new release.
self.addEventListener('message', (event) => {
  if (event.data?.type === 'take-over') event.waitUntil(self.skipWaiting());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
      }
      // The page of the first visit, and its runs, use the cache at once.
      await self.clients.claim();
    })(),
  );
});

async function answer(request) {
  const url = new URL(request.url);
  url.hash = '';
  if (request.mode === 'navigate') url.search = '';
  const key = url.href === HOME ? INDEX : url.href;
  const cache = await caches.open(CACHE);
  const kept = await cache.match(key);
  if (kept !== undefined) return kept;
  try {
    return await fetch(request);
  } catch (error) {
    // Offline, any address of the site opens its page.
    const page = request.mode === 'navigate' ? await cache.match(INDEX) : undefined;
    if (page !== undefined) return page;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || !request.url.startsWith(HOME)) return;
  event.respondWith(answer(request));
});
