// scripts/bench --web: the game's web build against a plain WebGL page and PixiJS drawing the same draw lists in
// headless Chromium (CPU of all its processes per frame over 10 s in turns of 2 s, draw calls per frame; and a page
// that only clears, the frame's fixed cost), the bytes a player downloads, and the time to the first title frame,
// cold and from the service worker's cache; a phone's first visit at 1.6 Mbit/s (the loading bar every 0.5 s, the
// music's first sound at the page's output after the play button answered) and Lighthouse's four scores.
// Writes build/bench/web.json. Usage: node bench/web/bench.mjs DIR (the draw lists: DIR/draw-list-SCENE.json).
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {launch, meterOutput, peek, root, serve, until} from '../../tests/web/lib.mjs';

const W = 1920, H = 1080, SECONDS = Number(process.env.BENCH_SECONDS || 10);
const web = path.join(root, 'build/web');
// Every scene, each reached as `scripts/bench --draw-list SCENE` reaches it (build/bench/draw-list-SCENE.json): the
// title live; the others by a script from where the scene starts (the showcase from the snowman), then live.
const scenes = {
  title: null,
  level_select: ['LevelSelect', 'wait 4\n'],
  dress_up_elsa: ['Level1', 'wait 3.5\n'],
  dress_up_anna: ['Level2', 'wait 3\n'],
  snowman: ['Level3', 'wait 3\n'],
  showcase: ['Level3', 'wait 3\ntap PHat3\nwait 0.5\ntap DoneBtn\nwait 10\n'],
};
const lists = Object.fromEntries(Object.keys(scenes).map((k) => [k, path.join(process.argv[2], `draw-list-${k}.json`)]));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The processes now running, with each one's parent and CPU seconds.
function processes() {
  const parent = new Map(), cpu = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(pid, f[1]);
      cpu.set(pid, (Number(f[11]) + Number(f[12])) / 100);
    } catch {}
  }
  return {parent, cpu};
}

// CPU seconds of the process `top` (a browser) and every process below it (its renderer, GPU and utility processes).
function treeCpu(top) {
  const {parent, cpu} = processes();
  let total = 0;
  for (const [pid, c] of cpu) {
    for (let p = pid; p; p = parent.get(p)) {
      if (p === top) {
        total += c;
        break;
      }
    }
  }
  return total;
}

const children = () => {
  const {parent} = processes();
  return new Set([...parent].filter(([, p]) => p === String(process.pid)).map(([pid]) => pid));
};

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

