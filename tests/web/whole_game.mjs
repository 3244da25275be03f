// tests/play/whole_game.play in Chromium gives the same scene, sound, anim, url and file events at the same game
// times as the native headless run; its picture arrives as a download named as natively, an 8-bit RGB PNG of the
// canvas's size with no chunk beyond IHDR, IDAT and IEND, as the desktop writes it, that looks like the native
// picture (the showcase).
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, done, launch, peek, root, serve, until} from './lib.mjs';

const W = 640, H = 360;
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

const server = await serve();
const browser = await launch();
const context = await browser.newContext({viewport: {width: W, height: H}, acceptDownloads: true});
const page = await context.newPage();
await page.route('**/play/*.play', (route) =>
  route.fulfill({body: fs.readFileSync(path.join(root, 'tests', new URL(route.request().url()).pathname.slice(1)))}));
const downloads = [];
page.on('download', (d) => downloads.push(d));
await page.goto(server.url + '?script=play/whole_game.play&clock=2024-03-05T13:07:09');
await until(page, 'window.gameExit !== undefined', {timeout: 240000, what: 'the end of the script'});
check(await peek(page, 'window.gameExit') === 0, 'the script runs to its end (exit 0)');
const web = await peek(page, 'window.gameTrace');
const a = pick(native), b = pick(web);
let first = -1;
for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) { first = i; break; }
check(a.length > 50 && first < 0, `${b.length} events the same as the native run's ${a.length}` +
      (first >= 0 ? `; first difference at ${first}:\n  native ${a[first]}\n  web    ${b[first]}` : ''));

const nativeFile = JSON.parse(native.find((l) => JSON.parse(l).event === 'file'));
const name = path.basename(nativeFile.path);
check(downloads.length === 1 && downloads[0].suggestedFilename() === name, `one download named "${name}"`);
if (downloads.length) {
  const file = path.join(tmp, 'web.png');
  await downloads[0].saveAs(file);
  const png = fs.readFileSync(file);
  check(png.subarray(1, 4).toString() === 'PNG' && png.readUInt32BE(16) === W && png.readUInt32BE(20) === H,
        `the download is a ${W}x${H} PNG`);
  const chunks = [];
  for (let at = 8; at + 8 <= png.length; at += 12 + png.readUInt32BE(at)) {
    chunks.push(png.subarray(at + 4, at + 8).toString());
  }
  const kinds = [...new Set(chunks)].join(',');
  check(png[24] === 8 && png[25] === 2 && kinds === 'IHDR,IDAT,IEND' && chunks.at(-1) === 'IEND',
        `it is 8-bit RGB (bit depth ${png[24]}, colour type ${png[25]}) with chunks ${kinds}`);
  const mainMs = await peek(page, 'window.gamePictureMainMs');
  console.log(`     the picture took ${mainMs.toFixed(1)} ms of the main thread`);
  // Both pictures side by side in the page: the mean difference per channel is filtering, not another scene.
  const diff = await page.evaluate(async ([x, y]) => {
    const load = async (b64) => createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
    const [p, q] = [await load(x), await load(y)];
    const c = new OffscreenCanvas(p.width, p.height).getContext('2d');
    c.drawImage(p, 0, 0);
    const d1 = c.getImageData(0, 0, p.width, p.height).data;
    c.drawImage(q, 0, 0, p.width, p.height);
    const d2 = c.getImageData(0, 0, p.width, p.height).data;
    let sum = 0;
    for (let i = 0; i < d1.length; i += 4) for (let k = 0; k < 3; ++k) sum += Math.abs(d1[i + k] - d2[i + k]);
    return sum / (d1.length / 4 * 3);
  }, [png.toString('base64'), fs.readFileSync(nativeFile.path).toString('base64')]);
  check(diff < 8, `the picture shows what the native one does (mean difference ${diff.toFixed(2)} of 255)`);
}

// A bad line stops the run with exit code 2 and names the line, as natively.
const bad = await context.newPage();
await bad.route('**/play/*.play', (route) =>
  route.fulfill({body: fs.readFileSync(path.join(root, 'tests', new URL(route.request().url()).pathname.slice(1)))}));
await bad.goto(server.url + '?script=play/bad_number.play');
await until(bad, 'window.gameExit !== undefined', {what: 'the bad script to stop'});
const message = await peek(bad, 'window.gameExitMessage');
check(await peek(bad, 'window.gameExit') === 2 && message.includes('line 3 (wait two): expected seconds'),
      `a bad line gives exit code 2: ${message}`);

// A picture the browser cannot make (no encoder, a refused share, a blocked download) gives the failure toast; the
// game goes on.
const failing = await browser.newContext({viewport: {width: W, height: H}});
await failing.addInitScript(() => {
  window.Worker = class { constructor() { throw new Error('no workers here'); } };
});
const refused = await failing.newPage();
await refused.route('**/picture.play', (route) => route.fulfill({
  body: 'wait 3\ntap PHat3\nwait 0.5\ntap DoneBtn\nwait 10\ntap DownloadBtn\nwait 3\ntap ReLoadBtn\nwait 7\n'}));
await refused.goto(server.url + '?scene=Level3&script=picture.play');
await until(refused, 'window.gameExit !== undefined', {timeout: 120000, what: 'the picture script to end'});
const events = (await peek(refused, 'gameTrace')).map((l) => JSON.parse(l));
const toast = events.find((e) => e.event === 'toast');
check(events.some((e) => e.event === 'file_error') && toast && toast.text === 'Could not save the photo' &&
      events.filter((e) => e.event === 'scene').pop().name === 'Title',
      `a picture that cannot be made: "${toast && toast.text}", then the replay goes on to the title`);
await browser.close();
server.close();
if (!process.env.KEEP) fs.rmSync(tmp, {recursive: true, force: true});
done();
