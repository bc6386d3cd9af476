# Values shared between variables, words and results: a change through one holder is never
# seen through another, and a list read under two splitters stays whole while it is used.
set long [string repeat a 100]
set copy $long
append long XY
puts "value-1.1 [string length $copy] [string length $long] [string range $long 98 101]"

set l {}
foreach i {1 2 3} { lappend l [string repeat $i 70] }
set r [lappend l tail]
lappend l more
puts "value-1.2 [llength $r] [llength $l]"

proc add {name value} { upvar 1 $name list; lappend list $value }
proc outer {} {
    set mine [string repeat m 80]
    set alias $mine
    add mine one
    add mine two
    return "[llength $alias] [llength $mine] [lindex $mine end]"
}
puts "value-1.3 [outer]"

set g {}
proc addg {v} { global g; lappend g $v }
for {set i 0} {< $i 5} {incr i} { if {1} { addg $i } }
puts "value-1.4 $g"

set cases {a {puts "value-2.1 [lindex $cases 0] [llength $cases]"} b {puts value-2.2} default {puts value-2.3}}
append cases [string repeat " " 70]
switch a $cases
switch b $cases
switch zz $cases

set items {}
for {set i 0} {< $i 40} {incr i} { lappend items item$i }
set seen 0
foreach x $items { if {== $seen 0} { set items {} }; incr seen }
puts "value-2.4 $seen [llength $items]"

catch {set big [string repeat q 100]} result
append big !
puts "value-3.1 [string length $result] [string length $big]"

set a(k) [string repeat e 90]
set e $a(k)
append a(k) +
puts "value-3.2 [string length $e] [string length $a(k)]"

set n 5
set m $n
incr n
puts "value-3.3 $m $n"

# A procedure's argument and a new variable start with the caller's value itself: a change of
# either, in place or through a link, leaves the other as it was.
proc changes {n} {
    set m $n
    incr n
    append m x
    lappend m y
    return "$n $m"
}
set a4 5
puts "value-4.1 [changes $a4] $a4"
set g4 1
proc through_global {v} { global g4; set g4 9; append v z; return "$v $g4" }
puts "value-4.2 [through_global $g4] $g4"
proc by_link {name v} { upvar 1 $name t; append t w; incr v; return "$t $v" }
set b4 3
puts "value-4.3 [by_link b4 $b4] $b4"
