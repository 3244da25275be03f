// Keeps the game for playing offline after one visit. A build's files live under v/BUILD/ and never change, and a
// page only ever asks for its own build's files: a new worker may take over at once while an older page plays on,
// each file answered from the cache of the build it belongs to (opened by its name: another app's caches on the
// origin answer nothing here). A build's cache goes when no open page runs it.
// The whole game is fetched only once the title is playable (the page registers the worker then), a few files at
// a time in the order the scenes come, paused while the page waits for files of its own: first the image tier and
// formats the page chose, then the other tier, so that a later start at another size has its images offline too.
// Nothing is stored that is not the build's file: each answer's size and SHA-256 are checked against the build's
// list (files.json, itself checked against the sum written here), asked for once more past the browser's cache when
// they differ. An install that cannot finish (storage full, a file that never comes right) leaves no cache behind,
// and the next start's registration tries again.
const BUILD = '@BUILD@';
const BASE = 'v/' + BUILD + '/';
const CODE = @CODE@;  // under BASE: what every page needs, whatever size it draws
const TOP = @TOP@;  // the page and what it names with fixed addresses, each with its size and SHA-256
const LIST = @FILES@;  // files.json's size and SHA-256
const PREFIX = 'winter-dress-up-';
const CACHE = PREFIX + BUILD;
// What the pages take, written by the page: 'TIER.FORMAT.SOUND' (the images' tier and format, the sounds' format).
const CHOICE = PREFIX + 'choice';
const TIERS = ['720', '1080'];
const CHOSEN = /^(720|1080)\.(avif|webp)\.(opus|m4a)$/;

let busy = false, waiting = [];
// A page busy for long (a file that never comes) does not hold the rest back for ever.
const idle = () => (busy ? new Promise((resolve) => {
  waiting.push(resolve);
  setTimeout(resolve, 5000);
}) : Promise.resolve());

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
const intact = async (bytes, sum) =>
  !!sum && bytes.byteLength === sum[0] && hex(await crypto.subtle.digest('SHA-256', bytes)) === sum[1];

// The file as the build made it, as a response of its checked bytes (its type kept; the bytes are decoded, so no
// encoding). A wrong answer is asked for once more past the browser's cache.
async function fetchChecked(url, sum) {
  let problem = null;
  for (const mode of ['default', 'reload']) {
    try {
      const response = await fetch(url, {cache: mode});
      if (!response.ok) throw new Error('HTTP ' + response.status);
      const bytes = await response.arrayBuffer();
      if (!(await intact(bytes, sum))) throw new Error(bytes.byteLength + " bytes that are not the build's file");
      const type = response.headers.get('Content-Type');
      return new Response(bytes, {headers: type ? {'Content-Type': type} : {}});
    } catch (e) {
      problem = e;
    }
  }
  throw new Error(url + ': ' + problem.message);
}

async function take(cache, url, sum) {
  if (await cache.match(url)) return;
  await idle();
  await cache.put(url, await fetchChecked(url, sum));
}

let list = null;
async function buildList(cache) {
  if (!list) {
    await take(cache, BASE + 'files.json', LIST);
    list = await (await cache.match(BASE + 'files.json')).json();
  }
  return list;
}

// One choice's files, checked and stored a few at a time: one after another, each request's round trip would add
// up to most of a minute on a phone. The first failure stops the rest.
async function fill(choice) {
  const [tier, format, sound] = choice.split('.');
  const cache = await caches.open(CACHE);
  const sums = await buildList(cache);
  await take(cache, BASE + 'assets.json', sums['assets.json']);
  const assets = await (await cache.match(BASE + 'assets.json')).json();
  const files = [...Object.keys(TOP).map((f) => [f, TOP[f]]),
                 ...[...CODE, assets.packs[tier + '.' + format],
                     ...assets.order.map((rel) => (rel.endsWith('.png') ? `img/${tier}/${rel.slice(0, -4)}.${format}`
                                                                       : assets.sounds[rel][sound].file))]
                   .map((f) => [BASE + f, sums[f]])];
  let next = 0, problem = null;
  const worker = async () => {
    while (!problem && next < files.length) {
      const [url, sum] = files[next++];
      await take(cache, url, sum).catch((e) => { problem = problem || e; });
    }
  };
  await Promise.all([worker(), worker(), worker()]);
  if (problem) throw problem;
}

// The page's choice, then the same with the other tier.
const withOtherTier = (choice) => {
  const [tier, ...rest] = choice.split('.');
  return [choice, [TIERS.find((t) => t !== tier), ...rest].join('.')];
};

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const stored = await caches.open(CHOICE).then((c) => c.match('choice')).then((r) => (r ? r.text() : ''));
    try {
      await fill(CHOSEN.test(stored) ? stored : '1080.webp.opus');
    } catch (e) {
      // Half a build is no use offline and would only hold the storage: the page plays from the network.
      list = null;
      await caches.delete(CACHE);
      throw e;
    }
    await self.skipWaiting();
  })());
});

// Each start asks for what it draws: the page's choice and the other tier come in while the game plays (a file
// already kept is not asked for again); one fill after another.
let filling = Promise.resolve();
self.addEventListener('message', (event) => {
  const data = event.data;
  if (!data) return;
  if ('busy' in data) {
    busy = data.busy;
    if (!busy) for (const go of waiting.splice(0)) go();
  }
  if (typeof data.fill === 'string' && CHOSEN.test(data.fill)) {
    for (const choice of withOtherTier(data.fill)) filling = filling.then(() => fill(choice)).catch(() => {});
    event.waitUntil(filling);
  }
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

// The cache of the build an address belongs to, if it is kept: v/BUILD/... is that build's, the rest this one's.
async function cacheFor(url) {
  const scope = new URL(self.registration.scope).pathname;
  const m = url.pathname.startsWith(scope) && /^v\/([0-9a-f]+)\//.exec(url.pathname.slice(scope.length));
  const name = m ? PREFIX + m[1] : CACHE;
  return (await caches.has(name)) ? caches.open(name) : null;
}

// The page comes from this build's cache at once: a start waits for no network. The browser asks for sw.js after
// each start, so a new build's worker installs during one start, and the start after it runs the new build.
async function page(request) {
  const cache = await cacheFor(new URL(self.registration.scope));
  return (cache && (await cache.match(self.registration.scope))) || fetch(request);
}

// A file by its whole address. Asked for past the caches (a page's second try after a wrong answer), the network
// answers first, and the cache only when the network cannot.
async function file(request) {
  const cache = await cacheFor(new URL(request.url));
  if (request.cache === 'reload' || request.cache === 'no-store') {
    try {
      return await fetch(request);
    } catch (e) {
      const hit = cache && (await cache.match(request.url));
      if (hit) return hit;
      throw e;
    }
  }
  return (cache && (await cache.match(request.url))) || fetch(request);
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
  event.respondWith(file(request));
});
