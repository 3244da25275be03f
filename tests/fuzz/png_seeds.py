#!/usr/bin/env python3
"""Writes small PNG files into DIR, one per row filter for RGB and RGBA, as seeds for the PNG reader's fuzzing."""
import os
import struct
import sys
import zlib

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))


for channels, colour in ((3, 2), (4, 6)):
    for flt in range(5):
        w, h = 4, 3
        # The same byte for every sample after the filter: a valid file whatever the filter means.
        raw = b''.join(bytes([flt]) + bytes((x * 17 + y * 5) % 256 for x in range(w * channels)) for y in range(h))
        png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, colour, 0, 0, 0)) +
               chunk(b'sRGB', b'\0') + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
        with open(os.path.join(out, f'c{channels}-f{flt}.png'), 'wb') as f:
            f.write(png)
