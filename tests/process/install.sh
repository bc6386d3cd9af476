#!/usr/bin/env bash
# Installing: cmake --install puts the programs, the help file and the manual page in their
# places, and the installed kesta finds its help file from any folder; cpack makes a Debian
# package holding the same files.
set -u
kesta="$1"
build=$(cd "$(dirname "$kesta")" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$dir/usr" >"$dir/install.log" 2>&1 || { cat "$dir/install.log"; exit 1; }
expected=(bin/kesta bin/skewprint share/man/man1/kesta.1)
[[ -f "$source/docs/kesta.man" ]] && expected+=(share/kesta/kesta.man)
if [[ -d "$source/include" ]]; then
    while IFS= read -r header; do expected+=("include/${header#"$source/include/"}"); done \
        < <(find "$source/include" -type f)
fi
for file in "${expected[@]}"; do
    [[ -f "$dir/usr/$file" ]] || fail "not installed: $file"
done
[[ -x "$dir/usr/bin/kesta" ]] || fail "kesta is not executable"

# The help file is found from the program's folder, wherever the current folder is.
if [[ -f "$source/docs/kesta.man" ]]; then
    topic=$(sed -n '1s/^\.//p' "$source/docs/kesta.man")
    out=$(cd / && "$dir/usr/bin/kesta" -e "help $topic" </dev/null 2>&1)
    [[ "$out" != *"not found"* && -n "$out" ]] || fail "installed help for '$topic': $out"
fi

if command -v dpkg-deb >/dev/null; then
    (cd "$build" && cpack -G DEB -B "$dir/package" >"$dir/cpack.log" 2>&1) || { cat "$dir/cpack.log"; exit 1; }
    deb=$(ls "$dir"/package/*.deb 2>/dev/null | head -1)
    if [[ -z "$deb" ]]; then
        fail "cpack made no package"
    else
        listing=$(dpkg-deb -c "$deb")
        for file in "${expected[@]}"; do
            [[ "$listing" == *"./usr/$file"* ]] || fail "not in the package: $file"
        done
        [[ "$(dpkg-deb -f "$deb" Package)" == kesta ]] || fail "package name"
    fi
fi

if ((failed)); then exit 1; fi
echo "all passed"
