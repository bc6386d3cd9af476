#!/usr/bin/env bash
# The Windows console under wine (its console on a tmux terminal, 80 x 30): gotoxy and textcolor
# through the console API, the cursor read back, keys with getch's codes, and the screen model
# read back with clipboard gettext. Given the wine loader and kesta.exe; WINEPREFIX set.
set -u
wine="$1"
kesta="$2"
socket="kesta-wine-console-$$"
session=console
script=$(mktemp --suffix=.tcl)
cleanup='rm -f "$script"'
wait_tenths=300
. "$(dirname "$0")/../tmux_harness.sh"

cat >"$script" <<'TCL'
cls
gotoxy 10 3
textcolor yellow blue
puts -nonewline Hello
textcolor
puts -nonewline " plain"
gotoxy 1 8
set x [console curx]
set y [console cury]
puts "at $x $y"
set keys {}
for {set i 0} {< $i 3} {incr i} { lappend keys [scan [getkey] %c] }
puts "keys $keys"
set text [clipboard gettext]
puts "readback [string match {*Hello plain*} $text] [string match {*at 1 8*} $text]"
TCL

tmux_ new-session -d -s "$session" -x 80 -y 30 "'$wine' '$kesta' '$script'; echo \"EXIT=\$?\"; sleep 60" \
  || { echo "tmux failed"; exit 1; }
tmux_ set-option -t "$session" status off >/dev/null

if wait_for 'at 1 8'; then
  [[ "$(row 3)" == '         Hello plain' ]] || fail "row 3: '$(row 3)'"
  coloured=$(screen -e | sed -n 3p)
  [[ "$coloured" =~ (93|33;1|1;33).*Hello ]] || fail "Hello is not yellow: $coloured"
  [[ "$coloured" =~ (44|104).*Hello ]] || fail "Hello is not on blue: $coloured"
  tmux_ send-keys -t "$session" Up
  sleep 0.5
  tmux_ send-keys -t "$session" a
  wait_for 'keys -32 72 97' # Up is 224 then 72 (scan reads the 224 byte as signed)
  wait_for 'readback 1 1'
fi
wait_for "EXIT=0"
if ((failures)); then echo "$failures failed"; exit 1; fi
echo "console under wine: all passed"
