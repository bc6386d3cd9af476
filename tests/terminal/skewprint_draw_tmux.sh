#!/usr/bin/env bash
# skewprint 1+2 in a real terminal (tmux, 80 x 40): the screen is cleared, the answer is drawn
# diagonally in yellow glyphs from column 12, row 5 down, and the answer line follows.
set -u
skewprint="$2"
socket="kesta-test-$$"
session=draw
. "$(dirname "$0")/../tmux_harness.sh"

tmux_ new-session -d -s "$session" -x 80 -y 40 \
  "echo 'left over from before'; '$skewprint' 1+2; echo \"EXIT=\$?\"; sleep 60" || { echo "tmux failed"; exit 1; }
tmux_ set-option -t "$session" status off >/dev/null

if wait_for 'EXIT=0'; then
  screen | grep -qF 'left over from before' && fail "the screen was not cleared"
  answer_row=$(screen | grep -n "^Answer: '1+2' = '" | cut -d: -f1)
  answer=$(screen | sed -n "${answer_row}p" | sed "s/^Answer: '1+2' = '\(.*\)'$/\1/")
  length=${#answer}
  # Two rows per character from row 7; the glyphs end on row 5 + 2 * length + 2; puts ends
  # that row, then two line breaks.
  [[ $answer_row == $((5 + 2 * length + 5)) ]] || fail "answer '$answer' on row $answer_row"
  # The first character is drawn lowest and leftmost, at column 12.
  [[ "${answer:0:1}" == 3 ]] || fail "answer '$answer'"
  first=$((5 + 2 * length))
  [[ "$(cells $first 12 3)" == '/\ ' ]] || fail "glyph row 0: '$(cells $first 12 3)'"
  [[ "$(cells $((first + 1)) 12 3)" == ' /\' ]] || fail "glyph row 1: '$(cells $((first + 1)) 12 3)'"
  [[ "$(cells $((first + 2)) 12 3)" == '  /' ]] || fail "glyph row 2: '$(cells $((first + 2)) 12 3)'"
  # The last character is highest and rightmost: two rows below the start, in yellow (93).
  [[ "$(screen -e | sed -n 7p)" == *93m* ]] || fail "no yellow on row 7: $(screen -e | sed -n 7p)"
  [[ -z "$(row 1)$(row 6)" ]] || fail "rows above the drawing are not empty"
fi

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "all passed"
