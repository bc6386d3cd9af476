# lappend's result is the whole list wherever it can be read, however the loops and the
# following commands use it; a long run of appends stays quick.
proc last_command {} { set l {a}; lappend l b }
puts "last: [last_command]"
proc kept_by_proc {} { set l {}; lappend l x; proc zz {} {} }
puts "proc keeps it: [kept_by_proc]"
proc kept_by_set_dash {} { lappend l x y; set - }
puts "set - keeps it: [kept_by_set_dash]"
proc replaced {} { set n 1; lappend l a; incr n }
puts "replaced by incr: [replaced]"
proc replaced_by_set {} { lappend l a; set m $l; set m }
puts "replaced by set: [replaced_by_set]"
proc bracket_name {} { set n 4; lappend l a; [list incr] n }
puts "bracket name: [bracket_name]"
proc bracket_word {} { set n 0; lappend l a b; incr n [llength $l] }
puts "bracket word: [bracket_word]"
proc variable_word {} { set k 3; lappend l a; incr k $k }
puts "variable word: [variable_word]"
puts "foreach: [foreach v {1 2 3} { lappend acc $v }] / $acc"
puts "foreach on its own variable: [foreach x {1 2} { lappend x a }] / $x"
set i 0
puts "while: <[while {< $i 3} { incr i; lappend w $i }]> / $w"
puts "for: <[for {set k 0} {< $k 3} {incr k} { lappend f $k }]> / $f"
puts "for without next: <[for {set k 0} {< $k 3} {} { incr k; lappend g $k }]> / $g"
puts "if: [if {1} { lappend h 1 2 }]"
puts "catch: [catch { lappend c 1; lappend c 2 } m] <$m>"
puts "catch error: [catch { lappend c2 a b; incr c2 } m] <$m>"
puts "eval: [eval { lappend e x; lappend e y }]"
global gl
proc through_global {} { global gl; lappend gl a; lappend gl b }
puts "global: [through_global] / $gl"
proc long_run {n} {
    set l {}
    set i 0
    while {< $i $n} {
        lappend l $i
        incr i
    }
    foreach v $l { lappend copy $v }
    return "[llength $l] [llength $copy] [lindex $copy end]"
}
puts "long run: [long_run 100000]"
# An expression condition leaves the result alone: the loop's result is the body's.
option expression on
set i 0
puts "while, expression: <[while {$i < 3} { incr i; lappend we $i }]> / $we"
puts "for, expression: <[for {set k 0} {$k < 3} {} { incr k; lappend fe $k }]> / $fe"
option expression off
set i 0
puts "switched inside: <[while {< $i 3} { incr i; lappend ws $i; if {== $i 3} { option expression on } }]> / $ws"
option expression off
# The same body running inside itself (a recursive procedure): each pass keeps its own list.
proc walk_down {n} {
    set out {}
    foreach i {1 2} {
        if {> $n 0} { lappend out [walk_down [- $n 1]] }
        lappend out $n$i
    }
    return $out
}
puts "recursive foreach: [walk_down 2]"
proc nest {n} {
    set r {}
    set i 0
    while {< $i 2} {
        incr i
        if {> $n 0} { set inner [nest [- $n 1]] } else { set inner x }
        lappend r $inner $i
    }
    set r
}
puts "recursive while: [nest 2]"
# Counted loops: the last pass's result is the loop's.
puts "loop: <[loop k 0 3 { lappend lp $k }]> / $lp"
puts "loop down: <[loop k 3 0 { lappend ld $k }]> / $ld"
puts "loop on its own variable: <[loop k 0 3 { lappend k x }]> / $k"
puts "floop: <[floop f 0.0 1.0 0.25 { lappend fl $f }]> / $fl"
proc counted {n} { loop j 0 $n { lappend c $j }; llength $c }
puts "long loop: [counted 100000]"

# lappend and append at one place, pass after pass, while the variable goes away and comes back,
# and to a global named with "::".
proc again {} {
    set out {}
    for {set i 0} {< $i 4} {incr i} {
        lappend l $i
        append s $i
        lappend ::gl $i
        if {== $i 1} { unset l s }
        if {== $i 2} { lappend out $l $s }
    }
    lappend out $l $s
    return $out
}
puts "again: [again] $::gl"
