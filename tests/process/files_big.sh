#!/usr/bin/env bash
# Files: a file of a few hundred megabytes read line by line in bounded memory, gets reading
# piped standard input, and writes that fail halfway leaving the old file whole.
set -u
kesta="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

# gets stdin reads piped input line by line, the last line without a line feed included.
out=$(printf 'one\r\ntwo\n\nlast' | "$kesta" -e 'set n 0; while {1} {if {eq [gets stdin line] ""} break; incr n; puts "<$line>"}; set n' 2>&1)
[[ "$out" == $'<one>\n<two>\n<>\n<last>\n4' ]] || fail "gets stdin: $out"

# 300 MB of 200-byte lines, counted with gets: the peak resident set stays small.
line=$(printf '%0199d' 7)
yes "$line" | head -c 300000000 >"$dir/big.txt"
cat >"$dir/count.tcl" <<'TCL'
set h [open $argv(1)]
set lines 0
set bytes 0
while {1} {
    set n [gets $h line]
    if {eq $n ""} break
    incr lines
    incr bytes $n
}
close $h
puts "$lines $bytes"
TCL
# The sanitizers keep freed memory in quarantine; that is not memory the reader holds.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"
if [[ -x /usr/bin/time ]]; then
    peak() { awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$dir/time.txt"; }
    head -c 2000000 "$dir/big.txt" >"$dir/small.txt" # the baseline: same work on 2 MB
    /usr/bin/time -v "$kesta" "$dir/count.tcl" "$dir/small.txt" >/dev/null 2>"$dir/time.txt"
    base=$(peak)
    out=$(/usr/bin/time -v "$kesta" "$dir/count.tcl" "$dir/big.txt" 2>"$dir/time.txt")
    rss=$(peak)
    [[ "$out" == "1500000 298500000" ]] || fail "big file count: $out"
    ((rss < base + 16384)) || fail "big file read peak RSS ${rss} kB against ${base} kB for 2 MB"
else
    echo "skipped the memory check: /usr/bin/time is missing"
fi
rm -f "$dir/big.txt"

# A write that cannot finish (the file-size limit is below the new content; root obeys it too)
# is reported and leaves the old file as it was, for replacing and for appending alike.
printf 'old content\n' >"$dir/keep.txt"
cat >"$dir/write.tcl" <<'TCL'
set big [string repeat x 200000]
puts "replace [writefile $argv(1) $big]"
puts "append [writefile $argv(1) $big -append]"
puts "copy [copyfile $argv(2) $argv(1)]"
TCL
head -c 300000 /dev/zero >"$dir/source.bin"
out=$( (trap '' XFSZ; ulimit -f 64; "$kesta" "$dir/write.tcl" "$dir/keep.txt" "$dir/source.bin") 2>&1)
[[ "$out" == *"replace 0"* && "$out" == *"append 0"* && "$out" == *"copy 0"* ]] || fail "failed writes: $out"
[[ "$out" == *"Failed to write file"* ]] || fail "no report of the failed write: $out"
[[ "$(cat "$dir/keep.txt")" == "old content" ]] || fail "old file changed: $(head -c 100 "$dir/keep.txt")"
leftover=$(find "$dir" -name '.kesta-*')
[[ -z "$leftover" ]] || fail "temporary files left: $leftover"
exit $failed
