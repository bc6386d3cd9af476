#!/usr/bin/env bash
# HTTP client against a scripted server on loopback: chunked bodies cut at every awkward place,
# declared lengths (short, long, zero, more bytes than declared), HTTP/1.0 bodies ended by the
# close, slow, stalled and silent servers, malformed answers, the request text itself, and the
# errors, none of which shows a credential.
set -u
kesta="$1"
here=$(cd "$(dirname "$0")" && pwd)
server="$here/http_server.py"
dir=$(mktemp -d)
server_pid=""
cleanup() {
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

# The server writes the bodies it will send, a port nothing listens on, and its own port last.
python3 "$server" "$dir" &
server_pid=$!
for _ in $(seq 400); do [[ -s "$dir/port" ]] && break; sleep 0.05; done
port=$(cat "$dir/port" 2>/dev/null)
[[ "$port" =~ ^[0-9]+$ ]] || { echo "FAIL the test server did not start"; exit 1; }
base="http://127.0.0.1:$port"
closed_port=$(cat "$dir/closed-port")

# run NAME SCRIPT: runs a script; its output and code in $out, the variable r written to $dir/NAME.
run() {
    local name=$1 script=$2
    rm -f "$dir/$name"
    out=$("$kesta" -e "$script; writefile {$dir/$name} \$r; set done ok" 2>&1)
}
# fetch NAME ADDRESS OPTIONS...: http with the words, the response into variable r.
fetch() {
    local name=$1 address=$2
    shift 2
    run "$name" "http $address - r -timeout 2 $*"
}
# The body of a saved response (after the blank line that ends the header).
body() {
    local line
    line=$(grep -naU -m 1 $'^\r$' "$1" | cut -d: -f1)
    if [[ -n "$line" ]]; then tail -n +$((line + 1)) "$1"; else cat "$1"; fi
}
expect_body() { # NAME EXPECTED-BODY-FILE
    if [[ ! -f "$dir/$1" ]]; then
        fail "$1: no response: $out"
    elif ! cmp -s <(body "$dir/$1") "$2"; then
        fail "$1: body differs: $(body "$dir/$1" | head -c 200)"
    fi
}
expect_text() { # NAME TEXT: the body is exactly TEXT
    printf '%s' "$2" >"$dir/expected"
    expect_body "$1" "$dir/expected"
}
expect_whole() { # NAME TEXT: the whole response is exactly TEXT
    printf '%s' "$2" >"$dir/expected"
    cmp -s "$dir/$1" "$dir/expected" || fail "$1: $(head -c 200 "$dir/$1" 2>/dev/null) $out"
}

# ---- chunked bodies: several chunks in one read, chunks across reads, every byte alone --------
small=$'Hello, chunked world!\r\n0123456789abcdef0123456789abcdef'
for scene in one-block every-byte last-split awkward; do
    fetch "chunked-$scene" "$base/chunked/$scene"
    case $scene in
    last-split) expect_text "chunked-$scene" "abc" ;;
    awkward) expect_text "chunked-$scene" "xxxxxxxxxxxxxxxxx$small" ;;
    *) expect_text "chunked-$scene" "$small" ;;
    esac
done
grep -q $'^Transfer-Encoding: chunked\r$' "$dir/chunked-one-block" || fail "chunked header not kept: $(head -c 200 "$dir/chunked-one-block")"
fetch chunked-big "$base/chunked/big"
expect_body chunked-big "$dir/big-chunked"
# A server that goes away inside a chunk: what arrived is returned.
fetch chunked-truncated "$base/chunked/truncated"
expect_text chunked-truncated "Helloonly part"
fetch chunked-malformed "$base/chunked/malformed"
[[ "$out" == *"http: Malformed chunked body from server '127.0.0.1'"* && ! -f "$dir/chunked-malformed" ]] ||
    fail "malformed chunk: $out"

# ---- declared lengths ----------------------------------------------------------------------
fetch length "$base/length"
expect_body length "$dir/body1000"
fetch length-big "$base/length/big"
expect_body length-big "$dir/body3000000"
fetch length-oversized "$base/length/oversized"
expect_text length-oversized "0123456789"
fetch length-truncated "$base/length/truncated"
expect_text length-truncated "only these"
fetch length-zero "$base/length/zero"
expect_whole length-zero $'HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n'
# HEAD: the declared length is of a body that never comes; the server keeps the connection.
fetch head "$base/head" -head
expect_whole head $'HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n'
# HTTP/1.0: the body ends when the server closes.
fetch http10 "$base/http10" -1
expect_text http10 "first part, second part"
grep -q $'^HTTP/1.0 200 OK\r$' "$dir/http10" || fail "http10 status line"

# ---- slow, stalled and silent servers --------------------------------------------------------
# Pieces 0.3 s apart under an idle limit of 1 s: the whole body, though it takes longer than 1 s.
run slow "http $base/slow - r -timeout 1"
expect_text slow "slow but steady body"
for scene in stall never; do
    start=$(date +%s%N)
    run "$scene" "http $base/$scene - r -timeout 1"
    elapsed=$((($(date +%s%N) - start) / 1000000))
    [[ "$out" == *"http: No data from server '127.0.0.1' for 1 seconds"* && ! -f "$dir/$scene" ]] ||
        fail "$scene: $out"
    ((elapsed < 5000)) || fail "$scene: the wait took $elapsed ms"
done

