# incr, ++ and -- written with a literal name and step step every kind of variable as the
# handler does, pass by pass in a loop (where the step is compiled at its place) and once: plain
# numbers, values written another way, links, elements, other types and missing variables.
proc step_all {start} {
    set out {}
    foreach value $start {
        set v $value
        set codes {}
        for {set i 0} {< $i 3} {incr i} {
            lappend codes [catch {incr v} r] $r
            lappend codes [catch {incr v -2} r] $r
            lappend codes [catch {-- v} r] $r
            lappend codes [catch {++ v 10} r] $r
        }
        lappend out "$value: $codes"
    }
    return $out
}
foreach line [step_all {0 -1 41 9223372036854775807 -9223372036854775808 007 0x10 2.5 x {} { 5}}] {
    puts $line
}

# Through upvar and global links, and on an array element.
set g 1
proc bump {name} { upvar $name n; for {set i 0} {< $i 4} {incr i} { incr n 3 }; return $n }
proc bump_global {} { global g; for {set i 0} {< $i 4} {incr i} { incr g }; return $g }
set local 10
puts "links: [bump local] $local [bump_global] $g"
set a(k) 5
for {set i 0} {< $i 3} {incr i} { incr a(k) }
puts "element: $a(k)"

# A constant, a missing variable, and a variable that goes away between passes.
const c 3
puts "const: [catch {incr c} r] $r"
puts "missing: [catch {incr nosuch} r] $r"
set gone 1
for {set i 0} {< $i 3} {incr i} {
    if {== $i 1} { unset gone }
    lappend seen [catch {incr gone} r] $r
}
puts "gone: $seen"

# The command renamed away and another put in its place at the same site.
proc site {} { set x 1; incr x; return $x }
puts "before: [site]"
rename incr real_incr
proc incr {name} { return "mine $name" }
puts "replaced: [site]"
rename incr {}
rename real_incr incr
puts "restored: [site]"

# A stepped counter and an operator's result read back every way a text is read: in place,
# glued to other text, as a list, a subscript, a string, a copy changed on its own, a number.
proc readers {} {
    set n 98
    incr n
    incr n
    set out [list $n [string length $n] [string index $n 2] "<$n>" [llength $n] [lindex $n 0]]
    set copy $n
    incr copy
    append n x
    lappend out $n $copy
    set m [+ [* 6 7] 1000]
    set a($m) hit
    lappend out $m [string range $m 1 end] $a(1042) [format %05d $m] [== $m 1042]
    set big 9223372036854775806
    incr big
    lappend out $big [string length $big]
    set neg -10
    incr neg -5
    lappend m $neg
    lappend out $m [llength $m]
    set s 0
    for {set i 0} {< $i 12} {incr i} { set s [+ $s $i] }
    lappend out $s [expr $s * 2] "$i$i"
    return $out
}
puts "readers: [readers]"
