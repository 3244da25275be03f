#!/usr/bin/env bash
# expect_exit.sh CODE TEXT COMMAND...: the command must exit with CODE and say TEXT on stderr.
code=$1 text=$2; shift 2
err=$("$@" 2>&1 >/dev/null); got=$?
[ "$got" = "$code" ] || { echo "exit code $got, expected $code; stderr: $err"; exit 1; }
case "$err" in *"$text"*) exit 0 ;; esac
echo "stderr does not say \"$text\": $err"; exit 1
