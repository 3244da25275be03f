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
  const answers = await Promise.all(pages.map(askBuild));
  // A page that went meanwhile (one reloaded, its answer lost with it) runs nothing any more.
  const still = new Set((await self.clients.matchAll({type: 'window', includeUncontrolled: true})).map((c) => c.id));
  if (pages.some((p, i) => answers[i] === null && still.has(p.id))) return;
  const builds = answers.filter((b) => b !== null);
  const keep = new Set([CACHE, CHOICE, ...builds.map((b) => PREFIX + b)]);
  for (const key of await caches.keys()) {
    if (key.startsWith(PREFIX) && !keep.has(key)) await caches.delete(key);
  }
}

self.addEventListener('activate', (event) => {
  // The page comes from the cache, so a request of it to the network at each start would only cost the link.
  const preload = self.registration.navigationPreload ? self.registration.navigationPreload.disable() : Promise.resolve();
  event.waitUntil(preload.catch(() => {}).then(() => self.clients.claim()).then(prune));
});

// The page comes from this build's cache at once: a start waits for no network. The browser asks for sw.js after
// each start, so a new build's worker installs during one start, and the start after it runs the new build.
async function page(request) {
  const cached = (await caches.open(CACHE).then((c) => c.match('./'))) || (await caches.match('./'));
  return cached || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  // The game's own page only: another page of the site (not the game's) is the network's to answer.
  const scope = new URL(self.registration.scope).pathname;
  if (request.mode === 'navigate' && (url.pathname === scope || url.pathname === scope + 'index.html')) {
    event.respondWith(page(request));
    event.waitUntil(prune());
    return;
  }
  event.respondWith(caches.match(request, {ignoreSearch: true}).then((hit) => hit || fetch(request)));
});
