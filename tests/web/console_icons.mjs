// The page around the game: a quiet console (the game's debug lines only with ?verbose, a problem once however
// often it recurs), and what a phone or tablet needs to put the game on its home screen.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, chromium, done, launch, peek, recordConsole, serve, until} from './lib.mjs';

const server = await serve();
const browser = await launch();

async function play(query, route, then) {
  // A route needs no service worker: its fetches would pass the route by.
  const context = await browser.newContext({viewport: {width: 640, height: 360}, serviceWorkers: route ? 'block' : 'allow'});
  await context.addInitScript(recordConsole);
  const page = await context.newPage();
  if (route) await page.route(...route);
  await page.goto(server.url + query);
  await until(page, 'window.gameStarted > 0', {what: 'the game ' + query});
  // Into the level select and back to the title: scenes load, sounds play, images come and go.
  const tap = async (name) => {
    const o = (await peek(page, 'WDU.touchables()')).find((t) => t.name === name);
    const k = await peek(page, 'canvas.clientWidth / canvas.width');
    await page.mouse.click((o.x + o.w / 2) * k, (o.y + o.h / 2) * k);
  };
  await tap('PlayBtn');
  await until(page, "gameTrace.some((l) => l.includes('\"name\":\"LevelSelect\"')) && WDU.loading() === 0",
              {what: 'the level select ' + query});
  if (then) await then(page);
  // Less the harness's own line about the service worker it blocked.
  const lines = (await peek(page, 'consoleCalls')).filter((l) => !l.includes('blocked by Playwright'));
  const logs = (await peek(page, 'gameTrace')).filter((l) => JSON.parse(l).event === 'log').length;
  await context.close();
  return {lines, logs};
}

const normal = await play('');
check(normal.lines.length === 0 && normal.logs > 0,
      `a normal run says nothing in the console (${normal.logs} log lines in the trace): ${JSON.stringify(normal.lines)}`);
const verbose = await play('?verbose');
check(verbose.lines.length === verbose.logs && verbose.lines.every((l) => /^log: \[[\d.]+\] /.test(l)),
      `with ?verbose each of the trace's ${verbose.logs} log lines reaches the console: ${verbose.lines[0]}`);
// An image that cannot load, asked for again (as a later scene would), is said once: one the title decodes ahead,
// not one of its first images, which come in one file.
let asked = 0;
const missing = await play('', ['**/UI/QuitPanel.{avif,webp}', (r) => { ++asked; r.fulfill({status: 404, body: ''}); }],
                           async (page) => {
                             await peek(page, "WDU.loadImage(0, '/assets/Sprites/UI/QuitPanel.png'), 0");
                             await until(page, 'WDU.loading() === 0', {what: 'the image asked for again'});
                           });
const said = missing.lines.filter((l) => l.includes('QuitPanel'));
check(asked >= 2 && said.length === 1 && missing.lines.length === 1,
      `a file that cannot load, asked for ${asked} times, is said once, and nothing else: ${JSON.stringify(missing.lines)}`);

// The home screen: icons the manifest and the page name, as PNGs of their sizes, and nothing Chromium finds
// missing to install the game.
const png = async (file) => {
  const b = Buffer.from(await (await fetch(server.url + file)).arrayBuffer());
  return b.subarray(1, 4).toString() === 'PNG' ? `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}` : 'not a PNG';
};
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-page-profile-'));
const persistent = await chromium.launchPersistentContext(profile, {executablePath: '/usr/bin/chromium', headless: true,
                                                                     args: ['--no-sandbox'], viewport: {width: 640, height: 360}});
const page = persistent.pages()[0] || await persistent.newPage();
await page.goto(server.url);
await until(page, 'window.gameStarted > 0', {what: 'the game for its icons'});
const touch = await peek(page, `[...document.querySelectorAll('link[rel="apple-touch-icon"]')].map((l) => [l.getAttribute('href'), l.sizes.value])`);
const title = await peek(page, `document.querySelector('meta[name="apple-mobile-web-app-title"]')?.content`);
check(touch.length === 1 && touch[0][1] === '180x180' && await png(touch[0][0]) === '180x180' && !!title,
      `the page names a 180 px PNG touch icon (${touch[0] && touch[0][0]}) and its home-screen title "${title}"`);
const manifest = await (await fetch(server.url + 'manifest.webmanifest')).json();
const icons = [];
for (const i of manifest.icons) icons.push([i.src, i.sizes, i.purpose, i.type === 'image/png' ? await png(i.src) : i.sizes]);
const has = (size, purpose) => icons.some(([, sizes, p, real]) => sizes === size && p === purpose && real === size);
check(has('192x192', 'any') && has('512x512', 'any') && has('512x512', 'maskable') &&
      icons.every(([, , p]) => p === 'any' || p === 'maskable'),
      `the manifest's icons, each for one purpose: ${JSON.stringify(icons)}`);
const cdp = await persistent.newCDPSession(page);
const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
check(installabilityErrors.length === 0, `Chromium finds nothing missing to install it: ${JSON.stringify(installabilityErrors)}`);
await persistent.close();
fs.rmSync(profile, {recursive: true, force: true});
await browser.close();
server.close();
done();
