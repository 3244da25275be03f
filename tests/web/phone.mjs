// A phone in landscape (touch, isMobile, devicePixelRatio 3): the title appears; real taps play from the title into
// Level1 and dress the doll; sound runs after the first tap and not before; portrait shows the turn-the-phone
// picture and holds the game; Escape opens the quit dialog; a hidden tab stops game time and sound, and showing it
// again resumes them. A square touch screen and a tablet's split window play, the second letterboxed; a phone held
// upright shows the turn picture from the start.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, done, launch, peek, root, serve, until} from './lib.mjs';

const W = 844, H = 390, DPR = 3;
const server = await serve();
const browser = await launch();
const context = await browser.newContext({viewport: {width: W, height: H}, deviceScaleFactor: DPR, hasTouch: true,
                                          isMobile: true});
const page = await context.newPage();
page.on('pageerror', (e) => console.log('page error: ' + e.message));
await page.goto(server.url);
await until(page, 'window.gameStarted > 0', {what: 'the loading bar to finish'});
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const events = async (kind) => (await peek(page, 'gameTrace')).map((l) => JSON.parse(l)).filter((e) => e.event === kind);
const sceneIs = (name) => until(page, `gameTrace.some((l) => JSON.parse(l).event === 'scene' && JSON.parse(l).name === '${name}')`,
                                {what: 'scene ' + name});
// The centre of an object that can be tapped, in CSS pixels.
async function where(name) {
  const canvas = await peek(page, '[canvas.width, canvas.clientWidth]');
  const t = (await peek(page, 'WDU.touchables()')).find((o) => o.name === name);
  if (!t) throw new Error('nothing to tap named ' + name);
  const k = canvas[1] / canvas[0];
  return [(t.x + t.w / 2) * k, (t.y + t.h / 2) * k];
}
const tap = async (name) => page.touchscreen.tap(...await where(name));

const size = await peek(page, '[canvas.width, canvas.height]');
check(size[0] === W * 2 && size[1] === H * 2, `the canvas is ${size} device pixels (the density capped at 2)`);
await sleep(500);
check(await peek(page, 'WDU.audioState()') === 'suspended', 'no sound before the first tap');
// The first tap on empty sky: sound starts, the game sees a tap on nothing.
await page.touchscreen.tap(W / 2, 12);
await until(page, "WDU.audioState() === 'running'", {timeout: 5000, what: 'the audio context to run'});
check(true, 'sound runs after the first tap');

// The title's pixels against the native headless frame at the same size: the corners are the still background.
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'web-phone-'));
fs.writeFileSync(path.join(tmp, 'shot.play'), `wait 0.5\nscreenshot ${tmp}/native.png\n`);
execFileSync(path.join(root, 'build/release/winter-dress-up'),
             ['--headless', '--size', `${size[0]}x${size[1]}`, '--script', path.join(tmp, 'shot.play'),
              '--data-dir', path.join(tmp, 'data')], {stdio: 'ignore'});
const shot = await page.screenshot();
const corners = await page.evaluate(async ([a, b]) => {
  const load = async (b64) => createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
  const out = [];
  for (const bitmap of [await load(a), await load(b)]) {
    const c = new OffscreenCanvas(200, 100).getContext('2d');
    c.drawImage(bitmap, 0, 0, 200, 100);
    const d = c.getImageData(0, 0, 200, 100).data;
    const mean = (x0, y0) => {
      const m = [0, 0, 0];
      for (let y = y0; y < y0 + 12; ++y) for (let x = x0; x < x0 + 12; ++x) for (let k = 0; k < 3; ++k) m[k] += d[(y * 200 + x) * 4 + k] / 144;
      return m;
    };
    out.push([mean(2, 2), mean(186, 40), mean(2, 86), mean(186, 86), mean(94, 30)]);
  }
  return out;
}, [shot.toString('base64'), fs.readFileSync(path.join(tmp, 'native.png')).toString('base64')]);
const worst = Math.max(...corners[0].flatMap((m, i) => m.map((v, k) => Math.abs(v - corners[1][i][k]))));
check(worst < 12, `the title looks as natively where it keeps still (largest difference ${worst.toFixed(1)} of 255)`);

// Only the first finger taps: a second one on the play button while the first rests on the sky does nothing.
const [px, py] = await where('PlayBtn');
const touch = await context.newCDPSession(page);
const clicks = (await events('sound')).length;
await touch.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: W / 2, y: 12, id: 1}]});
await touch.send('Input.dispatchTouchEvent', {type: 'touchStart',
                                              touchPoints: [{x: W / 2, y: 12, id: 1}, {x: px, y: py, id: 2}]});
await touch.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
await sleep(1500);
check((await events('sound')).length === clicks && !(await events('anim')).some((e) => e.clip === 'Trans_in'),
      'a second finger does not tap');

