// A lost GPU context in one browser engine (node context_loss.mjs ENGINE), on the title and in Level1 standing still:
// while lost nothing is drawn and no game time passes; once restored the screen is the picture it was (within a mean
// 2 of 255), and the game goes on. How long the picture took to come back is printed.
import {engineFromArgs, open} from './engines.mjs';
import {check, done, serve, testSite} from './lib.mjs';

const W = 640, H = 360;
const name = engineFromArgs();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const server = await serve(testSite());
const d = await open(name, {width: W, height: H});
console.log(`${name}: ${d.version}`);

// Right after the next frame is drawn, while its pixels are still in the canvas: kept in the page as `name`, and
// then, if asked, the context lost.
const keep = (as, lose) => `(() => {
  window.gameAfterFrame = (gl) => {
    const px = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
    gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, px);
    window.${as} = px;
    window.loser = window.loser || gl.getExtension('WEBGL_lose_context');
    ${lose ? 'window.loser.loseContext();' : ''}
  };
  WDU.redraw();
  return true;
})()`;
const compare = `(() => {
  let sum = 0;
  for (let i = 0; i < before.length; i += 4) for (let k = 0; k < 3; ++k) sum += Math.abs(before[i + k] - after[i + k]);
  // A blank picture on both sides would pass: the one before shows the scene's colours.
  const colours = new Set();
  for (let i = 0; i < 2000; ++i) {
    const k = Math.floor(i * before.length / 8000) * 4;
    colours.add((before[k] << 16) | (before[k + 1] << 8) | before[k + 2]);
  }
  return {diff: before.length === after.length ? sum / (before.length / 4 * 3) : 255, colours: colours.size};
})()`;

for (const [where, query, settle] of [['the title', '', 1500], ['Level1', '?scene=Level1', 3500]]) {
  await d.goto(server.url + query);
  await d.until('window.gameStarted > 0', {timeout: 60000, what: where});
  await sleep(settle);
  await d.peek(keep('before', true));
  await d.until('window.gameContextLosses === 1', {timeout: 5000, what: 'the loss'});
  const [t0, f0] = await d.peek('[window.gameTime, window.gameFrames]');
  await sleep(600);
  const [t1, f1] = await d.peek('[window.gameTime, window.gameFrames]');
  check(t1 === t0 && f1 === f0, `${name}, ${where}: a lost context draws nothing and passes no game time ` +
        `(${f1 - f0} frames, +${(t1 - t0).toFixed(2)} s)`);
  await d.peek(`(${keep('after', false)}, window.loser.restoreContext(), true)`);
  await d.until('window.after !== undefined', {timeout: 5000, what: 'a frame after the restore'});
  const ms = await d.peek('window.gameRestoreMs');
  const {diff, colours} = await d.peek(compare);
  check(colours > 50 && diff <= 2, `${name}, ${where}: restored in ${Math.round(ms)} ms to the same picture (mean ` +
        `difference ${diff.toFixed(2)} of 255; ${colours} colours in 2000 points before)`);
  // How soon is the benchmark's kind of figure, printed here, not a check (a loaded machine takes longer).
  console.log(`     ${name}, ${where}: the picture came back ${Math.round(ms)} ms after the restore`);
  const t2 = await d.peek('window.gameTime');
  await sleep(500);
  check(await d.peek('window.gameTime') > t2, `${name}, ${where}: game time goes on after the restore`);
}
await d.close();
server.close();
done();