// A page in a browser of its own, ready and settled, and held (no script, no frames) until its turn.
async function openPage(server, url, framesExpr, ready) {
  const before = children();
  const browser = await launch();
  const [top] = [...children()].filter((pid) => !before.has(pid));
  if (!top) throw new Error('bench: the browser for ' + url + ' was not found among the processes');
  const context = await browser.newContext({viewport: {width: W, height: H}});
  await context.addInitScript(countDraws);
  const page = await context.newPage();
  await page.route('**/bench/**', (route) => {
    const name = new URL(route.request().url()).pathname.replace(/^\/bench\//, '');
    if (name.endsWith('.play')) return route.fulfill({body: scenes[name.slice(0, -5)][1]});
    if (name === 'pixi.min.js') return route.fulfill({path: path.join(root, 'build/node/node_modules/pixi.js/dist/pixi.min.js')});
    if (name.startsWith('list-')) return route.fulfill({path: lists[name.slice(5, -5)], contentType: 'application/json'});
    return route.fulfill({path: path.join(root, 'bench/web', name)});
  });
  await page.goto(server.url + url);
  await until(page, ready, {timeout: 180000, what: 'the page to be ready: ' + url});
  await sleep(2000);
  // Held in the debugger: no script runs, so nothing is drawn or composited (a page frozen through its lifecycle
  // state went on costing as much CPU as a running one).
  const cdp = await context.newCDPSession(page);
  let paused = false;
  cdp.on('Debugger.paused', () => { paused = true; });
  cdp.on('Debugger.resumed', () => { paused = false; });
  await cdp.send('Debugger.enable');
  const freeze = async (frozen) => {
    if (!frozen) {
      if (paused) await cdp.send('Debugger.resume');
      return;
    }
    await cdp.send('Debugger.pause');
    for (const end = Date.now() + 10000; !paused;) {
      if (Date.now() > end) throw new Error('bench: the page could not be held: ' + url);
      await sleep(20);
    }
  };
  await freeze(true);
  return {browser, page, top, framesExpr, freeze, frames: 0, draws: 0, step: 0, cpu: 0, ms: 0};
}

// CPU of each page's browser per frame, the pages taking turns of SECONDS / TURNS each, one running while the others
// are held: each meets the machine as the others do (measured one after the other, 10 s each, one page's figure
// moved by about 10 % from run to run).
const TURNS = 5;
async function measureInTurns(pages) {
  for (let turn = 0; turn < TURNS; ++turn) {
    for (const p of pages) {
      await p.freeze(false);
      await sleep(500);
      const step = 'window.gameStepMs || 0';
      const f0 = await peek(p.page, p.framesExpr), d0 = await peek(p.page, 'benchDraws'), s0 = await peek(p.page, step);
      const c0 = treeCpu(p.top), t0 = Date.now();
      await sleep(SECONDS * 1000 / TURNS);
      const f1 = await peek(p.page, p.framesExpr), d1 = await peek(p.page, 'benchDraws'), s1 = await peek(p.page, step);
      const c1 = treeCpu(p.top), t1 = Date.now();
      await p.freeze(true);
      p.frames += f1 - f0;
      p.draws += d1 - d0;
      p.step += s1 - s0;
      p.cpu += c1 - c0;
      p.ms += t1 - t0;
    }
  }
  for (const p of pages) await p.browser.close();
  return pages.map((p) => ({cpu_ms_per_frame: +(1000 * p.cpu / p.frames).toFixed(2),
                            fps: +(p.frames / (p.ms / 1000)).toFixed(1),
                            draws_per_frame: +(p.draws / p.frames).toFixed(2), frames: p.frames,
                            cpu_s: +p.cpu.toFixed(2),
                            ...(p.step > 0 ? {main_thread_ms_per_frame: +(p.step / p.frames).toFixed(2)} : {})}));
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
  await page.goto(server.url);
  await until(page, 'window.gameStarted > 0', {what: 'the title to be playable'});
  // What came over the network for the page and every file asked for before the title was playable.
  const bytes = await peek(page, `[...performance.getEntriesByType('navigation'),
    ...performance.getEntriesByType('resource').filter((e) => e.startTime < gameStarted)]
    .reduce((sum, e) => sum + e.transferSize, 0)`);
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

// A phone's network: every byte of every connection, the service worker's too, through one paced link.
async function pacedUrl(upstream) {
  const proxy = spawn('python3', [path.join(root, 'tools/web/pace_proxy.py'), upstream, '--kbit', '1600',
                                  '--latency-ms', '150', '--port', '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  process.on('exit', () => proxy.kill());
  const url = await new Promise((resolve) => proxy.stdout.on('data', (d) => {
    const m = /pacing at (http:\/\/\S+)/.exec(String(d));
    if (m) resolve(m[1]);
  }));
  return {url, close: () => proxy.kill()};
}

// When each trace line came, page time: the play button has answered when a line follows its tap.
const stampTrace = () => {
  let trace;
  Object.defineProperty(window, 'gameTrace', {configurable: true, get: () => trace, set: (v) => {
    trace = v;
    const push = v.push.bind(v);
    v.push = (...lines) => {
      window.benchTraceAt = performance.now();
      return push(...lines);
    };
  }});
};

// A player taps the button as soon as it is drawn: the page itself watches for the first frame (each animation
// frame, not a poll from here, whose round trips once cost a few hundred milliseconds of every figure) and says
// where the button is; the tap follows at once.
async function tapPlay(page, {touch = false} = {}) {
  const cdp = await page.context().newCDPSession(page);
  const seen = await cdp.send('Runtime.evaluate', {awaitPromise: true, returnByValue: true, expression: `new Promise((resolve) => {
    const given = performance.now();
    const look = () => {
      if (window.gameFailure || performance.now() - given > 120000) return resolve({failed: window.gameFailure || 'timed out'});
      if (!(window.gameFirstFrameMs > 0)) return requestAnimationFrame(look);
      const play = WDU.touchables().find((o) => o.name === 'PlayBtn');
      const k = canvas.clientWidth / canvas.width;
      resolve({x: (play.x + play.w / 2) * k, y: (play.y + play.h / 2) * k, before: gameTrace.length});
    };
    look();
  })`});
  await cdp.detach();
  if (seen.exceptionDetails) throw new Error('the title: ' + seen.exceptionDetails.text);
  const {x, y, before, failed} = seen.result.value;
  if (failed) throw new Error('the title did not come: ' + failed);
  if (touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
  return until(page, `gameTrace.length > ${before} && benchTraceAt`, {what: 'the play button to answer'});
}

// A phone's first visit (1280x720, so the smaller images) through the paced link, then later starts from the
// service worker: ms after navigation to the first paint (the loading picture), to the play button answering a
// tap, and to the service worker holding the whole game.
async function visits(server) {
  const paced = await pacedUrl(server.url);
  const browser = await launch();
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  await context.addInitScript(stampTrace);
  await context.addInitScript(meterOutput);
  // The loading bar's width every 0.5 s of page time, until the title is playable.
  await context.addInitScript(() => {
    window.benchBar = [];
    const look = () => {
      const bar = document.getElementById('loading-bar');
      window.benchBar.push(bar ? parseFloat(bar.style.width) || 0 : 0);
      if (!window.gameStarted) setTimeout(look, Math.max(0, (window.benchBar.length + 1) * 500 - performance.now()));
    };
    setTimeout(look, 500 - performance.now());
  });
  let page = await context.newPage();
  await page.goto(paced.url);
  const playable = await tapPlay(page);
  // The music's first sound at the page's audio output, after the play button answered.
  const music = await until(page, `(() => {
    const s = WDU.audio.sound('Audio/bmusic.wav');
    const into = s && heard.find((h) => h.sounds[0] === +s.buffer.duration.toFixed(4));
    return into && into.first > 0 && into.first;
  })()`, {timeout: 60000, what: 'the music at the output'});
  const bar = await peek(page, 'benchBar');
  const picture = await peek(page, "performance.getEntriesByName('first-paint')[0]?.startTime || 0");
  await until(page, 'navigator.serviceWorker.controller !== null', {timeout: 300000, what: 'the service worker'});
  const cachedAll = await peek(page, 'performance.now()');
  const variant = await peek(page, "SITE.tier + '.' + SITE.format");
  await page.close();
  const warm = [];
  for (let i = 0; i < 3; ++i) {
    page = await context.newPage();
    await page.goto(paced.url);
    warm.push(await tapPlay(page));
    await page.close();
  }
  await browser.close();
  paced.close();
  const r = (v) => Math.round(v);
  return {first_visit_picture_ms: r(picture), first_visit_playable_ms: r(playable),
          first_visit_bar_every_half_s: bar.map((v, i) => `${(i + 1) * 0.5}s ${v}%`).join(' '),
          first_visit_music_heard_ms: r(music), first_visit_music_after_play_ms: r(music - playable),
          first_visit_cached_all_ms: r(cachedAll), warm_visit_playable_ms: r(Math.min(...warm)),
          warm_visit_runs_ms: warm.map(r), first_visit_images: variant};
}

// A phone of today held landscape (844x390 CSS pixels at 3 device pixels each, touch: the larger images) through the
// paced link: first visits, each in a fresh profile, at the CPU's own speed and slowed 4x, and later starts from the
// service worker at 4x. The bytes are what came over the network before the play button answered.
const PHONE = {viewport: {width: 844, height: 390}, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
async function phoneVisits(server) {
  const paced = await pacedUrl(server.url);
  const browser = await launch();
  const open = async (context, cpu) => {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpu});
    await page.goto(paced.url);
    return page;
  };
  const firstVisit = async (cpu, keep = false) => {
    const context = await browser.newContext(PHONE);
    await context.addInitScript(stampTrace);
    const page = await open(context, cpu);
    const playable = await tapPlay(page, {touch: true});
    const bytes = await peek(page, `[...performance.getEntriesByType('navigation'),
      ...performance.getEntriesByType('resource').filter((e) => e.startTime < benchTraceAt)]
      .reduce((sum, e) => sum + e.transferSize, 0)`);
    const images = await peek(page, "SITE.tier + '.' + SITE.format");
    if (!keep) await context.close();
    return {playable, bytes, images, context, page};
  };
  const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  const at1x = [], at4x = [];
  for (let i = 0; i < 3; ++i) at1x.push(await firstVisit(1));
  for (let i = 0; i < 2; ++i) at4x.push(await firstVisit(4));
  // The third slowed visit stays, for the later starts from its service worker.
  const kept = await firstVisit(4, true);
  at4x.push(kept);
  await until(kept.page, 'navigator.serviceWorker.controller !== null', {timeout: 300000, what: 'the service worker'});
  await kept.page.close();
  const warm = [];
  for (let i = 0; i < 3; ++i) {
    const page = await open(kept.context, 4);
    warm.push(await tapPlay(page, {touch: true}));
    await page.close();
  }
  await browser.close();
  paced.close();
  const r = (v) => Math.round(v);
  return {phone_first_visit_playable_ms: r(median(at1x.map((v) => v.playable))),
          phone_first_visit_runs_ms: at1x.map((v) => r(v.playable)),
          phone_first_visit_playable_ms_cpu4x: r(median(at4x.map((v) => v.playable))),
          phone_first_visit_runs_ms_cpu4x: at4x.map((v) => r(v.playable)),
          phone_warm_visit_playable_ms_cpu4x: r(Math.min(...warm)), phone_warm_visit_runs_ms_cpu4x: warm.map(r),
          phone_bytes_title: median(at1x.map((v) => v.bytes)), phone_images: at1x[0].images};
}

// Proportional set size of the browser's renderer and GPU processes (MB), after the page has done its work.
function browserPss() {
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!/--type=(renderer|gpu-process)/.test(cmd) || !/chrom/.test(cmd)) continue;
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      let p = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1], ours = false;
      for (; p && p !== '0' && p !== '1'; ) {
        if (p === String(process.pid)) { ours = true; break; }
        const s2 = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
        p = s2.slice(s2.lastIndexOf(')') + 2).split(' ')[1];
      }
      if (!ours) continue;
      const m = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (m) total += Number(m[1]);
    } catch {}
  }
  return +(total / 1024).toFixed(1);
}

