// Keeps every file of the game on the device after the first visit, so it starts with no network.
// The build stamps the version and the file list (web/stamp.cmake).
const CACHE = 'dollcake-@DOLLCAKE_CACHE_VERSION@';
const FILES = [@DOLLCAKE_CACHED_FILES@];

// The page has just fetched these same files: the install asks the server only whether they changed (the browser's
// cache holds them, and the cache's name already tells one build from another), so a first visit downloads each
// once.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('dollcake-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// Cache first: the files of one version never change. The address's query (?session=...) does not name
// another file, opening the folder itself opens the page, and session scripts are never cached.
self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  const key = req.mode === 'navigate' ? new Request('./index.html') : req;
  event.respondWith(
    caches.open(CACHE)
      .then((c) => c.match(key, {ignoreSearch: true}))
      .then((hit) => hit || fetch(req)));
});
