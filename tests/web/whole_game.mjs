// tests/play/whole_game.play in one browser engine (node whole_game.mjs ENGINE, engines.mjs names them) gives the
// same scene, sound, anim, url and file events at the same game times as the native headless run, with every sound
// decoded and played through Web Audio and nothing written to the console, under the build's Content-Security-Policy
// with no breach of it; its picture arrives as a download named as natively, an 8-bit RGB PNG of the canvas's size
// with no chunks but the picture's, that looks like the native picture (the showcase). A bad line stops the run with exit code 2 and names the line, as natively; a picture the
// browser cannot make gives the failure toast and the game goes on.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {engineFromArgs, features, open} from './engines.mjs';
import {check, done, root, serve, testSite} from './lib.mjs';
import {chunks, header, meanDifference, rgb} from './png.mjs';

const W = 640, H = 360;
const name = engineFromArgs();
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'web-whole-game-'));
execFileSync(path.join(root, 'build/release/winter-dress-up'),
             ['--headless', '--size', `${W}x${H}`, '--clock', '2024-03-05 13:07:09', '--script',
              path.join(root, 'tests/play/whole_game.play'), '--trace', path.join(tmp, 'native.jsonl'),
              '--data-dir', path.join(tmp, 'data')], {stdio: ['ignore', 'ignore', 'ignore']});
const native = fs.readFileSync(path.join(tmp, 'native.jsonl'), 'utf8').trim().split('\n');

const compared = new Set(['scene', 'sound', 'anim', 'url', 'file']);
// A file is compared by its name: its folder is the platform's, its bytes the encoder's.
const key = (line) => {
  const e = JSON.parse(line);
  if (e.event === 'file') return JSON.stringify({t: e.t, frame: e.frame, event: e.event, name: path.basename(e.path)});
  return line;
};
const pick = (lines) => lines.filter((l) => compared.has(JSON.parse(l).event)).map(key);
const reached = (promise) => promise.then(() => true, (e) => (console.log('  ' + e.message), false));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = await serve(testSite({
  // A browser whose page cannot start a worker, where the picture is made.
  'no-worker.html': "window.Worker = class { constructor() { throw new Error('no workers here'); } };",
}, {
  'picture.play': 'wait 3\ntap PHat3\nwait 0.5\ntap DoneBtn\nwait 10\ntap DownloadBtn\nwait 3\ntap ReLoadBtn\nwait 7\n',
}));
const d = await open(name, {width: W, height: H});
console.log(`${name}: ${d.version}, standing for ${d.stands}`);
await d.goto(server.url + '?script=play/whole_game.play&clock=2024-03-05T13:07:09');
const has = await d.peek(features);
check(JSON.stringify(has) === JSON.stringify(d.has), `the engine can do what it stands for: ${JSON.stringify(has)}`);
if (!await reached(d.until('window.gameStarted > 0', {timeout: 60000, what: 'the game to start'}))) {
  const lines = await d.peek('window.consoleCalls');
  check(false, 'the game starts' + lines.map((l) => '\n  ' + l).join(''));
  await d.close();
  server.close();
  done();
}
const canvas = await d.peek('[canvas.width, canvas.height]');
check(canvas[0] === W && canvas[1] === H, `the canvas is ${W}x${H} (${canvas.join('x')})`);
// Reading the page gives it no gesture: no sound until a key.
await sleep(300);
const before = await d.peek('WDU.audioState()');
check(before === 'suspended', `no sound before a key (${before})`);
// A key, as a player's first: the page's sound starts (the script's taps are the game's own, not the browser's).
await d.key('a');
check(await reached(d.until("WDU.audioState() === 'running'", {timeout: 10000, what: 'the sound to run'})),
      'after a key the sound runs');
