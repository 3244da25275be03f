// A phone's faults in Chromium. A lost GPU context on the title and in Level1 holds the game, and once restored the
// screen is the same picture as before it went; lost twice during the scripted whole game, the trace is still the
// native run's and every sound the trace plays starts in Web Audio (the first of each too), with a sound and an image
// that fail twice before they arrive. A frozen page, a return from the back-forward cache and an audio context the
// system stopped come back with sound, passing no game time while frozen. A host's wrong answers (a 404, a 500, a
// body cut short, each let kept for a year) given once: the first visit plays, the next start online and the one
// after it offline use the build's files, and the worker keeps each file as the build made it; a download that
// fails for good until the host mends starts with "Try again".
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, done, faultyHost, launch, peek, root, serve, until} from './lib.mjs';

const W = 640, H = 360;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const server = await serve();
const browser = await launch();
const errors = [];
async function newPage(context) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  return page;
}

// Right after the next frame is drawn: its pixels kept in the page as `name`, then the context lost.
const keepAndLose = (name) => `window.gameAfterFrame = (gl) => {
  const px = new Uint8Array(${W} * ${H} * 4);
  gl.readPixels(0, 0, ${W}, ${H}, gl.RGBA, gl.UNSIGNED_BYTE, px);
  window.${name} = px;
  window.loser = gl.getExtension('WEBGL_lose_context');
  window.loser.loseContext();
}; WDU.redraw(); true`;
const keep = (name) => `window.gameAfterFrame = (gl) => {
  const px = new Uint8Array(${W} * ${H} * 4);
  gl.readPixels(0, 0, ${W}, ${H}, gl.RGBA, gl.UNSIGNED_BYTE, px);
  window.${name} = px;
}; true`;
const meanDifference = (a, b) => `(() => {
  let sum = 0;
  for (let i = 0; i < ${a}.length; i += 4) for (let k = 0; k < 3; ++k) sum += Math.abs(${a}[i + k] - ${b}[i + k]);
  return sum / (${a}.length / 4 * 3);
})()`;

// ---- live: the title, and Level1 standing still after its opening ---------------------------------------------
for (const [where, query, settle] of [['the title', '', 1500], ['Level1', '?scene=Level1', 3500]]) {
  const context = await browser.newContext({viewport: {width: W, height: H}});
  const page = await newPage(context);
  await page.goto(server.url + query);
  await until(page, 'window.gameStarted > 0', {what: 'the game to start'});
  await sleep(settle);
  await peek(page, keepAndLose('before'));
  await until(page, 'window.gameContextLosses === 1', {timeout: 5000, what: 'the context to be lost'});
  const [t0, frames0] = await peek(page, '[window.gameTime, window.gameFrames]');
  await sleep(600);
  const [t1, frames1] = await peek(page, '[window.gameTime, window.gameFrames]');
  check(t1 === t0 && frames1 === frames0, `${where}: a lost context draws nothing and passes no game time ` +
        `(${frames1 - frames0} frames, +${(t1 - t0).toFixed(2)} s)`);
  await peek(page, keep('after') + '; WDU.redraw(); window.loser.restoreContext(); true');
  await until(page, 'window.after !== undefined', {timeout: 5000, what: 'a frame after the restore'});
  const ms = await peek(page, 'window.gameRestoreMs');
  const diff = await peek(page, meanDifference('before', 'after'));
  // A blank picture on both sides would pass the comparison: the one before shows the scene's colours.
  const colours = await peek(page, `new Set(Array.from({length: 2000}, (_, i) => {
    const k = Math.floor(i * before.length / 8000) * 4;
    return (before[k] << 16) | (before[k + 1] << 8) | before[k + 2];
  })).size`);
  check(colours > 50, `${where}: the picture before the loss shows the scene (${colours} colours in 2000 points)`);
  check(diff <= 2, `${where}: restored in ${Math.round(ms)} ms to the same picture (mean difference ` +
        `${diff.toFixed(2)} of 255)`);
  console.log(`     ${where}: the picture came back ${Math.round(ms)} ms after the restore`);
  const t2 = await peek(page, 'window.gameTime');
  await sleep(500);
  check(await peek(page, 'window.gameTime') > t2, `${where}: game time goes on after the restore`);
  await context.close();
}

