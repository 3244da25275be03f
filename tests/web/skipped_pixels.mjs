// Pixels left undrawn (the backdrop where opaque images cover it, the clear parts of images with alpha, what later
// images paint opaque over) and opaque parts drawn without blending give the very same picture: on the title (dolls
// that dance over it), a dress-up level and the showcase, at a size whose images copy pixel for pixel (1280x720, the
// smaller images), the frame a script shoots at the same game time is the one drawn with every quad whole (?draw=whole)
// but for the last bit of a rare channel (a piece's texture coordinates are the whole quad's to a float's rounding),
// and a good part of the screen was in fact left undrawn. A gap, a pixel drawn twice or a piece sampled off its place
// differs by far more.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, done, launch, peek, serve, until} from './lib.mjs';
import {rgb} from './png.mjs';

const W = 1280, H = 720;
const server = await serve();
const browser = await launch();
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'backdrop-'));
process.on('exit', () => fs.rmSync(tmp, {recursive: true, force: true}));

const cases = [
  ['the title', '', 'wait 2.3\n'],
  ['Level1', '&scene=Level1', 'wait 3.5\n'],
  ['the showcase', '&scene=Level3', 'wait 3\ntap PHat3\nwait 0.5\ntap DoneBtn\nwait 10\n'],
];

async function shoot(query, script, mode) {
  const context = await browser.newContext({viewport: {width: W, height: H}, acceptDownloads: true});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.route('**/shot.play', (route) => route.fulfill({body: script + 'screenshot shot.png\n'}));
  const download = page.waitForEvent('download', {predicate: (d) => d.suggestedFilename() === 'shot.png',
                                                  timeout: 120000});
  await page.goto(server.url + `?script=shot.play&clock=2024-03-05T13:07:09${query}${mode}`);
  const file = path.join(tmp, `shot-${Math.random().toString(36).slice(2)}.png`);
  await (await download).saveAs(file);
  await until(page, 'window.gameExit !== undefined', {timeout: 120000, what: 'the end of the script'});
  const hidden = await peek(page, 'window.gameHiddenPixels');
  const skipped = await peek(page, 'window.gameSkippedPixels');
  await context.close();
  return {pixels: rgb(fs.readFileSync(file)).pixels, hidden, skipped, errors};
}

for (const [where, query, script] of cases) {
  const whole = await shoot(query, script, '&draw=whole');
  const cut = await shoot(query, script, '');
  let differ = 0, most = 0;
  for (let i = 0; i < whole.pixels.length; ++i) {
    const d = Math.abs(whole.pixels[i] - cut.pixels[i]);
    if (d) ++differ;
    most = Math.max(most, d);
  }
  // A blank picture on both sides would pass: the frame shows the scene's colours.
  const colours = new Set();
  for (let i = 0; i < whole.pixels.length; i += 3 * 97) colours.add(whole.pixels.readUIntBE(i, 3));
  check(whole.pixels.length === W * H * 3 && colours.size > 100 && most <= 1 && differ < whole.pixels.length / 500,
        `${where}: the same ${W}x${H} picture with hidden and clear pixels left undrawn ` +
        `(${differ} of ${whole.pixels.length} channels differ, by at most ${most}; ${colours.size} colours sampled)`);
  check(whole.hidden === 0 && cut.hidden > W * H / 20,
        `${where}: ${(100 * cut.hidden / (W * H)).toFixed(1)} % of the screen's backdrop left undrawn ` +
        `(${whole.hidden} when drawn whole)`);
  check(whole.skipped === 0 && cut.skipped > W * H / 100,
        `${where}: ${(100 * cut.skipped / (W * H)).toFixed(1)} % of the screen's area in clear parts of images or under ` +
        `later opaque ones left undrawn (${whole.skipped} when drawn whole)`);
  check(whole.errors.length === 0 && cut.errors.length === 0, `${where}: no page errors ${[...whole.errors, ...cut.errors]}`);
}
await browser.close();
server.close();
done();
