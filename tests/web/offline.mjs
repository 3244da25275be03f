// After one visit the service worker keeps the game: with the network cut, the page loads and plays.
import {check, done, launch, peek, serve, until} from './lib.mjs';

const server = await serve();
const browser = await launch();
const context = await browser.newContext({viewport: {width: 640, height: 360}});
const page = await context.newPage();
await page.goto(server.url);
await until(page, 'window.gameStarted > 0', {what: 'the first visit to start'});
await until(page, "navigator.serviceWorker.controller !== null || (navigator.serviceWorker.ready.then(() => location.reload()), false)",
            {timeout: 30000, what: 'the service worker'});
await until(page, 'window.gameStarted > 0', {what: 'the page under its service worker'});
const kept = await page.evaluate(async () => {
  const keys = await caches.keys();
  return keys.length ? (await (await caches.open(keys[0])).keys()).map((r) => new URL(r.url).pathname) : [];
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
await browser.close();
done();
