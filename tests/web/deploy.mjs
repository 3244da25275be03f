// A new build deployed while a game runs: the running page plays the whole game on its own build, nothing of the
// new build is fetched; the next start runs the old build from the cache at once while the new build's worker
// installs, the start after it runs the new build, and the old build's cache goes only when no page runs it. Before
// that, what the host (tools/web/serve.py) sends: the year-long lifetime with a build's file only, no-store with an
// error, no folder listing, and a children's site's headers on every answer, the policy naming the page's own inline
// scripts.
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import {check, done, launch, peek, root, serve, until} from './lib.mjs';

const work = path.join(root, 'build/web-deploy-test');
fs.rmSync(work, {recursive: true, force: true});
const site = path.join(work, 'site'), stageB = path.join(work, 'stage-b'), outB = path.join(work, 'out-b');
fs.cpSync(path.join(root, 'build/web'), site, {recursive: true});
// The second build: the same stage with one file changed, finished as scripts/web finishes a build.
fs.cpSync(path.join(root, 'build/web-stage/site'), stageB, {recursive: true});
fs.appendFileSync(path.join(stageB, 'site.js'), '// the second build\n');
const buildB = execFileSync('python3', [path.join(root, 'tools/web/finish_site.py'), stageB, outB]).toString().trim();
const buildA = fs.readdirSync(path.join(site, 'v'))[0];
check(buildA !== buildB && /^[0-9a-f]{12}$/.test(buildB), `two builds: ${buildA} and ${buildB}`);
// A deploy as a static host takes one: the new top-level files and the new build's folder, the old folder kept.
const deploy = () => fs.cpSync(outB, site, {recursive: true});

const server = await serve(site);
{
  const year = 'public, max-age=31536000, immutable';
  const page = await (await fetch(server.url)).text();
  const inline = [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)]
    .map((m) => `'sha256-${crypto.createHash('sha256').update(m[1]).digest('base64')}'`);
  for (const [where, status, cache] of [['', 200, 'no-cache'], ['sw.js', 200, 'no-cache'],
                                        [`v/${buildA}/game.wasm`, 200, year], [`v/${buildA}/none.avif`, 404, 'no-store'],
                                        [`v/${buildA}/`, 404, 'no-store'], ['v/', 404, 'no-store'],
                                        ['_headers', 404, 'no-store']]) {
    const r = await fetch(server.url + where, {redirect: 'manual'});
    const body = await r.text();
    const policy = r.headers.get('content-security-policy') || '';
    const scripts = (/(?:^|; )script-src ([^;]*)/.exec(policy) || [])[1] || '';
    const sources = scripts.split(' ');
    check(r.status === status && r.headers.get('cache-control') === cache && (status === 200 || !body.includes('game.data')) &&
          r.headers.get('x-content-type-options') === 'nosniff' && r.headers.get('referrer-policy') === 'no-referrer' &&
          sources.includes("'self'") && sources.includes("'wasm-unsafe-eval'") &&
          sources.every((s) => s === "'self'" || s === "'wasm-unsafe-eval'" || s.startsWith("'sha256-")) &&
          inline.length >= 3 && inline.every((h) => sources.includes(h)) &&
          /(^|; )frame-ancestors 'self'(;|$)/.test(policy) && /(^|; )default-src 'self'(;|$)/.test(policy),
          `/${where}: ${r.status}, Cache-Control ${r.headers.get('cache-control')}, the page's policy and headers` +
          (r.status === status ? '' : ` (not ${status})`));
  }
}
const browser = await launch();
const context = await browser.newContext({viewport: {width: 640, height: 360}, acceptDownloads: true});
const requests = [];
context.on('request', (r) => requests.push({url: new URL(r.url()).pathname, worker: !!r.serviceWorker()}));
const first = await context.newPage();
await first.route('**/play/*.play', (route) =>
  route.fulfill({body: fs.readFileSync(path.join(root, 'tests', new URL(route.request().url()).pathname.slice(1)))}));
await first.goto(server.url + '?script=play/whole_game.play&clock=2024-03-05T13:07:09&worker=1');
await until(first, 'window.gameWorker', {timeout: 60000, what: 'the first build to register its service worker'});
deploy();
await until(first, 'window.gameExit !== undefined', {timeout: 300000, what: 'the end of the whole game'});
check(await peek(first, 'window.gameExit') === 0 &&
      (await peek(first, 'gameTrace.filter((l) => l.includes(\'"name":"Level3"\')).length')) > 0 &&
      (await peek(first, 'gameLoadFailures')) === 0,
      'the first page plays the whole game to the showcase and the replay, every file there');
const ofB = requests.filter((r) => r.url.includes(`/v/${buildB}/`));
const ofA = requests.filter((r) => r.url.includes(`/v/${buildA}/`));
check(ofB.length === 0 && ofA.length > 50,
      `meanwhile ${ofA.length} requests for the first build's files, ${ofB.length} for the second's`);
await until(first, 'navigator.serviceWorker.controller !== null', {timeout: 120000, what: 'the first worker to take over'});

const cacheNames = (page) => page.evaluate(() => caches.keys());
// Waits for an async check in the page (no user gesture matters here).
async function eventually(page, check, what, timeout = 120000) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(check).catch(() => false))) {
    if (Date.now() > end) return false;
    await new Promise((r) => setTimeout(r, 200));
  }
  return true;
}

// The next start, the first page still open: the page from the cache, so still the first build, while the
// browser finds the second build's worker.
const second = await context.newPage();
await second.goto(server.url);
await until(second, 'window.gameStarted > 0', {what: 'the next start'});
check(await peek(second, 'SITE.build') === buildA, 'the next start runs the first build from the cache');
const activeB = `navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active && !r.installing &&
                   !r.waiting && r.active.scriptURL.endsWith('sw.js'))).then(async (ok) => ok &&
                   (await caches.keys()).includes('winter-dress-up-${buildB}'))`;
check(await eventually(second, activeB, "the second build's worker"), "the second build's worker holds its build");
const pageOfB = requests.filter((r) => r.url.includes(`/v/${buildB}/`) && !r.worker);
check(pageOfB.length === 0, `no page of the first build asked for a file of the second (${pageOfB.length})`);

// The start after it runs the second build.
const third = await context.newPage();
await third.goto(server.url);
await until(third, 'window.gameStarted > 0', {what: 'the start after it'});
check(await peek(third, 'SITE.build') === buildB, 'the start after it runs the second build');
check((await cacheNames(third)).includes(`winter-dress-up-${buildA}`),
      'while pages run the first build, its cache stays');
await first.close();
await second.close();
// A navigation lets the worker look again at which builds the open pages run.
await third.reload();
await until(third, 'window.gameStarted > 0', {what: 'the third page again'});
check(await eventually(third, `caches.keys().then((k) => !k.includes('winter-dress-up-${buildA}'))`,
                       "the first build's cache to go", 20000),
      'once no page runs the first build, its cache goes');
check((await cacheNames(third)).includes(`winter-dress-up-${buildB}`), "the second build's cache stays");
await browser.close();
server.close();
done();
