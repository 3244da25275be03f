// Sounds in both built formats: each decodes, and the music's loop spans exactly its own samples (the encoders'
// priming and padding cut, wherever the decoder leaves them), found by matching the synthesised original against
// what the page decoded. A browser downloads one format: the one it says it plays, and the other only for a sound
// it could not decode. The first tap's click is heard at the page's output in Firefox and Chromium.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {open as openEngine} from './engines.mjs';
import {check, done, launch, meterOutput, peek, root, serve, testSite, until} from './lib.mjs';

const server = await serve();
const browser = await launch();
// The build's own folder, where its files are.
const build = 'v/' + fs.readdirSync(path.join(root, 'build/web/v'))[0] + '/';
const original = fs.readFileSync(path.join(root, 'build/release/assets/Audio/bmusic.wav'));
// The same AAC music with no edit list, as a decoder that keeps the encoder's priming and padding sees it.
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'web-sound-'));
execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-i', path.join(root, 'build/web', build, 'assets/Audio/bmusic.m4a'), '-c', 'copy',
                        '-use_editlist', '0', path.join(tmp, 'untrimmed.m4a')]);
const untrimmed = fs.readFileSync(path.join(tmp, 'untrimmed.m4a'));

async function open(query, {init, route} = {}) {
  // No service worker: its own fetches pass by page.route, so the routed files would reach the server instead.
  const context = await browser.newContext({viewport: {width: 640, height: 360}, serviceWorkers: 'block'});
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const asked = [];
  page.on('request', (r) => asked.push(new URL(r.url()).pathname));
  await page.route('**/original.wav', (r) => r.fulfill({contentType: 'audio/wav', body: original}));
  if (route) await page.route(...route);
  await page.goto(server.url + query);
  await until(page, "window.gameStarted > 0 && WDU.audio.sound('Audio/bmusic.wav')", {what: 'the music ' + query});
  return {page, asked, close: () => context.close()};
}

// The music's loop in what the page decoded: the sound just before the loop's end is the sound just before its
// start (the lag of the best match, in samples, and how well it matches), so the jump back joins it to itself; and
// the loop holds the original's sound. (The music begins with a strong note, which AAC blurs: the match is taken
// on the calm bars before it.)
const measure = `async () => {
  const s = WDU.audio.sound('Audio/bmusic.wav'), rate = s.buffer.sampleRate, b = s.buffer.getChannelData(0);
  const best = (x, xi, y, yi, n, reach) => {
    let found = {lag: 0, score: -1};
    for (let d = -reach; d <= reach; ++d) {
      let xy = 0, xx = 0, yy = 0;
      for (let i = 0; i < n; ++i) {
        const p = x[xi + i] || 0, q = y[yi + d + i] || 0;
        xy += p * q; xx += p * p; yy += q * q;
      }
      const score = xy / Math.sqrt(xx * yy || 1);
      if (score > found.score) found = {lag: d, score};
    }
    return found;
  };
  const from = Math.round(s.start * rate), to = Math.round(s.end * rate);
  const wav = await new OfflineAudioContext(2, 1, rate).decodeAudioData(await (await fetch('original.wav')).arrayBuffer());
  return {format: s.format, start: s.start, loop: s.end - s.start, rate,
          seam: best(b, from - 3072, b, to - 3072, 2048, 2048),
          original: best(wav.getChannelData(0), Math.round(0.25 * rate), b, from + Math.round(0.25 * rate), 4096, 2500)};
}`;

const runs = [
  {format: 'opus'},
  {format: 'm4a'},
  {format: 'm4a', untrimmed: true, route: ['**/bmusic.m4a', (r) => r.fulfill({contentType: 'audio/mp4', body: untrimmed})]},
];
for (const {format, untrimmed, route} of runs) {
  const {page, asked, close} = await open('?audio=' + format, {route});
  const sounds = JSON.parse(await (await fetch(server.url + build + 'assets.json')).text()).sounds;
  const seconds = sounds['Audio/bmusic.wav'].seconds;
  const m = await page.evaluate(`(${measure})()`);
  const off = Math.round(Math.abs(m.loop - seconds) * m.rate);
  check(m.format === format && Math.abs(m.seam.lag) <= 1 && m.seam.score > 0.95 && off <= 1 && m.original.score > 0.9,
        `${format}${untrimmed ? ' with priming and padding kept' : ''}: the music loops over its own ${seconds} s ` +
        `(off by ${off} samples) without a jump: before its end it sounds as before its start (lag ${m.seam.lag}, match ` +
        `${m.seam.score.toFixed(3)}); it holds the original (match ${m.original.score.toFixed(3)}, ${m.original.lag} samples off)`);
  if (untrimmed) {
    await close();
    continue;
  }
  const decoded = await page.evaluate(async ([files, format]) => {
    const c = new OfflineAudioContext(1, 1, 44100), out = [];
    for (const [name, s] of Object.entries(files)) {
      try {
        const b = await c.decodeAudioData(await (await fetch(SITE.base + s[format].file)).arrayBuffer());
        if (b.duration < s.seconds - 2 / 44100) out.push(name + ' too short: ' + b.duration);
      } catch (e) { out.push(name + ': ' + e); }
    }
    return out;
  }, [sounds, format]);
  check(decoded.length === 0, `${format}: every sound decodes at its length ${JSON.stringify(decoded)}`);
  const other = format === 'opus' ? '.m4a' : '.opus';
  const game = asked.filter((p) => /\.(opus|m4a)$/.test(p));
  check(game.length > 0 && !game.some((p) => p.endsWith(other)), `${format}: the page downloads no ${other} file (${game.length} sounds)`);
  await close();
}

