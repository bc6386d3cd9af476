# Operator commands whose operands are brackets of other commands give what the commands give:
# the brackets run in order where they stand, at their own nesting, and the operators after
# them see whatever the brackets changed.
proc fibo {n} {
    if {< $n 2} { return $n }
    return [+ [fibo [- $n 1]] [fibo [- $n 2]]]
}
puts "fib: [fibo 15] [fibo 1] [fibo 0]"
proc nest {n} {
    if {== $n 0} { return 0 }
    return [+ 1 [nest [- $n 1]]]
}
puts "deep: [nest 4900]"

proc order {} {
    set x 1
    set out {}
    lappend out [+ [incr x] [incr x]] $x
    set y 1.5
    lappend out [+ $y [set y 100]] $y
    set s abc
    lappend out [== $s [set s xyz]] [+ 1 [string length $s]] [* [llength {a b c}] [llength {d e}]]
    lappend out [% [+ 7 [lindex {10 20 30} 1]] 6] [< [llength {}] 1] [+ 0.5 [expr 1 + 1]]
    return $out
}
puts "order: [order]"

proc counts {} {
    set a [info cmdcount]
    set b [+ [info cmdcount] [- [info cmdcount] 0]]
    return [- $b [* 2 $a]]
}
puts "counts: [counts] [counts]"

proc failures {} {
    set out {}
    lappend out [catch {+ 1 [error boom]} r] $r
    lappend out [catch {/ [set z 4] 0} r] $r
    lappend out [catch {% [+ 1 [set z 2]] [- [string length ab] 2]} r] $r
    lappend out [catch {+ [nosuch command] 1} r] $r
    lappend out [catch {+ 1 [string range abc 0 0]} r] $r
    return $out
}
foreach pass {1 2} { puts "failures $pass: [failures]" }

proc jumps {} {
    set out {}
    foreach i {1 2 3} {
        lappend out [+ 10 [if {== $i 2} {continue} else {set i}]]
    }
    lappend out [+ 1 [return 5]] [result]
    foreach i {1 2} {
        lappend out [+ 100 [if {== $i 2} {break} else {set i}]]
    }
    return $out
}
puts "jumps: [jumps]"

# A bracket that renames the operator after it, or puts another command in its place.
proc renamed {} {
    set out [catch {+ [rename + plus; set v 1] 2} r]
    lappend out $r
    rename plus +
    lappend out [- [rename - minus; proc - {a b} { return "mine $a $b" }; set v 3] 1]
    rename - {}
    rename minus -
    lappend out [- [set v 3] 1]
    return $out
}
puts "renamed: [renamed]"
