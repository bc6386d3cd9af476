# Words at the edges of the integer range, counts no memory can meet and nesting without end:
# each gives a result or a report, and the script goes on.
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

# Indexes: a last index past the end clamps, a word past 64 bits is reported.
case index-1.1 {lreplace {a b} 0 9223372036854775807 x}
case index-1.2 {lreplace {a b c} 9223372036854775807 9223372036854775807}
case index-1.3 {lreplace {a b c} 1 99999999999999999999 x}
case index-1.4 {lreplace {a b c} 0 end--9223372036854775807 x}
case index-1.5 {lreplace {a b c} end-9223372036854775807 0 x}
case index-2.1 {lindex {a b c} end-9223372036854775808}
case index-2.2 {lindex {a b c} end-9223372036854775807}
case index-2.3 {lindex {a b c} end--9223372036854775806}
case index-3.1 {on 9223372036854775807 a b}
case index-3.2 {on 99999999999999999999 {set x 1} -default {set x dflt}}
case index-3.3 {on -9223372036854775808 {set x one} {set x two}}

# Positions, counts and offsets.
case count-1.1 {cmp abc abc -2147483648}
case count-1.2 {cmp abc abc -5}
case count-1.3 {cmp xabc abc 2147483650}
case count-1.4 {cmp abc abc 1 99999999999999999999}
case count-2.1 {chr -9223372036854775808 -1}
case count-2.2 {chr 9223372036854775807 9223372036854775807}
case count-2.3 {chr 99999999999999999999 -99999999999999999999}
case count-2.4 {chr 0x41 1}
case count-3.1 {enum {A = 9223372036854775807 B}}
case count-3.2 {set A}
case count-3.3 {set B}
case count-3.4 {enum {C = 99999999999999999999}}
case count-3.5 {enum {D = 9223372036854775807}}
case count-4.1 {array setint big {a b} -base 9223372036854775807}
case count-4.2 {array setint top {a} -base 9223372036854775807}
case count-4.3 {set top(9223372036854775807)}
case count-4.4 {array setint far {a} -base 99999999999999999999}

# Levels: any count of levels up ends at the global frame; a word past 64 bits is no level.
set g global
proc up1 {} { upvar 2147483648 g here; return $here }
proc up2 {} { uplevel 2147483648 {set g} }
proc up3 {} { uplevel 99999999999999999999 {set g} }
proc up4 {} { uplevel @2147483648 {set g} }
case level-1.1 {up1}
case level-1.2 {up2}
case level-1.3 {up3}
case level-1.4 {up4}
case level-1.5 {upvar 99999999999999999999 g h}

# Coordinates: past the largest console coordinate they are reported.
case coord-1.1 {logo 14 - 1 2147483647}
case coord-1.2 {box 1 2147483647 0 5}
case coord-1.3 {gotoxy 99999999999999999999 1}
case coord-1.4 {box -9223372036854775808 1 0 0}

# Texts no memory can hold: the empty result where the command's rule gives one, else a report.
case memory-1.1 {string length [string repeat a 9223372036854775807]}
case memory-1.2 {makestr 9223372036854775807}
case memory-1.3 {tab 9223372036854775807}
case memory-1.4 {randomstr 9223372036854775807}
case memory-1.5 {string length [makestr 99999999999999999999 x]}
case memory-1.6 {makestr 100000000000}
case memory-1.7 {string length [string repeat a 3000000000]}
case memory-1.8 {string length [tab 3]}

# Nested interpreters have a limit of their own, well before memory runs out.
set s {interp $s -var s}
case nesting-1.1 {interp $s -var s}
case nesting-1.2 {interp {interp {interp {return deep}}}}
puts done
