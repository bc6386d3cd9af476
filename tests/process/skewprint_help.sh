#!/usr/bin/env bash
# skewprint /? with standard output not a terminal: the pager prints plain lines, and with
# standard input at its end every key wait reads Escape.
set -u
skewprint="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

title='   skewprint - Embedded Kesta Tcl Demo - v1.00 - 10th December 2019   '
body=(
  ''
  ' Uses an embedded Kesta Tcl interpreter to take a natural expression or Tcl'
  ' command line argument and print the result, diagnonally on the screen'
  ' This program links statically to Kesta Tcl runtime LIB v1.00'
  ''
  ' If no argument is given a random expression will be generated'
  ''
  ' Syntax:  skewprint.exe ?tcl-expression? ?/switches?'
  ''
  ' Command Line Switches'
  ' ---------------------'
  ' /NP      No Macro Preprocessor'
  ' /ECHO    Echo the embedded Tcl source'
  ' /Q       Quiet mode'
  ''
  ' Errorlevel Returns'
  ' ------------------'
  '   0      Success'
  '   1      Too many command line arguments'
  ' 255      An unhandled error occurred'
  ''
  ''
  ' Tested On'
  ' ---------'
  ' Windows NT 4.0, Windows 2000 Pro, Windows XP 32/64, Windows 7, Server 2008'
  ' Server 2012R2, ReactOS, Windows XP Mode VM, QEMU, VirtualBox'
  ''
  ''
  ''
)
more='-- More (PgUp, PgDn, Home, End, Esc quits) --'
end='-- End - ESC to Close --'

# The first page: the title bar padded to 79 columns, 21 lines (a page is 24 - 2 lines), then
# the More prompt; Escape erases it.
first_page() {
  printf '%-79s\n' "$title"
  printf '%s\n' "${body[@]:0:21}"
  printf '%s\r\n\r\r\r' "$more"
}
# Any key at the More prompt goes on to the end; Escape at the End prompt closes.
whole_text() {
  printf '%-79s\n' "$title"
  printf '%s\n' "${body[@]:0:21}"
  printf '%s\r\n\r' "$more"
  printf '%s\n' "${body[@]:21}"
  printf '%s\r\r' "$end"
}

check() { # name, function printing the expected output, stdin, words...
  local name="$1" expected input="$3"
  expected=$("$2"; echo "exit 0")
  shift 3
  local actual
  actual=$(printf '%b' "$input" | "$skewprint" "$@"; echo "exit $?")
  if [[ "$actual" != "$expected" ]]; then
    fail "$name"
    diff <(printf '%s' "$expected" | od -c) <(printf '%s' "$actual" | od -c) | head -20
  fi
}

check "/? at end of input" first_page '' '/?'
check "/h never evaluates what follows" first_page '' '/h' '[exit 9]'
check "/H" first_page '' '/H'
check "space, then end of input" whole_text ' ' '/?'
check "PgDn, then end of input" whole_text '\x1b[6~' '/?'
check "Escape at once" first_page '\x1b' '/?'

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "all passed"
