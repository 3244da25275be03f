// The soak in a browser engine: the soak's own page (build/web-soak, index.html?soak=MINUTES&seed=S) lets the seeded
// player play the game on the fixed step, several steps an animation frame, for MINUTES of game time. Passes with no
// page error, no problem in the trace, the whole time played, the scenes reached (every one, showcase included, from
// 30 minutes on; the title again from 5) and the heaps flat after the warm-up (growth under 1 MB an hour, where
// there are readings enough to tell): the wasm heap in every engine, the JS heap where the engine tells it
// (Chromium).
// Usage: node tests/web/soak.mjs [chromium|firefox|webkit] [--minutes M] [--seed S] [--out FILE]
import fs from 'node:fs';
import path from 'node:path';
import {engines, open} from './engines.mjs';
import {check, chromium, done, root, serve, testSite} from './lib.mjs';

const args = process.argv.slice(2);
const arg = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const engine = args[0] && !args[0].startsWith('--') ? args[0] : 'chromium';
if (!engines[engine]) throw new Error(`no engine "${engine}"; one of ${Object.keys(engines).join(', ')}`);
const minutes = Number(arg('--minutes', '5')), seed = Number(arg('--seed', '1'));
const out = arg('--out', null);
const W = 480, H = 270;

// The page's console calls and what it leaves uncaught are kept in window.consoleCalls (testSite).
const server = await serve(testSite({}, {}, path.join(root, 'build/web-soak')));
let d;
if (engine === 'chromium') {
  // A collection before each reading (gc), the JS heap to the byte rather than in coarse steps, and sound that
  // runs from the start, as it does once a player has tapped.
  const browser = await chromium.launch({executablePath: '/usr/bin/chromium', headless: true,
                                         args: ['--no-sandbox', '--js-flags=--expose-gc',
                                                '--enable-precise-memory-info',
                                                '--autoplay-policy=no-user-gesture-required']});
  const page = await (await browser.newContext({viewport: {width: W, height: H}})).newPage();
  const cdp = await page.context().newCDPSession(page);
  d = {
    version: browser.version(),
    goto: (url) => page.goto(url),
    async peek(expression) {
      const r = await cdp.send('Runtime.evaluate', {expression, returnByValue: true});
      if (r.exceptionDetails) throw new Error(r.exceptionDetails.text + ' in ' + expression);
      return r.result.value;
    },
    close: () => browser.close(),
  };
} else {
  d = await open(engine, {width: W, height: H});
}
const begun = Date.now();
await d.goto(server.url + `?soak=${minutes}&seed=${seed}`);
let last = -1, text = null;
const end = Date.now() + Math.max(300000, minutes * 60000);
while (!(text = await d.peek('window.gameSoakReport || null'))) {
  if (Date.now() > end) {
    throw new Error(`${engine}: timed out waiting for ${minutes} minutes of soak ` +
                    `(at ${((await d.peek('window.gameSoakSeconds || 0')) / 60).toFixed(1)})`);
  }
  const s = await d.peek('window.gameSoakSeconds || 0');
  if (Math.floor(s / 300) > last) {
    last = Math.floor(s / 300);
    console.log(`soak: ${(s / 60).toFixed(1)} game minutes after ${((Date.now() - begun) / 1000).toFixed(0)} s`);
  }
  await new Promise((r) => setTimeout(r, 500));
}
const report = JSON.parse(text);
const errors = (await d.peek('window.consoleCalls')).filter((l) => /^(error|uncaught|unhandled)/.test(l));
report.page_errors = errors.length;
report.page_error_list = errors.slice(0, 10);
const pageOpened = await d.peek('window.gameOpened');
report.downloads = await d.peek('window.gameDownloads');
report.wall_seconds = Math.round((Date.now() - begun) / 100) / 10;
report.frames_per_wall_second = Math.round(report.frames / report.wall_seconds);
report.browser = engine + ' ' + d.version;
report.run_at = new Date().toISOString();
await d.close();
server.close();
if (out) {
  fs.mkdirSync(path.dirname(out), {recursive: true});
  fs.writeFileSync(out, JSON.stringify(report, null, 1) + '\n');
}

const show = (o) => JSON.stringify(o);
console.log(`${report.browser}, seed ${seed}`);
check(pageOpened === report.links_opened, `the page opened ${pageOpened} links, the trace says ${report.links_opened}`);
check(errors.length === 0, `no page errors${errors.length ? ': ' + errors.slice(0, 3).join('; ') : ''}`);
check(report.problem_count === 0,
      `no problems in the trace${report.problem_count ? ': ' + show(report.problems) : ''}`);
check(report.frames === Math.round(minutes * 3600), `${report.frames} frames, ${report.minutes} game minutes ` +
      `in ${report.wall_seconds} s (${report.frames_per_wall_second} frames a second)`);
// The title counts from the first replay on (the first title is the page's start), which comes within 5 minutes.
const needed = minutes >= 30 ? ['Title', 'LevelSelect', 'Level1', 'Level2', 'Level3']
  : minutes >= 5 ? ['Title', 'LevelSelect', 'Level1'] : ['LevelSelect', 'Level1'];
check(needed.every((s) => report.scene_entries[s] > 0) && (minutes < 30 || report.every_scene_reached),
      `scenes reached: ${show(report.scene_entries)}, ${report.showcases} showcases, ` +
      `${report.pictures_saved} pictures`);
const jsTold = engine === 'chromium';
if (report.warm_readings >= 3) {
  const js = jsTold ? `, JS heap ${report.growth_js_kb_per_hour} kB/h (${show(report.js_heap_warm_kb)})`
    : ` (${engine} tells no JS heap)`;
  check(report.growth_wasm_kb_per_hour < 1024 && (!jsTold || report.growth_js_kb_per_hour < 1024),
        `memory flat after the warm-up: wasm heap ${report.growth_wasm_kb_per_hour} kB/h ` +
        `(${show(report.wasm_heap_warm_kb)})` + js);
} else {
  console.log(`(memory: ${report.warm_readings} readings after the warm-up, too few for a growth figure)`);
}
done();
