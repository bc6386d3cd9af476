#!/usr/bin/env bash
# skewprint /ECHO prints the assembled script (after the screen clear, which writes nothing
# when standard output is not a terminal) and ends with 0 without evaluating it.
set -u
skewprint="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

run() { # words... -> $out (the bytes, trailing line ends kept), $status
  out=$("$skewprint" "$@" </dev/null; s=$?; echo x; exit $s)
  status=$?
  out="${out%x}"
}
contains() { # name, text
  if [[ "$out" != *"$2"* ]]; then fail "$1: missing $(printf '%q' "$2")"; fi
}

# Without the preprocessor the script is the four fragments and the argument, byte for byte:
# 1754 bytes of preamble, CR LF line ends, a line end of its own at the very end.
run /echo /np 1+2
[[ $status == 0 ]] || fail "/echo /np exit $status"
[[ ${#out} == 2679 ]] || fail "/echo /np printed ${#out} bytes, not 2679"
[[ "$out" == $'\r\n#puts "Line: "#__LINE__\r\noption breakpoint on\r\noption stacktrace on\r\nset num(0,0) "/\\\\ "\r\n'* ]] \
  || fail "/echo /np: preamble start"
contains "/echo /np" $'\t\t\tputs $::num($val,2)\r\n\t\t}\r\n\t}\r\n\ttextcolor\r\n}\r\n\r\n\r\nset arg "1+2"\r\n\r\n#cls\r\ngotoxy 10 5\r\n'
[[ "$out" == *$'puts "Answer: \'$arg\' = \'$answer\'"\r\n\n' ]] || fail "/echo /np: script end"

# The words are joined by spaces; switches anywhere are taken out; nothing is escaped.
run /ECHO /np 2 + 3
contains "2 + 3" $'\r\nset arg "2 + 3"\r\n'
run /q /np 1+1 /debug /Echo
contains "switches among words" $'\r\nset arg "1+1"\r\n'
run /echo /np '[set' 'x]' '$y'
contains "no escaping" $'\r\nset arg "[set x] $y"\r\n'
run /echo /np /x
contains "a word that begins with a slash" $'\r\nset arg "/x"\r\n'
run /echo /np 0x10
contains "/np leaves literals as written" $'\r\nset arg "0x10"\r\n'

# No argument: the default fragment, which reads an argv array that does not exist.
run /echo /np
contains "default argument" $'\r\nset arg [array item argv 1 -nocomplain]\r\n\r\n#cls\r\n'

# With the preprocessor the script is still echoed, and the argument survives.
run /echo 1+2
[[ $status == 0 ]] || fail "/echo exit $status"
contains "/echo" 'set arg "1+2"'

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "all passed"
