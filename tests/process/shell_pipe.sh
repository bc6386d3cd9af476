#!/usr/bin/env bash
# The interactive shell fed from a pipe: prompts, status lines, exit numbers, the escape note,
# `cli` and `interp` entering it, and the help file found beside the program or missing.
# The user name in prompts is written USER below.
set -u
kesta="$1"
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
user=$(id -un)
failed=0

# name, the status wanted, the output wanted (stdout and stderr together), the input, then
# kesta's arguments.
check() {
    local name="$1" status="$2" want="$3" input="$4"
    shift 4
    local got out
    out=$(printf '%s' "$input" | timeout 30 "$kesta" "$@" 2>&1)
    got=$?
    out=${out//"$user"/USER}
    if [[ $got -ne $status || "$out" != "$want" ]]; then
        echo "FAIL $name: status $got (want $status)"
        diff <(printf '%s\n' "$want") <(printf '%s\n' "$out") | sed 's/^/  /'
        failed=1
    fi
}

# An empty line repeats the status before it (ok before any line); a failing line gives its code
# and the shell goes on; `exit` after a line whose result was 7 ends the shell with 7, so `cli`
# gives an error.
check status-1 0 "USER@ 2> [0:ok]
USER@ 2> [0:ok]
USER@ 3> eval: Command or proc 'nosuch' was not found (autoexec is ON)
[1:error]
USER@ 4> [1:error]
USER@ 4> [0:ok]
USER@ 5> cli 1 errorCode 0" $'\nset x 7\nnosuch\n\nset x\nexit\n' \
    -e 'puts "cli [catch cli] errorCode $errorCode"'

# Every return code by name; echo shows results; `exit 0` ends the shell with 0, so `cli` is ok.
check status-2 0 "USER@ 2> [3:break]
USER@ 3> [6:stop]
USER@ 4> [2:return]
USER@ 5> [4:continue]
USER@ 6> [7:goto]
USER@ 7> [0:ok]
USER@ 8> 9
[0:ok]
USER@ 9> cli 0" $'break\nstop\nreturn 5\ncontinue\ngoto x\noption echo on\nset z 9\nexit 0\n' \
    -e 'puts "cli [catch cli]"'

# The end of input ends the shell with 0; the result stays as the last line left it.
check eof-1 0 "USER@ 1> [0:ok]
USER@ 2> fgets returned NULL in CLI
abc" $'set s abc\n' -e cli

# exit 3 ends the shell; cli then fails, and a script that does not catch that ends with 1.
check exit-1 1 "before
USER@ 2> " $'exit 3\nputs never\n' -e 'puts before; cli; puts after'

# With autoexec on the shell turns escapes off and notes a backslash sequence in a line; with
# escapes on there is no note and the sequence is translated (in quotes: a line break outside
# them ends the command, as in a script file).
check escape-1 0 'USER@ 1> Note: Backslash escapes are disabled in the CLI with autoexec ON + escape OFF
a\nb
[0:ok]
USER@ 2> [0:ok]
USER@ 4> c
d
[0:ok]
USER@ 5> fgets returned NULL in CLI' $'puts a\\nb\noption autoexec off; option escape on\nputs "c\\nd"\n' -e 'cli; set r {}'

# `prompt` changes the prompt from the next line on: codes in any case, $_ a line break.
check prompt-1 0 "USER@ 1> [0:ok]
(<>) [2]
USER: [0:ok]
(<>) [3]
USER: fgets returned NULL in CLI
2" $'prompt {($l$G)$s[$k]$_$U:}\nset q 2\n' -e cli

# A line longer than the shell's buffer is still one line.
long=$(printf 'a%.0s' $(seq 1 5000))
check long-line-1 0 "USER@ 1> [0:ok]
USER@ 2> [0:ok]
USER@ 3> 5000
[0:ok]
USER@ 4> fgets returned NULL in CLI" "set long {$long}"$'\noption echo on\nstring length $long\n' -e 'cli; set r {}'

# interp: a child whose script simply ends is left to the shell, which sees only the variables
# passed; its last result comes back. A script ending with return does not enter the shell.
check interp-1 0 "USER@ 1> [0:ok]
USER@ 2> 1
[0:ok]
USER@ 3> 2
[0:ok]
USER@ 4> fgets returned NULL in CLI
b 2" $'option echo on\nset a\nset b 2\n' -e 'set a 1; set r [interp {set b 0} -var a]; puts "b $r"'
check interp-2 0 "2" $'set never 1\n' -e 'interp {return 2}'

# The help file: beside the program, or missing; the build puts docs/kesta.man beside it.
if [[ -f "$here/../../docs/kesta.man" && ! -f "$(dirname "$kesta")/kesta.man" ]]; then
    echo "FAIL help-build-1: the help file is not beside $kesta"
    failed=1
fi
mkdir -p "$dir/bin" "$dir/elsewhere"
cp "$kesta" "$dir/bin/kesta"
cp "$here/../scripts/shell/kesta.man" "$dir/bin/kesta.man"
cd "$dir/elsewhere" || exit 1
program="$kesta"
kesta="$dir/bin/kesta"
check help-beside-1 0 "Two words make one topic                                                       " '' -e 'help two words'
rm "$dir/bin/kesta.man"
check help-missing-1 0 "Help file 'kesta.man' not found
 Help topics containing keyword 'x'                                            

Topic                     Text

Help file 'kesta.man' not found" '' -e 'help x; find x'
kesta="$program"

# Paging: the reader's space shows the next page, one line longer; Escape stops.
cd "$here/../scripts/shell" || exit 1
out=$(printf ' \033' | timeout 30 "$kesta" -e 'help long' 2>&1 | tr -d '\r')
want="$(printf 'line %d\n' $(seq 1 21))
-- more --line 22"
[[ "$out" == *"$want"* ]] || { echo "FAIL paging-1: first page"; failed=1; }
[[ "$out" == *"line 44
-- more --"* && "$out" != *"line 45"* ]] || { echo "FAIL paging-1: second page"; echo "$out"; failed=1; }

if ((failed)); then exit 1; fi
echo "all passed"
