#!/usr/bin/env python3
"""Stages the browser game's files from the built assets.

stage.py ASSETS FS OUT
  FS:  what the page's file system holds: the scene files, and each image as its PNG without the pixels (its
       header and any other chunks: the engine reads sizes there), each sound as an empty file of its name.
  OUT: OUT/assets/... the images as WebP and the sounds as Opus, and OUT/assets.json mapping each built asset to
       its converted file and size. Conversions are redone only when the built asset is newer.
"""
import json
import os
import struct
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

assets, fs, out = sys.argv[1:4]


def png_without_pixels(src):
    data = open(src, 'rb').read()
    kept = [data[:8]]
    at = 8
    while at < len(data):
        (length,) = struct.unpack('>I', data[at:at + 4])
        kind = data[at + 4:at + 8]
        if kind != b'IDAT':
            kept.append(data[at:at + 12 + length])
        at += 12 + length
    return b''.join(kept)


def newer(src, dst):
    return not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src)


def convert(job):
    kind, src, dst = job
    if newer(src, dst):
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if kind == 'image':
            # Lossy at 88 with exact alpha: a third of lossless and nothing a child's eye finds on a phone.
            cmd = ['cwebp', '-quiet', '-q', '88', '-m', '6', '-alpha_q', '100', '-exact', src, '-o', dst]
        else:
            # 48 kb/s for the music too: the title waits for none of it but downloads it first, and at 64 it was
            # 30% of the title's bytes. Opus keeps loops seamless, which MP3's padding does not.
            cmd = ['opusenc', '--quiet', '--bitrate', '48', src, dst]
        subprocess.run(cmd, check=True)
    return dst


def write_if_changed(path, data):
    # Unchanged files keep their times, so the page is packed again only when they change.
    if os.path.exists(path) and open(path, 'rb').read() == data:
        return
    open(path, 'wb').write(data)


staged_files = set()
jobs, mapping = [], {}
for dirpath, _, files in os.walk(assets):
    for name in sorted(files):
        src = os.path.join(dirpath, name)
        rel = os.path.relpath(src, assets)
        staged = os.path.join(fs, rel)
        os.makedirs(os.path.dirname(staged), exist_ok=True)
        staged_files.add(os.path.abspath(staged))
        if name.endswith('.png'):
            write_if_changed(staged, png_without_pixels(src))
            dst = os.path.join('assets', rel[:-4] + '.webp')
            jobs.append(('image', src, os.path.join(out, dst)))
        elif name.endswith('.wav'):
            write_if_changed(staged, b'')
            dst = os.path.join('assets', rel[:-4] + '.opus')
            jobs.append(('sound', src, os.path.join(out, dst)))
        else:
            write_if_changed(staged, open(src, 'rb').read())
            continue
        mapping[rel] = dst
for dirpath, _, files in os.walk(fs):
    for name in files:
        if os.path.abspath(os.path.join(dirpath, name)) not in staged_files:
            os.remove(os.path.join(dirpath, name))
with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
    list(pool.map(convert, jobs))
sizes = {rel: os.path.getsize(os.path.join(out, dst)) for rel, dst in mapping.items()}
json.dump({'files': mapping, 'bytes': sizes}, open(os.path.join(out, 'assets.json'), 'w'), indent=0, sort_keys=True)
