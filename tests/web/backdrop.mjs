// The backdrop left undrawn where opaque images cover it gives the very same picture: on the title (dolls that
// dance over it), a dress-up level and the showcase, at a size whose images copy pixel for pixel (1280x720, the
// smaller images), the frame a script shoots at the same game time is byte for byte the one drawn with the backdrop
// whole (?backdrop=whole), and a good part of the screen was in fact left undrawn.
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
  await context.close();
  return {pixels: rgb(fs.readFileSync(file)).pixels, hidden, errors};
}

for (const [where, query, script] of cases) {
  const whole = await shoot(query, script, '&backdrop=whole');
  const cut = await shoot(query, script, '');
  let differ = 0;
  for (let i = 0; i < whole.pixels.length; ++i) if (whole.pixels[i] !== cut.pixels[i]) ++differ;
  // A blank picture on both sides would pass: the frame shows the scene's colours.
  const colours = new Set();
  for (let i = 0; i < whole.pixels.length; i += 3 * 97) colours.add(whole.pixels.readUIntBE(i, 3));
  check(whole.pixels.length === W * H * 3 && colours.size > 100 && differ === 0,
        `${where}: the same ${W}x${H} picture with the hidden backdrop left undrawn ` +
        `(${differ} of ${whole.pixels.length} channels differ; ${colours.size} colours sampled)`);
  check(whole.hidden === 0 && cut.hidden > W * H / 20,
        `${where}: ${(100 * cut.hidden / (W * H)).toFixed(1)} % of the screen's backdrop left undrawn ` +
        `(${whole.hidden} when drawn whole)`);
  check(whole.errors.length === 0 && cut.errors.length === 0, `${where}: no page errors ${[...whole.errors, ...cut.errors]}`);
}
await browser.close();
server.close();
done();
