#!/usr/bin/env python3
"""Stages the browser game's files from the built assets.

stage.py ASSETS FS OUT TITLE_FILES SCENE_TABLE
  FS:  what the page's file system holds: the scene files, and each image as its PNG without the pixels (its
       header and any other chunks: the engine reads sizes there), each sound as an empty file of its name.
  OUT: OUT/img/TIER/... each image at two sizes (1080: as built; 720: two thirds, for canvases up to 720 pixels
       high) as AVIF and as WebP; OUT/title-TIER.FORMAT.pack the title's first images in one file each way;
       OUT/assets/... the sounds as Opus and as AAC in MP4 (for browsers without Opus); and OUT/assets.json: each
       sound's Opus file, for each sound its length and, for each format, where the decoded sound starts and how
       long it is before the encoder's padding is cut (a decoder may or may not cut it); the images and sounds in
       the order the scenes come, and what each pack holds. A sound that a scene loops is encoded with its own end
       before it and its own start after it (`wrap` seconds each): decoders cut different amounts at either end,
       and whatever they cut, the page loops over exactly the sound's length inside that, which then joins without
       a gap or a jump. Conversions are redone only when the built asset is newer.
  TITLE_FILES: the images the title's first frame shows, one a line (tools/first_frame).
  SCENE_TABLE: the game's scenes in the order a play-through reaches them (scenes.json, which the build writes).
"""
import json
import os
import re
import struct
import subprocess
import sys
import wave
from concurrent.futures import ThreadPoolExecutor

assets, fs, out, title_list, scene_table = sys.argv[1:6]
TIERS = {'1080': 1.0, '720': 2 / 3}
# The title's first images are every first visit's wait: their encoder takes its time (9% fewer bytes, no worse).
TITLE = {line.strip()[:-4] for line in open(title_list) if line.strip()}
FORMATS = ('avif', 'webp')
SCENE_FILES = [scene['file'] for scene in json.load(open(scene_table))['scenes']]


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
    if kind == 'image':
        return convert_image(src, dst)
    # Made again when this script's settings change too.
    if newer(src, dst) or newer(__file__, dst):
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if kind == 'opus':
            # 48 kb/s for the music too: the title waits for none of it but downloads it first, and at 64 it was
            # 30% of the title's bytes; constrained, since plain VBR gave the music 64 all the same and a first
            # tap's music waits for every byte. Opus keeps loops seamless, which MP3's padding does not.
            cmd = ['opusenc', '--quiet', '--bitrate', '48', '--cvbr', src, dst]
        else:
            # AAC-LC needs more bits than Opus for the same sound; bitexact keeps the bytes the same build to build.
            cmd = ['ffmpeg', '-nostdin', '-v', 'error', '-y', '-i', src, '-map_metadata', '-1', '-fflags', '+bitexact',
                   '-flags:a', '+bitexact', '-c:a', 'aac', '-b:a', '64k', '-movflags', '+faststart', '-f', 'mp4',
                   dst]
        subprocess.run(cmd, check=True)
    return dst


def png_size(src):
    return struct.unpack('>II', open(src, 'rb').read()[16:24])


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def convert_image(src, dst):
    # dst: the image's path under OUT/img/TIER/ without its extension.
    w, h = png_size(src)
    for tier, scale in TIERS.items():
        base = os.path.join(out, 'img', tier, dst)
        # The title's are made again when this script's settings change too (a few of them, and they matter).
        made_from = (src, __file__) if dst in TITLE else (src,)
        if not any(newer(s, base + '.' + f) for s in made_from for f in FORMATS):
            continue
        os.makedirs(os.path.dirname(base), exist_ok=True)
        png = src
        if scale != 1.0:
            # Scaled losslessly through WebP (Debian's tools only), then encoded from that as from the built PNG.
            png = base + '.scaled.png'
            run(['cwebp', '-quiet', '-lossless', '-exact', '-resize', str(max(1, round(w * scale))),
                 str(max(1, round(h * scale))), src, '-o', base + '.scaled.webp'])
            run(['dwebp', '-quiet', base + '.scaled.webp', '-o', png])
        # Lossy at 88 with exact alpha: a third of lossless and nothing a child's eye finds on a phone.
        run(['cwebp', '-quiet', '-q', '88', '-m', '6', '-alpha_q', '100', '-exact', png, '-o', base + '.webp'])
        # AVIF at about half of that: 4:2:0 colour, alpha lossy but finer than the colour.
        run(['avifenc', '-j', '2', '-s', '3' if dst in TITLE else '6', '--yuv', '420', '--min', '0', '--max', '63',
             '-a', 'end-usage=q',
             '-a', 'cq-level=24', '-a', 'tune=ssim', '--minalpha', '0', '--maxalpha', '63', '-a',
             'alpha:end-usage=q', '-a', 'alpha:cq-level=12', png, base + '.avif'])
        if png != src:
            os.remove(png)
            os.remove(base + '.scaled.webp')


