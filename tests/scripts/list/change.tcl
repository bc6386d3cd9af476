# Changing lists: lreplace, lset, lmap.
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

case lreplace-1.1 {lreplace {a b c d} 1 2 X}
case lreplace-1.2 {lreplace {a b c} 1 end}
case lreplace-1.3 {lreplace {a b c} 0 0}
case lreplace-1.4 {lreplace {a b c} end end}
case lreplace-1.5 {lreplace {a b c} end-1 END x {y z}}
case lreplace-1.6 {lreplace {a b c} 5 5 x}
case lreplace-1.7 {lreplace {a b c} -3 0 x}
case lreplace-2.1 {lreplace {} 0 0 x y}
case lreplace-2.2 {lreplace {} 1 1 x}
case lreplace-2.3 {lreplace {a b c} 2 1}
case lreplace-2.4 {lreplace "  " 0 0 x}
case lreplace-2.5 {lreplace {a b}}
# Empty elements stay elements.
case lreplace-3.1 {lreplace {a b c} 1 1 ""}
case lreplace-3.2 {llength [lreplace {a {} c} 0 0 x]}

set x {a b c}
case lset-1.1 {lset x 1 Z}
case lset-1.2 {set x}
set x {a {b c} d}
case lset-1.3 {lset x {1 0} Z}
case lset-1.4 {lset x 1 0 Y}
set x {a b c}
case lset-1.5 {lset x end E}
case lset-1.6 {lset x end-2 S}
case lset-1.7 {lset x "" whole}
case lset-1.8 {set x}
case lset-1.9 {lset fresh Q}
case lset-2.1 {set x {a b c}; lset x 5 Z}
case lset-2.2 {set x}
case lset-2.3 {lset x {5 0} Z}
case lset-2.4 {lset x endx Z}
case lset-2.5 {lset x end-3 Z}
case lset-2.6 {set empty ""; lset empty end Z}
case lset-2.7 {lset x -1 Z}
case lset-2.8 {set x}
array set arr {k v}
case lset-2.9 {lset arr 0 Z}
case lset-3.1 {set x {a b}; lset x 0 ""}

case lmap-1.1 {lmap {x {return [expr $x*2]}} {1 2 3}}
case lmap-1.2 {lmap {x {return "<$x>"}} {a {b c}}}
case lmap-1.3 {lmap {x {return $x}} ""}
case lmap-1.4 {lmap {x {error boom}} {1}}
