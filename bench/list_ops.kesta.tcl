# Everyday list work on lists of a few hundred elements: build, walk, cut, search, replace,
# join and split, index and reverse.
set sum 0
for {set round 0} {< $round 7000} {incr round} {
    set l {}
    for {set i 0} {< $i 200} {incr i} {
        lappend l "item$i"
    }
    foreach e $l {
        set sum [expr {$sum + [string length $e]}]
    }
    set sum [expr {$sum + [llength [lrange $l 10 end-10]]}]
    set sum [expr {$sum + [lsearch -exact $l item150] + [lsearch $l item1*]}]
    set sum [expr {$sum + [llength [lreplace $l 5 9 a b c]]}]
    set joined [join $l ,]
    set sum [expr {$sum + [llength [split $joined ,]] + [string length $joined]}]
    set sum [expr {$sum + [string length [lindex $l 77]] + [string length [lindex $l end]]}]
    lset l 3 changed
    set sum [expr {$sum + [string length [lindex [lreverse $l] end-3]]}]
}
puts "list_ops $sum"