await d.until('window.gameExit !== undefined', {timeout: 240000, what: 'the end of the script'});
check(await d.peek('window.gameExit') === 0, 'the script runs to its end (exit 0)');
const web = await d.peek('window.gameTrace');
const a = pick(native), b = pick(web);
let first = -1;
for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) { first = i; break; }
check(a.length > 50 && first < 0, `${b.length} events the same as the native run's ${a.length}` +
      (first >= 0 ? `; first difference at ${first}:\n  native ${a[first]}\n  web    ${b[first]}` : ''));

const audio = await d.peek('window.gameAudio');
const played = b.filter((l) => JSON.parse(l).event === 'sound').length;
check(audio && audio.requested > 0 && audio.decoded === audio.requested && audio.failed === 0,
      `every sound decodes (${JSON.stringify(audio)}, as ${await d.peek("window.gameAudioFormat")})`);
check(audio && audio.started === played,
      `each sound the game played started in Web Audio (${audio && audio.started} sources, ${played} sound events)`);
const lines = await d.peek('window.consoleCalls');
check(lines.length === 0, 'nothing on the console, no breach of the page\'s policy' +
      lines.map((l) => '\n  ' + l).join(''));
check(await d.peek('window.policyHolds') === true, 'under the build\'s Content-Security-Policy, in force');

const nativeFile = JSON.parse(native.find((l) => JSON.parse(l).event === 'file'));
const picture = path.basename(nativeFile.path);
let files = [];
for (let i = 0; i < 100 && !(files = await d.downloads()).length; ++i) await sleep(100);
await sleep(300);  // a second download, if one came, has arrived too
files = await d.downloads();
check(files.length === 1 && path.basename(files[0]) === picture,
      `one download named "${picture}" (${files.map((f) => path.basename(f)).join(', ') || 'none'})`);
if (files.length) {
  const png = fs.readFileSync(files[0]);
  let h = {}, types = [];
  try {
    h = header(png);
    types = chunks(png).map((c) => c.type);
  } catch (e) {
    console.log('  ' + e.message);
  }
  check(h.width === W && h.height === H && h.depth === 8 && h.colour === 2,
        `the download is an 8-bit RGB PNG of ${W}x${H} (${h.width}x${h.height}, depth ${h.depth}, ` +
        `colour type ${h.colour})`);
  check(types.length >= 3 && types[0] === 'IHDR' && types.at(-1) === 'IEND' &&
        types.slice(1, -1).every((t) => t === 'IDAT'), `with no chunks but the picture's (${[...new Set(types)]})`);
  let diff = Infinity;
  try {
    diff = meanDifference(rgb(png), rgb(fs.readFileSync(nativeFile.path)));
  } catch (e) {
    console.log('  ' + e.message);
  }
  const mainMs = await d.peek('window.gamePictureMainMs');
  console.log(`     the picture took ${mainMs.toFixed(1)} ms of the main thread`);
  check(diff < 8, `the picture shows what the native one does (mean difference ${diff.toFixed(2)} of 255)`);
}

await d.goto(server.url + '?script=play/bad_number.play');
await d.until('window.gameExit !== undefined', {what: 'the bad script to stop'});
const message = await d.peek('window.gameExitMessage');
check(await d.peek('window.gameExit') === 2 && message.includes('line 3 (wait two): expected seconds'),
      `a bad line gives exit code 2: ${message}`);

// A picture the browser cannot make (no encoder, a refused share, a blocked download) gives the failure toast; the
// game goes on.
await d.goto(server.url + 'no-worker.html?scene=Level3&script=picture.play');
await d.until('window.gameExit !== undefined', {timeout: 120000, what: 'the picture script to end'});
const events = (await d.peek('gameTrace')).map((l) => JSON.parse(l));
const toast = events.find((e) => e.event === 'toast');
check(events.some((e) => e.event === 'file_error') && toast && toast.text === 'Could not save the photo' &&
      events.filter((e) => e.event === 'scene').pop().name === 'Title',
      `a picture that cannot be made: "${toast && toast.text}", then the replay goes on to the title`);
await d.close();
server.close();
if (!process.env.KEEP) fs.rmSync(tmp, {recursive: true, force: true});
done();
