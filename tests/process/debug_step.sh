#!/usr/bin/env bash
# The step prompt driven by keys piped to standard input: each case gives the keys, the exit
# status and standard output it expects. The end of the keys reads as Escape, which quits, so
# nothing waits.
set -u
kesta="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failed=0
prompt() { printf '(%s): Next [%s]  Info Next Trace Resume Vars Watch%s Quit ' "$1" "$2" "${3:-(OFF)}"; }

step() { # name, script, keys, status, stdout
    local name="$1" script="$2" keys="$3" status="$4" want="$5"
    local out got
    printf "$keys" >keys.txt
    timeout 10 "$kesta" "$script" <keys.txt >stdout.txt 2>stderr.txt
    got=$?
    out=$(tr -d '\r' <stdout.txt)
    if [[ $got -ne $status || "$out" != "$want" ]]; then
        echo "FAIL $name: status $got (want $status)"
        diff <(printf '%s\n' "$want") <(printf '%s\n' "$out")
        failed=1
    fi
}

cat >step.tcl <<'TCL'
set a 1
option breakpoint on
halt
set b 2
puts "b=$b"
puts end
TCL

step next-each step.tcl 'nnn' 0 "$(prompt 4 set)
$(prompt 5 puts)
b=2
$(prompt 6 puts)
end"
step space-runs step.tcl '  N' 0 "$(prompt 4 set)
$(prompt 5 puts)
b=2
$(prompt 6 puts)
end"
step resume step.tcl 'r' 0 "$(prompt 4 set)
b=2
end"
step quit step.tcl 'q' 1 "$(prompt 4 set)"
step escape step.tcl '\033' 1 "$(prompt 4 set)"
step end-of-input step.tcl '' 1 "$(prompt 4 set)"
step other-keys-ask-again step.tcl 'x?n\003' 1 "$(prompt 4 set)
$(prompt 4 set)
$(prompt 4 set)
$(prompt 5 puts)"
step vars step.tcl 'vR' 0 "$(prompt 4 set)

Defined variables at level 0
---------------------------------------------------------------------------
integer   a                    1...............................................
integer   tcl_cgi              0...............................................
integer   autoexec_ran         0...............................................
array     env                  <array>
$(prompt 4 set)
b=2
end"

# i shows where execution stands (on standard error) and asks again; t shows it and runs on.
step info step.tcl 'inr' 0 "$(prompt 4 set)
$(prompt 4 set)
$(prompt 5 puts)
b=2
end"
want_err=$'Breakpoint stack:\n\n   At: set {b} {2}'
[[ "$(tr -d '\r' <stderr.txt)" == "$want_err" ]] || { echo "FAIL info: stderr $(cat -A stderr.txt)"; failed=1; }
step trace step.tcl 'tr' 0 "$(prompt 4 set)
$(prompt 5 puts)
b=2
end"
[[ "$(tr -d '\r' <stderr.txt)" == "$want_err" ]] || { echo "FAIL trace: stderr $(cat -A stderr.txt)"; failed=1; }

# Watches above the prompt once w switches them on: a long value is cut, a missing one is out of scope.
cat >watch.tcl <<'TCL'
option breakpoint on
set a 1
watch add a
watch add b
watch off
halt
set b [string repeat x 50]
puts done
TCL
step watches watch.tcl 'wnnr' 0 "$(prompt 7 string)
Watch: 'a'->'1'
Watch: 'b' is out of scope 
$(prompt 7 string '(ON) ')
Watch: 'a'->'1'
Watch: 'b' is out of scope 
$(prompt 8 set '(ON) ')
Watch: 'a'->'1'
Watch: 'b'->'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'...
$(prompt 9 puts '(ON) ')
done"

# Into a procedure, and resume ends step mode; halt does nothing without breakpoints.
cat >proc.tcl <<'TCL'
option breakpoint on
proc p {x} {set y [+ $x 1]; return $y}
halt
puts [p 1]
resume
puts after
TCL
step procedure proc.tcl 'nnnnnn' 0 "$(prompt 4 p)
$(prompt 5 +)
$(prompt 6 set)
$(prompt 7 return)
$(prompt 8 puts)
2
$(prompt 9 resume)
after"
printf 'halt\nputs free\n' >off.tcl
step no-breakpoints off.tcl '' 0 "free"

exit $failed
