#!/usr/bin/env python3
"""icons.py SVG OUT: the home-screen icons as PNGs, drawn from the game's one SVG icon.

  icon-192.png, icon-512.png        the icon as it is (rounded corners, for "any")
  icon-maskable-512.png             the sky to the edges and the picture inside the middle 80%, which every
                                    launcher's mask leaves whole
  apple-touch-icon.png (180 px)     the sky to the edges: iOS rounds the corners itself and fills transparent
                                    ones with black
Redone only when the SVG is newer.
"""
import os
import re
import subprocess
import sys

svg_path, out = sys.argv[1:3]
svg = open(svg_path).read()
backdrop = re.search(r'<rect id="backdrop"[^>]*/>', svg)
if not backdrop:
    sys.exit('icons.py: ' + svg_path + ' has no <rect id="backdrop" .../>')
end = svg.rindex('</svg>')


def variant(scale):
    # The backdrop without its rounded corners; everything drawn on it scaled about the middle.
    square = re.sub(r'\s+rx="[^"]*"', '', backdrop.group(0))
    inner = svg[backdrop.end():end]
    group = f'<g transform="translate(256 256) scale({scale}) translate(-256 -256)">{inner}</g>'
    return svg[:backdrop.start()] + square + group + '</svg>\n'


icons = [('icon-192.png', 192, svg), ('icon-512.png', 512, svg),
         ('icon-maskable-512.png', 512, variant(0.8)), ('apple-touch-icon.png', 180, variant(1))]
for name, size, text in icons:
    dst = os.path.join(out, name)
    if os.path.exists(dst) and os.path.getmtime(dst) >= os.path.getmtime(svg_path):
        continue
    subprocess.run(['rsvg-convert', '--width', str(size), '--height', str(size), '--format', 'png',
                    '--output', dst], input=text.encode(), check=True)
