// node tools/web/shots.mjs: screenshots of the browser game on a phone (landscape, portrait), a tablet and a
// desktop, the title and the showcase with its toast, in build/web-shots/ (to look at, not a test).
import fs from 'node:fs';
import path from 'node:path';
import {launch, root, serve, until} from '../../tests/web/lib.mjs';

const out = path.join(root, 'build/web-shots');
fs.mkdirSync(out, {recursive: true});
const whole = fs.readFileSync(path.join(root, 'tests/play/whole_game.play'), 'utf8').split('\n');
const toToast = whole.slice(0, whole.findIndex((l) => l.startsWith('tap DownloadBtn')) + 1).join('\n') + '\nwait 1.5\n';
const phone = {deviceScaleFactor: 3, hasTouch: true, isMobile: true};
const tablet = {deviceScaleFactor: 2, hasTouch: true, isMobile: true};
const server = await serve();
const browser = await launch();
for (const [name, options, script] of [
  ['phone-landscape-title', {viewport: {width: 844, height: 390}, ...phone}],
  ['phone-portrait', {viewport: {width: 390, height: 844}, ...phone}],
  ['tablet-title', {viewport: {width: 1180, height: 820}, ...tablet}],
  ['desktop-title', {viewport: {width: 1920, height: 1080}}],
  ['tablet-showcase-toast', {viewport: {width: 1024, height: 768}, ...tablet}, toToast],
  ['desktop-showcase-toast', {viewport: {width: 1280, height: 720}}, toToast]]) {
  const context = await browser.newContext({...options, acceptDownloads: true});
  const page = await context.newPage();
  await page.route('**/shot.play', (route) => route.fulfill({body: script}));
  await page.goto(server.url + (script ? '?script=shot.play&clock=2024-03-05T13:07:09' : ''));
  await until(page, script ? 'window.gameExit !== undefined' : 'window.gameStarted > 0', {timeout: 120000});
  if (!script) await new Promise((r) => setTimeout(r, 1500));
  await page.screenshot({path: path.join(out, name + '.png')});
  await context.close();
  console.log(path.join(out, name + '.png'));
}
await browser.close();
server.close();
