#!/usr/bin/env python3
"""finish_site.py STAGE OUT [--tests]: the site as a host serves it, from the staged files (--tests: a build made
for tests, whose page takes the test parameters on any host).

OUT/index.html, OUT/sw.js, the manifest and the icon keep fixed names at the top (a host sends them with no cache
lifetime); everything else goes to OUT/v/BUILD/, BUILD a hash of the whole build's content, so that a running page
only ever asks for its own build's files and a host may let browsers keep those for good. OUT keeps only this
build (a host keeps the previous build's folder while pages may still run it). Brotli copies of what compresses.

OUT/v/BUILD/files.json: each file of the build's folder with its size and SHA-256, so that the page and the worker
keep and use nothing damaged; its own sum goes into the page and the worker, with the sums of what the page needs
before it has the list. OUT/_headers: the headers every answer carries (a Content-Security-Policy with the hashes
of the page's inline scripts and style), in the form static hosts read and tools/web/serve.py sends.
"""
import base64
import hashlib
import re
import json
import os
import shutil
import subprocess
import sys

stage, out = sys.argv[1:3]
for_tests = sys.argv[3:] == ['--tests']
TEMPLATES = ('index.html', 'sw.js')
# The page's own scripts go inside the page: on a phone's network its bytes arrive while the requests for the code
# are still on their way out, where their own requests would each wait a round trip.
INLINE = ('shell.js', 'site.js')
COMPRESS = ('.js', '.wasm', '.data', '.html', '.json', '.webmanifest', '.svg', '.ttf')


def at_top(rel):
    return rel in TEMPLATES or ('/' not in rel and (rel.endswith('.webmanifest') or 'icon' in rel))


def brotli(src):
    dst = src + '.br'
    if not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src):
        subprocess.run(['brotli', '-f', '-q', '11', src, '-o', dst], check=True)


files = []
for dirpath, _, names in os.walk(stage):
    for name in names:
        rel = os.path.relpath(os.path.join(dirpath, name), stage)
        if not rel.endswith('.br'):
            files.append(rel)
files.sort()
digest = hashlib.sha256()
for rel in files:
    digest.update(rel.encode() + b'\0')
    digest.update(open(os.path.join(stage, rel), 'rb').read())
build = digest.hexdigest()[:12]
for rel in files:
    if rel.endswith(COMPRESS) and rel not in TEMPLATES:
        brotli(os.path.join(stage, rel))

# Only this build's folder and the top-level files stay in OUT.
version = os.path.join(out, 'v', build)
os.makedirs(version, exist_ok=True)
for name in os.listdir(out):
    path = os.path.join(out, name)
    if name != 'v' and not at_top(name.removesuffix('.br')):
        shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
for name in os.listdir(os.path.join(out, 'v')):
    if name != build:
        shutil.rmtree(os.path.join(out, 'v', name))


def place(src, dst):
    if os.path.exists(dst) and os.path.getsize(dst) == os.path.getsize(src) and \
            os.path.getmtime(dst) >= os.path.getmtime(src):
        return
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    shutil.copy2(src, dst)


for rel in files:
    if rel in TEMPLATES or rel in INLINE:
        continue
    dst = os.path.join(out, rel) if at_top(rel) else os.path.join(version, rel)
    place(os.path.join(stage, rel), dst)
    if os.path.exists(os.path.join(stage, rel + '.br')):
        place(os.path.join(stage, rel + '.br'), dst + '.br')

def sum_of(data):
    return [len(data), hashlib.sha256(data).hexdigest()]


sums = {rel: sum_of(open(os.path.join(stage, rel), 'rb').read()) for rel in files
        if not at_top(rel) and rel not in TEMPLATES and rel not in INLINE}
listing = json.dumps(sums, separators=(',', ':'), sort_keys=True).encode()
if not os.path.exists(os.path.join(version, 'files.json')) or \
        open(os.path.join(version, 'files.json'), 'rb').read() != listing:
    open(os.path.join(version, 'files.json'), 'wb').write(listing)
