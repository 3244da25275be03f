// Keeps the game for playing offline after one visit. A build's files live under v/BUILD/ and never change, so
// whatever cache holds an address answers for it, and a page only ever asks for its own build's files: a new
// worker may take over at once while an older page plays on. A build's cache goes when no open page runs it.
// The whole game is fetched only once the title is playable (the page registers the worker then), a few files at
// a time in the order the scenes come, paused while the page waits for files of its own.
const BUILD = '@BUILD@';
const BASE = 'v/' + BUILD + '/';
const CODE = @CODE@;  // under BASE: what every page needs, whatever size it draws
const TOP = @TOP@;  // the page and what it names with fixed addresses: the manifest, the icons
const PREFIX = 'winter-dress-up-';
const CACHE = PREFIX + BUILD;
// What the pages take, written by the page: 'TIER.FORMAT.SOUND' (the images' tier and format, the sounds' format).
const CHOICE = PREFIX + 'choice';

let busy = false, waiting = [];
self.addEventListener('message', (event) => {
  if (!event.data || !('busy' in event.data)) return;
  busy = event.data.busy;
  if (!busy) for (const go of waiting.splice(0)) go();
});
// A page busy for long (a file that never comes) does not hold the rest back for ever.
const idle = () => (busy ? new Promise((resolve) => {
  waiting.push(resolve);
  setTimeout(resolve, 5000);
}) : Promise.resolve());

async function fill() {
  const cache = await caches.open(CACHE);
  const chosen = await caches.open(CHOICE).then((c) => c.match('choice'))
    .then((r) => (r ? r.text() : '1080.webp.opus'));
  const [tier, format, sound] = chosen.split('.');
  const take = async (url) => {
    // This build's cache only: another build's may hold a top-level file of the same name.
    if (await cache.match(url)) return;
    await idle();
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    await cache.put(url, response);
  };
  await take(BASE + 'assets.json');
  const assets = await (await cache.match(BASE + 'assets.json')).json();
  // Sounds in the one format this browser plays.
  const urls = [...TOP, ...CODE.map((f) => BASE + f), BASE + assets.packs[tier + '.' + format],
                ...assets.order.map((rel) => (rel.endsWith('.png')
                  ? `${BASE}img/${tier}/${rel.slice(0, -4)}.${format}` : BASE + assets.sounds[rel][sound].file))];
  // A few at a time: one after another, each request's round trip would add up to most of a minute on a phone.
  let next = 0;
  const worker = async () => {
    while (next < urls.length) await take(urls[next++]);
  };
  await Promise.all([worker(), worker(), worker()]);
}

self.addEventListener('install', (event) => {
  event.waitUntil(fill().then(() => self.skipWaiting()));
});

// Each open page says which build it runs; a page that does not answer may run any, so then all are kept.
function askBuild(client) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = (e) => resolve((e.data && e.data.build) || null);
    client.postMessage({ask: 'build'}, [channel.port2]);
    setTimeout(() => resolve(null), 1000);
  });
}

async function prune() {
  const pages = await self.clients.matchAll({type: 'window', includeUncontrolled: true});
  const builds = await Promise.all(pages.map(askBuild));
  if (builds.includes(null)) return;
  const keep = new Set([CACHE, CHOICE, ...builds.map((b) => PREFIX + b)]);
  for (const key of await caches.keys()) {
    if (key.startsWith(PREFIX) && !keep.has(key)) await caches.delete(key);
  }
}

self.addEventListener('activate', (event) => {
  // The page's request goes out while the worker starts, rather than after.
  const preload = self.registration.navigationPreload ? self.registration.navigationPreload.enable() : Promise.resolve();
  event.waitUntil(preload.then(() => self.clients.claim()).then(prune));
});

// The page itself comes from the network when it answers soon, so that a new build starts at the next start;
// offline, or on a network that does not answer, from the cache.
async function page(request, preloaded) {
  try {
    const response = await Promise.race([
      preloaded.then((r) => r || fetch(request, {cache: 'no-cache'})),
      new Promise((_, reject) => setTimeout(() => reject(new Error('slow')), 3000)),
    ]);
    if (response.ok) return response;
  } catch (e) {}
  const cached = (await caches.open(CACHE).then((c) => c.match('./'))) || (await caches.match('./'));
  return cached || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(page(request, Promise.resolve(event.preloadResponse)));
    event.waitUntil(prune());
    return;
  }
  event.respondWith(caches.match(request, {ignoreSearch: true}).then((hit) => hit || fetch(request)));
});
