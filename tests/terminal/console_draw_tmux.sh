#!/usr/bin/env bash
# Console commands on a real terminal (tmux, 80 x 30): gotoxy and textcolor place coloured text,
# box draws a frame, msgbox and input wait for keys typed into the terminal.
set -u
kesta="$1"
socket="kesta-console-test-$$"
session=console
script=$(mktemp --suffix=.tcl)
cleanup='rm -f "$script"'
. "$(dirname "$0")/../tmux_harness.sh"

cat >"$script" <<'TCL'
cls
gotoxy 10, 3
textcolor yellow blue
puts -nonewline Hello
textcolor
puts -nonewline " plain"
box 5 6 8 4 red
gotoxy 1 12
set x [console curx]
set y [console cury]
puts "at $x $y"
set answer [msgbox "Really?" Question 4]
puts "answer $answer"
puts -nonewline "name: "
set name [input 10 -var key]
newline
puts "typed <$name> key $key"
TCL

tmux_ new-session -d -s "$session" -x 80 -y 30 "'$kesta' '$script'; echo \"EXIT=\$?\"; sleep 60" \
  || { echo "tmux failed"; exit 1; }
tmux_ set-option -t "$session" status off >/dev/null

if wait_for 'at 1 12'; then
  [[ "$(cells 3 10 11)" == 'Hello plain' ]] || fail "row 3: '$(row 3)'"
  [[ -z "$(cells 3 1 9 | tr -d ' ')" ]] || fail "text before column 10 on row 3: '$(row 3)'"
  # yellow on blue, then the default colours again before " plain"
  coloured=$(screen -e | sed -n 3p)
  [[ "$coloured" == *Hello* && "$coloured" =~ (93|33;1|1;33).*Hello ]] || fail "Hello is not yellow: $coloured"
  [[ "$coloured" =~ (44|104).*Hello ]] || fail "Hello is not on blue: $coloured"
  # whole rows: the frame holds multi-byte characters
  [[ "$(row 6)" == '    ╔══════╗' ]] || fail "box top: '$(row 6)'"
  [[ "$(row 7)" == '    ║      ║' ]] || fail "box side: '$(row 7)'"
  [[ "$(row 9)" == '    ╚══════╝' ]] || fail "box bottom: '$(row 9)'"
fi
if wait_for 'Question'; then
  screen | grep -qF '[ Yes ]' || fail "no default button shown"
  tmux_ send-keys -t "$session" Tab   # to No
  sleep 0.3
  screen | grep -qF '[ No ]' || fail "Tab did not move to No"
  tmux_ send-keys -t "$session" Enter
  wait_for 'answer 7'
fi
if wait_for 'name:'; then
  tmux_ send-keys -t "$session" 'abx' BSpace 'c' Enter
  wait_for 'typed <abc> key 13'
fi
wait_for "EXIT=0" && [[ -n "${SHOW_SCREEN:-}" ]] && screen -e

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "all passed"
