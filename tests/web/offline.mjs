// After one visit the service worker keeps the game, both image tiers: a phone's first visit in a tab with its
// toolbar showing (873x337 CSS pixels at DPR 2.75: the 720 tier), then starts from the home screen with no network
// at full height (873x393: the 1080 tier) load and play to the level select with every image drawn, from the kept
// 1080 tier, and from the 720 tier scaled while the 1080 one is not kept (the next start online fetches it). Live
// play reads no pixels back from the GPU (a phone's GPU would stall); only a saved picture does. With storage full
// (a quota of 200 kB or 3 MB) the worker's install leaves no cache behind, the game plays on from the network, and
// the next visit tries again.
import {check, done, launch, peek, serve, until} from './lib.mjs';
import {rgb} from './png.mjs';

const server = await serve();
const browser = await launch();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const context = await browser.newContext({viewport: {width: 873, height: 337}, deviceScaleFactor: 2.75,
                                          hasTouch: true, isMobile: true});
await context.addInitScript(() => {
  window.readBacks = 0;
  const read = WebGLRenderingContext.prototype.readPixels;
  WebGLRenderingContext.prototype.readPixels = function (...args) {
    ++window.readBacks;
    return read.apply(this, args);
  };
});
const page = await context.newPage();
// This start's image requests and how each ended.
let images = [];
page.on('requestfinished', (r) => { if (r.url().includes('/img/')) images.push([new URL(r.url()).pathname, 'ok']); });
page.on('requestfailed', (r) => { if (r.url().includes('/img/')) images.push([new URL(r.url()).pathname, 'failed']); });
await page.goto(server.url);
await until(page, 'window.gameStarted > 0', {what: 'the first visit to start'});
check(await peek(page, 'SITE.tier') === '720', 'the first visit at 873x337 draws the 720 tier');
await until(page, "navigator.serviceWorker.controller !== null || (navigator.serviceWorker.ready.then(() => location.reload()), false)",
            {timeout: 30000, what: 'the service worker'});
await until(page, 'window.gameStarted > 0', {what: 'the page under its service worker'});
// The build's cache: its files by path.
const kept = () => page.evaluate(async () => {
  const name = 'winter-dress-up-' + SITE.build;
  return (await caches.has(name)) ? (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname) : [];
});
const tiers = (files) => ['720', '1080'].map((t) => files.filter((f) => f.includes(`/img/${t}/`)).length);
const bothTiers = async () => {
  const [a, b] = tiers(await kept());
  return a > 100 && a === b;
};
for (let i = 0; i < 600 && !(await bothTiers()); ++i) await sleep(100);
const files = await kept();
const sounds = files.filter((f) => /\.(opus|m4a)$/.test(f));
check(files.length > 100 && sounds.length > 0 && sounds.every((f) => f.endsWith('.opus')),
      `the service worker keeps ${files.length} files, the sounds in the one format this browser plays`);
check(await bothTiers(), `it keeps both image tiers (${tiers(files).join(' and ')} images)`);

// A start with no network, to the level select: every image there, none failed, and the screen shows them.
async function offlineStart(what) {
  images = [];
  // Only the worker's cache counts: the browser's own may have let the files go.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.clearBrowserCache');
  await cdp.detach();
  await page.reload();
  await until(page, 'window.gameStarted > 0', {what: `the game to start offline (${what})`});
  await until(page, 'WDU.loading() === 0', {what: "the title's images"});
  const play = (await peek(page, 'WDU.touchables()')).find((o) => o.name === 'PlayBtn');
  const k = await peek(page, 'canvas.clientWidth / canvas.width');
  await page.touchscreen.tap((play.x + play.w / 2) * k, (play.y + play.h / 2) * k);
  await until(page, "gameTrace.some((l) => l.includes('\"name\":\"LevelSelect\"'))", {timeout: 20000,
                                                                                     what: 'the level select offline'});
  await until(page, 'WDU.loading() === 0', {what: "the level select's images"});
  await sleep(2500);  // the curtain opens
  const [tier, missing] = await peek(page, "[SITE.tier, gameLoadFailures + gameTrace.filter((l) => l.includes('cannot load')).length]");
  const shot = rgb(await page.screenshot()).pixels;
  const colours = new Set();
  for (let i = 0; i < 4000; ++i) {
    const k = Math.floor(i * shot.length / 12000) * 3;
    colours.add((shot[k] << 16) | (shot[k + 1] << 8) | shot[k + 2]);
  }
  return {tier, missing, colours: colours.size, ok: images.filter(([, e]) => e === 'ok').map(([f]) => f),
          failed: images.filter(([, e]) => e === 'failed').map(([f]) => f)};
}

