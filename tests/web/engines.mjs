// One driver for the three browser engines a family's devices run: Chromium (playwright-core), Firefox ESR
// (puppeteer-core over WebDriver BiDi) and WebKitGTK's MiniBrowser (selenium-webdriver under WebKitWebDriver), so
// that a test is written once and run per engine. Each driver can open a page, read its state without giving it a
// user gesture, tap, press a key, and list the files the page downloaded.
//
// Firefox draws WebGL only on an X display and runs an AudioContext only with a sound device, and MiniBrowser is a
// window: those two get an Xvfb and a PulseAudio null sink of their own, headless still on for Firefox.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {launch, root} from './lib.mjs';

const require = createRequire(path.join(root, 'build/node/package.json'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// An engine as a family has it, with what it can do of what the game might lean on; `env` imitates an older Safari
// on the same engine.
export const engines = {
  chromium: {driver: 'chromium', stands: 'Chrome and Android WebView', has: {tailCalls: true, opus: true}},
  firefox: {driver: 'firefox', stands: 'Firefox', has: {tailCalls: true, opus: true}},
  webkit: {driver: 'webkit', stands: 'Safari on a Mac, an iPhone or an iPad', has: {tailCalls: true, opus: true}},
  // WebAssembly without tail calls (before 18.2), no Ogg Opus (before 18.4): the iPads that stopped updating.
  'webkit-old': {driver: 'webkit', stands: 'Safari 15 to 18.1', has: {tailCalls: false, opus: false},
                 env: {JSC_useWasmTailCalls: 'false', GST_PLUGIN_FEATURE_RANK: 'opusdec:NONE,avdec_opus:NONE'}},
};

// What the page's engine can do, as engines' `has` says it: a function that tail-calls itself (return_call), and
// Ogg Opus.
export const features = `({
  tailCalls: WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0,
                                                  10, 6, 1, 4, 0, 18, 0, 11])),
  opus: new Audio().canPlayType('audio/ogg; codecs=opus') !== '',
})`;

export function engineFromArgs() {
  const name = process.argv[2] || 'chromium';
  if (!engines[name]) throw new Error(`no engine "${name}"; one of ${Object.keys(engines).join(', ')}`);
  return name;
}

// Processes this test started, ended by their own id when it exits however it exits.
const children = [];
process.on('exit', () => {
  for (const c of children) {
    try {
      process.kill(c.detached ? -c.pid : c.pid, 'SIGKILL');
    } catch {}
  }
});
function start(command, args, options = {}) {
  const child = spawn(command, args, options);
  children.push({pid: child.pid, detached: !!options.detached});
  return child;
}
const stop = (child, detached = false) => {
  try {
    process.kill(detached ? -child.pid : child.pid, 'SIGTERM');
  } catch {}
};

let desktop = null, desktopUsers = 0;
// One Xvfb and one PulseAudio null sink per test process, in folders of its own, while a driver uses them.
async function display() {
  ++desktopUsers;
  if (desktop) return desktop.env;
  const x = start('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                  {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const number = await new Promise((resolve, reject) => {
    x.stdio[3].on('data', (d) => resolve(String(d).trim()));
    x.on('exit', (code) => reject(new Error('Xvfb exited ' + code)));
  });
  const pulse = fs.mkdtempSync(path.join(os.tmpdir(), 'web-pulse-'));
  const sound = start('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--log-level=error',
                                     '--load=module-null-sink',
                                     `--load=module-native-protocol-unix auth-anonymous=1 socket=${pulse}/native`],
                      {env: {...process.env, HOME: pulse, XDG_RUNTIME_DIR: pulse, XDG_CONFIG_HOME: pulse},
                       stdio: 'ignore'});
  for (let i = 0; i < 200 && !fs.existsSync(path.join(pulse, 'native')); ++i) await sleep(25);
  if (!fs.existsSync(path.join(pulse, 'native'))) throw new Error('PulseAudio did not start');
  process.on('exit', () => fs.rmSync(pulse, {recursive: true, force: true}));
  desktop = {env: {DISPLAY: ':' + number, PULSE_SERVER: `unix:${pulse}/native`}, processes: [x, sound]};
  return desktop.env;
}
function leaveDisplay() {
  if (--desktopUsers > 0 || !desktop) return;
  for (const p of desktop.processes) stop(p);
  desktop = null;
}