await tap('PlayBtn');
await sceneIs('LevelSelect');
await sleep(3600);  // the open level's button unlocks after 3 s
await tap('Level1');
await sceneIs('Level1');
await until(page, "WDU.touchables().some((o) => o.name === 'CED2')", {what: 'the dresses'});
await sleep(3000);  // the level's opening
const before = await peek(page, "WDU.dump('Elsa/1').sprite");
await tap('CED2');
await until(page, "gameTrace.some((l) => l.includes('Dress_fx'))", {timeout: 5000, what: 'the dress effect'});
const after = await peek(page, "WDU.dump('Elsa/1').sprite");
check(before !== after, `a tap on a dress dresses the doll (${before} -> ${after})`);

// Portrait: the picture asks to turn the phone, and the game holds still behind it.
await page.setViewportSize({width: H, height: W});
await sleep(300);
const turn = await peek(page, "getComputedStyle(document.getElementById('turn')).display");
const t0 = await peek(page, 'gameTime');
await sleep(500);
const t1 = await peek(page, 'gameTime');
check(turn === 'flex' && t1 === t0, `portrait shows the turn-the-phone picture (${turn}) and game time holds`);
await page.screenshot({path: path.join(root, 'build/web-shots/phone-portrait.png')});
await page.setViewportSize({width: W, height: H});
await sleep(300);
check(await peek(page, "getComputedStyle(document.getElementById('turn')).display") === 'none' &&
      (await peek(page, '[canvas.width, canvas.height]'))[0] === W * 2, 'landscape again: the game at its size');
await page.screenshot({path: path.join(root, 'build/web-shots/phone-landscape-level1.png')});

// Escape: the quit dialog comes up (its sound after 0.2 s).
const pops = (await events('sound')).filter((e) => e.clip === 'Audio/PopupArrive').length;
await page.keyboard.press('Escape');
await until(page, `gameTrace.filter((l) => l.includes('PopupArrive')).length > ${pops}`, {timeout: 5000,
                                                                                        what: 'the quit dialog'});
await sleep(800);
const quitBox = await peek(page, "WDU.dump('Quit')");
check(Math.abs(quitBox.y) < 0.01, `Escape opens the quit dialog (it stands at y ${quitBox.y.toFixed(2)})`);
await page.screenshot({path: path.join(root, 'build/web-shots/phone-quit-dialog.png')});

// Escape again closes it; the browser's Back opens it again; its yes stops the game on a quiet screen, as there is
// no page before this one to go back to.
await page.keyboard.press('Escape');
await sleep(1200);
check(Math.abs((await peek(page, "WDU.dump('Quit')")).y) > 1, 'Escape again closes the quit dialog');
const pops2 = (await events('sound')).filter((e) => e.clip === 'Audio/PopupArrive').length;
await page.goBack();
await until(page, `gameTrace.filter((l) => l.includes('PopupArrive')).length > ${pops2}`, {timeout: 5000,
                                                                                         what: 'Back to open the dialog'});
await sleep(800);
check(Math.abs((await peek(page, "WDU.dump('Quit')")).y) < 0.01 && page.url().startsWith(server.url),
      "the browser's Back opens the quit dialog and stays on the game");

// A hidden tab: no game time passes and the sound stops; shown again, both go on.
const hide = (hidden) => peek(page, `Object.defineProperty(document, 'hidden', {configurable: true, get: () => ${hidden}});
  Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}'});
  document.dispatchEvent(new Event('visibilitychange')); true`);
await hide(true);
await sleep(200);
const h0 = await peek(page, 'gameTime');
await sleep(700);
const h1 = await peek(page, 'gameTime');
await until(page, "WDU.audioState() === 'suspended'", {timeout: 3000, what: 'sound to stop'});
check(h1 === h0, 'a hidden tab passes no game time and suspends the sound');
await hide(false);
await sleep(700);
const h2 = await peek(page, 'gameTime');
await until(page, "WDU.audioState() === 'running'", {timeout: 3000, what: 'sound to go on'});
check(h2 > h1 && h2 - h1 < 1, `shown again, game time goes on from where it stood (+${(h2 - h1).toFixed(2)} s)`);
// Yes: the game leaves as the browser's Back would (this tab came from a blank page), or with no page before it
// stops on a quiet screen with a play-again button.
const quits = (await events('quit')).length;
await tap('yes_quit');
const left = await (async () => {
  for (let i = 0; i < 100; ++i) {
    if (!page.url().startsWith(server.url)) return 'left for ' + page.url();
    try {
      if (await peek(page, "!document.getElementById('quit').hidden")) return 'the quiet screen';
    } catch {}
    await sleep(50);
  }
  return '';
})();
check(quits === 0 && left !== '', `the quit dialog's yes ends the game: ${left || 'nothing happened'}`);

