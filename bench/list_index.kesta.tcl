# Long lists indexed and searched in loops, and a matrix multiplied in procedures.
set words {}
for {set i 0} {< $i 10000} {incr i} {
    lappend words "w[% [* $i 7919] 10007]"
}
set hits 0
set sum 0
for {set round 0} {< $round 40} {incr round} {
    for {set i 0} {< $i 2000} {incr i} {
        set w [lindex $words [% [* $i 13] 10000]]
        if {== [string length $w] 5} { incr hits }
    }
    set at [lsearch $words "w[* $round 11]"]
    set sum [+ $sum [+ $at [llength $words]]]
}
proc matrix {n seed} {
    set rows {}
    for {set i 0} {< $i $n} {incr i} {
        set row {}
        for {set j 0} {< $j $n} {incr j} {
            lappend row [% [+ [* $i $seed] $j] 17]
        }
        lappend rows $row
    }
    return $rows
}
proc multiply {a b n} {
    set c {}
    for {set i 0} {< $i $n} {incr i} {
        set row {}
        for {set j 0} {< $j $n} {incr j} {
            set s 0
            for {set k 0} {< $k $n} {incr k} {
                set s [+ $s [* [lindex $a $i $k] [lindex $b $k $j]]]
            }
            lappend row $s
        }
        lappend c $row
    }
    return $c
}
set m [multiply [matrix 30 3] [matrix 30 5] 30]
set trace 0
for {set i 0} {< $i 30} {incr i} { set trace [+ $trace [lindex $m $i $i]] }
puts "list_index $hits $sum $trace"
