// A first visit over a phone's slow network (1.6 Mbit/s, 150 ms a request, through a proxy that paces every byte,
// the service worker's own fetches too): the loading bar only fills and moves at least once a second with the bytes
// on the way to the title, the game plays live by taps to Level1, and the screen once its curtain has opened shows
// what the same visit over no throttling shows, every part there.
import {spawn} from 'node:child_process';
import path from 'node:path';
import {check, done, launch, peek, root, serve, until} from './lib.mjs';

const W = 640, H = 360;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const server = await serve();
const proxy = spawn('python3', [path.join(root, 'tools/web/pace_proxy.py'), server.url, '--kbit', '1600',
                                '--latency-ms', '150', '--port', '0'], {stdio: ['ignore', 'pipe', 'inherit']});
process.on('exit', () => proxy.kill());
const paced = await new Promise((resolve, reject) => {
  proxy.stdout.on('data', (d) => {
    const m = /pacing at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(String(d));
    if (m) resolve(m[1]);
  });
  proxy.on('exit', (code) => reject(new Error('proxy exited ' + code)));
});
const browser = await launch();

async function visit(url, what) {
  const context = await browser.newContext({viewport: {width: W, height: H}});
  // When the bar's width changes, in page time.
  await context.addInitScript(() => {
    window.barMoves = [];
    addEventListener('DOMContentLoaded', () => {
      const bar = document.getElementById('loading-bar');
      new MutationObserver(() => barMoves.push([performance.now(), bar.style.width])).observe(bar, {attributes: true});
    });
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const begun = Date.now();
  await page.goto(url);
  await until(page, 'window.gameStarted > 0', {timeout: 120000, what: what + ': the title'});
  const title = (Date.now() - begun) / 1000;
  const scene = (name) => `gameTrace.some((l) => l.includes('"event":"scene"') && l.includes('"name":"${name}"'))`;
  // Taps as a player's: on the button once it can be tapped, again until the game takes it.
  const tapUntil = async (button, next) => {
    const end = Date.now() + 120000;
    while (!(await peek(page, scene(next)))) {
      if (Date.now() > end) throw new Error(what + ': ' + button + ' never led to ' + next);
      const t = (await peek(page, 'WDU.touchables()')).find((o) => o.name === button);
      const waiting = await peek(page, `gameTrace.some((l) => l.includes('"anim"') && l.includes('Trans_in'))`);
      if (t && !waiting) await page.mouse.click(t.x + t.w / 2, t.y + t.h / 2);
      await sleep(400);
    }
  };
  await tapUntil('PlayBtn', 'LevelSelect');
  await peek(page, 'gameTrace.length = 0; true');
  await tapUntil('Level1', 'Level1');
  const level = (Date.now() - begun) / 1000;
  // The curtain opens and the level takes taps 2.5 s after it loads; the screen is still from then on.
  await sleep(2600);
  await peek(page, `window.gameAfterFrame = (gl) => {
    const px = new Uint8Array(${W} * ${H} * 4);
    gl.readPixels(0, 0, ${W}, ${H}, gl.RGBA, gl.UNSIGNED_BYTE, px);
    window.shot = Array.from(px);
  }; WDU.redraw(); true`);
  await until(page, 'window.shot !== undefined', {what: what + ': the screen of Level1'});
  const result = {
    page, context, title, level, errors,
    shot: await peek(page, 'window.shot'),
    bar: await peek(page, 'window.gameLoadingShown || []'),
    moves: await peek(page, 'barMoves.filter(([t]) => t <= gameStarted)'),
    failures: await peek(page, 'window.gameLoadFailures'),
    waits: (await peek(page, 'gameTrace')).map((l) => JSON.parse(l)).filter((e) => e.event === 'log' &&
      e.text.startsWith('the curtain waited')).map((e) => e.text),
  };
  return result;
}

const fast = await visit(server.url, 'unthrottled');
const slow = await visit(paced, 'paced');
console.log(`paced first visit: the title at ${slow.title.toFixed(1)} s, Level1 at ${slow.level.toFixed(1)} s ` +
            `(unthrottled ${fast.title.toFixed(1)} s, ${fast.level.toFixed(1)} s)`);
console.log(`paced, the curtain's waits: ${slow.waits.join('; ') || 'none'}`);
for (const [name, run] of [['unthrottled', fast], ['paced', slow]]) {
  const backwards = run.bar.findIndex((v, i) => i > 0 && v < run.bar[i - 1]);
  check(run.bar.length > 1 && backwards < 0 && run.bar[run.bar.length - 1] === 1,
        `${name}: the loading bar only fills, to the end (${run.bar.slice(0, 6).join(' ')} ... in ${run.bar.length} steps)`);
  check(run.failures === 0 && run.errors.length === 0, `${name}: no file failed, no page error ${run.errors.join('; ')}`);
}
// While the first files' bytes arrive the bar moves with them: never a second without a step.
const gaps = slow.moves.slice(1).map(([t], i) => t - slow.moves[i][0]);
check(slow.moves.length > 10 && Math.max(...gaps) <= 1000,
      `paced: the bar moves ${slow.moves.length} times on the way to the title, at most ` +
      `${Math.round(Math.max(...gaps))} ms apart (${slow.moves.filter((m, i) => i % 8 === 0)
        .map(([t, w]) => `${(t / 1000).toFixed(1)} s ${w}`).join(', ')})`);
let sum = 0;
for (let i = 0; i < fast.shot.length; i += 4) for (let k = 0; k < 3; ++k) sum += Math.abs(fast.shot[i + k] - slow.shot[i + k]);
const diff = sum / (fast.shot.length / 4 * 3);
check(diff <= 2, `paced, Level1 opens with every part: its screen is the unthrottled one's (mean difference ` +
      `${diff.toFixed(2)} of 255)`);
await browser.close();
proxy.kill();
server.close();
done();
