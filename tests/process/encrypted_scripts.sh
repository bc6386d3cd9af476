#!/usr/bin/env bash
# Encrypted scripts: `kesta --encrypt` writes one, `source` runs it with the right password, and
# a wrong password, any changed byte or a cut file is refused with nothing of the script run.
set -u
kesta="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failed=0
fail() { echo "FAIL $*"; failed=1; }

printf 'puts "secret ran with [array item argv 1 -]"\n' >plain.tcl
printf 'pass word\n' | "$kesta" --encrypt plain.tcl s.ksx || fail "encrypt status $?"
[[ -s s.ksx && $(head -c4 s.ksx) == KSX1 ]] || fail "no KSX1 file written"
grep -q 'secret ran' s.ksx && fail "the plain text is visible in the file"
grep -q 'pass word' s.ksx && fail "the password is visible in the file"

# run SCRIPT: status, standard output, and whether standard error holds the refusal
check() { # name, want_out, want_refusal (0/1), password
    local name="$1" want_out="$2" want_refusal="$3" password="$4" out err
    out=$(timeout 30 "$kesta" -e "source s.ksx arg -password {$password}" 2>err.txt </dev/null)
    err=$(cat err.txt)
    if [[ "$out" != "$want_out" ]]; then fail "$name: stdout $(printf %q "$out")"; fi
    if [[ $want_refusal == 1 && "$err" != *"Failed to decrypt KSX file 's.ksx' (Encryption:"* ]]; then
        fail "$name: stderr $(printf %q "$err")"
    fi
    if [[ "$err$out" == *"pass word"* ]]; then fail "$name: the password was shown"; fi
}
check round_trip "secret ran with arg" 0 "pass word"
check wrong_password "" 1 "pass wore"

cp s.ksx good.ksx
size=$(stat -c %s good.ksx)
for offset in 0 5 10 30 36 $((size - 20)) $((size - 1)); do # magic, count, salt, nonce, text, tag
    cp good.ksx s.ksx
    byte=$(od -An -tu1 -j"$offset" -N1 s.ksx | tr -d ' ')
    printf "\\$(printf %o $((byte ^ 1)))" | dd of=s.ksx bs=1 seek="$offset" conv=notrunc 2>/dev/null
    check "flipped_byte_$offset" "" 1 "pass word"
done
for length in 0 20 52 $((size - 1)); do
    head -c "$length" good.ksx >s.ksx
    check "truncated_to_$length" "" 1 "pass word"
done

printf '' | "$kesta" --encrypt plain.tcl none.ksx 2>err.txt && fail "no password accepted"
[[ -e none.ksx ]] && fail "a file was written without a password"
printf '\n' | "$kesta" --encrypt plain.tcl none.ksx 2>err.txt && fail "empty password accepted"
grep -q 'empty password' err.txt || fail "empty password: $(cat err.txt)"
"$kesta" --encrypt plain.tcl 2>/dev/null; [[ $? -eq 2 ]] || fail "--encrypt without OUTPUT"

"$kesta" good.ksx >/dev/null 2>err.txt; status=$?
[[ $status -eq 1 && $(cat err.txt) == "kesta: cannot run 'good.ksx': an encrypted script (run it with source -password)" ]] ||
    fail "kesta FILE.ksx: status $status, $(cat err.txt)"

exit $failed
