#!/usr/bin/env bash
# window_resize.sh OUTDIR EXE ARGS...: in a real window with SDL's software renderer, a scene resized while it runs
# looks as the same scene started at the new size, pixel for pixel within a small tolerance (ImageMagick compares).
# Needs an X display (run under xvfb-run); skips (exit 77) without one.
set -u
out=$1; shift
[ -n "${DISPLAY:-}" ] || { echo "no display"; exit 77; }
mkdir -p "$out"
status=0
# scene, size it starts at, size it is resized to
while read -r scene from to; do
  fw=${from%x*} fh=${from#*x} tw=${to%x*} th=${to#*x}
  name="$scene-$from-$to"
  printf 'wait 3\nresize %s %s\nwait 2\nscreenshot %s\n' "$tw" "$th" "$out/$name-resized.png" >"$out/$name-resized.play"
  printf 'wait 5\nscreenshot %s\n' "$out/$name-fresh.png" >"$out/$name-fresh.play"
  "$@" --renderer software --scene "$scene" --size "$from" --data-dir "$out/data" \
    --script "$out/$name-resized.play" >"$out/$name.log" 2>&1 || { echo "$name: resized run failed"; status=1; continue; }
  "$@" --renderer software --scene "$scene" --size "$to" --data-dir "$out/data" \
    --script "$out/$name-fresh.play" >>"$out/$name.log" 2>&1 || { echo "$name: fresh run failed"; status=1; continue; }
  differing=$(compare -metric AE -fuzz 2% "$out/$name-resized.png" "$out/$name-fresh.png" "$out/$name-diff.png" 2>&1)
  allowed=$(( tw * th / 2000 ))
  if ! [ "$differing" -le "$allowed" ] 2>/dev/null; then
    echo "$name: $differing pixels differ from a fresh start (at most $allowed); see $out/$name-diff.png"
    status=1
  fi
done <<'CASES'
Level1 1280x720 900x900
Level1 900x900 1920x1080
LevelSelect 1920x1080 1250x1000
Level3 2520x1080 1280x720
CASES
exit $status