// Ours after the whole game played through at 1920x1080; the plain WebGL page after drawing each list a while.
async function memory(server) {
  const out = {};
  {
    const browser = await launch();
    const page = await (await browser.newContext({viewport: {width: W, height: H}})).newPage();
    await page.route('**/play/*.play', (route) => route.fulfill({path: path.join(root, 'tests/play/whole_game.play')}));
    await page.goto(server.url + '?script=play/whole_game.play&clock=2024-03-05T13:07:09');
    await until(page, 'window.gameExit !== undefined', {timeout: 600000, what: 'the play-through'});
    await sleep(3000);
    out.memory_pss_mb = browserPss();
    await browser.close();
  }
  for (const scene of Object.keys(lists)) {
    const browser = await launch();
    const page = await (await browser.newContext({viewport: {width: W, height: H}})).newPage();
    await page.route('**/bench/**', (route) => {
      const name = new URL(route.request().url()).pathname.replace(/^\/bench\//, '');
      if (name.startsWith('list-')) return route.fulfill({path: lists[name.slice(5, -5)], contentType: 'application/json'});
      return route.fulfill({path: path.join(root, 'bench/web', name)});
    });
    await page.goto(server.url + `bench/plain.html?list=/bench/list-${scene}.json`);
    await until(page, 'window.benchReady', {timeout: 120000});
    await sleep(3000);
    out[`memory_pss_mb_plain_webgl_${scene}`] = browserPss();
    await browser.close();
  }
  const plain = Object.entries(out).filter(([k]) => k.startsWith('memory_pss_mb_plain_webgl_')).map(([, v]) => v);
  if (plain.length) out.memory_pss_ratio_plain = +(out.memory_pss_mb / Math.max(...plain)).toFixed(3);
  return out;
}

// Lighthouse's four scores for the page on a landscape phone (844x390 at 3 device pixels a CSS pixel), against
// Debian's Chromium.
async function lighthouse(server) {
  const report = path.join(root, 'build/bench/lighthouse.json');
  fs.mkdirSync(path.dirname(report), {recursive: true});
  const child = spawn(path.join(root, 'build/node/node_modules/.bin/lighthouse'), [
    server.url, '--quiet', '--output=json', `--output-path=${report}`, '--form-factor=mobile',
    '--screenEmulation.mobile', '--screenEmulation.width=844', '--screenEmulation.height=390',
    '--screenEmulation.deviceScaleFactor=3', '--only-categories=performance,accessibility,best-practices,seo',
    '--chrome-flags=--headless=new --no-sandbox'], {env: {...process.env, CHROME_PATH: '/usr/bin/chromium'},
                                                    stdio: ['ignore', 'ignore', 'inherit']});
  const code = await new Promise((resolve) => child.on('exit', resolve));
  if (code !== 0) throw new Error('lighthouse exited ' + code);
  const r = JSON.parse(fs.readFileSync(report, 'utf8'));
  const out = {};
  for (const [id, c] of Object.entries(r.categories)) out[`lighthouse_${id.replace('-', '_')}`] = c.score;
  // What costs the performance score.
  out.lighthouse_failed = Object.values(r.categories).flatMap((c) => c.auditRefs)
    .filter((a) => a.weight > 0 && r.audits[a.id].score !== null && r.audits[a.id].score < 1)
    .map((a) => `${a.id} ${r.audits[a.id].displayValue || r.audits[a.id].score}`).join('; ');
  return out;
}

const server = await serve();
// One part alone, printed (and written to a file of its own where it has one).
const alone = {'--lighthouse-only': [lighthouse, null], '--phone-only': [phoneVisits, 'web-phone.json'],
               '--visits-only': [visits, 'web-visits.json']};
for (const [flag, [measure, file]] of Object.entries(alone)) {
  if (!process.argv.includes(flag)) continue;
  const v = await measure(server);
  server.close();
  if (file) {
    fs.mkdirSync(path.join(root, 'build/bench'), {recursive: true});
    fs.writeFileSync(path.join(root, 'build/bench', file), JSON.stringify(v, null, 2) + '\n');
  }
  for (const [k, value] of Object.entries(v)) console.log(`${k.padEnd(36)} ${value}`);
  process.exit(0);
}
const result = {viewport: `${W}x${H}`, seconds: SECONDS, scenes: {}};
for (const scene of (process.env.BENCH_SCENES ?? Object.keys(scenes).join(',')).split(',').filter(Boolean)) {
  // Every frame drawn, as the peers draw theirs (a still frame is otherwise neither drawn nor presented).
  const ours = scene === 'title' ? '?render=all'
    : `?render=all&scene=${scenes[scene][0]}&script=bench/${scene}.play&clock=2024-03-05T13:07:09`;
  const oursReady = scene === 'title' ? 'window.gameStarted > 0' : 'window.gameExit === 0';
  const [o, plain, pixi] = await measureInTurns([
    await openPage(server, ours, 'gameFrames', oursReady),
    await openPage(server, `bench/plain.html?list=/bench/list-${scene}.json`, 'benchFrames', 'window.benchReady'),
    await openPage(server, `bench/pixi.html?list=/bench/list-${scene}.json`, 'benchFrames', 'window.benchReady'),
  ]);
  const r = {ours: o, plain_webgl: plain, pixi};
  result.scenes[scene] = r;
  result[`cpu_ratio_${scene}`] = +(r.ours.cpu_ms_per_frame / r.pixi.cpu_ms_per_frame).toFixed(3);
  result[`cpu_ratio_webgl_${scene}`] = +(r.ours.cpu_ms_per_frame / r.plain_webgl.cpu_ms_per_frame).toFixed(3);
}
// What a frame costs with nothing drawn: the floor under both sides of every ratio above.
if (Object.keys(result.scenes).length) {
  const list = `/bench/list-${Object.keys(result.scenes)[0]}.json`;
  [result.clear_only] = await measureInTurns([await openPage(server, `bench/clear.html?list=${list}`, 'benchFrames',
                                                             'window.benchReady')]);
}
Object.assign(result, await startTimes(server));
Object.assign(result, await visits(server));
Object.assign(result, await phoneVisits(server));
Object.assign(result, await lighthouse(server));
Object.assign(result, await memory(server));
// The whole game as the service worker keeps it: every page's code and the images of one tier and format (the
// largest set a browser is given, and the one the phone's visit above took).
const sw = fs.readFileSync(path.join(web, 'sw.js'), 'utf8');
const build = /const BUILD = '([0-9a-f]+)'/.exec(sw)[1];
const code = JSON.parse(/const CODE = (\[.*?\]);/.exec(sw)[1]);
const assets = JSON.parse(fs.readFileSync(path.join(web, 'v', build, 'assets.json'), 'utf8'));
// A player downloads each sound in one of its two formats.
const wholeGame = (variant) => {
  const [tier, format] = variant.split('.');
  const files = [...code, assets.packs[variant], ...assets.order.map((rel) =>
    (rel.endsWith('.png') ? `img/${tier}/${rel.slice(0, -4)}.${format}` : assets.sounds[rel].opus.file))];
  return files.reduce((sum, f) => sum + sentBytes(path.join('v', build, f)), 0) +
         JSON.parse(/const TOP = (\[.*?\]);/.exec(sw)[1]).filter((f) => f !== './').concat(['sw.js', 'index.html'])
           .reduce((sum, f) => sum + sentBytes(f), 0);
};
result.bytes_total = wholeGame('1080.webp');
result[`bytes_total_${result.first_visit_images.replace('.', '_')}`] = wholeGame(result.first_visit_images);
result.targets = {cpu_ratio: 1.0, cpu_ratio_webgl: 0.8, bytes_title: 0.45e6, bytes_total: 5e6,
                  first_frame_ms_cold: 1500, first_frame_ms_cached: 500, first_visit_playable_ms: 2500,
                  first_visit_picture_ms: 500, first_visit_cached_all_ms: 40000, warm_visit_playable_ms: 500,
                  phone_first_visit_playable_ms: 2500, phone_first_visit_playable_ms_cpu4x: 2500,
                  phone_warm_visit_playable_ms_cpu4x: 500, phone_bytes_title: 400000, memory_pss_ratio_plain: 1.25};
server.close();
fs.mkdirSync(path.join(root, 'build/bench'), {recursive: true});
fs.writeFileSync(path.join(root, 'build/bench/web.json'), JSON.stringify(result, null, 2) + '\n');
console.log('scene     page          CPU ms/frame   fps   draws/frame');
for (const [scene, r] of Object.entries(result.scenes)) {
  for (const [name, m] of Object.entries(r)) {
    console.log(`${scene.padEnd(9)} ${name.padEnd(13)} ${String(m.cpu_ms_per_frame).padStart(12)} ${String(m.fps).padStart(5)} ${String(m.draws_per_frame).padStart(13)}`);
  }
}
if (result.clear_only) console.log(`${'clear only'.padEnd(23)} ${String(result.clear_only.cpu_ms_per_frame).padStart(12)} ${String(result.clear_only.fps).padStart(5)}`);
for (const k of [...Object.keys(result).filter((k) => k.startsWith('cpu_ratio_')),
                 'bytes_title', 'bytes_total', 'first_frame_ms_cold', 'first_frame_ms_cached',
                 'first_visit_picture_ms', 'first_visit_playable_ms', 'first_visit_bar_every_half_s',
                 'first_visit_music_heard_ms', 'first_visit_music_after_play_ms', 'first_visit_cached_all_ms',
                 ...Object.keys(result).filter((k) => k.startsWith('lighthouse_')),
                 'warm_visit_playable_ms', ...Object.keys(result).filter((k) => k.startsWith('phone_')),
                 ...Object.keys(result).filter((k) => k.startsWith('memory_pss_'))]) {
  console.log(`${k.padEnd(26)} ${result[k]}`);
}
