#!/usr/bin/env python3
"""finish_site.py OUT: the service worker's file list and version, and brotli copies of what compresses."""
import hashlib
import json
import os
import subprocess
import sys

out = sys.argv[1]
files = []
for dirpath, _, names in os.walk(out):
    for name in names:
        rel = os.path.relpath(os.path.join(dirpath, name), out)
        if rel.endswith('.br') or rel in ('sw.js',):
            continue
        files.append(rel)
files.sort()
digest = hashlib.sha256()
for rel in files:
    digest.update(rel.encode())
    digest.update(open(os.path.join(out, rel), 'rb').read())
sw = open(os.path.join(out, 'sw.js')).read() if os.path.exists(os.path.join(out, 'sw.js')) else None
if sw is not None:
    listing = json.dumps(['./'] + [f for f in files if f != 'index.html'] + ['index.html'])
    sw = sw.replace('@VERSION@', digest.hexdigest()[:16]).replace('@FILES@', listing)
    open(os.path.join(out, 'sw.js'), 'w').write(sw)
    files.append('sw.js')
# Images and sounds are compressed already.
for rel in files:
    if rel.endswith(('.js', '.wasm', '.data', '.html', '.json', '.webmanifest', '.svg', '.ttf')):
        src = os.path.join(out, rel)
        dst = src + '.br'
        if not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src):
            subprocess.run(['brotli', '-f', '-q', '11', src, '-o', dst], check=True)
