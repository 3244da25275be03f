// The soak in Chromium: the page's own seeded player (index.html?soak=MINUTES&seed=S) plays the game on the fixed
// step, several steps an animation frame, for MINUTES of game time. Passes with no page error, no problem in the
// trace, the whole time played, the scenes reached (every one, showcase included, from 30 minutes on) and the wasm
// and JS heaps flat after the warm-up (growth under 1 MB an hour, where there are readings enough to tell).
// Usage: node tests/web/soak.mjs [--minutes M] [--seed S] [--out FILE]
import fs from 'node:fs';
import path from 'node:path';
import {check, chromium, done, peek, serve} from './lib.mjs';

const args = process.argv.slice(2);
const arg = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const minutes = Number(arg('--minutes', '5')), seed = Number(arg('--seed', '1'));
const out = arg('--out', null);

const server = await serve();
// A collection before each reading (gc), the JS heap to the byte rather than in coarse steps, and sound that runs
// from the start, as it does once a player has tapped.
const browser = await chromium.launch({executablePath: '/usr/bin/chromium', headless: true,
                                       args: ['--no-sandbox', '--js-flags=--expose-gc', '--enable-precise-memory-info',
                                              '--autoplay-policy=no-user-gesture-required']});
const context = await browser.newContext({viewport: {width: 480, height: 270}});
// The link buttons open other pages: counted, not opened.
await context.addInitScript(() => {
  window.gameOpened = 0;
  window.open = () => { ++window.gameOpened; return null; };
});
const page = await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(e.message));
page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
const begun = Date.now();
await page.goto(server.url + `?soak=${minutes}&seed=${seed}`);
let last = -1, text = null;
const end = Date.now() + Math.max(300000, minutes * 60000);
while (!(text = await peek(page, 'window.gameSoakReport || null'))) {
  if (Date.now() > end) throw new Error(`timed out waiting for ${minutes} minutes of soak`);
  const s = await peek(page, 'window.gameSoakSeconds || 0');
  if (Math.floor(s / 300) > last) {
    last = Math.floor(s / 300);
    console.log(`soak: ${(s / 60).toFixed(1)} game minutes after ${((Date.now() - begun) / 1000).toFixed(0)} s`);
  }
  await new Promise((r) => setTimeout(r, 500));
}
const report = JSON.parse(text);
report.page_errors = errors.length;
report.page_error_list = errors.slice(0, 10);
const pageOpened = await peek(page, 'window.gameOpened');
report.wall_seconds = Math.round((Date.now() - begun) / 100) / 10;
report.frames_per_wall_second = Math.round(report.frames / report.wall_seconds);
report.browser = 'chromium ' + browser.version();
report.run_at = new Date().toISOString();
await browser.close();
server.close();
if (out) {
  fs.mkdirSync(path.dirname(out), {recursive: true});
  fs.writeFileSync(out, JSON.stringify(report, null, 1) + '\n');
}

const show = (o) => JSON.stringify(o);
check(pageOpened === report.links_opened, `the page opened ${pageOpened} links, the trace says ${report.links_opened}`);
check(errors.length === 0, `no page errors${errors.length ? ': ' + errors.slice(0, 3).join('; ') : ''}`);
check(report.problem_count === 0, `no problems in the trace${report.problem_count ? ': ' + show(report.problems) : ''}`);
check(report.frames === Math.round(minutes * 3600), `${report.frames} frames, ${report.minutes} game minutes ` +
      `in ${report.wall_seconds} s (${report.frames_per_wall_second} frames a second)`);
const needed = minutes >= 30 ? ['Title', 'LevelSelect', 'Level1', 'Level2', 'Level3'] : ['Title', 'LevelSelect', 'Level1'];
check(needed.every((s) => report.scene_entries[s] > 0) && (minutes < 30 || report.every_scene_reached),
      `scenes reached: ${show(report.scene_entries)}, ${report.showcases} showcases`);
if (report.warm_readings >= 3) {
  check(report.growth_wasm_kb_per_hour < 1024 && report.growth_js_kb_per_hour < 1024,
        `memory flat after the warm-up: wasm heap ${report.growth_wasm_kb_per_hour} kB/h ` +
        `(${show(report.wasm_heap_warm_kb)}), JS heap ${report.growth_js_kb_per_hour} kB/h (${show(report.js_heap_warm_kb)})`);
} else {
  console.log(`(memory: ${report.warm_readings} readings after the warm-up, too few for a growth figure)`);
}
done();
