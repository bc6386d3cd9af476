#!/usr/bin/env bash
# HTTP client against Python's own file server on loopback: files of a few bytes and of many
# reads come back whole, HEAD gives the header alone, a missing file gives the server's 404
# response as the result, over HTTP/1.1 and HTTP/1.0 requests alike.
set -u
kesta="$1"
dir=$(mktemp -d)
server_pid=""
cleanup() {
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

mkdir "$dir/site"
printf 'small file\n' >"$dir/site/small.txt"
seq -f 'line %06g of a larger file' 20000 >"$dir/site/large.txt"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$dir/site" >"$dir/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 400); do
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$dir/server.log" | head -n 1)
    [[ -n "$port" ]] && break
    sleep 0.05
done
[[ -n "$port" ]] || { echo "FAIL the file server did not start: $(cat "$dir/server.log")"; exit 1; }

body() { # a saved response after the blank line that ends its header
    local line
    line=$(grep -naU -m 1 $'^\r$' "$1" | cut -d: -f1)
    if [[ -n "$line" ]]; then tail -n +$((line + 1)) "$1"; else cat "$1"; fi
}
# fetch NAME ADDRESS PORT-WORD OPTIONS...: the response of http with the words, saved in $dir/NAME.
fetch() {
    local name=$1 address=$2 port_word=$3
    shift 3
    out=$("$kesta" -e "http $address $port_word r -timeout 5 $*; writefile {$dir/$name} \$r; set done ok" 2>&1)
    [[ "$out" == ok ]] || fail "$name: $out"
}

for file in small large; do
    for version in 1.1 1.0; do
        if [[ $version == 1.1 ]]; then
            fetch "$file-$version" "http://127.0.0.1:$port/$file.txt" -
        else
            fetch "$file-$version" "127.0.0.1/$file.txt" "$port" -1
        fi
        cmp -s <(body "$dir/$file-$version") "$dir/site/$file.txt" || fail "$file over $version differs"
        head -n 1 "$dir/$file-$version" | grep -q ' 200 OK' || fail "$file over $version: $(head -n 1 "$dir/$file-$version")"
    done
done
size=$(stat -c %s "$dir/site/large.txt")
fetch head "127.0.0.1:$port/large.txt" - -head
grep -q "^Content-Length: $size"$'\r$' "$dir/head" || fail "head: $(cat "$dir/head")"
[[ "$(body "$dir/head")" == "" ]] || fail "head has a body"
fetch missing "127.0.0.1:$port/missing.txt" -
head -n 1 "$dir/missing" | grep -q ' 404 ' || fail "missing: $(head -n 1 "$dir/missing")"

exit $failed
