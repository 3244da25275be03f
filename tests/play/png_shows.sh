#!/usr/bin/env bash
# png_shows.sh PNG X Y RRGGBB: the pixel at (X, Y) of the picture has that colour (ImageMagick reads it).
set -u
got=$(convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6)
[ "$got" = "$4" ] || { echo "pixel ($2, $3) of $1 is ${got:-unreadable}, expected $4"; exit 1; }