# ---- answers that are not HTTP, and no answer ------------------------------------------------
fetch garbage "$base/garbage"
expect_whole garbage $'this is not HTTP\nat all'
fetch nothing "$base/nothing"
[[ "$out" == *"http: Unknown Error"* ]] || fail "nothing: $out"
out=$("$kesta" -e "http $base/nothing -nocomplain" 2>&1)
[[ -z "$out" ]] || fail "nothing -nocomplain printed: $out"

# ---- the request as the server saw it --------------------------------------------------------
agent='User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.1.22) Gecko/20090605 SeaMonkey/2.0.12'
request_case() { # NAME WORDS EXPECTED-REQUEST
    run "$1" "$2"
    expect_text "$1" "$3"
}
request_case plain "http $base/echo?a=1&b=2 - r" $'GET /echo?a=1&b=2 HTTP/1.1\r\nHost: 127.0.0.1\r\n'"$agent"$'\r\n\r\n'
request_case no-path "http HTTP://127.0.0.1 $port r" $'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n'"$agent"$'\r\n\r\n'
request_case no-scheme "http 127.0.0.1:$closed_port/echo $port r" \
    $'GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n'"$agent"$'\r\n\r\n'
request_case http10 "http $base/echo - r -1" $'GET /echo HTTP/1.0\r\n\r\n'
request_case user-password "http $base/echo - r -u bob -p secret" \
    $'GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n'"$agent"$'\r\nAuthorization: Basic Ym9iOnNlY3JldA==\r\n\r\n'
request_case user-only "http $base/echo - r -u bob -p {}" \
    $'GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n'"$agent"$'\r\nAuthorization: Basic Ym9i\r\n\r\n'
request_case user-in-address "http http://bob:s%40cret@127.0.0.1:$port/echo - r" \
    $'GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n'"$agent"$'\r\nAuthorization: Basic Ym9iOnNAY3JldA==\r\n\r\n'
request_case http10-user "http $base/echo - r -1 -u bob -p secret" \
    $'GET /echo HTTP/1.0\r\nAuthorization: Basic Ym9iOnNlY3JldA==\r\n\r\n'
request_case dash-fourth-word "set r [http $base/echo - -1]" $'GET /echo HTTP/1.0\r\n\r\n'
request_case trailing-newline "set r [http [unescape {$base/echo\\r\\n}] -1]" $'GET /echo HTTP/1.0\r\n\r\n'
# The result itself when no variable is named; empty with one.
run result "set r [http $base/length/oversized]"
expect_text result "0123456789"
run var-result "set r \"<[http $base/length/oversized - v]> [string length \$v]\""
[[ "$(cat "$dir/var-result" 2>/dev/null)" == "<> 49" ]] || fail "variable result: $(cat "$dir/var-result" 2>/dev/null) $out"

# ---- errors (each case: the script, then the text the output must hold) -----------------------
error_cases=(
    "http https://127.0.0.1/|http: https is not supported"
    "http FTP://127.0.0.1/|http: ftp is not supported"
    "http 127.0.0.1:$closed_port/|http: Unable to connect to server '127.0.0.1'"
    "http 127.0.0.1 $closed_port|http: Unable to connect to server '127.0.0.1'"
    "http 127.0.0.1 70000|http: Invalid port '70000'"
    "http 127.0.0.1:99999/|http: Invalid port '99999'"
    "http $base/ -timeout 0|http: Invalid timeout '0' (seconds above 0, at most 86400)"
    "http $base/ -u|http: Option -u needs a value"
    "http $base/ -verbose|http: Unknown option '-verbose'"
    "http $base/ - r extra|http: Unexpected argument 4"
    "http [unescape {$base/echo\\r\\nX-Injected: 1}]|http: Invalid character in address"
    "http http://[string repeat a 300]/|http: Host name longer than 256 characters"
    "http|Wrong number of args (1) for 'http'"
)
for case in "${error_cases[@]}"; do
    script=${case%%|*}
    expected=${case#*|}
    out=$("$kesta" -e "$script" 2>&1)
    [[ "$out" == *"$expected"* ]] || fail "error case '$script': $out"
done
# -nocomplain: code 1 and nothing shown.
out=$("$kesta" -e "list [catch {http https://127.0.0.1/ -nocomplain} m] \$m" 2>&1)
[[ "$out" == "1 {http: https is not supported}" ]] || fail "https -nocomplain: $out"
out=$("$kesta" -e "http https://127.0.0.1/ -nocomplain" 2>&1)
[[ -z "$out" ]] || fail "https -nocomplain printed: $out"

# ---- credentials stay out of messages and the stack trace ------------------------------------
for script in \
    "option stacktrace on; proc get {} {http https://bob:hunter2@127.0.0.1/ -u alice -p hunter3}; get" \
    "option stacktrace on; http http://bob:hunter2@127.0.0.1:$closed_port/ -u alice -p hunter3" \
    "option stacktrace on; http http://bob:hunter2@127.0.0.1:$closed_port/ -u alice -p hunter3 -timeout x"; do
    out=$("$kesta" -e "$script" 2>&1)
    [[ "$out" == *"http: "* ]] || fail "no error shown: $out"
    [[ "$out" == *"***"* ]] || fail "no masked stack trace: $out"
    [[ "$out" != *hunter* && "$out" != *alice* && "$out" != *bob* ]] || fail "credentials shown: $out"
done

exit $failed
