# set and if written with literal words run from forms compiled at their place, pass after pass:
# each pass below must give what the handlers give (this script runs with the forms on and off
# against one expected output).
option echo off

# set: a new variable, a plain one, the result of the set, the value shared and then changed.
proc sets {} {
    set out {}
    for {set i 0} {< $i 3} {incr i} {
        set v $i
        lappend out [set w "$v-$i"] $w
        set long [string repeat ab 40]
        append long $i
        lappend out [string length $long]
    }
    return $out
}
puts "plain: [sets] [sets]"

# Through links (upvar, global), to a constant, on arrays, typed variables, and a variable
# removed between passes.
set g 0
proc through {name} {
    upvar $name t
    global g
    for {set i 0} {< $i 3} {incr i} { set t $i; set g [+ $g $i] }
    return $t
}
set target x
puts "links: [through target] $target $g"
const c 1
proc to_const {} {
    upvar c k
    for {set i 0} {< $i 2} {incr i} { lappend codes [catch {set k $i} r] $r }
    return $codes
}
puts "const link: [to_const] $c"
for {set i 0} {< $i 2} {incr i} { lappend cc [catch {set c $i} r] $r }
puts "const: $cc"
set arr(1) one
for {set i 0} {< $i 2} {incr i} { lappend ac [catch {set arr $i} r] $r; set arr($i) $i }
puts "array: $ac [lsort [array names arr]]"
stack create st 4
for {set i 0} {< $i 2} {incr i} { lappend sc [catch {set st $i} r] $r }
puts "stack: $sc"
set gone 1
for {set i 0} {< $i 4} {incr i} {
    if {== $i 1} { unset gone }
    if {== $i 2} { lappend seen [info exists gone] }
    set gone $i
    lappend seen $gone
}
puts "gone: $seen"
# The set that takes a dictionary's result fills a dictionary, at the same place every pass.
for {set i 0} {< $i 3} {incr i} {
    set d [dict create a $i b [* $i 2]]
    lappend ds [dict get $d b] [dict exists d a] $d
}
puts "dict: $ds"

# if: every branch taken in turn, the keywords in any case, the value a condition leaves when
# no branch runs, conditions that are floats, empty or words.
proc branches {} {
    set out {}
    for {set i 0} {< $i 5} {incr i} {
        lappend out [if {< $i 1} {set r low} elseif {< $i 2} {set r one} ELSEIF {== $i 2} {set r two} Else {set r high}]
        lappend out [if {> $i 3} {set r top}]
        lappend out [if {- $i 2} {set r nonzero} else {set r zero}]
    }
    foreach cond {0.0 0.5 {} 007 -0 abc} {
        lappend out [catch {if $cond {set r yes} else {set r no}} r] $r
    }
    return $out
}
puts "if: [branches]"

# break, continue, return and errors from a body or a condition.
proc flow {} {
    set out {}
    for {set i 0} {< $i 6} {incr i} {
        if {== $i 1} { continue } elseif {== $i 4} { break }
        lappend out $i
    }
    for {set i 0} {< $i 3} {incr i} {
        lappend out [catch { if {== $i 1} { error "body $i" } else { nosuchcommand_xyz } } r] $r
        lappend out [catch { if {error "cond $i"} { set x 1 } } r] $r
    }
    for {set i 0} {< $i 3} {incr i} {
        if {== $i 2} { return "$out returned" }
    }
}
option autoexec off
puts "flow: [flow]"
option autoexec on

# Expression mode takes conditions as expressions at the same places.
proc modes {} {
    set out {}
    foreach m {off on off} {
        option expression $m
        for {set i 0} {< $i 2} {incr i} {
            lappend out [catch {if {< $i 1} {set r a} else {set r b}} r] $r
        }
    }
    return $out
}
puts "modes: [modes]"

# The commands renamed away and others put in their place, at the same sites.
proc site {} { list [set x 1] [if {== 1 1} {lindex yes} else {lindex no}] }
puts "before: [site]"
rename set real_set
rename if real_if
proc set {name args} { return "set $name" }
proc if {args} { return "if [llength $args]" }
puts "replaced: [site]"
rename set {}
rename if {}
rename real_set set
rename real_if if
puts "restored: [site]"

# Integer readings kept with values: a number's text changed in place reads anew.
proc readings {} {
    set out {}
    set n 5
    for {set i 0} {< $i 3} {incr i} {
        incr n
        append n 0
        lappend out [+ $n 1] [< $n 100]
        set n [string range $n 0 0]
        lappend out [* $n 2]
        set m [list 7 8]
        lset m 0 [+ $i 7]
        lappend out [+ [lindex $m 0] $i]
        set s 12
        set s [string map {1 4} $s]
        lappend out [- $s 1]
    }
    return $out
}
puts "readings: [readings]"

# Array elements read with literal subscripts and substituted ones, pass after pass; a command
# that leaves the result as it found it sees what the subscript's reading left there.
proc elements {} {
    set a(total) 4
    set a(7) seven
    set a(x-y.z) dotted
    set k 7
    set out {}
    for {set i 0} {< $i 2} {incr i} {
        lappend out $a(total) $a(7) $a(x-y.z) $a($k) [+ $a(total) $i]
        lappend out [catch {set missing $a(nosuch)} r] $r
        set r [lrange $a(total) 1 0]
        lappend out "<$r>"
    }
    return $out
}
puts "elements: [elements]"

# set of an element whose subscript is substituted: new and existing arrays, quoted and odd
# subscripts, a constant array, a scalar in the way, a link to an array, the result, and every
# pass of a loop through the same place.
proc element_sets {} {
    set out {}
    upvar 1 shared linked
    set scalar plain
    array set fixed {k v} -const
    for {set i 0} {< $i 2} {incr i} {
        set k key$i
        lappend out [set fresh($k) $i] [set fresh("$k") q$i] [set fresh($k)tail t$i]
        lappend out [catch {set fixed($k) w} m] $m
        lappend out [catch {set scalar($k) w} m] $m
        lappend out [catch {set fresh($k v} m] $m
        set linked($k) $i
        lappend out [array size fresh] $fresh(key0) [lsort [array names fresh]]
    }
    return $out
}
puts "element sets: [element_sets] [lsort [array names shared]]"

# One site run pass after pass while what it runs changes: words that an expansion makes more or
# fewer, a name written with "::", the command replaced from inside the loop and put back, and
# the count of commands run.
proc changing {} {
    set out {}
    set forms {{v 1} {v} {} {v 1 2}}
    set n 0
    set before [info cmdcount]
    for {set i 0} {< $i 4} {incr i} {
        lappend out [catch {set {*}[lindex $forms $i]} r] [string range $r 0 21]
        lappend out [::set w $i] [incr n] [llength $forms]
        if {== $i 1} {
            rename llength real_llength
            proc llength {list} { return "llength [real_llength $list]" }
        }
        if {== $i 2} { rename llength {}; rename real_llength llength }
    }
    lappend out [- [info cmdcount] $before]
    return $out
}
puts "changing: [changing] $w"