// ---- scripted: the whole game with two losses, a sound and an image failing twice ---------------------------------
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'web-faults-'));
execFileSync(path.join(root, 'build/release/winter-dress-up'),
             ['--headless', '--size', `${W}x${H}`, '--clock', '2024-03-05 13:07:09', '--script',
              path.join(root, 'tests/play/whole_game.play'), '--trace', path.join(tmp, 'native.jsonl'),
              '--data-dir', path.join(tmp, 'data')], {stdio: ['ignore', 'ignore', 'ignore']});
const native = fs.readFileSync(path.join(tmp, 'native.jsonl'), 'utf8').trim().split('\n');
const compared = new Set(['scene', 'sound', 'anim', 'url']);
const pick = (lines) => lines.filter((l) => compared.has(JSON.parse(l).event));
{
  const context = await browser.newContext({viewport: {width: W, height: H}, acceptDownloads: true});
  const page = await newPage(context);
  await page.route('**/play/*.play', (route) =>
    route.fulfill({body: fs.readFileSync(path.join(root, 'tests', new URL(route.request().url()).pathname.slice(1)))}));
  // The click (the first sound of the game) and the title's play button fail twice, then arrive (the button is
  // asked for again when the replay comes back to the title).
  const failing = {click: 0, PlayBtn: 0};
  await page.route(/\/(click|PlayBtn)\.[a-z0-9]+$/, (route) => {
    const name = /\/(click|PlayBtn)\./.exec(route.request().url())[1];
    if (failing[name]++ < 2) return route.abort('connectionreset');
    return route.continue();
  });
  await page.goto(server.url + '?script=play/whole_game.play&clock=2024-03-05T13:07:09');
  await until(page, 'window.gameTrace.some((l) => l.includes(\'"Title"\'))', {what: 'the title'});
  await peek(page, keepAndLose('unused'));
  await until(page, 'window.gameContextLosses === 1', {timeout: 5000, what: 'the first loss'});
  await sleep(300);
  await peek(page, 'window.loser.restoreContext(); true');
  await until(page, 'window.gameTrace.some((l) => l.includes(\'"Level1"\'))', {timeout: 120000, what: 'Level1'});
  await peek(page, keepAndLose('unused'));
  await until(page, 'window.gameContextLosses === 2', {timeout: 5000, what: 'the second loss'});
  await sleep(300);
  await peek(page, 'window.loser.restoreContext(); true');
  await until(page, 'window.gameExit !== undefined', {timeout: 240000, what: 'the end of the script'});
  check(await peek(page, 'window.gameExit') === 0, 'the whole game runs to its end through two lost contexts');
  const web = await peek(page, 'window.gameTrace');
  const a = pick(native), b = pick(web);
  let first = -1;
  for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) { first = i; break; }
  check(a.length > 50 && first < 0, `its ${b.length} events are the native run's ${a.length}` +
        (first >= 0 ? `; first difference at ${first}:\n  native ${a[first]}\n  web    ${b[first]}` : ''));
  check(web.some((l) => l.includes('"Level3"')) && web.some((l) => l.includes('dollin')),
        'it goes on to the showcase');
  const [failures, retries] = await peek(page, '[window.gameLoadFailures, window.gameLoadRetries]');
  check(failures === 0 && retries >= 4 && failing.click === 3 && failing.PlayBtn >= 3,
        `two requests that fail twice each are asked for again and arrive (${retries} retries, ${failures} failed, ` +
        `requests ${JSON.stringify(failing)})`);
  // Every sound of the trace started in Web Audio as often, the first of each included.
  const played = {};
  for (const l of web) {
    const e = JSON.parse(l);
    if (e.event === 'sound') played[path.basename(e.clip)] = (played[path.basename(e.clip)] || 0) + 1;
  }
  const starts = {};
  for (const [file, n] of Object.entries(await peek(page, 'window.gameSoundStarts')))
    starts[path.basename(file).replace(/\.[a-z0-9]+$/, '')] = n;
  const names = [...new Set([...Object.keys(played), ...Object.keys(starts)])].sort();
  const differ = names.filter((n) => played[n] !== starts[n]);
  check(names.length >= 5 && differ.length === 0,
        `every sound the trace plays starts in Web Audio: ${names.map((n) => `${n} ${played[n]}/${starts[n]}`).join(', ')}`);
  await context.close();
}

