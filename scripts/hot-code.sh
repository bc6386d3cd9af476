#!/usr/bin/env bash
# Writes scripts/hot-code.txt: the functions that the workloads of bench/ run, those that more
# workloads run first. The release build links the programs with lld in that order (see
# CMakeLists.txt), so the code that every script runs sits on a few pages instead of being spread
# over the whole program: the system maps code a page block at a time, and an empty script then
# maps about a megabyte less. A stale list costs memory, never correctness; run this again after
# large changes to the evaluator or the commands the workloads use.
#
#   scripts/hot-code.sh [KESTA]
#
# KESTA is the interpreter to profile (default: the release build in build-bench, made here).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
kesta="${1:-}"
command -v valgrind >/dev/null || "$root/scripts/install-deps.sh" valgrind
if [[ -z "$kesta" ]]; then
  "$root/scripts/install-deps.sh" >&2
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build-bench" --target kesta_shell >&2
  kesta="$root/build-bench/kesta"
fi
kesta="$(cd "$(dirname "$kesta")" && pwd)/$(basename "$kesta")"

source "$root/bench/cuts.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

echo 'puts ready' >"$scratch/empty.tcl"
scripts=("$scratch/empty.tcl")
for name in "${!cuts[@]}"; do
  sed "${cuts[$name]}" "$root/bench/$name.kesta.tcl" >"$scratch/$name.tcl"
  scripts+=("$scratch/$name.tcl")
done
for script in "${scripts[@]}"; do
  echo "profiling $(basename "$script" .tcl)" >&2
  (cd "$scratch" && valgrind --tool=callgrind --demangle=no --compress-strings=no \
      --callgrind-out-file="$script.out" "$kesta" "$script" >/dev/null 2>&1 </dev/null)
done

# The functions of our program each profile ran ("fn=" under "ob=" naming it; a recursive
# call's "'2" suffix dropped), counted once a profile.
for script in "${scripts[@]}"; do
  awk -v program="$kesta" '
    /^ob=/ { ours = substr($0, 4) == program }
    /^fn=/ && ours { name = substr($0, 4); sub(/\x27[0-9]+$/, "", name); print name }
  ' "$script.out" | sort -u
done | sort | uniq -c | sort -k1,1nr -k2,2 | awk '$2 !~ /^(0x|\()/ { print $2 }' >"$root/scripts/hot-code.txt"
echo "scripts/hot-code.txt: $(wc -l <"$root/scripts/hot-code.txt") functions" >&2