def scene_order(images, sounds):
    """Images and sounds in the order the scenes come: what each scene file names, then the rest."""
    order, seen = [], set()
    for scene_file in SCENE_FILES:
        path = os.path.join(assets, 'scenes', scene_file)
        text = open(path).read() if os.path.exists(path) else ''
        for ref in re.findall(r'"((?:Sprites|Audio)/[^"]+)"', text):
            for rel in (ref + '.png', ref + '.wav'):
                if (rel in images or rel in sounds) and rel not in seen:
                    seen.add(rel)
                    order.append(rel)
    return order + sorted(r for r in list(images) + list(sounds) if r not in seen)


def write_packs(title):
    """One file per tier and format with the title's images: a 4-byte little-endian length, that much JSON
    ([[file, bytes], ...]), then the images one after another."""
    packs = {}
    for tier in TIERS:
        for fmt in FORMATS:
            parts = [(rel, open(os.path.join(out, 'img', tier, rel[:-4] + '.' + fmt), 'rb').read()) for rel in title]
            head = json.dumps([[rel, len(data)] for rel, data in parts]).encode()
            name = f'title-{tier}.{fmt}.pack'
            write_if_changed(os.path.join(out, name), struct.pack('<I', len(head)) + head + b''.join(d for _, d in parts))
            packs[f'{tier}.{fmt}'] = name
    return packs


def opus_timing(path):
    """(lead, whole) in seconds: the pre-skip and the last page's granule position, both at 48 kHz."""
    data = open(path, 'rb').read()
    head = data.index(b'OpusHead')
    (pre_skip,) = struct.unpack('<H', data[head + 10:head + 12])
    last = data.rindex(b'OggS')
    (granule,) = struct.unpack('<q', data[last + 6:last + 14])
    return pre_skip / 48000, granule / 48000


def mp4_boxes(data, at, end):
    while at + 8 <= end:
        size, kind = struct.unpack('>I4s', data[at:at + 8])
        header = 8
        if size == 1:
            (size,) = struct.unpack('>Q', data[at + 8:at + 16])
            header = 16
        elif size == 0:
            size = end - at
        yield kind, at + header, at + size
        at += size


def mp4_find(data, path, at=0, end=None):
    end = len(data) if end is None else end
    for kind, body, stop in mp4_boxes(data, at, end):
        if kind == path[0]:
            return (body, stop) if len(path) == 1 else mp4_find(data, path[1:], body, stop)
    return None


def m4a_timing(path):
    """(lead, whole) in seconds: the edit list's start (the encoder's priming) and every packet's samples, the
    padding at the end too (the table of sample times cuts the last packet short: an AAC-LC packet is 1024)."""
    data = open(path, 'rb').read()
    body, _ = mp4_find(data, [b'moov', b'trak', b'mdia', b'mdhd'])
    (scale,) = struct.unpack('>I', data[body + 20:body + 24] if data[body] == 1 else data[body + 12:body + 16])
    body, _ = mp4_find(data, [b'moov', b'trak', b'mdia', b'minf', b'stbl', b'stts'])
    (entries,) = struct.unpack('>I', data[body + 4:body + 8])
    length = 1024 * sum(count for count, _ in struct.iter_unpack('>II', data[body + 8:body + 8 + 8 * entries]))
    lead = 0
    elst = mp4_find(data, [b'moov', b'trak', b'edts', b'elst'])
    if elst:
        body = elst[0]
        # The first entry's media time, in the track's time scale.
        if data[body] == 1:
            (lead,) = struct.unpack('>q', data[body + 16:body + 24])
        else:
            (lead,) = struct.unpack('>i', data[body + 12:body + 16])
    return max(0, lead) / scale, length / scale


