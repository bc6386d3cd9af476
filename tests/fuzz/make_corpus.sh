#!/usr/bin/env bash
# Builds the fuzzer's seed corpus: every script test, one file each, in DIR (default
# build-fuzz/corpus).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir="${1:-$root/build-fuzz/corpus}"
mkdir -p "$dir"
find "$root/tests/scripts" -name '*.tcl' | while read -r script; do
  name="${script#"$root/tests/scripts/"}"
  cp "$script" "$dir/${name//\//_}"
done
echo "$(find "$dir" -type f | wc -l) seeds in $dir"
