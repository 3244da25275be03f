// scripts/bench --web: the game's web build against a plain WebGL page and PixiJS drawing the same draw lists in
// headless Chromium (CPU of all its processes per frame over 10 s, draw calls per frame), the bytes a player
// downloads, and the time to the first title frame, cold and from the service worker's cache.
// Writes build/bench/web.json.
import fs from 'node:fs';
import path from 'node:path';
import {launch, peek, root, serve, until} from '../../tests/web/lib.mjs';

const W = 1920, H = 1080, SECONDS = Number(process.env.BENCH_SECONDS || 10);
const web = path.join(root, 'build/web');
const lists = {title: process.argv[2], showcase: process.argv[3]};
// The showcase as `scripts/bench --draw-list showcase` reaches it, from the snowman; then the game goes on live.
const toShowcase = 'wait 3\ntap PHat3\nwait 0.5\ntap DoneBtn\nwait 10\n';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU seconds of every process below this one (the browser and its renderer, GPU and utility processes).
function treeCpu() {
  const parent = new Map(), cpu = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(pid, f[1]);
      cpu.set(pid, (Number(f[11]) + Number(f[12])) / 100);
    } catch {}
  }
  let total = 0;
  for (const [pid, c] of cpu) {
    for (let p = parent.get(pid); p; p = parent.get(p)) {
      if (p === String(process.pid)) {
        total += c;
        break;
      }
    }
  }
  return total;
}

const countDraws = () => {
  window.benchDraws = 0;
  for (const proto of [WebGLRenderingContext.prototype, window.WebGL2RenderingContext && WebGL2RenderingContext.prototype]) {
    if (!proto) continue;
    for (const name of ['drawElements', 'drawArrays']) {
      const f = proto[name];
      proto[name] = function (...args) {
        ++window.benchDraws;
        return f.apply(this, args);
      };
    }
  }
};

async function measure(server, url, framesExpr, ready) {
  const browser = await launch();
  const context = await browser.newContext({viewport: {width: W, height: H}});
  await context.addInitScript(countDraws);
  const page = await context.newPage();
  await page.route('**/bench/**', (route) => {
    const name = new URL(route.request().url()).pathname.replace(/^\/bench\//, '');
    if (name === 'showcase.play') return route.fulfill({body: toShowcase});
    if (name === 'pixi.min.js') return route.fulfill({path: path.join(root, 'build/node/node_modules/pixi.js/dist/pixi.min.js')});
    if (name.startsWith('list-')) return route.fulfill({path: lists[name.slice(5, -5)], contentType: 'application/json'});
    return route.fulfill({path: path.join(root, 'bench/web', name)});
  });
  await page.goto(server.url + url);
  await until(page, ready, {timeout: 180000, what: 'the page to be ready: ' + url});
  await sleep(2000);
  const step = 'window.gameStepMs || 0';
  const f0 = await peek(page, framesExpr), d0 = await peek(page, 'benchDraws'), s0 = await peek(page, step);
  const c0 = treeCpu(), t0 = Date.now();
  await sleep(SECONDS * 1000);
  const f1 = await peek(page, framesExpr), d1 = await peek(page, 'benchDraws'), s1 = await peek(page, step);
  const c1 = treeCpu(), t1 = Date.now();
  await browser.close();
  const frames = f1 - f0;
  return {cpu_ms_per_frame: +(1000 * (c1 - c0) / frames).toFixed(2), fps: +(frames / ((t1 - t0) / 1000)).toFixed(1),
          draws_per_frame: +((d1 - d0) / frames).toFixed(2), frames, cpu_s: +(c1 - c0).toFixed(2),
          ...(s1 > s0 ? {main_thread_ms_per_frame: +((s1 - s0) / frames).toFixed(2)} : {})};
}

// What a browser that takes brotli is sent of each of the site's files.
function sentBytes(rel) {
  const file = path.join(web, rel);
  return fs.existsSync(file + '.br') ? fs.statSync(file + '.br').size : fs.statSync(file).size;
}

async function startTimes(server) {
  const browser = await launch();
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
  let bytes = 0, counting = true;
  cdp.on('Network.loadingFinished', (e) => { if (counting) bytes += e.encodedDataLength; });
  await page.goto(server.url);
  await until(page, 'window.gameStarted > 0', {what: 'the title to be playable'});
  counting = false;
  const cold = await until(page, 'window.gameFirstFrameMs');
  await until(page, 'navigator.serviceWorker.controller !== null', {timeout: 60000, what: 'the service worker'});
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: false});
  const cachedRuns = [];
  for (let i = 0; i < 3; ++i) {
    await page.reload();
    cachedRuns.push(await until(page, 'window.gameFirstFrameMs'));
  }
  await browser.close();
  return {bytes_title: bytes, first_frame_ms_cold: +cold.toFixed(1),
          first_frame_ms_cached: +Math.min(...cachedRuns).toFixed(1), cached_runs_ms: cachedRuns.map((v) => +v.toFixed(1))};
}