// A browser that says it plays no Opus gets AAC only; one that says so but fails to decode it tries AAC, and every
// later sound goes there first.
{
  const {page, asked, close} = await open('', {init: () => {
    const plays = HTMLMediaElement.prototype.canPlayType;
    HTMLMediaElement.prototype.canPlayType = function (type) { return /opus/.test(type) ? '' : plays.call(this, type); };
  }});
  const format = await peek(page, 'gameAudioFormat');
  check(format === 'm4a' && !asked.some((p) => p.endsWith('.opus')), `no Opus in canPlayType: AAC, and no .opus asked for`);
  await close();
}
{
  const {page, asked, close} = await open('', {route: ['**/*.opus', (r) => r.fulfill({contentType: 'audio/ogg',
                                                                                    body: Buffer.from('OggS not really')})]});
  // The showcase's sound: the title does not load it with its own.
  await peek(page, "WDU.audio.load('/assets/Audio/dollin.wav'), 0");
  await until(page, "WDU.audio.sound('Audio/dollin.wav')", {what: 'a later sound'});
  const state = await peek(page, `({format: gameAudioFormat, music: WDU.audio.sound('Audio/bmusic.wav').format,
                                    later: WDU.audio.sound('Audio/dollin.wav').format, failures: gameLoadFailures})`);
  check(state.format === 'm4a' && state.music === 'm4a' && state.failures === 0,
        `Opus that does not decode: the music comes as AAC, no sound fails`);
  check(state.later === 'm4a' && !asked.some((p) => p.endsWith('/assets/Audio/dollin.opus')), 'a later sound is asked for as AAC only');
  await close();
}
await browser.close();
server.close();

// The first tap is heard in every engine, Firefox's too, whose context runs only 300-450 ms after the tap that
// resumed it: at the page's audio output the click's samples pass after the tap on the play button, in each of
// several fresh starts, its sound suspended until the tap.
const heard = await serve(testSite({'heard.html': `(${meterOutput})();`}));
for (const [engine, starts] of [['firefox', 10], ['chromium', 2]]) {
  const d = await openEngine(engine, {width: 640, height: 360});
  const runs = [];
  for (let i = 0; i < starts; ++i) {
    await d.goto(heard.url + 'heard.html?start=' + i);
    await d.until("window.gameStarted > 0 && WDU.touchables().some((o) => o.name === 'PlayBtn')", {what: 'the title'});
    const before = await d.peek('WDU.audioState()');
    const play = (await d.peek('WDU.touchables()')).find((o) => o.name === 'PlayBtn');
    const k = await d.peek('canvas.clientWidth / canvas.width');
    const tapped = await d.peek('performance.now()');
    await d.tap((play.x + play.w / 2) * k, (play.y + play.h / 2) * k);
    const click = await d.until(`(() => {
      const s = WDU.audio.sound('Audio/click.wav');
      const into = s && heard.find((h) => h.sounds[0] === +s.buffer.duration.toFixed(4));
      return into && into.first > 0 && Math.round(into.first);
    })()`, {timeout: 3000, what: 'the click at the output'}).catch(() => 0);
    const running = await d.peek("(window.gameAudioStates || []).includes('running')");
    runs.push({before, heard: click ? Math.round(click - tapped) : null, running});
  }
  const ok = runs.filter((r) => r.before === 'suspended' && r.heard !== null);
  check(ok.length === starts, `${engine}: the first tap's click is heard at the output in ${ok.length} of ${starts} ` +
        `starts, ms after the tap: ${runs.map((r) => (r.heard === null ? 'never' : r.heard) +
                                             (r.before === 'suspended' ? '' : ' (sound ran before)')).join(' ')}`);
  await d.close();
}
heard.close();
fs.rmSync(tmp, {recursive: true, force: true});
done();