// Finished downloads only: not the partial files browsers write first, nor a profile's dot-folders.
function listDownloads(folder) {
  return fs.readdirSync(folder, {withFileTypes: true})
    .filter((e) => e.isFile() && !e.name.startsWith('.') && !/\.(part|crdownload|download|wkdownload)$/.test(e.name))
    .map((e) => path.join(folder, e.name));
}

// Reads the value of an expression in JSON's terms (what every driver can bring back).
const asJson = (expression) => `JSON.stringify((${expression}) ?? null)`;

async function chromiumDriver({width, height}) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'web-downloads-'));
  const browser = await launch();
  const context = await browser.newContext({viewport: {width, height}, acceptDownloads: true});
  const page = await context.newPage();
  const saving = [];
  page.on('download', (d) => saving.push(d.saveAs(path.join(downloads, d.suggestedFilename()))));
  const cdp = await context.newCDPSession(page);
  return {
    version: browser.version(),
    async goto(url) { await page.goto(url, {waitUntil: 'commit'}); },
    async peek(expression) {
      const r = await cdp.send('Runtime.evaluate', {expression: asJson(expression), returnByValue: true});
      if (r.exceptionDetails) {
        throw new Error((r.exceptionDetails.exception?.description || r.exceptionDetails.text) + ' in ' + expression);
      }
      return JSON.parse(r.result.value);
    },
    tap: (x, y) => page.mouse.click(x, y),
    key: (key) => page.keyboard.press(key),
    // Counts as a gesture in Chromium: only once the sound does not matter.
    screenshot: (file) => page.screenshot({path: file}),
    async downloads() {
      await Promise.all(saving);
      return listDownloads(downloads);
    },
    async close() {
      await browser.close();
      fs.rmSync(downloads, {recursive: true, force: true});
    },
  };
}

async function firefoxDriver({width, height}) {
  const puppeteer = require('puppeteer-core');
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'web-downloads-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true, defaultViewport: {width, height},
    env: {...process.env, ...await display()},
    extraPrefsFirefox: {
      'browser.download.folderList': 2, 'browser.download.dir': downloads, 'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
    },
  });
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport({width, height});
  // puppeteer's own evaluate runs with a user activation, which would let the page start its sound; BiDi's
  // script.evaluate can do without.
  const evaluate = async (expression) => {
    const r = await browser.connection.send('script.evaluate', {
      expression: asJson(expression), target: {context: page.mainFrame()._id}, awaitPromise: false,
      resultOwnership: 'none', userActivation: false});
    const result = r.result || r;
    if (result.type === 'exception') {
      throw new Error((result.exceptionDetails?.text || 'an exception') + ' in ' + expression);
    }
    return JSON.parse(result.result.value);
  };
  return {
    version: await browser.version(),
    async goto(url) { await page.goto(url, {waitUntil: 'domcontentloaded'}); },
    async peek(expression) {
      // A navigation under way replaces the realm the call went to: once more in the new one.
      try {
        return await evaluate(expression);
      } catch (e) {
        if (!/no such frame|realm|navigat|discarded/i.test(e.message)) throw e;
        await sleep(100);
        return evaluate(expression);
      }
    },
    tap: (x, y) => page.mouse.click(x, y),
    key: (key) => page.keyboard.press(key),
    screenshot: (file) => page.screenshot({path: file}),
    async downloads() { return listDownloads(downloads); },
    async close() {
      await browser.close();
      leaveDisplay();
      fs.rmSync(downloads, {recursive: true, force: true});
    },
  };
}

