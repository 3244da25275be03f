// A page that cannot run the game says so in place of the loading bar: its picture and one sentence for the
// grown-up, with a retry where the network failed. No WebGL shows within 2 s; the problem is said once. A browser
// without WebGL or WebAssembly costs under 60 KB before its message shows (nothing of the game's code or images).
// A game that cannot start (a bad parameter, a first scene that does not load) says so too: no loading bar after
// 5 s, never an endless one.
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, done, launch, peek, recordConsole, root, serve, until} from './lib.mjs';

const server = await serve();
const shots = process.env.SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'web-cannot-run-'));
const hang = () => new Promise(() => {});
// game.data with the title's scene file cut off after its first bytes (spaces in place of the rest), as a file the
// build made broken would be: the page's own list of sums says these are the build's bytes, so they pass its check
// and the game itself meets the damage.
const titleScene = fs.readFileSync(path.join(root, 'build/web-stage/fs/scenes/Title.json'));
const sw = fs.readFileSync(path.join(root, 'build/web/sw.js'), 'utf8');
const build = /const BUILD = '([0-9a-f]+)'/.exec(sw)[1];
const damagedData = fs.readFileSync(path.join(root, 'build/web/v', build, 'game.data'));
{
  const at = damagedData.indexOf(titleScene.subarray(0, 120));
  if (at < 0) throw new Error('the title scene is not in game.data');
  damagedData.fill(0x20, at + 40, at + titleScene.length);
}
const damagedSum = [damagedData.length, crypto.createHash('sha256').update(damagedData).digest('hex')];
const damagedTitle = async (route) => {
  const response = await route.fetch();
  const headers = {...response.headers()};
  delete headers['content-encoding'];
  delete headers['content-length'];
  await route.fulfill({status: 200, headers, body: damagedData});
};
const damagedTitleSum = (sum) => {
  let site;
  Object.defineProperty(window, 'SITE', {configurable: true, get: () => site, set: (v) => {
    site = v;
    if (site.sums) site.sums['game.data'] = sum;
  }});
};
const cases = [
  {name: 'no WebGL', args: ['--disable-webgl'], kind: 'webgl', words: /WebGL/, within: 2000, bytes: 60000},
  {name: 'no WebAssembly', init: () => { delete window.WebAssembly; }, kind: 'old', words: /too old/, within: 2000,
   bytes: 60000},
  {name: 'a module that does not compile', kind: 'old', words: /too old/,
   // The build's module, in an engine that knows none of its instructions.
   init: () => {
     const refuse = () => Promise.reject(new WebAssembly.CompileError('unknown instruction'));
     WebAssembly.compile = WebAssembly.compileStreaming = refuse;
   }},
  {name: 'code that never arrives', kind: 'network', words: /internet/, retry: true,
   route: ['**/game.js', (r) => r.fulfill({status: 404, body: ''})]},
  {name: 'a list of the files that is not the build\'s', kind: 'network', words: /internet/, retry: true,
   route: ['**/assets.json', (r) => r.fulfill({contentType: 'application/json', body: '{"files": {}}'})]},
  {name: 'packed files that never arrive', kind: 'network', words: /internet/, retry: true, timeout: 40000,
   route: ['**/game.data', hang]},
  ...[['a scene that does not exist', '?scene=Bogus'], ['a clock that is no time', '?clock=x'],
      ['an ads setting that does not exist', '?ads=x']].map(([name, query]) =>
    ({name, query, kind: 'broken', words: /could not start/, retry: true, noBarAt: 5000})),
  {name: 'a title scene that does not load', kind: 'broken', words: /could not start/, retry: true, noBarAt: 5000,
   route: ['**/game.data', damagedTitle], init: [damagedTitleSum, damagedSum]},
];
for (const c of cases) {
  const browser = await launch(c.args);
  const context = await browser.newContext({viewport: {width: 640, height: 360}});
  await context.addInitScript(recordConsole);
  if (c.init) await context.addInitScript(...[c.init].flat());
  const page = await context.newPage();
  if (c.route) await page.route(...c.route);
  // Every byte over the network, by request: its whole length once finished, what came so far until then.
  const cdp = await context.newCDPSession(page);
  const bytes = new Map();
  cdp.on('Network.dataReceived',
         (e) => bytes.set(e.requestId, (bytes.get(e.requestId) || 0) + e.encodedDataLength));
  cdp.on('Network.loadingFinished', (e) => bytes.set(e.requestId, Math.max(bytes.get(e.requestId) || 0,
                                                                            e.encodedDataLength)));
  await cdp.send('Network.enable');
  const begun = Date.now();
  await page.goto(server.url + (c.query || ''));
  await until(page, 'window.gameFailure', {timeout: c.timeout || 15000, what: c.name + ' to show its page'});
  const seen = await peek(page, `({kind: gameFailure, ms: gameFailureMs,
    text: document.getElementById('failed-text').textContent,
    picture: !!document.querySelector('#failed svg') && document.querySelector('#failed svg').getBoundingClientRect().width,
    bar: !document.getElementById('loading').hidden, retry: !document.getElementById('retry').hidden,
    started: !!window.gameStarted, lines: consoleCalls})`);
  check(seen.kind === c.kind && c.words.test(seen.text) && seen.picture > 100 && !seen.bar && !seen.started &&
        seen.retry === !!c.retry,
        `${c.name}: "${seen.text}" with its picture (${Math.round(seen.picture)} px wide), no loading bar` +
        (c.retry ? ', a retry button' : ''));
  if (c.within) check(seen.ms < c.within, `${c.name}: shown ${Math.round(seen.ms)} ms after the page began`);
  // Whatever else the failure sets off, the console has one line about it.
  await new Promise((r) => setTimeout(r, 500));
  const lines = await peek(page, 'consoleCalls');
  check(lines.length === 1, `${c.name}: one console line: ${JSON.stringify(lines)}`);
  if (c.bytes) {
    const sum = [...bytes.values()].reduce((a, b) => a + b, 0);
    check(sum < c.bytes, `${c.name}: ${sum} bytes over the network by then (${bytes.size} requests)`);
  }
  if (c.noBarAt) {
    await new Promise((r) => setTimeout(r, Math.max(0, c.noBarAt - (Date.now() - begun))));
    check(await peek(page, "document.getElementById('loading').hidden && !document.getElementById('failed').hidden"),
          `${c.name}: ${c.noBarAt / 1000} s on, the failure page and no loading bar`);
  }
  await page.screenshot({path: path.join(shots, c.kind + '.png')});
  await browser.close();
}
console.log('     screenshots in ' + shots);
server.close();
done();
