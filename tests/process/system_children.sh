#!/usr/bin/env bash
# Programs run from scripts: exec's exit codes, spawn's capture of both streams (small and over
# a megabyte each), the environment handed to children, unknown commands run as programs,
# programs that do not exist, and children started with -nowait reaped.
set -u
kesta="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }
cd "$dir"

# check NAME WANTED SCRIPT: the script's standard output and error, together, must be WANTED.
check() {
    local name="$1" want="$2"
    printf '%s\n' "$3" >"$name.tcl"
    local got
    got=$(timeout 60 "$kesta" "$name.tcl" </dev/null 2>&1)
    [[ "$got" == "$want" ]] || fail "$name: got $(printf '%q' "$got") wanted $(printf '%q' "$want")"
}

check exit_codes $'hello\nexec 0 3 0 130 1\nat 4 0' \
'set a [exec echo hello]
set b [exec {exit 3}]
set c [exec true]
set d [exec {kill -INT $$}]
set e [exec false]
puts "exec $a $b $c $d $e"
puts "at [@ exit 4] [@ true]"'

check escapes $'a\tb\nexec 0' "puts \"exec [exec {printf 'a\\tb\\n'}]\""

check spawn_small $'6 {hello\n}\nboth out\nerr\n\nvalue <one two\n> 7\nempty 0 <>' \
'puts "[spawn out echo hello] {$out}"
puts "both [spawn -x sh -c {echo out; echo err >&2}]"
puts "value <[spawn -x echo {one two}]> [spawn v echo {$HOME}]"
puts "empty [spawn nothing true] <$nothing>"'

check spawn_escapes_result '12 $HOME [x]' 'spawn v printf {%s} {$HOME [x]}; puts "[string length $v] $v"'

check spawn_echo $'seen\ncopied seen' 'spawn v -echo echo seen; puts "copied $v"'

# More than a pipe holds on both streams, interleaved: nothing blocks and every byte arrives.
check spawn_large 'length 2700000 a 750000 b 600000' \
'spawn out sh -c {yes a | head -c 1500000 & yes b | head -c 1200000 >&2; wait}
set n [string length $out]
puts "length $n a [- $n [string length [string map {a {}} $out]]] b [- $n [string length [string map {b {}} $out]]]"'

check environment $'1 round trip\nexec sees round trip\nspawn sees KT_ROUND=round trip\n1 <>\n0 0' \
'puts "[setenv KT_ROUND {round trip}] [getenv KT_ROUND]"
exec {echo "exec sees $KT_ROUND"}
spawn v sh -c {env | grep ^KT_ROUND= | tr -d "\n"}
puts "spawn sees $v"
puts "[setenv KT_ROUND {}] <[getenv KT_ROUND]>"
puts "[setenv {} x] [setenv A=B x]"' 

# Unknown commands run as programs while autoexec is on; a name nothing can run is an error.
mkdir bin
printf '#!/bin/sh\necho "ran with $*"\nexit 5\n' >bin/kt_tool
chmod +x bin/kt_tool
check autoexec $'ran with one two\nresult 5\nran with ./x\nsh 0\ncaught 1 {eval: Command or proc \'kt_nothere\' was not found (autoexec is ON)}\noff 1 {eval: Command or proc \'kt_tool\' was not found (autoexec is OFF)}' \
"setenv PATH $dir/bin:\$::env(PATH)
puts \"result [kt_tool one two]\"
bin/kt_tool ./x
puts \"sh [:]\"
puts \"caught [catch {kt_nothere a b} m -quiet] {\$m}\"
option autoexec off
puts \"off [catch {kt_tool} m -quiet] {\$m}\""

check missing_program $'exec 127\nspawn 1 {spawn: Error creating child process for:\n\'kt_nothere\'\nCommand:\'kt_nothere -v\'\nspawn: Try prefixing the command with: /bin/sh -c}\nnowait 1\nshell line 126' \
'puts "exec [exec {kt_nothere arg 2>/dev/null}]"
puts "spawn [catch {spawn v kt_nothere -v} m -quiet] {$m}"
puts "nowait [catch {spawn v -nowait kt_nothere} m -quiet]"
puts "shell line [exec {kt_nothere 2>/dev/null || exit 126}]"'

# -nowait children run on alone and are reaped when they end: no zombie is left.
check nowait $'0 0 <>\nzombies 0' \
'puts "[spawn a -nowait sh -c {echo lost}] [spawn b -nowait true] <$a>"
spawn c -nowait sh -c {exit 7}
sleep 400
spawn states ps -o stat= --ppid [pid]
puts "zombies [string match *Z* $states]"'

# shell runs its words, then an interactive shell that ends with its input.
check shell $'from shell\nresult 0' 'puts "result [shell {echo from shell; exec 2>/dev/null}]"'

exit $failed
