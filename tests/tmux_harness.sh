# Shared by the tests that drive a program on a tmux terminal; sourced after setting `socket`
# (the tmux server's name), `session`, and optionally `cleanup` (a command run at exit) and
# `wait_tenths` (how long wait_for polls, in tenths of a second; 100 unless set).
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; eval "${cleanup:-}"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

screen() { tmux_ capture-pane -p -t "$session" "$@"; }
# Polls the screen until it shows the text.
wait_for() {
  for _ in $(seq 1 "${wait_tenths:-100}"); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for '$1'; the screen:"
  screen
  return 1
}
row() { screen | sed -n "$1p"; }
cells() { row "$1" | awk -v from="$2" -v n="$3" '{ printf "%s", substr($0 "                                        ", from, n) }'; }
