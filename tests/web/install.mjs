// The game as a home-screen app: Chromium finds nothing that keeps it from being installed (asked in a profile
// kept on disk, as a browser a family uses has); the page names a 180 px PNG touch icon and a short title for iOS's
// home screen; the manifest has PNG icons of 192 and 512 px beside its SVG, and a maskable icon of its own.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {check, chromium, done, peek, serve, until} from './lib.mjs';
import {header} from './png.mjs';

const server = await serve();
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-profile-'));
const context = await chromium.launchPersistentContext(profile, {executablePath: '/usr/bin/chromium', headless: true,
                                                                 viewport: {width: 640, height: 360},
                                                                 args: ['--no-sandbox']});
const page = context.pages()[0] || await context.newPage();
await page.goto(server.url);
await until(page, 'window.gameStarted > 0', {what: 'the title'});
const cdp = await context.newCDPSession(page);
const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
check(installabilityErrors.length === 0, 'Chromium can install the game' +
      installabilityErrors.map((e) => `\n  ${e.errorId} ${JSON.stringify(e.errorArguments)}`).join(''));

const png = async (address) => {
  const r = await fetch(new URL(address, server.url));
  const bytes = Buffer.from(await r.arrayBuffer());
  try {
    return {type: r.headers.get('content-type'), ...header(bytes)};
  } catch (e) {
    return {type: r.headers.get('content-type'), error: e.message};
  }
};
const touch = await peek(page, `[...document.querySelectorAll('link[rel~="apple-touch-icon"]')].map((l) => l.href)`);
const icon = touch.length === 1 ? await png(touch[0]) : {};
check(icon.width === 180 && icon.height === 180 && icon.type === 'image/png',
      `the page names one touch icon, a 180 px PNG (${touch.length} named; ${JSON.stringify(icon)})`);
const title = await peek(page, `document.querySelector('meta[name="apple-mobile-web-app-title"]')?.content ?? ''`);
check(title.length > 0 && title.length <= 12, `and a home-screen title short enough to show whole ("${title}")`);

const manifest = await (await fetch(new URL('manifest.webmanifest', server.url))).json();
const sizes = [];
for (const i of manifest.icons) {
  if (i.type !== 'image/png') continue;
  const p = await png(i.src);
  if (p.type === 'image/png' && i.sizes === `${p.width}x${p.height}`) sizes.push(p.width);
}
check(sizes.includes(192) && sizes.includes(512) && manifest.icons.some((i) => i.type === 'image/svg+xml'),
      `the manifest's PNG icons are the sizes they say, 192 and 512 among them (${sizes}), beside an SVG`);
const purposes = manifest.icons.map((i) => i.purpose || 'any');
check(purposes.includes('maskable') && purposes.some((p) => p.split(/\s+/).includes('any')) &&
      !purposes.some((p) => /any/.test(p) && /maskable/.test(p)),
      `a maskable icon of its own, not "any maskable" (${purposes.join('; ')})`);
await context.close();
server.close();
fs.rmSync(profile, {recursive: true, force: true});
done();
