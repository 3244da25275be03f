#!/usr/bin/env bash
# same_trace.sh OUTDIR COMMAND...: two runs of the command (with --trace added) must write identical traces.
set -u
out=$1; shift
mkdir -p "$out"
"$@" --trace "$out/first.jsonl" || { echo "first run failed"; exit 1; }
"$@" --trace "$out/second.jsonl" || { echo "second run failed"; exit 1; }
[ -s "$out/first.jsonl" ] || { echo "empty trace"; exit 1; }
diff -q "$out/first.jsonl" "$out/second.jsonl" >/dev/null || { diff "$out/first.jsonl" "$out/second.jsonl" | head; exit 1; }
