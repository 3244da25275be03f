// What a link can do to the game. The parameters for tests and tools act only where tests run: on a host name
// that is not a loopback address, ?script=...&gate=off runs nothing and opens nothing (the title plays, the script
// is never asked for, one console line names what was ignored); on 127.0.0.1 the same link plays its script, which
// opens a link at once and saves a picture. A script from another origin is refused before it is asked for, with
// the page that says the game could not start. A build made for tests (the soak's site) takes them on any host.
import path from 'node:path';
import {check, chromium, done, peek, root, serve, testSite, until} from './lib.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const server = await serve(testSite({}, {'links.play': 'wait 1\ntap fbBtn\nwait 1\nscreenshot link.png\n'}));
const port = new URL(server.url).port;
const browser = await chromium.launch({executablePath: '/usr/bin/chromium', headless: true,
                                       args: ['--no-sandbox', '--host-resolver-rules=MAP game.test 127.0.0.1']});

// A page at `url` (whose console testSite keeps), with what it opened, downloaded and asked for (by path and host).
async function visit(url, settle) {
  const context = await browser.newContext({viewport: {width: 640, height: 360}, acceptDownloads: true,
                                            serviceWorkers: 'block'});
  await context.addInitScript(() => {
    window.linksOpened = 0;
    window.open = () => { ++window.linksOpened; return null; };
  });
  const page = await context.newPage();
  const downloads = [], asked = [];
  page.on('download', (d) => downloads.push(d.suggestedFilename()));
  page.on('request', (r) => asked.push(new URL(r.url()).host + new URL(r.url()).pathname));
  await page.goto(url);
  await settle(page, downloads);
  const seen = await peek(page, `({exit: window.gameExit, message: window.gameExitMessage, opened: linksOpened,
    urls: gameTrace.filter((l) => JSON.parse(l).event === 'url').length, lines: consoleCalls,
    failure: window.gameFailure || null, started: !!window.gameStarted, soak: window.gameSoakReport || null})`);
  await context.close();
  return {...seen, downloads, asked};
}

const link = '?script=links.play&gate=off';
const elsewhere = await visit(`http://game.test:${port}/${link}`, async (page) => {
  await until(page, 'window.gameStarted > 0', {what: 'the title on game.test'});
  // The script's first tap would have come after a second of game time.
  await sleep(4000);
});
check(elsewhere.started && elsewhere.exit === undefined && elsewhere.opened === 0 && elsewhere.urls === 0 &&
      elsewhere.downloads.length === 0 && !elsewhere.asked.some((u) => u.endsWith('/links.play')),
      `on game.test ${link} plays the title and runs nothing: exit ${elsewhere.exit}, ${elsewhere.opened} links ` +
      `opened, ${elsewhere.downloads.length} downloads, script asked for: ` +
      elsewhere.asked.some((u) => u.endsWith('/links.play')));
check(elsewhere.lines.length === 1 && /script, gate/.test(elsewhere.lines[0]),
      `and says so in one console line: ${JSON.stringify(elsewhere.lines)}`);

const here = await visit(server.url + link, async (page, downloads) => {
  await until(page, 'window.gameExit !== undefined', {timeout: 60000, what: 'the script on 127.0.0.1'});
  // The picture is encoded after the step that took it.
  for (let i = 0; i < 100 && !downloads.length; ++i) await sleep(50);
});
check(here.exit === 0 && here.opened === 1 && here.urls === 1 && here.downloads.join() === 'link.png' &&
      here.lines.length === 0,
      `on 127.0.0.1 the same link plays its script: exit ${here.exit}, ${here.opened} link opened, downloads ` +
      `${JSON.stringify(here.downloads)}, console ${JSON.stringify(here.lines)}`);

const foreign = await visit(server.url + `?script=http://game.test:${port}/links.play&gate=off`,
                            (page) => until(page, 'window.gameFailure', {what: 'the failure page'}));
check(foreign.exit === 2 && /own origin/.test(foreign.message) && foreign.failure === 'broken' &&
      !foreign.asked.some((u) => u.startsWith('game.test')) && foreign.opened === 0,
      `a script from another origin is never asked for: "${foreign.message}", the page "${foreign.failure}"`);
server.close();

// The soak's site is a build made for tests: its parameters act on game.test too.
const soakServer = await serve(testSite({}, {}, path.join(root, 'build/web-soak')));
const soak = await visit(`http://game.test:${new URL(soakServer.url).port}/?soak=0.2&seed=2`,
                         (page) => until(page, 'window.gameSoakReport', {what: 'the soak on game.test'}));
check(JSON.parse(soak.soak).frames === 720 && soak.lines.length === 0,
      `a build made for tests takes them on game.test: ${JSON.stringify(JSON.parse(soak.soak).frames)} frames of soak`);
soakServer.close();
await browser.close();
done();
