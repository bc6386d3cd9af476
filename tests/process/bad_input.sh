#!/usr/bin/env bash
# Malformed scripts end in a message or a clear error, never a crash or a hang.
set -u
kesta="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
check() { # name, expected exit status, expected text in the output
    local name="$1" status="$2" text="$3"
    local out
    out=$(timeout 30 "$kesta" "$dir/$name.tcl" </dev/null 2>&1)
    local got=$?
    if [[ $got -ne $status ]] || [[ "$out" != *"$text"* ]]; then
        echo "FAIL $name: status $got (want $status), output: ${out:0:300}"
        failed=1
    fi
}
printf 'puts ${abc\n' >"$dir/dollar_brace.tcl"
printf 'append s "puts $" "{abc"\neval $s\n' >"$dir/dollar_brace_eval.tcl"
printf 'puts a\0b\nputs c\n' >"$dir/nul.tcl"
python3 - "$dir" <<'PY' 2>/dev/null || {
import sys
d = sys.argv[1]
open(d + "/deep.tcl", "w").write("puts " + "[" * 100000 + "set x 1" + "]" * 100000 + "\n")
open(d + "/nested.tcl", "w").write("puts " + "[" * 3000 + "set x 7" + "]" * 3000 + "\n")
open(d + "/big.tcl", "w").write("set x 1\n" * 1300000 + "puts done\n")
PY
    printf 'puts %s\n' "$(printf '[%.0s' {1..100000})set x 1$(printf ']%.0s' {1..100000})" >"$dir/deep.tcl"
    printf 'puts %s\n' "$(printf '[%.0s' {1..3000})set x 7$(printf ']%.0s' {1..3000})" >"$dir/nested.tcl"
    { for ((i = 0; i < 1300000; ++i)); do echo 'set x 1'; done; echo 'puts done'; } >"$dir/big.tcl"
}
check dollar_brace 1 "{} brace mismatch" # the source checks stop it before it runs
check dollar_brace_eval 1 "Parse error near term"
check nul 0 "a"
check deep 1 "Brackets nested too deep"
check nested 0 "7"
check big 0 "done"
exit $failed
