# Lists made by lsort, lrange, lreplace and lreverse read back by the list commands, pass after
# pass: the elements a result keeps must be the ones its text gives, for plain words and for
# every element that is written another way (braces, blanks, empty groups, quotes).
option echo off
proc readback {l} {
    set out [list [llength $l] [lindex $l 0] [lindex $l end] [lsearch $l b*]]
    foreach e $l { lappend out <$e> }
    return $out
}
foreach input {
    {3 1 2 10 -4 +5 007}
    {b a c b:1 a/2 x=y z@w 1.5 _u}
    {{b c} a {} d}
    {"q r" s {t}}
    {a {} {} b}
    {x\ y w {{}} v}
} {
    for {set pass 0} {< $pass 2} {incr pass} {
        puts "lsort: [readback [lsort $input]]"
        puts "lsort -integer -decreasing: [readback [lsort $input -integer -decreasing]]"
        puts "lrange: [readback [lrange $input 1 end]]"
        puts "lreplace: [readback [lreplace $input 1 2 b9 {c d}]]"
        puts "lreplace plain: [readback [lreplace $input 0 0 bz]]"
        puts "lreverse: [readback [lreverse $input]]"
    }
}
# A kept result changed afterwards reads anew.
set l [lsort {c b a}]
lappend l {d e}
puts "changed: [readback $l]"
set l [lrange {a b c d} 1 2]
append l " z"
puts "appended: [readback $l]"
