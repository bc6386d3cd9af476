#!/usr/bin/env bash
# The interactive shell on a real terminal (tmux): a line edited with the arrow keys, a line
# recalled from the history, a command name completed with Tab, and the history kept in its
# file for the next session.
set -u
kesta="$1"
socket="kesta-shell-test-$$"
session=shell
dir=$(mktemp -d)
cleanup='rm -rf "$dir"'
. "$(dirname "$0")/../tmux_harness.sh"
count() { screen | grep -cF -- "$1"; }
keys() { tmux_ send-keys -t "$session" "$@"; sleep 0.2; }

start() {
  tmux_ new-session -d -s "$session" -x 80 -y 30 -c "$dir" \
    "HOME='$dir' KESTA_HISTORY='$dir/history' '$kesta'; echo \"EXIT=\$?\"; sleep 60" \
    || { echo "tmux failed"; exit 1; }
  tmux_ set-option -t "$session" status off >/dev/null
}

start
user=$(id -un)
if wait_for "$user@ "; then
  # an edit in the middle of the line
  keys -l 'puts wrld'
  keys Left Left Left
  keys -l 'o'
  keys Enter
  wait_for 'world' && wait_for '[0:ok]'
  [[ $(count 'world') -eq 2 ]] || fail "the edited line: $(screen)" # the echoed line and the output
  # the line before, recalled
  keys Up
  keys Enter
  for _ in $(seq 1 50); do (($(count 'world') >= 4)) && break; sleep 0.1; done
  [[ $(count 'world') -eq 4 ]] || fail "Up did not recall the line: $(screen)"
  # a command name completed inside brackets
  keys -l 'puts [unesc'
  keys Tab
  keys -l 'abc]' # the completion ends with a space
  keys Enter
  wait_for 'puts [unescape abc]'
  for _ in $(seq 1 50); do screen | grep -qx 'abc' && break; sleep 0.1; done
  screen | grep -qx 'abc' || fail "completion: $(screen)"
  keys -l 'exit 4'
  keys Enter
  wait_for 'EXIT=4'
fi
[[ -f "$dir/history" ]] || fail "no history file"
[[ "$(stat -c %a "$dir/history" 2>/dev/null)" == 600 ]] || fail "the history file may be read by others"
tmux_ kill-session -t "$session" 2>/dev/null

# a new session recalls what the last one typed
start
if wait_for "$user@ "; then
  keys Up Up
  keys Enter
  for _ in $(seq 1 50); do screen | grep -qx 'abc' && break; sleep 0.1; done
  screen | grep -qx 'abc' || fail "the history was not kept: $(screen)"
  keys C-d
  wait_for 'EXIT=0'
fi
[[ -n "${SHOW_SCREEN:-}" ]] && screen -e

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "all passed"
