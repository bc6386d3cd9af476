#!/usr/bin/env bash
# The step prompt in a real terminal (tmux, 80 x 24): keys are read without echo and without
# Enter; w shows the watched variable above the prompt, n runs one command, v lists the
# variables, r runs on to the end; q at a later halt stops the script.
set -u
kesta="$1"
socket="kesta-debug-test-$$"
session=step
script=$(mktemp --suffix=.tcl)
cleanup='rm -f "$script"'
. "$(dirname "$0")/../tmux_harness.sh"

cat >"$script" <<'TCL'
option breakpoint on
set counter 7
watch add counter
watch off
halt
set counter 8
puts "counter is $counter"
puts "first part done"
halt
puts "never printed"
TCL

tmux_ new-session -d -s "$session" -x 80 -y 24 "'$kesta' '$script'; echo \"EXIT=\$?\"; sleep 60" \
  || { echo "tmux failed"; exit 1; }
tmux_ set-option -t "$session" status off >/dev/null

if wait_for 'Info Next Trace Resume Vars Watch(OFF) Quit'; then
  screen | grep -qF '[set]' || fail "the prompt does not name set: $(screen)"
  # yellow background behind the counter, white on blue behind the command name
  coloured=$(screen -e | grep -F 'Next')
  [[ "$coloured" =~ (43|103).*Next ]] || fail "the prompt is not on yellow: $coloured"
  [[ "$coloured" =~ (44|104).*set ]] || fail "the command is not on blue: $coloured"
  tmux_ send-keys -t "$session" w
  wait_for "Watch: 'counter'->'7'"
  wait_for 'Watch(ON)  Quit'
  tmux_ send-keys -t "$session" n
  wait_for "Watch: 'counter'->'8'"
  screen | grep -qF '[puts]' || fail "the prompt did not move on to puts: $(screen)"
  tmux_ send-keys -t "$session" v
  wait_for 'Defined variables at level 0'
  screen | grep -qE '^integer +counter +8\.\.\.' || fail "vars did not list counter: $(screen)"
  tmux_ send-keys -t "$session" r
  wait_for 'first part done'
  screen | grep -qF 'counter is 8' || fail "the script did not run on: $(screen)"
fi
# the second halt stops before the last puts
if wait_for 'Next [puts]'; then
  tmux_ send-keys -t "$session" q
  wait_for 'EXIT=1'
  screen | grep -qF 'never printed' && fail "q did not stop the script"
fi

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "all passed"