// A tab opened on the game itself has no page to go back to: yes stops the game on a quiet screen.
const opener = await context.newPage();
const [fresh] = await Promise.all([context.waitForEvent('page'),
                                   opener.evaluate((u) => window.open(u, '_blank', 'noopener'), server.url)]);
await until(fresh, 'window.gameStarted > 0', {what: 'the game in a new tab'});
await fresh.touchscreen.tap(W / 2, 12);
await fresh.keyboard.press('Escape');
await sleep(1000);
const yes = (await peek(fresh, 'WDU.touchables()')).find((o) => o.name === 'yes_quit');
const scale = await peek(fresh, 'canvas.clientWidth / canvas.width');
await fresh.touchscreen.tap((yes.x + yes.w / 2) * scale, (yes.y + yes.h / 2) * scale);
await until(fresh, "!document.getElementById('quit').hidden", {timeout: 5000, what: 'the quiet screen'});
const q0 = await peek(fresh, 'gameTime');
await sleep(400);
check(await peek(fresh, 'gameTime') === q0 && await peek(fresh, 'WDU.audioState()') === 'suspended' &&
      fresh.url().startsWith(server.url), 'with no page before it, yes stops the game and its sound on a quiet screen');
await fresh.screenshot({path: path.join(root, 'build/web-shots/phone-quit-screen.png')});

// Every screen a family holds, each a first load: a square touch screen (a foldable's inner one) and a tablet's
// split window, taller than wide on a screen that is not, play by real taps, the split window in its middle square
// with dark bands as the desktop's; a phone held upright shows the turn picture and takes no tap.
const shapes = [
  {name: 'a square touch screen', viewport: {width: 720, height: 720}, dpr: 2, plays: true, box: [0, 0, 720, 720]},
  {name: "a tablet's split window", viewport: {width: 600, height: 800}, screen: {width: 1280, height: 800}, dpr: 2,
   plays: true, box: [0, 100, 600, 600]},
  {name: 'a phone held upright', viewport: {width: 390, height: 844}, dpr: 3, plays: false},
];
for (const shape of shapes) {
  const c = await browser.newContext({viewport: shape.viewport, screen: shape.screen, deviceScaleFactor: shape.dpr,
                                      hasTouch: true, isMobile: true});
  const p = await c.newPage();
  await p.goto(server.url);
  await until(p, 'window.gameStarted > 0', {what: shape.name + ': the title'});
  const file = `build/web-shots/phone-${shape.viewport.width}x${shape.viewport.height}.png`;
  const turn = await peek(p, "getComputedStyle(document.getElementById('turn')).display");
  if (!shape.plays) {
    // Where the play button is behind the picture.
    const play = (await peek(p, 'WDU.touchables()')).find((o) => o.name === 'PlayBtn');
    const k = await peek(p, 'canvas.clientWidth / canvas.width');
    const sounds = (await peek(p, 'gameTrace')).filter((l) => l.includes('"event":"sound"')).length;
    await p.touchscreen.tap((play.x + play.w / 2) * k, (play.y + play.h / 2) * k);
    await sleep(1500);
    const trace = await peek(p, 'gameTrace');
    const taken = trace.some((l) => l.includes('Trans_in')) ||
                  trace.filter((l) => l.includes('"event":"sound"')).length > sounds;
    check(turn === 'flex' && !taken, `${shape.name}: the turn picture (${turn}), and a tap does nothing`);
    await p.screenshot({path: path.join(root, file)});
    await c.close();
    continue;
  }
  const box = await peek(p, `(() => { const r = canvas.getBoundingClientRect();
    return [r.x, r.y, r.width, r.height, canvas.width, canvas.height]; })()`);
  check(turn === 'none' && JSON.stringify(box.slice(0, 4)) === JSON.stringify(shape.box) &&
        box[4] === shape.box[2] * shape.dpr && box[5] === shape.box[3] * shape.dpr,
        `${shape.name}: no turn picture (${turn}); the game at ${box.slice(0, 4).join(',')} CSS pixels, ` +
        `${box[4]}x${box[5]} device pixels`);
  const play = (await peek(p, 'WDU.touchables()')).find((o) => o.name === 'PlayBtn');
  const k = box[2] / box[4];
  await p.touchscreen.tap(box[0] + (play.x + play.w / 2) * k, box[1] + (play.y + play.h / 2) * k);
  const levelSelect = "gameTrace.some((l) => JSON.parse(l).event === 'scene' && JSON.parse(l).name === 'LevelSelect')";
  const reached = await until(p, levelSelect, {timeout: 15000, what: shape.name + ': the level select'})
    .catch(() => false);
  check(reached, `${shape.name}: a real tap on the play button reaches the level select`);
  await sleep(3000);
  await p.screenshot({path: path.join(root, file)});
  await c.close();
}
await browser.close();
server.close();
fs.rmSync(tmp, {recursive: true, force: true});
done();
