#!/usr/bin/env bash
# The kesta program's ways in and out: what it reads, what it prints on which stream, and the
# exit status. Each case gives the status, standard output and standard error it expects
# exactly, then the command line (and, with `feed`, standard input).
set -u
kesta="$1"
dir=$(mktemp -d)
trap 'chmod -R u+rwx "$dir"; rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failed=0
input=/dev/null

run() { # name, status, stdout, stderr, then the arguments
    local name="$1" status="$2" want_out="$3" want_err="$4"
    shift 4
    local out err got
    out=$(timeout 30 "$kesta" "$@" <"$input" 2>stderr.txt)
    got=$?
    err=$(cat stderr.txt)
    if [[ $got -ne $status || "$out" != "$want_out" || "$err" != "$want_err" ]]; then
        echo "FAIL $name: status $got (want $status)"
        echo "  stdout: $(printf '%q' "$out") (want $(printf '%q' "$want_out"))"
        echo "  stderr: $(printf '%q' "$err") (want $(printf '%q' "$want_err"))"
        failed=1
    fi
    input=/dev/null
}
feed() { input="$dir/stdin.txt"; printf '%s' "$1" >"$input"; }

mkdir folder
: >empty.tcl
printf '# only a comment\n' >comment.tcl
printf '\177ELF\2\1\1\0\0\0\0\0\0\0\0\0' >binary.tcl
printf 'puts before\nproc f {} {\n    puts never\n' >unclosed.tcl
printf 'puts before\nproc f {} {error "boom"}\nf\nputs after\n' >uncaught.tcl
printf 'option stacktrace on\nproc f {} {error "boom"}\nf\n' >traced.tcl
printf 'puts before\nnosuch\n' >reported.tcl
printf 'puts before\nbreak\nputs after\n' >break.tcl
printf 'continue\n' >continue.tcl
printf 'goto there\n' >goto.tcl
printf 'puts before\nreturn 5\nputs after\n' >return.tcl
printf 'puts out\nexit 7\n' >exit7.tcl
printf 'exit abc\n' >exitabc.tcl
printf 'die "going"\nputs after\n' >die.tcl
printf 'die "going" -code 3\n' >die3.tcl
printf 'puts {x = (1}\n' >paren.tcl
printf 'puts ok\n' >good.tcl
printf 'puts [list $argv0 $argc $argv(1)]\n' >args.tcl

run missing 1 "" "kesta: cannot read 'nothere.tcl': No such file or directory" nothere.tcl
run directory 1 "" "kesta: cannot read 'folder': Is a directory" folder
run unreadable 1 "" "kesta: cannot read '/proc/self/mem': Input/output error" /proc/self/mem
if [[ $(id -u) -ne 0 ]]; then # root reads any file whatever its mode
    printf 'puts secret\n' >locked.tcl
    chmod 000 locked.tcl
    run permission 1 "" "kesta: cannot read 'locked.tcl': Permission denied" locked.tcl
fi
run empty 0 "" "" empty.tcl
run comment_only 0 "" "" comment.tcl
run binary 1 "" "kesta: cannot run 'binary.tcl': binary data, not a script" binary.tcl
run syntax_error 1 "" $'Error: 1 too many { braces\nError: Open brace started at line 2, last closing brace at 2\nkesta: unclosed.tcl not run: {} brace mismatch' unclosed.tcl
run parenthesis_warns 0 'x = (1' 'Error: 1 too many ( brackets' paren.tcl
run uncaught_error 1 before "Error: boom" uncaught.tcl
run uncaught_traced 1 "" $'Error: boom\n\n   At: error {boom}\n   In: f' traced.tcl
run reported_once 1 before "eval: Command or proc 'nosuch' was not found (autoexec is ON)" reported.tcl
run break_at_top 1 before "Error: break outside a loop" break.tcl
run continue_at_top 1 "" "Error: continue outside a loop" continue.tcl
run goto_at_top 1 "" "Error: goto there outside a goto_block" goto.tcl
run return_at_top 0 before "" return.tcl
run exit_code 7 out "" exit7.tcl
run exit_not_a_number 1 "" "exit: Exit code 'abc' is not an integer" exitabc.tcl
run die 1 "" going die.tcl
run die_code 3 "" going die3.tcl
run arguments 0 "args.tcl 3 a" "" args.tcl a b
feed 'puts [list $argv0 $argc $argv(1)]'
run stdin_dash 0 "- 2 x" "" - x
feed 'puts piped'
run stdin_no_file 0 piped ""
printf '\1\0\0' >stdin.txt # a shell string cannot hold NUL bytes
input="$dir/stdin.txt"
run stdin_binary 1 "" "kesta: cannot run 'standard input': binary data, not a script" -
run one_liner 0 3 "" -e 'expr 1+2'
run one_liner_args 0 "-e 2 a" "" -e 'puts [list $argv0 $argc $argv(1)]' a
run one_liner_error 1 "" "Error: bad" -e 'error bad'
run version 0 "kesta 1.26" "" --version
run check_clean 0 "" "" --check good.tcl empty.tcl comment.tcl
run check_problems 1 $'unclosed.tcl: Error: 1 too many { braces\nunclosed.tcl: Error: Open brace started at line 2, last closing brace at 2\nunclosed.tcl: {} brace mismatch\nparen.tcl: Error: 1 too many ( brackets\nparen.tcl: () bracket mismatch' \
    "kesta: cannot read 'nothere.tcl': No such file or directory" --check unclosed.tcl good.tcl paren.tcl nothere.tcl
run check_nothing 2 "" "kesta: --check needs at least one FILE (kesta --help shows the usage)" --check
run unknown_option 2 "" "kesta: unknown option '--frobnicate' (kesta --help shows the usage)" --frobnicate

# Both streams to one place keep the order they were written in.
printf 'puts one\nputs stderr two\nputs three\nnosuch\n' >order.tcl
both=$(timeout 30 "$kesta" order.tcl </dev/null 2>&1)
want=$'one\ntwo\nthree\neval: Command or proc \'nosuch\' was not found (autoexec is ON)'
if [[ "$both" != "$want" ]]; then
    echo "FAIL order: $(printf '%q' "$both")"
    failed=1
fi
exit $failed
