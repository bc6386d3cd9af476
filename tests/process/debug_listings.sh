#!/usr/bin/env bash
# Listings that show addresses or times: inspect (record addresses masked as 0xADDR) and the
# profiling report (its layout, names and call counts; the times only as numbers).
set -u
kesta="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failed=0

cat >inspect.tcl <<'TCL'
set x "hello world"
array set arr {k {element value}}
proc p {} {
    upvar x link
    inspect link "through upvar"
}
inspect arr(k)
p
puts "result [inspect x]"
catch {inspect nosuch} r -quiet
puts "missing $r"
TCL
rule=----------------------------------------------------------------------
fields() { # level name value type subscript size table parent
    printf '%s\n' "Level:          '$1'" "Name:           '$2'" "Value:          '$3'" "Type:            $4" \
        "Subscript:      '$5'..." "Size:            $6" "List:          0x0" "Stack:         0x0" \
        "Table:         $7" "Variant:       0x0" "Parent:        $8" "Next->:        0x0" "Changed:         1" \
        "is_pointer       0" "is_constant      0" "is_protected     0" "ignore_case      0"
}
want="$rule
INSPECT Var 'arr(k)' at 0xADDR
$(fields 0 arr 'element value' '2 (array)' k 7 0xADDR 0x0)
$rule
$rule
INSPECT Var 'link' at 0xADDR (through upvar)
$(fields 1 link '' '0 (auto)' '<NULL>' 0 0x0 0xADDR)
$rule
$rule
INSPECT Var 'x' at 0xADDR
$(fields 0 x 'hello world' '0 (auto)' '<NULL>' 11 0x0 0x0)
$rule
result 1
missing inspect: Variable 'nosuch' not found"
got=$(timeout 10 "$kesta" inspect.tcl </dev/null 2>&1 | tr -d '\r' | sed 's/0x[1-9a-f][0-9a-f]*/0xADDR/g')
if [[ "$got" != "$want" ]]; then
    echo "FAIL inspect"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got")
    failed=1
fi

cat >profile.tcl <<'TCL'
proc fibo {n} {if {< $n 2} {return $n}; return [+ [fibo [- $n 1]] [fibo [- $n 2]]]}
debug profile on
fibo 8
debug profile off
debug profile report
TCL
timeout 10 "$kesta" profile.tcl </dev/null >report.txt 2>&1
number='[0-9]+\.[0-9]{3}'
lines=()
mapfile -t lines <report.txt
[[ "${lines[0]}" =~ ^Profile:\ 7\ command\(s\),\ 368\ call\(s\),\ $number\ ms$ ]] || { echo "FAIL profile summary: ${lines[0]}"; failed=1; }
[[ "${lines[1]}" =~ ^Command\ +Calls\ +Total\ ms\ +Own\ ms\ +Avg\ us$ ]] || { echo "FAIL profile heading: ${lines[1]}"; failed=1; }
[[ "${lines[2]}" =~ ^-{72}$ ]] || { echo "FAIL profile rule: ${lines[2]}"; failed=1; }
[[ ${#lines[@]} -eq 10 ]] || { echo "FAIL profile: ${#lines[@]} lines"; failed=1; }
# fibo holds the time of everything it ran, so it comes first.
[[ "${lines[3]}" =~ ^fibo\ +67\  ]] || { echo "FAIL profile: first row ${lines[3]}"; failed=1; }
declare -A calls=([fibo]=67 [if]=67 [<]=67 [return]=67 [-]=66 [+]=33 [debug]=1)
for line in "${lines[@]:3}"; do
    if ! [[ "$line" =~ ^([^ ]+)\ +([0-9]+)\ +($number)\ +($number)\ +([0-9]+\.[0-9])$ ]]; then
        echo "FAIL profile row: '$line'"; failed=1; continue
    fi
    name=${BASH_REMATCH[1]}
    [[ "${calls[$name]:-}" == "${BASH_REMATCH[2]}" ]] || { echo "FAIL profile calls of $name: $line"; failed=1; }
    # own time never exceeds the time with the commands run inside
    awk -v total="${BASH_REMATCH[3]}" -v own="${BASH_REMATCH[4]}" 'BEGIN { exit !(own <= total) }' \
        || { echo "FAIL profile own > total: $line"; failed=1; }
done

# kesta --profile: the whole run, reported on standard error after the script's own output.
printf 'set a 1\nputs "a is $a"\nputs done\nexit 4\n' >whole.tcl
timeout 10 "$kesta" --profile whole.tcl </dev/null >out.txt 2>err.txt
status=$?
[[ $status -eq 4 && "$(cat out.txt)" == $'a is 1\ndone' ]] || { echo "FAIL --profile: status $status, output $(cat out.txt)"; failed=1; }
mapfile -t lines <err.txt
[[ "${lines[0]}" =~ ^Profile:\ 3\ command\(s\),\ 4\ call\(s\),\ $number\ ms$ && ${#lines[@]} -eq 6 ]] \
    || { echo "FAIL --profile report:"; cat err.txt; failed=1; }
printf '%s\n' "${lines[@]:3}" | grep -qE '^puts +2 ' || { echo "FAIL --profile: puts not counted twice"; failed=1; }

# dumpmem: bytes of blocks the interpreter handed out, rows of eight; anything else is refused.
cat >dumpmem.tcl <<'TCL'
set p [malloc 10]
set s "AB\r\nxyzw!?"
memcpy $p [strptr s] 10
dumpmem $p 10
dumpmem $p -2
foreach bad [list 0 -5 12345 [+ $p 4096] x] {
    puts "[catch {dumpmem $bad 2} r -quiet] $r"
}
puts "past the end [catch {dumpmem $p 4096} r -quiet]"
free $p
puts "freed [catch {dumpmem $p} r -quiet]"
TCL
rule=--------------------------------
want="--- Memory Dump at @0xADDR ---
Address  0  1  2  3  4  5  6  7
$rule
ADDR	41 42 0d 0a 78 79 7a 77   AB◄┘xyzw
ADDR	21 3f                     !?
$rule
--- Memory Dump at @0xADDR ---
Address  0  1  2  3  4  5  6  7
$rule
ADDR	41 42                     AB
$rule
1 dumpmem: Invalid address '0'
1 dumpmem: Invalid address '-5'
1 dumpmem: Invalid address '12345'
1 dumpmem: Invalid address 'ADDR'
1 dumpmem: Invalid address '0'
past the end 1
freed 1"
got=$(timeout 10 "$kesta" dumpmem.tcl </dev/null 2>&1 | tr -d '\r' \
    | sed -E 's/0x[0-9a-f]+/0xADDR/g; s/^[0-9a-f]{6,}\t/ADDR\t/; s/'"'"'[0-9]{6,}'"'"'/'"'"'ADDR'"'"'/')
if [[ "$got" != "$want" ]]; then
    echo "FAIL dumpmem:"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got")
    failed=1
fi

exit $failed
