// The page in one browser engine (node page.mjs ENGINE), visited as a player would: the title comes up in place of
// the loading bar, a tap on the play button leads to the level select and starts the sound, and nothing reaches
// the console. In a browser without WebGL the page says so within 2 s, with a picture and a sentence naming what is
// missing, and shows no loading bar.
import fs from 'node:fs';
import path from 'node:path';
import {engineFromArgs, open} from './engines.mjs';
import {check, done, root, serve, testSite} from './lib.mjs';

const W = 640, H = 360;
const name = engineFromArgs();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const reached = (promise) => promise.then(() => true, (e) => (console.log('  ' + e.message), false));
const server = await serve(testSite({
  // As in a browser whose WebGL is off or blocked: the object is there, a context never comes.
  'no-webgl.html': `{
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return /webgl/i.test(type) ? null : get.call(this, type, ...rest);
    };
  }`,
}));
const d = await open(name, {width: W, height: H});
const shots = path.join(root, 'build/web-shots');
fs.mkdirSync(shots, {recursive: true});
console.log(`${name}: ${d.version}`);
const shown = (selector) => `(() => {
  const e = document.querySelector(${JSON.stringify(selector)});
  return !!e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
})()`;

await d.goto(server.url);
if (await reached(d.until('window.gameStarted > 0', {timeout: 60000, what: 'the title'}))) {
  check(!await d.peek(shown('#loading-bar')), 'the loading bar goes when the title comes');
  const play = (await d.peek('WDU.touchables()')).find((o) => o.name === 'PlayBtn');
  const k = await d.peek('canvas.clientWidth / canvas.width');
  await d.tap((play.x + play.w / 2) * k, (play.y + play.h / 2) * k);
  const scene = `gameTrace.some((l) => JSON.parse(l).event === 'scene' && JSON.parse(l).name === 'LevelSelect')`;
  check(await reached(d.until(scene, {timeout: 20000, what: 'the level select'})),
        'a tap on the play button leads to the level select');
  check(await reached(d.until("WDU.audioState() === 'running'", {timeout: 5000, what: 'the sound'})),
        'and the sound runs');
  await sleep(1500);
  await d.screenshot(path.join(shots, `${name}-level-select.png`));
} else {
  check(false, 'the title comes up');
}
const lines = await d.peek('window.consoleCalls');
check(lines.length === 0, 'nothing on the console' + lines.map((l) => '\n  ' + l).join(''));

await d.goto(server.url + 'no-webgl.html');
// The first moment the message is up with no loading bar, in the page's time since its navigation began.
const at = await d.until(`(() => {
  const text = document.body.innerText;
  const picture = [...document.querySelectorAll('svg, img')].some((e) => {
    const r = e.getBoundingClientRect();
    const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
    return r.width > 40 && r.height > 40 && !e.closest('[hidden]') && getComputedStyle(e).visibility !== 'hidden' &&
           top?.closest('svg, img') === e.closest('svg, img');
  });
  return /WebGL/.test(text) && picture && !${shown('#loading-bar')} ? performance.now() : 0;
})()`, {timeout: 10000, what: 'a message that WebGL is missing'}).catch((e) => (console.log('  ' + e.message), 0));
const text = (await d.peek('document.body.innerText')).trim().replace(/\s+/g, ' ');
check(at > 0 && at < 2000, `without WebGL the page says so ${at ? 'after ' + Math.round(at) + ' ms' : 'never'}, ` +
      `with a picture and no loading bar: "${text}"`);
await sleep(1000);
await d.screenshot(path.join(shots, `${name}-no-webgl.png`));
check(!await d.peek(shown('#loading-bar')) && !await d.peek('window.gameStarted'),
      'and it stays so: no loading bar, no game behind it');
await d.close();
server.close();
done();
