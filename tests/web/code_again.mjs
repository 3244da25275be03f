// The game's own files (its code, its packed files and the script that loads them) are asked for again when the
// network drops them: failing twice each, the game still reaches its title with no failure page and a bar that only
// fills; failing for good, the page says the game could not download.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, done, launch, peek, serve, until} from './lib.mjs';

const server = await serve();
const shots = process.env.SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'web-code-again-'));
const cases = [
  {name: 'code and packed files failing twice', files: ['game.wasm', 'game.data'], fails: 2, starts: true},
  {name: 'the loader script failing twice', files: ['game.js'], fails: 2, starts: true},
  {name: 'code failing for good', files: ['game.wasm'], fails: Infinity, starts: false},
  {name: 'packed files failing for good', files: ['game.data'], fails: Infinity, starts: false},
];
for (const c of cases) {
  const browser = await launch();
  const context = await browser.newContext({viewport: {width: 640, height: 360}, serviceWorkers: 'block'});
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const asked = Object.fromEntries(c.files.map((f) => [f, 0]));
  for (const file of c.files) {
    await page.route('**/' + file, (route) => {
      if (asked[file]++ < c.fails) return route.fulfill({status: 503, body: 'busy'});
      return route.continue();
    });
  }
  await page.goto(server.url);
  const got = await until(page, `window.gameFailure ? 'failed' :
    window.gameTrace.some((l) => l.includes('"Title"')) && 'title'`, {timeout: 40000, what: c.name + ' to settle'});
  const seen = await peek(page, `({failure: window.gameFailure || null,
    failedPage: !document.getElementById('failed').hidden, shown: window.gameLoadingShown || []})`);
  const fills = seen.shown.every((v, i) => i === 0 || v >= seen.shown[i - 1]);
  if (c.starts) {
    check(got === 'title' && !seen.failure && !seen.failedPage && errors.length === 0 &&
          c.files.every((f) => asked[f] === c.fails + 1),
          `${c.name}: the title, no failure page (${JSON.stringify(asked)} requests${errors.length ? '; ' + errors : ''})`);
    check(fills && seen.shown.length > 2 && seen.shown.at(-1) === 1,
          `${c.name}: the bar only fills, to the end (${seen.shown.length} steps)`);
    await new Promise((r) => setTimeout(r, 1500));
  } else {
    check(got === 'failed' && seen.failure === 'network' && seen.failedPage &&
          c.files.every((f) => asked[f] === 4),
          `${c.name}: the could-not-download page after ${JSON.stringify(asked)} requests (${seen.failure})`);
  }
  await page.screenshot({path: path.join(shots, c.name.replace(/ /g, '-') + '.png')});
  await browser.close();
}
console.log('     screenshots in ' + shots);
server.close();
done();
