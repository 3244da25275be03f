#!/usr/bin/env bash
# console_lines.sh OUTDIR GAME...: the game's debug lines go to the trace and reach the console only with
# --verbose; problems reach it always.
set -u
out=$1; shift
mkdir -p "$out"
printf 'wait 0.2\n' > "$out/short.play"
clock=(--clock "2024-03-05 13:07:09")
fail() { echo "$*"; exit 1; }

# Level3 logs the date as it starts (the same in every run on a fixed clock).
"$@" "${clock[@]}" --scene Level3 --script "$out/short.play" --trace "$out/level3.jsonl" 2>"$out/quiet.txt" >/dev/null ||
  fail "the quiet run failed: $(cat "$out/quiet.txt")"
"$@" "${clock[@]}" --scene Level3 --script "$out/short.play" --verbose 2>"$out/verbose.txt" >/dev/null ||
  fail "the verbose run failed: $(cat "$out/verbose.txt")"
grep '"event":"log"' "$out/level3.jsonl" | sed 's/.*"text":"\(.*\)"}$/\1/' > "$out/logged.txt"
[ -s "$out/logged.txt" ] || fail "Level3 logged nothing to its trace"
while IFS= read -r line; do
  grep -qF -- "$line" "$out/quiet.txt" && fail "a normal run shows the debug line \"$line\""
  grep -qF -- "$line" "$out/verbose.txt" || fail "--verbose does not show \"$line\""
done < "$out/logged.txt"

# A scene naming a script the game does not have is a problem, shown without --verbose.
"$@" --scene Fixture --script "$out/short.play" 2>"$out/problem.txt" >/dev/null
grep -q "unknown scene script FixtureScript" "$out/problem.txt" ||
  fail "the problem is not on the console: $(cat "$out/problem.txt")"
exit 0
