#!/usr/bin/env python3
"""finish_site.py STAGE OUT [--tests]: the site as a host serves it, from the staged files (--tests: a build made
for tests, whose page takes the test parameters on any host).

OUT/index.html, OUT/sw.js, the manifest and the icon keep fixed names at the top (a host sends them with no cache
lifetime); everything else goes to OUT/v/BUILD/, BUILD a hash of the whole build's content, so that a running page
only ever asks for its own build's files and a host may let browsers keep those for good. OUT keeps only this
build (a host keeps the previous build's folder while pages may still run it). Brotli copies of what compresses.
"""
import hashlib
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

# The code and data every page needs, whatever it draws, for the worker; images and sounds it takes from
# assets.json in the order the scenes come.
code = [rel for rel in files if not at_top(rel) and not rel.startswith(('img/', 'assets/')) and
        not rel.endswith('.pack') and rel != 'assets.json' and rel not in INLINE]
# What the loading bar weighs the first files by: each one's bytes and its brotli copy's.
first = [rel for rel in files if rel in ('game.wasm', 'game.data', 'game.js') or rel.endswith('.pack')]
sizes = {rel: [os.path.getsize(os.path.join(stage, rel)),
               os.path.getsize(os.path.join(stage, rel + '.br')) if os.path.exists(os.path.join(stage, rel + '.br'))
               else os.path.getsize(os.path.join(stage, rel))] for rel in first}
for rel, text in (('index.html', None), ('sw.js', None)):
    text = open(os.path.join(stage, rel)).read().replace('@BUILD@', build).replace('@CODE@', json.dumps(code))
    text = text.replace('@SIZES@', json.dumps(sizes, separators=(',', ':')))
    text = text.replace('@TOP@', json.dumps(['./'] + [f for f in files if at_top(f) and f not in TEMPLATES]))
    text = text.replace('@TESTS@', 'true' if for_tests else 'false')
    for name in INLINE:
        script = open(os.path.join(stage, name)).read()
        if '</script' in script:
            sys.exit(f'finish_site.py: {name} cannot go inside the page: it says </script')
        text = text.replace(f'<!-- @{name}@ -->', script.rstrip('\n'))
    dst = os.path.join(out, rel)
    if not os.path.exists(dst) or open(dst).read() != text:
        open(dst, 'w').write(text)
    brotli(dst)
print(build)
