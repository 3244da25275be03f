#!/usr/bin/env bash
# same_trace.sh OUTDIR COMMAND...: two runs of the command (with --trace and a fresh --data-dir added) must write
# identical traces.
set -u
out=$1; shift
mkdir -p "$out"
for run in first second; do
  rm -rf "$out/data"
  "$@" --data-dir "$out/data" --trace "$out/$run.jsonl" || { echo "$run run failed"; exit 1; }
done
[ -s "$out/first.jsonl" ] || { echo "empty trace"; exit 1; }
diff -q "$out/first.jsonl" "$out/second.jsonl" >/dev/null || { diff "$out/first.jsonl" "$out/second.jsonl" | head; exit 1; }
