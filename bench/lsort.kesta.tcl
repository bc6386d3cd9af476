# Sorting: 60,000 pseudo-random numbers sorted as integers, as text and descending, twenty times.
set n 60000
set x 12345
set numbers {}
for {set i 0} {< $i $n} {incr i} {
    set x [expr {($x * 1103515245 + 12345) % 2147483648}]
    lappend numbers [expr {$x % 1000000}]
}
set sum 0
for {set round 0} {< $round 20} {incr round} {
    set a [lsort $numbers -integer]
    set b [lsort $numbers]
    set c [lsort $numbers -integer -decreasing]
    set sum [expr {$sum + [lindex $a 0] + [lindex $a end] + [lindex $b 1000] + [lindex $c 2000] + [llength $c]}]
}
puts "lsort $sum"