WRAP = 4096  # frames: more than any decoder here cuts at either end (AAC's priming and padding, 2048 at most)


def looped_clips(scenes):
    """The clips a scene plays in a loop ("sound": {"clip": ..., "loop": true}), as built asset paths."""
    found = set()

    def walk(node):
        if isinstance(node, dict):
            if node.get('loop') is True and isinstance(node.get('clip'), str):
                found.add(node['clip'] + '.wav')
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    for dirpath, _, files in os.walk(scenes):
        for name in files:
            if name.endswith('.json'):
                walk(json.load(open(os.path.join(dirpath, name))))
    return found


def wrapped_wav(src, dst):
    """src with its last WRAP frames before it and its first WRAP frames after it."""
    if newer(src, dst):
        with wave.open(src) as w:
            params, frames = w.getparams(), w.readframes(w.getnframes())
        size = params.sampwidth * params.nchannels * WRAP
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        with wave.open(dst, 'wb') as w:
            w.setparams(params)
            w.writeframes(frames[-size:] + frames + frames[:size])
    return dst


def write_if_changed(path, data):
    # Unchanged files keep their times, so the page is packed again only when they change.
    if os.path.exists(path) and open(path, 'rb').read() == data:
        return
    open(path, 'wb').write(data)


staged_files = set()
jobs, mapping, sounds, images = [], {}, {}, set()
looped = looped_clips(os.path.join(assets, 'scenes'))
wrapped = os.path.join(os.path.dirname(os.path.abspath(fs)), 'wrapped')
for dirpath, _, files in os.walk(assets):
    for name in sorted(files):
        src = os.path.join(dirpath, name)
        rel = os.path.relpath(src, assets)
        staged = os.path.join(fs, rel)
        os.makedirs(os.path.dirname(staged), exist_ok=True)
        staged_files.add(os.path.abspath(staged))
        if name.endswith('.png'):
            write_if_changed(staged, png_without_pixels(src))
            jobs.append(('image', src, rel[:-4]))
            images.add(rel)
            continue
        elif name.endswith('.wav'):
            write_if_changed(staged, b'')
            with wave.open(src) as w:
                seconds, rate = w.getnframes() / w.getframerate(), w.getframerate()
            sounds[rel] = {'seconds': seconds}
            encoded = src
            if rel in looped:
                encoded = wrapped_wav(src, os.path.join(wrapped, rel))
                sounds[rel]['wrap'] = WRAP / rate
            dst = os.path.join('assets', rel[:-4] + '.opus')
            jobs.append(('opus', encoded, os.path.join(out, dst)))
            alternate = os.path.join('assets', rel[:-4] + '.m4a')
            jobs.append(('m4a', encoded, os.path.join(out, alternate)))
            sounds[rel].update({'opus': {'file': dst}, 'm4a': {'file': alternate}})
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
for sound in sounds.values():
    for kind, timing in (('opus', opus_timing), ('m4a', m4a_timing)):
        entry = sound[kind]
        entry['lead'], entry['whole'] = timing(os.path.join(out, entry['file']))
        entry['bytes'] = os.path.getsize(os.path.join(out, entry['file']))
title = [line.strip() for line in open(title_list) if line.strip()]
missing = [rel for rel in title if rel not in images]
if missing:
    sys.exit(f"stage.py: the title's images are not built: {missing}")
manifest = {'files': mapping, 'sounds': sounds, 'order': scene_order(images, sounds), 'title': title,
            'packs': write_packs(title), 'tiers': list(TIERS), 'formats': list(FORMATS)}
write_if_changed(os.path.join(out, 'assets.json'), json.dumps(manifest, indent=0, sort_keys=True).encode())