// ---- a tab's life ---------------------------------------------------------------------------------------------
{
  const context = await browser.newContext({viewport: {width: W, height: H}});
  const page = await newPage(context);
  await page.goto(server.url);
  await until(page, 'window.gameStarted > 0', {what: 'the game to start'});
  await page.mouse.click(W / 2, 8);
  await until(page, "WDU.audioState() === 'running'", {timeout: 5000, what: 'sound after a tap'});
  // A frozen page runs no script: the debugger holds it between the freeze and the resume events.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Debugger.enable');
  cdp.once('Debugger.paused', () => setTimeout(() => cdp.send('Debugger.resume'), 1000));
  await cdp.send('Runtime.evaluate', {expression: `(() => {
    const f0 = window.gameFrame, t0 = window.gameTime;
    document.dispatchEvent(new Event('freeze'));
    debugger;
    document.dispatchEvent(new Event('resume'));
    window.thaw = [];
    const look = () => {
      if (window.gameFrame > f0) window.thaw = [window.gameFrame - f0, window.gameTime - t0];
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  })()`});
  await cdp.send('Debugger.disable');
  const [frames, passed] = await until(page, 'window.thaw && window.thaw.length && window.thaw', {what: 'a frame after the thaw'});
  const events = await peek(page, 'window.gameLifeEvents || []');
  check(events.includes('freeze') && events.includes('resume') && frames === 1 && passed === 0,
        `a page frozen for a second passes no game time (${events.join(', ')}; its first frame after: ` +
        `+${passed.toFixed(3)} s)`);
  await until(page, "WDU.audioState() === 'running'", {timeout: 3000, what: 'sound after the thaw'});
  check(true, 'sound runs again after the thaw');

  // The system takes the sound (a call): the context is suspended without our asking.
  await peek(page, 'WDU.audio.context.suspend(); true');
  await until(page, "(window.gameAudioStates || []).includes('suspended')", {timeout: 3000, what: 'the suspension'});
  await until(page, "WDU.audioState() === 'running'", {timeout: 3000, what: 'sound after the interruption'});
  check(true, 'an audio context suspended without our asking runs again');

  // Back from the back-forward cache, with the sound stopped meanwhile.
  await peek(page, `WDU.audio.context.suspend().then(() =>
    dispatchEvent(new PageTransitionEvent('pageshow', {persisted: true}))); true`);
  await until(page, "(window.gameLifeEvents || []).includes('pageshow')", {timeout: 3000, what: 'the pageshow'});
  await until(page, "WDU.audioState() === 'running'", {timeout: 3000, what: 'sound after the return'});
  check(true, 'a page shown again from the back-forward cache has its sound back');
  const t2 = await peek(page, 'window.gameTime');
  await sleep(500);
  check(await peek(page, 'window.gameTime') > t2, 'and its game time goes on');
  await context.close();
}

