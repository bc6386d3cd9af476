# Cutting and trimming: len, index, lastchar, left, right, mids, mid, setat, slice, trim,
# trimprefix, trimsuffix, unwrap, concat, chomp, tab, empty, makestr.
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

case len-1.1 {len hello}
case len-1.2 {len ""}
case index-1.1 {index hello 1}
case index-1.2 {index hello 9}
case index-1.3 {index hello -2}
set word world
case index-1.4 {index word 0 -var}
case lastchar-1.1 {lastchar abc}
case lastchar-1.2 {lastchar ""}

case left-1.1 {left abcdef 3}
case left-1.2 {left abcdef 0}
case left-1.3 {left abcdef 99}
case left-1.4 {left word 2 -var}
case right-1.1 {right abcdef 2}
case right-1.2 {right abcdef -1}
case right-1.3 {right abcdef 99}
case right-1.4 {right word 2 -var}

case mids-1.1 {mids abcdef 2 3}
case mids-1.2 {mids abcdef 3}
case mids-1.3 {mids abcdef 0 2}
case mids-1.4 {mids abcdef 5 99}
case mids-1.5 {mids abcdef 2 -4}
case mids-1.6 {mids abcdef 7}
case mids-1.7 {mids abcdef -1}
case mids-1.8 {mids "" 1}
case mids-1.9 {mids word 2 2 -var}

set s hello
case mid-1.1 {mid s XY 2}
case mid-1.2 {set s}
case mid-1.3 {mid s ABCDEFG 4}
case mid-1.4 {set s}
case mid-1.5 {mid s Q 0}
case mid-1.6 {mid s xyz 1 1}
case mid-1.7 {set s}
case mid-1.8 {mid s Z 6}
case mid-1.9 {mid nosuch Z 1}
const fixed abc
case mid-2.1 {mid fixed Z 1}

case setat-1.1 {setat sa abcdef 2 3}
case setat-1.2 {set sa}
case setat-1.3 {setat sa abcdef 5 99}
case setat-1.4 {setat sa abcdef 2 0}
case setat-1.5 {setat sb(k) abcdef 1 2}
case setat-1.6 {set sb(k)}
case setat-1.7 {setat sa abc 1}

case slice-1.1 {slice "abcdefghij
klmnopqrst" 3 6}
case slice-1.2 {slice "  ab  cd  ef" 4 8}
case slice-1.3 {slice abcdef 4 2}
case slice-1.4 {slice abc}
case slice-1.5 {slice "ab c  de" 4 9}

case trim-1.1 {trim "  a b  "}
case trim-1.2 {trim xxaxx x}
case trim-1.3 {trim "x  a  x" x}
case trim-1.4 {trim ""}
set padded "  pad  "
case trim-2.1 {trim padded -var}
case trim-2.2 {set padded}
case trim-2.3 {trim nosuch -var}

set p abcdef
case trimprefix-1.1 {trimprefix p ab}
case trimprefix-1.2 {set p}
case trimprefix-1.3 {trimprefix p zz}
case trimprefix-1.4 {trimprefix p CD -nocase}
case trimprefix-1.5 {set p}
case trimprefix-1.6 {trimprefix nosuch a}
set p abcdef
case trimsuffix-1.1 {trimsuffix p ef}
case trimsuffix-1.2 {trimsuffix p ""}
case trimsuffix-1.3 {trimsuffix p CD -nocase}
case trimsuffix-1.4 {set p}
case trimsuffix-1.5 {trimsuffix p zz}

case unwrap-1.1 {unwrap { {abc} }}
case unwrap-1.2 {unwrap {{a} {b}}}
case unwrap-1.3 {unwrap abc}
case unwrap-1.4 {unwrap "{abc"}

case concat-1.1 {concat "  a " "b  " c}
case concat-1.2 {concat}
case concat-1.3 {concat "a b" " c "}

set line "  first second third"
case chomp-1.1 {chomp line}
case chomp-1.2 {set line}
case chomp-1.3 {chomp line}
case chomp-1.4 {chomp line}
case chomp-1.5 {set line}
case chomp-1.6 {chomp line}
set line abcdef
case chomp-2.1 {chomp line 2}
case chomp-2.2 {chomp line 2 -leave}
case chomp-2.3 {set line}
case chomp-2.4 {chomp line -1}
case chomp-2.5 {set line}
case chomp-2.6 {chomp nosuch}
case chomp-2.7 {chomp fixed}

case tab-1.1 {string length [tab 3]}
case tab-1.2 {string length [tab 0]}
case tab-1.3 {string length [tab]}
case empty-1.1 {empty}
case makestr-1.1 {makestr 5 x}
case makestr-1.2 {makestr 3}
case makestr-1.3 {makestr 0 ab}
case makestr-1.4 {makestr 4 -- made}
case makestr-1.5 {set made}
case makestr-1.6 {makestr 4 nul}
