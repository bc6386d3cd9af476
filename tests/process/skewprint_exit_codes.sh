#!/usr/bin/env bash
# skewprint's exit codes: 0 whatever the script did, 1 for a 101st parameter, 3 for a fault.
set -u
skewprint="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

words() { seq 1 "$1"; }

# 100 parameters are accepted.
out=$("$skewprint" /echo $(words 100) </dev/null)
status=$?
[[ $status == 0 ]] || fail "100 parameters: exit $status"
[[ "$out" == *"set arg \"$(words 100 | tr '\n' ' ' | sed 's/ $//')\""* ]] || fail "100 parameters: argument text"

# The 101st ends the run at once, even with switches after it.
expected='Too many parameters : use skewprint /? for help'
for extra in "" "/?" "/echo"; do
  out=$("$skewprint" $(words 101) $extra </dev/null)
  status=$?
  [[ $status == 1 ]] || fail "101 parameters $extra: exit $status"
  [[ "$out" == "$expected" ]] || fail "101 parameters $extra: printed '$out'"
done
# Switches do not count as parameters.
"$skewprint" /echo /q /np $(words 100) /debug </dev/null >/dev/null
status=$?
[[ $status == 0 ]] || fail "100 parameters and switches: exit $status"

# The script's own fate does not change the exit code.
out=$("$skewprint" 1+2 </dev/null)
status=$?
[[ $status == 0 ]] || fail "1+2: exit $status"
[[ "$out" == *"Answer: '1+2' = '3"* ]] || fail "1+2: no answer line in: $out"
"$skewprint" '[error boom]' </dev/null >/dev/null 2>&1
status=$?
[[ $status == 0 ]] || fail "a script error: exit $status"

# Evaluation runs on a stack deep enough for procedures nested thousands deep.
out=$("$skewprint" '[proc f {n} {if {> $n 0} {return [+ 1 [f [- $n 1]]]}; return 0}][f 4900]' </dev/null)
status=$?
[[ $status == 0 ]] || fail "deep recursion: exit $status"
[[ "$out" == *"Answer: '4900' = '4900"* ]] || fail "deep recursion: no answer line in: ${out: -200}"

# A processor fault during evaluation is reported and ends with 3.
out_file=$(mktemp)
trap 'rm -f "$out_file"' EXIT
"$skewprint" '[while 1 {}]' </dev/null >"$out_file" 2>&1 &
pid=$!
sleep 2 # well inside the endless loop
kill -SEGV "$pid" 2>/dev/null
wait "$pid"
status=$?
[[ $status == 3 ]] || fail "fault: exit $status"
grep -q '^Exception occurred near line [0-9-]*$' "$out_file" || fail "fault: report missing: $(cat "$out_file")"

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "all passed"