const freePort = () => new Promise((resolve) => {
  const s = net.createServer().listen(0, '127.0.0.1', () => {
    const {port} = s.address();
    s.close(() => resolve(port));
  });
});

// MiniBrowser's window includes its header bar above the page.
const MINIBROWSER_HEADER = 38;

async function webkitDriver({width, height, env = {}}) {
  const {Builder, Origin} = require('selenium-webdriver');
  // MiniBrowser saves a download into $HOME, so it gets a home of its own.
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'web-webkit-home-'));
  const port = await freePort();
  const server = start('WebKitWebDriver', ['-p', String(port)], {
    env: {...process.env, ...await display(), HOME: home, XDG_CACHE_HOME: path.join(home, '.cache'),
          XDG_DATA_HOME: path.join(home, '.local'), XDG_CONFIG_HOME: path.join(home, '.config'), ...env},
    stdio: 'ignore', detached: true});
  for (let i = 0; ; ++i) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break;
    } catch {}
    if (i > 200) throw new Error('WebKitWebDriver did not start');
    await sleep(25);
  }
  const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
    browserName: 'MiniBrowser', pageLoadStrategy: 'none',
    'webkitgtk:browserOptions': {binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
                                 args: ['--automation']},
  }).build();
  await driver.manage().window().setRect({x: 0, y: 0, width, height: height + MINIBROWSER_HEADER});
  const version = (await driver.getCapabilities()).get('browserVersion');
  const run = (expression) => driver.executeScript(`return ${asJson(expression)};`);
  return {
    version,
    async goto(url) { await driver.get(url); },
    async peek(expression) {
      // Right after a navigation a script can be cut off by the page it started in: once more in the new one.
      for (let attempt = 0; ; ++attempt) {
        try {
          return JSON.parse(await run(expression));
        } catch (e) {
          if (attempt > 20 || !/unload|navigat|Callback was not called|no such window/i.test(e.message)) throw e;
          await sleep(100);
        }
      }
    },
    tap: (x, y) => driver.actions().move({x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT}).press()
      .release().perform(),
    key: (key) => driver.actions().keyDown(key).keyUp(key).perform(),
    async screenshot(file) { fs.writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64')); },
    async downloads() { return listDownloads(home); },
    async close() {
      await driver.quit().catch(() => {});
      stop(server, true);
      leaveDisplay();
      fs.rmSync(home, {recursive: true, force: true});
    },
  };
}

const drivers = {chromium: chromiumDriver, firefox: firefoxDriver, webkit: webkitDriver};

// Opens an engine with a page area of width x height CSS pixels. Its driver: goto(url), peek(expression) (its value,
// read without a user gesture), until(expression, {timeout, what}), tap(x, y) and key(name) as a player's,
// screenshot(file), downloads() (the files saved so far), close(); name, version, stands (for what a family has)
// and has (what the engine can do).
export async function open(name, {width = 640, height = 360} = {}) {
  const engine = engines[name];
  const d = await drivers[engine.driver]({width, height, env: engine.env});
  // A navigation returns before the page it leads to has replaced this one in some drivers: wait for that.
  const go = d.goto;
  d.goto = async (url) => {
    await d.peek('window.driverLeaving = true').catch(() => {});
    await go(url);
    await d.until("window.driverLeaving === undefined && document.readyState !== 'loading'",
                  {what: 'the page at ' + url});
  };
  d.name = name;
  d.stands = engine.stands;
  d.has = engine.has;
  d.until = async (expression, {timeout = 30000, what = expression} = {}) => {
    const end = Date.now() + timeout;
    for (;;) {
      const v = await d.peek(expression);
      if (v) return v;
      if (Date.now() > end) throw new Error(`${name}: timed out waiting for ${what}`);
      await sleep(50);
    }
  };
  return d;
}
