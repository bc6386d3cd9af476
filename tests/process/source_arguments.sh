#!/usr/bin/env bash
# A script read from standard input has no argv and argc 0; a file it sources sees its own, and
# afterwards the caller has none again rather than the nested script's.
set -u
kesta="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
printf 'puts "in: $argc $argv(0) $argv(1)"\n' >nested.txt
printf 'source nested.txt a\nputs "after: [catch {set argv(0)} m -quiet] $argc"\n' >caller.tcl
want=$'in: 2 nested.txt a\nafter: 1 0'
got=$(timeout 30 "$kesta" <caller.tcl 2>&1)
if [[ "$got" != "$want" ]]; then
    echo "FAIL: $(printf '%q' "$got") (want $(printf '%q' "$want"))"
    exit 1
fi
