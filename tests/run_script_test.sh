#!/usr/bin/env bash
# Runs one script test: the script's output (carriage returns dropped), then a line
# "exit N", must equal the .out file beside it. Standard input is empty so nothing waits.
set -u
kesta="$1"; script="$2"
expected="${script%.tcl}.out"
if [[ ! -f "$expected" ]]; then echo "missing $expected"; exit 1; fi
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
(cd "$(dirname "$script")" && "$kesta" "$(basename "$script")" </dev/null >"$actual" 2>&1
 status=$?
 if [[ -s "$actual" && $(tail -c1 "$actual" | od -An -c | tr -d ' ') != '\n' ]]; then echo >>"$actual"; fi
 echo "exit $status" >>"$actual")
if diff -u <(tr -d '\r' <"$expected") <(tr -d '\r' <"$actual"); then
  exit 0
fi
echo "FAILED: $script"
exit 1