const server = await serve();
const result = {viewport: `${W}x${H}`, seconds: SECONDS, scenes: {}};
for (const scene of (process.env.BENCH_SCENES || 'title,showcase').split(',')) {
  // Every frame drawn, as the peers draw theirs (a still frame is otherwise neither drawn nor presented).
    const ours = scene === 'title' ? '?render=all' : '?render=all&scene=Level3&script=bench/showcase.play&clock=2024-03-05T13:07:09';
  const oursReady = scene === 'title' ? 'window.gameStarted > 0' : 'window.gameExit === 0';
  const r = {
    ours: await measure(server, ours, 'gameFrames', oursReady),
    plain_webgl: await measure(server, `bench/plain.html?list=/bench/list-${scene}.json`, 'benchFrames', 'window.benchReady'),
    pixi: await measure(server, `bench/pixi.html?list=/bench/list-${scene}.json`, 'benchFrames', 'window.benchReady'),
  };
  result.scenes[scene] = r;
  result[`cpu_ratio_${scene}`] = +(r.ours.cpu_ms_per_frame / r.pixi.cpu_ms_per_frame).toFixed(3);
  result[`cpu_ratio_webgl_${scene}`] = +(r.ours.cpu_ms_per_frame / r.plain_webgl.cpu_ms_per_frame).toFixed(3);
}
Object.assign(result, await startTimes(server));
const site = JSON.parse(fs.readFileSync(path.join(web, 'sw.js'), 'utf8').match(/const FILES = (\[.*\]);/)[1]);
// A player downloads each sound in one of its two formats.
result.bytes_total = site.filter((f) => f !== './' && !f.endsWith('.m4a')).reduce((sum, f) => sum + sentBytes(f), 0) + sentBytes('sw.js');
result.targets = {cpu_ratio: 1.0, cpu_ratio_webgl: 1.15, bytes_title: 1.5e6, bytes_total: 5e6,
                  first_frame_ms_cold: 1500, first_frame_ms_cached: 500};
server.close();
fs.mkdirSync(path.join(root, 'build/bench'), {recursive: true});
fs.writeFileSync(path.join(root, 'build/bench/web.json'), JSON.stringify(result, null, 2) + '\n');
console.log('scene     page          CPU ms/frame   fps   draws/frame');
for (const [scene, r] of Object.entries(result.scenes)) {
  for (const [name, m] of Object.entries(r)) {
    console.log(`${scene.padEnd(9)} ${name.padEnd(13)} ${String(m.cpu_ms_per_frame).padStart(12)} ${String(m.fps).padStart(5)} ${String(m.draws_per_frame).padStart(13)}`);
  }
}
for (const k of ['cpu_ratio_title', 'cpu_ratio_showcase', 'cpu_ratio_webgl_title', 'cpu_ratio_webgl_showcase',
                 'bytes_title', 'bytes_total', 'first_frame_ms_cold', 'first_frame_ms_cached']) {
  console.log(`${k.padEnd(26)} ${result[k]}`);
}
