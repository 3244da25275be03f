// Keeps the whole game for playing offline after one visit: every file is cached at install; answers come from
// the cache first. A new build has a new version, whose install replaces the old cache.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'winter-dress-up-' + VERSION;
// Sounds come in two formats; the page says which one this browser plays, and only those are kept.
const UNUSED_SOUNDS = new URL(location.href).searchParams.get('audio') === 'm4a' ? '.opus' : '.m4a';

self.addEventListener('install', (event) => {
  const kept = FILES.filter((f) => !f.endsWith(UNUSED_SOUNDS));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(kept)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('winter-dress-up-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== location.origin) return;
  // The page with or without its query (a play script's address) is the same page.
  const key = url.pathname.endsWith('/') || url.pathname.endsWith('/index.html') ? 'index.html' : event.request;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key, {ignoreSearch: key === 'index.html'})
    .then((hit) => hit || fetch(event.request))));
});
