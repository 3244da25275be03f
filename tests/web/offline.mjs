// After one visit the service worker keeps the game: with the network cut, the page loads and plays. Live play
// reads no pixels back from the GPU (a phone's GPU would stall); only a saved picture does.
import {check, done, launch, peek, serve, until} from './lib.mjs';

const server = await serve();
const browser = await launch();
const context = await browser.newContext({viewport: {width: 640, height: 360}});
await context.addInitScript(() => {
  window.readBacks = 0;
  const read = WebGLRenderingContext.prototype.readPixels;
  WebGLRenderingContext.prototype.readPixels = function (...args) {
    ++window.readBacks;
    return read.apply(this, args);
  };
});
const page = await context.newPage();
await page.goto(server.url);
await until(page, 'window.gameStarted > 0', {what: 'the first visit to start'});
await until(page, "navigator.serviceWorker.controller !== null || (navigator.serviceWorker.ready.then(() => location.reload()), false)",
            {timeout: 30000, what: 'the service worker'});
await until(page, 'window.gameStarted > 0', {what: 'the page under its service worker'});
const kept = await page.evaluate(async () => {
  const build = (await caches.keys()).find((k) => k === 'winter-dress-up-' + SITE.build);
  return build ? (await (await caches.open(build)).keys()).map((r) => new URL(r.url).pathname) : [];
});
const sounds = kept.filter((f) => /\.(opus|m4a)$/.test(f));
check(kept.length > 100 && sounds.length > 0 && sounds.every((f) => f.endsWith('.opus')),
      `the service worker keeps ${kept.length} files, the sounds in the one format this browser plays`);

await context.setOffline(true);
server.close();
await page.reload();
await until(page, 'window.gameStarted > 0', {what: 'the game to start offline'});
check(true, 'offline, the game loads');
const play = (await peek(page, 'WDU.touchables()')).find((o) => o.name === 'PlayBtn');
const k = await peek(page, 'canvas.clientWidth / canvas.width');
await page.mouse.click((play.x + play.w / 2) * k, (play.y + play.h / 2) * k);
await until(page, "gameTrace.some((l) => l.includes('\"name\":\"LevelSelect\"'))", {timeout: 20000,
                                                                                   what: 'the level select offline'});
await until(page, 'WDU.loading() === 0', {what: "the level select's images"});
const missing = await peek(page, "gameLoadFailures + gameTrace.filter((l) => l.includes('cannot load')).length");
check(missing === 0, 'offline, the play button leads to the level select with every image and sound there');
const readBacks = await peek(page, 'readBacks');
check(readBacks === 0, `the title, its loading and the level select read ${readBacks} frames back from the GPU`);
await browser.close();
done();