await context.setOffline(true);
await page.setViewportSize({width: 873, height: 393});
const whole = await offlineStart('both tiers kept');
check(whole.tier === '1080' && whole.missing === 0 && whole.failed.length === 0 && whole.ok.length > 20 &&
      whole.ok.every((f) => f.includes('/img/1080/')) && whole.colours > 200,
      `offline at 873x393 the 1080 tier is drawn, the play button leads to the level select with every image and ` +
      `sound there (${whole.ok.length} images, ${whole.failed.length} failed, ${whole.missing} missing, ` +
      `${whole.colours} colours on the screen)`);

// The 1080 tier not kept yet (a worker that had only fetched the first visit's): the 720 images, scaled.
const dropped = await page.evaluate(async () => {
  const cache = await caches.open('winter-dress-up-' + SITE.build);
  const gone = (await cache.keys()).filter((r) => r.url.includes('/img/1080/'));
  await Promise.all(gone.map((r) => cache.delete(r)));
  return gone.length;
});
const scaled = await offlineStart('the 720 tier only');
check(dropped > 100 && scaled.tier === '1080' && scaled.missing === 0 && scaled.colours > 200 &&
      scaled.ok.every((f) => !f.includes('/img/1080/')),
      `with only the 720 tier kept, offline at 873x393 every image is drawn, scaled (${dropped} images gone, ` +
      `${scaled.missing} missing, ${scaled.failed.length} requests of the 1080 tier failed, ` +
      `${scaled.ok.filter((f) => f.includes('/img/1080/')).length} answered, ${scaled.colours} colours)`);

await context.setOffline(false);
await page.reload();
await until(page, 'window.gameStarted > 0', {what: 'the start online again'});
for (let i = 0; i < 600 && !(await bothTiers()); ++i) await sleep(100);
check(await bothTiers(), `the next start online has the worker fetch the 1080 tier again (${tiers(await kept()).join(' and ')})`);
const readBacks = await peek(page, 'readBacks');
check(readBacks === 0, `the starts, their loading and the level select read ${readBacks} frames back from the GPU`);
await context.close();

// ---- storage full ----------------------------------------------------------------------------------------------
for (const [what, quota] of [['200 kB', 200 * 1024], ['3 MB', 3 * 1024 * 1024]]) {
  const full = await browser.newContext({viewport: {width: 640, height: 360}});
  const workerAsks = [];
  full.on('request', (r) => { if (r.serviceWorker() && r.url().endsWith('/files.json')) workerAsks.push(r.url()); });
  const tab = await full.newPage();
  const cdp = await full.newCDPSession(tab);
  await cdp.send('Storage.overrideQuotaForOrigin', {origin: new URL(server.url).origin, quotaSize: quota});
  const visit = async () => {
    await tab.goto(server.url);
    await until(tab, 'window.gameStarted > 0', {what: `the game to start (${what} of storage)`});
    await until(tab, 'window.gameWorker', {what: 'the worker to register'});
    // Until the install ends: no worker installing.
    for (let i = 0; i < 600; ++i) {
      if (await tab.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => !r || !r.installing))) break;
      await sleep(100);
    }
    return tab.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return {active: !!(r && r.active), caches: await caches.keys()};
    });
  };
  const first = await visit();
  const asked = workerAsks.length;
  check(!first.active && !first.caches.some((k) => /^winter-dress-up-[0-9a-f]{12}$/.test(k)) && asked > 0,
        `${what} of storage: the install fails and leaves no cache behind (${JSON.stringify(first.caches)})`);
  const play = (await peek(tab, 'WDU.touchables()')).find((o) => o.name === 'PlayBtn');
  await tab.mouse.click(play.x + play.w / 2, play.y + play.h / 2);
  await until(tab, "gameTrace.some((l) => l.includes('\"name\":\"LevelSelect\"'))", {timeout: 20000,
                                                                                    what: 'the level select'});
  await until(tab, 'WDU.loading() === 0', {what: "the level select's images"});
  check(await peek(tab, 'gameLoadFailures') === 0, `${what} of storage: the game plays on from the network`);
  const again = await visit();
  check(workerAsks.length > asked && !again.caches.some((k) => /^winter-dress-up-[0-9a-f]{12}$/.test(k)),
        `${what} of storage: the next visit tries again (${workerAsks.length - asked} more asks for the list)`);
  await full.close();
}
await browser.close();
server.close();
done();
