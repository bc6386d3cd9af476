#!/usr/bin/env bash
# Runs the script test suite against the Windows build under wine64: every
# tests/scripts/<family>/<name>.tcl, and the plug-in script with the sample plug-in built as a DLL,
# the same way the Linux runner does (in the script's folder, standard input empty, the output
# with carriage returns dropped and a line "exit N" added). Each is compared with <name>.win.out
# where behaviour differs on Windows, else with <name>.out.
# Usage: tests/run-windows.sh [build folder] [name pattern]   (defaults: build-win, all)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-win}" && pwd)"
pattern="${2:-}"
kesta="$build/kesta.exe"
if [[ ! -x "$kesta" ]]; then echo "no $kesta: run scripts/build-windows.sh first" >&2; exit 1; fi

# Tests that need what only the Linux build has, each with the reason.
declare -A skipped=(
)

# Debian's wine64 package keeps its loader out of the PATH.
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
export wine
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer prompts
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "preparing the wine prefix in $WINEPREFIX" >&2
  "$wine" wineboot --init >/dev/null 2>&1
  # Paths the system makes up hold backslashes, which commands that read escapes in their words
  # would take apart; a temporary folder written with "/" keeps the tests' temporary files whole.
  for name in TEMP TMP; do
    "$wine" reg add 'HKCU\Environment' /v "$name" /d 'C:/windows/temp' /f >/dev/null 2>&1
  done
fi
"$wineserver" -p 2>/dev/null # one server for every test

results="$(mktemp -d)"
trap '"$wineserver" -k 2>/dev/null; rm -rf "$results"' EXIT

# One test: writes "pass NAME", "fail NAME" or "skip NAME" and the diff to its result file.
run_one() {
  local script="$1" name="$2" result="$results/${2//\//_}"
  local expected="${script%.tcl}.win.out"
  [[ -f "$expected" ]] || expected="${script%.tcl}.out"
  local actual="$result.actual"
  (cd "$(dirname "$script")" && timeout 180 "$wine" "$kesta" "$(basename "$script")" </dev/null >"$actual" 2>&1
   status=$?
   if [[ -s "$actual" && $(tail -c1 "$actual" | od -An -c | tr -d ' ') != '\n' ]]; then echo >>"$actual"; fi
   echo "exit $status" >>"$actual")
  if diff -u <(tr -d '\r' <"$expected") <(tr -d '\r' <"$actual") >"$result.diff"; then
    echo "pass $name" >"$result"
  else
    echo "fail $name" >"$result"
  fi
}
export -f run_one
export kesta results

list="$results/list"
: >"$list"
for script in "$root"/tests/scripts/*/*.tcl; do
  name="${script#"$root"/tests/scripts/}"
  name="${name%.tcl}"
  [[ -n "$pattern" && ! "$name" =~ $pattern ]] && continue
  if [[ -n "${skipped[$name]:-}" ]]; then
    echo "skip $name: ${skipped[$name]}"
    echo "skip $name" >"$results/${name//\//_}"
    continue
  fi
  printf '%s\t%s\n' "$script" "$name" >>"$list"
done
if [[ -f "$build/sample_plugin.dll" && ( -z "$pattern" || "loading/plugin" =~ $pattern ) ]]; then
  printf '%s\t%s\n' "$root/tests/plugin/plugin.tcl" "loading/plugin" >>"$list"
fi
export KESTA_PLUGIN_DIR="$build"

jobs="${KESTA_JOBS:-$(nproc)}"
tr '\t' '\n' <"$list" | xargs -d '\n' -n 2 -P "$jobs" bash -c 'run_one "$0" "$1"'

passed=0 failed=0 skips=0
for result in "$results"/*; do
  [[ "$result" == *.actual || "$result" == *.diff || "$result" == "$list" ]] && continue
  read -r verdict name <"$result"
  case "$verdict" in
    pass) passed=$((passed + 1)) ;;
    skip) skips=$((skips + 1)) ;;
    fail) failed=$((failed + 1)); echo "FAILED: $name"; cat "$result.diff" ;;
  esac
done
# The console itself: wine's console on a tmux terminal.
if [[ -z "$pattern" ]] && command -v tmux >/dev/null; then
  if "$root/tests/windows/console_wine.sh" "$wine" "$kesta"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)); echo "FAILED: windows/console_wine"
  fi
fi
echo "$passed passed, $failed failed, $skips skipped"
((failed == 0))
