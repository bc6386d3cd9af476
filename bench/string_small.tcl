# Many small string operations on short texts: trimming, case changes, indexing, cutting,
# comparing, mapping, searching.
set sum 0
for {set i 0} {$i < 350000} {incr i} {
    set s "  Item number $i of the list  "
    set t [string trim $s]
    set u [string toupper $t]
    set c [string index $u 2]
    set r [string range $t 5 10]
    set m [string map {m M e E} $t]
    set sum [expr {$sum + [string length $r] + [string equal $c E] + [string length $m]}]
    set sum [expr {$sum + [string first "of" $t] + 1 + [string length [string tolower $u]]}]
}
puts "string_small $sum"
