// What the browser tests share: the local server, Chromium through playwright-core, reading page state through
// raw CDP (Playwright's own evaluate counts as a user gesture and would unlock audio), and small checks.
import {spawn} from 'node:child_process';
import {createRequire} from 'node:module';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(path.join(root, 'build/node/package.json'));
export const {chromium, devices} = require('playwright-core');

export async function serve(folder = path.join(root, 'build/web')) {
  const child = spawn('python3', [path.join(root, 'tools/web/serve.py'), folder, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  const url = await new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      const m = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(String(d));
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error('server exited ' + code)));
  });
  // A test that throws still leaves no server behind.
  process.on('exit', () => child.kill());
  return {url, close: () => child.kill()};
}

export async function launch(args = []) {
  // Playwright lets pages play sound without a gesture; a browser out of the box does not.
  return chromium.launch({executablePath: '/usr/bin/chromium', headless: true,
                          ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'],
                          args: ['--autoplay-policy=document-user-activation-required', '--no-sandbox', ...args]});
}

// Before any script of the page: every console call the page's own scripts make, in window.consoleCalls (the
// browser's own messages, such as its autoplay notice, are not the page's).
export function recordConsole() {
  window.consoleCalls = [];
  for (const kind of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[kind];
    console[kind] = (...args) => {
      window.consoleCalls.push(kind + ': ' + args.map(String).join(' '));
      original.apply(console, args);
    };
  }
}

// Evaluates an expression in the page without giving it a user gesture.
export async function peek(page, expression) {
  const cdp = await page.context().newCDPSession(page);
  const r = await cdp.send('Runtime.evaluate', {expression, returnByValue: true});
  await cdp.detach();
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.text + ' in ' + expression);
  return r.result.value;
}

export async function until(page, expression, {timeout = 30000, what = expression} = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await peek(page, expression);
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

let failures = 0;
export function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}
export function done() {
  if (failures) {
    console.log(failures + ' failed');
    process.exit(1);
  }
}