brotli(os.path.join(version, 'files.json'))
# What the page checks before the list is there: the list, the code, the title's packs.
early = {'files.json': sum_of(listing)}
early.update({rel: sums[rel] for rel in sums if rel in ('assets.json', 'game.wasm', 'game.data', 'game.js') or
              rel.endswith('.pack')})
top = {f: sum_of(open(os.path.join(stage, f), 'rb').read()) for f in files if at_top(f) and f not in TEMPLATES}


def sri(data):
    return 'sha256-' + base64.b64encode(hashlib.sha256(data.encode()).digest()).decode()


# The code and data every page needs, whatever it draws, for the worker; images and sounds it takes from
# assets.json in the order the scenes come.
code = [rel for rel in files if not at_top(rel) and not rel.startswith(('img/', 'assets/')) and
        not rel.endswith('.pack') and rel != 'assets.json' and rel not in INLINE]
# What the loading bar weighs the first files by: each one's bytes and its brotli copy's.
first = [rel for rel in files if rel in ('game.wasm', 'game.data', 'game.js') or rel.endswith('.pack')]
sizes = {rel: [os.path.getsize(os.path.join(stage, rel)),
               os.path.getsize(os.path.join(stage, rel + '.br')) if os.path.exists(os.path.join(stage, rel + '.br'))
               else os.path.getsize(os.path.join(stage, rel))] for rel in first}
policy = None
for rel in TEMPLATES:
    text = open(os.path.join(stage, rel)).read().replace('@BUILD@', build).replace('@CODE@', json.dumps(code))
    text = text.replace('@SUMS@', json.dumps(early, sort_keys=True)).replace('@FILES@', json.dumps(early['files.json']))
    text = text.replace('@TOP@', json.dumps(top, sort_keys=True))
    text = text.replace('@SIZES@', json.dumps(sizes, separators=(',', ':')))
    text = text.replace('@game.js@', 'sha256-' + base64.b64encode(bytes.fromhex(sums['game.js'][1])).decode())
    text = text.replace('@TESTS@', 'true' if for_tests else 'false')
    for name in INLINE:
        script = open(os.path.join(stage, name)).read()
        if '</script' in script:
            sys.exit(f'finish_site.py: {name} cannot go inside the page: it says </script')
        text = text.replace(f'<!-- @{name}@ -->', script.rstrip('\n'))
    if rel == 'index.html':
        # The page's own inline scripts and style run; nothing else inline, no script from elsewhere, no framing
        # by another site (a child's tap stolen under another page's layer).
        scripts = [sri(m) for m in re.findall(r'<script>(.*?)</script>', text, re.S)]
        styles = [sri(m) for m in re.findall(r'<style>(.*?)</style>', text, re.S)]
        policy = '; '.join([
            "default-src 'self'", "script-src 'self' 'wasm-unsafe-eval' " + ' '.join(f"'{h}'" for h in scripts),
            "style-src 'self' " + ' '.join(f"'{h}'" for h in styles), "img-src 'self' data: blob:",
            "object-src 'none'", "base-uri 'none'", "form-action 'none'", "frame-ancestors 'self'"])
        # The worker keeps the page as it is here.
        top['./'] = sum_of(text.encode())
    dst = os.path.join(out, rel)
    if not os.path.exists(dst) or open(dst).read() != text:
        open(dst, 'w').write(text)
    brotli(dst)
headers = ('/*\n'
           f'  Content-Security-Policy: {policy}\n'
           '  X-Content-Type-Options: nosniff\n'
           '  Referrer-Policy: no-referrer\n')
if not os.path.exists(os.path.join(out, '_headers')) or open(os.path.join(out, '_headers')).read() != headers:
    open(os.path.join(out, '_headers'), 'w').write(headers)
print(build)
