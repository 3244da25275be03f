// What the browser tests share: the local server, Chromium through playwright-core, reading page state through
// raw CDP (Playwright's own evaluate counts as a user gesture and would unlock audio), and small checks.
import {spawn} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import os from 'node:os';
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

// A host in front of `upstream` that answers a file's first requests wrongly, with its leave to keep the answer for
// a year, as a careless host would: `faults` maps a path's end to 404, 500 or 'cut' (status 200 and only the first
// 600 bytes), or to [that, how many times]; its later requests, and every other, go as upstream answers them.
// `asked` counts each faulty file's requests.
export async function faultyHost(upstream, faults) {
  const asked = Object.fromEntries(Object.keys(faults).map((f) => [f, 0]));
  const year = 'public, max-age=31536000, immutable';
  const server = http.createServer((req, res) => {
    const file = Object.keys(faults).find((f) => new URL(req.url, upstream).pathname.endsWith('/' + f));
    const [kind, times] = file ? [faults[file]].flat() : [];
    const fault = file && asked[file]++ < (times || 1) ? kind : null;
    if (typeof fault === 'number') {
      res.writeHead(fault, {'Content-Type': 'text/plain', 'Cache-Control': year});
      res.end('not now');
      return;
    }
    const headers = {...req.headers};
    if (fault === 'cut') delete headers['accept-encoding'];
    const up = http.request(new URL(req.url, upstream), {method: req.method, headers}, (answer) => {
      if (fault !== 'cut') {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
        return;
      }
      const parts = [];
      answer.on('data', (d) => parts.push(d)).on('end', () => {
        const body = Buffer.concat(parts).subarray(0, 600);
        res.writeHead(200, {...answer.headers, 'content-length': body.length, 'cache-control': year});
        res.end(body);
      });
    });
    up.on('error', () => res.destroy());
    req.pipe(up);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  process.on('exit', () => server.close());
  return {url: `http://127.0.0.1:${server.address().port}/`, asked, close: () => server.close()};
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

// The built game as every engine's driver can load it: its files, tests/play as play/, and the page with a first
// script that keeps what the page writes to the console and what it leaves uncaught (window.consoleCalls; the
// engines' drivers read the console each its own way, or not at all), and any breach of the build's
// Content-Security-Policy there too (window.policyHolds: the policy is in force). `pages` adds more copies of the
// page, each with a script of its own after that one and before the page's; `files` adds files by name and text;
// `web` is the built site it copies (the soak's page: build/web-soak). The site's policy is the build's with these
// scripts' hashes added.
export function testSite(pages = {}, files = {}, web = path.join(root, 'build/web')) {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'web-site-'));
  process.on('exit', () => fs.rmSync(site, {recursive: true, force: true}));
  for (const name of fs.readdirSync(web)) {
    if (!name.startsWith('index.html') && name !== '_headers') fs.symlinkSync(path.join(web, name), path.join(site, name));
  }
  fs.symlinkSync(path.join(root, 'tests/play'), path.join(site, 'play'));
  const keep = `(${recordConsole})();
    addEventListener('error', (e) => consoleCalls.push('uncaught: ' + e.message));
    // Unless the page handles it: its own listener comes later.
    addEventListener('unhandledrejection', (e) => setTimeout(() => e.defaultPrevented ||
                                                                  consoleCalls.push('unhandled: ' + e.reason)));
    // The probe's own breach (code made from a string) is the one not counted.
    let probing = true;
    addEventListener('securitypolicyviolation', (e) => {
      if (probing && e.blockedURI === 'eval') probing = false;
      else consoleCalls.push('policy: ' + e.violatedDirective + ' ' + e.blockedURI);
    });
    try {
      new Function('');
      window.policyHolds = false;
    } catch (e) {
      window.policyHolds = true;
    }`;
  const page = fs.readFileSync(path.join(web, 'index.html'), 'utf8');
  const head = page.indexOf('<head>') + '<head>'.length;
  if (head < '<head>'.length) throw new Error('the page has no <head>');
  const hashes = [];
  for (const [name, script] of Object.entries({'index.html': '', ...pages})) {
    const inline = `${keep}\n${script}`;
    hashes.push(`'sha256-${crypto.createHash('sha256').update(inline).digest('base64')}'`);
    fs.writeFileSync(path.join(site, name), page.slice(0, head) + `\n<script>${inline}</script>` + page.slice(head));
  }
  const headers = fs.readFileSync(path.join(web, '_headers'), 'utf8');
  if (!headers.includes("script-src 'self'")) throw new Error("the build's _headers has no script-src");
  fs.writeFileSync(path.join(site, '_headers'), headers.replace("script-src 'self'", `script-src 'self' ${hashes.join(' ')}`));
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(site, name), text);
  return site;
}

// Before any script of the page: what reaches its audio output. Every node connected to an AudioContext's output
// is also connected to a meter that notes, in page time, when a sample louder than about -80 dB first passes, and
// which sounds (by their buffers' lengths in seconds) were played into it: window.heard, one entry a node.
export function meterOutput() {
  window.heard = [];
  const connect = AudioNode.prototype.connect, into = new Map();
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (this instanceof AudioBufferSourceNode && into.has(target) && this.buffer) {
      into.get(target).sounds.push(+this.buffer.duration.toFixed(4));
    }
    if (target instanceof AudioDestinationNode && !into.has(this)) {
      const c = this.context, entry = {sounds: [], first: 0};
      into.set(this, entry);
      window.heard.push(entry);
      // Firefox runs it on the page's thread: it goes once it has heard.
      const meter = c.createScriptProcessor(2048, 2, 1);
      meter.onaudioprocess = (e) => {
        if (entry.first) return;
        for (let ch = 0; ch < e.inputBuffer.numberOfChannels; ++ch) {
          const x = e.inputBuffer.getChannelData(ch);
          const i = x.findIndex((v) => Math.abs(v) > 1e-4);
          if (i < 0) continue;
          // When that sample is played, in page time.
          const t = c.getOutputTimestamp ? c.getOutputTimestamp() : null;
          const at = e.playbackTime + i / c.sampleRate;
          entry.first = t && t.performanceTime ? t.performanceTime + (at - t.contextTime) * 1000 : performance.now();
          meter.onaudioprocess = null;
          setTimeout(() => meter.disconnect());
          return;
        }
      };
      connect.call(this, meter);
      connect.call(meter, target);
    }
    return result;
  };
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
