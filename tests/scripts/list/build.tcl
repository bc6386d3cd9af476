# Building lists: list, llength, lcount, is_list, lappend, lassign, lrand.
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

# list writes empty elements as {} and braces elements with blanks (list_join's rule).
case list-1.1 {list a {b c} ""}
case list-1.2 {list}
case list-1.3 {list "{x} y" [unescape {a\tb}]}
case list-1.4 {list {$a} {[b]}}

# llength counts with keep-empty; lcount trims and uses the plain splitter.
case llength-1.1 {llength "{}"}
case llength-1.2 {llength ""}
case llength-1.3 {llength {a {b c} "d e" f}}
case llength-1.4 {llength "a {} b"}
case llength-1.5 {llength a b c}
case lcount-1.1 {lcount "{}"}
case lcount-1.2 {lcount "  "}
case lcount-1.3 {lcount "  a b  "}
set padded "  x y z  "
case lcount-2.1 {lcount padded -var}
case lcount-2.2 {set padded}
case lcount-2.3 {lcount nosuchvar -var}
case is_list-1.1 {is_list {a b}}
case is_list-1.2 {is_list "  "}
case is_list-1.3 {is_list "{}"}

# lappend escapes specials and braces elements with spaces; the value grows in place.
case lappend-1.1 {lappend la a {b c} ""}
case lappend-1.2 {lappend la d}
case lappend-1.3 {lappend lb {$y}}
case lappend-1.4 {string length $lb}
case lappend-1.5 {lappend lb {[x]} "p q"}
case lappend-1.6 {llength $lb}
set e ""
case lappend-1.7 {lappend e z}
array set arr {k v}
case lappend-2.1 {lappend arr x}
# An array element grows in the array, as append makes it; a missing element is made.
set ae(x) 1
case lappend-3.1 {lappend ae(x) 2 {c d}}
case lappend-3.2 {list $ae(x) [array get ae]}
case lappend-3.3 {lappend ae(new) a {}}
case lappend-3.4 {list [array size ae] [is_set ae(new)]}
case lappend-3.5 {lappend la(x) 1}
proc grow {} {
    upvar g local
    lappend local x y
}
set g start
case lappend-2.2 {grow}
case lappend-2.3 {set g}

# lassign hands out elements, then "{}"; what is left over is the result.
case lassign-1.1 {lassign {1 2 3} a b}
case lassign-1.2 {list $a $b}
case lassign-1.3 {lassign {1} a b}
case lassign-1.4 {list $a $b}
case lassign-1.5 {lassign {x {y z} "" w} p q r}
case lassign-1.6 {list $p $q $r}

# lrand picks one of the elements; an empty list gives nothing.
set ok 1
for {set i 0} {< $i 50} {incr i} {
    if {ni {a b c} [lrand {a b c}]} { set ok 0 }
}
case lrand-1.1 {set ok}
case lrand-1.2 {lrand ""}
case lrand-1.3 {lrand {only}}