// ---- a host's wrong answers -----------------------------------------------------------------------------------
{
  const web = path.join(root, 'build/web');
  const build = fs.readdirSync(path.join(web, 'v'))[0];
  const listed = fs.readFileSync(path.join(web, 'v', build, 'files.json'));
  const list = JSON.parse(listed);
  // The list itself as the page knows it.
  list['files.json'] = [listed.length, crypto.createHash('sha256').update(listed).digest('hex')];
  // The page's own requests (the code, the list, the title's pack and images) and the worker's (a later scene's
  // image, one of the other tier).
  const faults = {
    'game.data': 404, 'game.wasm': 'cut', 'assets.json': 'cut', 'title-720.avif.pack': 'cut',
    'img/720/Sprites/UI/QuitPanel.avif': 500, 'img/720/Sprites/Elsa/EStud1.avif': 'cut',
    'img/720/Sprites/UI/Shelf1.avif': 'cut', 'img/1080/Sprites/UI/Mute.avif': 500,
  };
  const host = await faultyHost(server.url, faults);
  const context = await browser.newContext({viewport: {width: W, height: H}});
  const page = await newPage(context);
  const started = async (what) => {
    await until(page, 'window.gameStarted > 0 || window.gameFailure', {what});
    await until(page, 'WDU.loading() === 0', {what: what + ': its files'});
    await sleep(1500);
    return peek(page, "({failure: window.gameFailure || null, failures: gameLoadFailures, format: SITE.format, " +
                      "missing: gameTrace.filter((l) => l.includes('cannot load')).length})");
  };
  const fine = (s) => !s.failure && s.failures === 0 && s.missing === 0;
  await page.goto(host.url);
  const first = await started('the first visit');
  check(fine(first) && first.format === 'avif',
        `the first visit plays through the host's wrong answers (${JSON.stringify(first)})`);
  await until(page, "navigator.serviceWorker.controller !== null || (navigator.serviceWorker.ready.then(() => location.reload()), false)",
              {timeout: 60000, what: 'the service worker'});
  const whole = () => page.evaluate(async () => {
    const cache = await caches.open('winter-dress-up-' + SITE.build);
    return (await cache.keys()).filter((r) => r.url.includes('/img/')).length;
  });
  for (let i = 0; i < 600 && (await whole()) < 2 * 262; ++i) await sleep(100);
  const again = await started('the next start');
  // Every file in the worker's cache, as the build made it.
  const wrong = () => page.evaluate(async ([build, list]) => {
    const cache = await caches.open('winter-dress-up-' + build);
    const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, '0')).join('');
    const out = {checked: 0, wrong: []};
    for (const r of await cache.keys()) {
      const name = decodeURIComponent(new URL(r.url).pathname.split(`/v/${build}/`)[1] || '');
      if (!name) continue;
      const bytes = await (await cache.match(r)).arrayBuffer();
      ++out.checked;
      if (!list[name] || bytes.byteLength !== list[name][0] ||
          hex(await crypto.subtle.digest('SHA-256', bytes)) !== list[name][1]) out.wrong.push(name);
    }
    return out;
  }, [build, list]);
  const held = await wrong();
  const heldFaults = await page.evaluate(async ([build, files]) => {
    const cache = await caches.open('winter-dress-up-' + build);
    const here = await Promise.all(files.map((f) => cache.match(`v/${build}/${f}`)));
    return files.filter((f, i) => !here[i]);
  }, [build, Object.keys(faults)]);
  check(fine(again) && Object.values(host.asked).every((n) => n >= 2),
        `the next start online uses the build's files (${JSON.stringify(again)}; requests ${JSON.stringify(host.asked)})`);
  check(held.checked > 500 && held.wrong.length === 0 && heldFaults.length === 0,
        `the worker keeps ${held.checked} files, each as the build made it, those answered wrongly too ` +
        `(wrong: ${held.wrong.join(', ') || 'none'}; not kept: ${heldFaults.join(', ') || 'none'})`);
  await context.setOffline(true);
  await page.reload();
  const offline = await started('the start offline');
  check(fine(offline), `the start after it, offline, uses the build's files (${JSON.stringify(offline)})`);
  await context.close();
  host.close();

  // game.data missing until the host mends it, each time let kept for a year: "Try again" then starts the game.
  const mended = await faultyHost(server.url, {'game.data': [404, 4]});
  const tryContext = await browser.newContext({viewport: {width: W, height: H}});
  const tab = await newPage(tryContext);
  await tab.goto(mended.url);
  await until(tab, "window.gameFailure === 'network'", {timeout: 30000, what: 'the could-not-download page'});
  const before = mended.asked['game.data'];
  await tab.click('#retry');
  await until(tab, 'window.gameStarted > 0', {timeout: 30000, what: 'the game after "Try again"'});
  check(before === 4 && mended.asked['game.data'] === 5,
        `after ${before} failed requests of game.data, "Try again" asks the host again and the game starts ` +
        `(${mended.asked['game.data']} requests in all)`);
  await tryContext.close();
  mended.close();
}

check(errors.length === 0, `no page errors${errors.length ? ': ' + errors.join('; ') : ''}`);
await browser.close();
server.close();
if (!process.env.KEEP) fs.rmSync(tmp, {recursive: true, force: true});
done();
