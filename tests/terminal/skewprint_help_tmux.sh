#!/usr/bin/env bash
# skewprint /? in a real terminal (tmux, 80 x 24): the title bar in bright white on red, the
# More prompt, PgDn to the End prompt, Escape to close; the terminal title becomes "Kesta".
set -u
skewprint="$2"
socket="kesta-test-$$"
session=help
. "$(dirname "$0")/../tmux_harness.sh"

tmux_ new-session -d -s "$session" -x 80 -y 24 \
  "'$skewprint' /?; echo \"EXIT=\$?\"; sleep 60" || { echo "tmux failed"; exit 1; }
tmux_ set-option -t "$session" status off >/dev/null

if wait_for '-- More (PgUp, PgDn, Home, End, Esc quits) --'; then
  [[ "$(row 1)" == '   skewprint - Embedded Kesta Tcl Demo - v1.00 - 10th December 2019' ]] || fail "title row: '$(row 1)'"
  [[ "$(row 23)" == '-- More (PgUp, PgDn, Home, End, Esc quits) --' ]] || fail "prompt row: '$(row 23)'"
  [[ "$(row 22)" == '' && "$(row 21)" == ' 255      An unhandled error occurred' ]] || fail "last line of the page: '$(row 21)'"
  # The bar is coloured: bright white (97) on red (41), as tmux reports the cell colours.
  first=$(screen -e | sed -n 1p)
  [[ "$first" == *97* && "$first" == *41m* ]] || fail "title colours: $(printf '%q' "$first")"
  second=$(screen -e | sed -n 3p)
  [[ "$second" != *41m* ]] || fail "colour not reset after the bar"
fi

tmux_ send-keys -t "$session" NPage
if wait_for '-- End - ESC to Close --'; then
  [[ "$(row 2)" == ' Tested On' ]] || fail "after PgDn, row 2: '$(row 2)'"
  [[ "$(row 9)" == '-- End - ESC to Close --' ]] || fail "End prompt row: '$(row 9)'"
  screen | grep -qF 'Uses an embedded' && fail "PgDn did not clear the screen"
fi

tmux_ send-keys -t "$session" Escape
if wait_for 'EXIT=0'; then
  screen | grep -qF -- '-- End - ESC to Close --' && fail "End prompt not erased"
  title=$(tmux_ display-message -p -t "$session" '#{pane_title}')
  [[ "$title" == Kesta ]] || fail "terminal title '$title'"
fi

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "all passed"
