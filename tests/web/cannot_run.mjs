// A page that cannot run the game says so in place of the loading bar: its picture and one sentence for the
// grown-up, with a retry where the network failed. No WebGL shows within 2 s; the problem is said once.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, done, launch, peek, recordConsole, root, serve, until} from './lib.mjs';

const server = await serve();
const shots = process.env.SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'web-cannot-run-'));
const hang = () => new Promise(() => {});
const cases = [
  {name: 'no WebGL', args: ['--disable-webgl'], kind: 'webgl', words: /WebGL/, within: 2000},
  {name: 'no WebAssembly', init: () => { delete window.WebAssembly; }, kind: 'old', words: /too old/, within: 2000},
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
];
for (const c of cases) {
  const browser = await launch(c.args);
  const context = await browser.newContext({viewport: {width: 640, height: 360}});
  await context.addInitScript(recordConsole);
  if (c.init) await context.addInitScript(c.init);
  const page = await context.newPage();
  if (c.route) await page.route(...c.route);
  await page.goto(server.url);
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
  await page.screenshot({path: path.join(shots, c.kind + '.png')});
  await browser.close();
}
console.log('     screenshots in ' + shots);
server.close();
done();
