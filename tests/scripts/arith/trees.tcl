# Operator commands nested in brackets, run again and again (as in a loop), give what the
# commands give one at a time: the same values, reports, command counts and stack traces.
# Each case runs three times; from the second run on the text is a kept script.
# Prefixed literals stand in double quotes: the loader turns bare ones into decimal.
proc t {id script} {
    global a b f h s e
    set out {}
    foreach pass {1 2 3} {
        lappend out "[catch $script r] $r"
    }
    puts "$id [join $out { | }]"
}

set a 5
set b -3
set f 0.25
set h "0x10"
set s abc
set e {}

# integers, wrapping past 64 bits, and the widest texts the quick reader takes
t tree-1.1 {% [- [+ 7 [* 3 7]] [>> 9 2]] 1000003}
t tree-1.2 {* $a [- $b 2]}
t tree-1.3 {+ 999999999999999999 [- 1 0]}
t tree-1.4 {* [* 4611686018427387904 1] 2}
t tree-1.5 {- [- -9223372036854775807 1] 1}
t tree-1.6 {+ [* 3037000500 3037000500] 0}
t tree-1.7 {+ [- 0 999999999999999999] [- 0 1]}
t tree-1.8 {/ [- 0 7] [+ 1 1]}
t tree-1.9 {+ $h [* 2 $a]}
t tree-1.10 {<< [+ 1 0] [+ 62 1]}
t tree-1.11 {&& [- 1 1] [+ 1 1]}
# floats, mixed and bitwise in float mode
t tree-2.1 {+ 0.1 [* 0.2 3]}
t tree-2.2 {+ [/ 1 3.0] 1}
t tree-2.3 {+ 1 [/ 7 2]}
t tree-2.4 {* [+ 2147483648.0 0] 2147483648.5}
t tree-2.5 {& 6.0 [+ 1 2]}
t tree-2.6 {+ $f [* $f $a]}
t tree-2.7 {% [+ 7.5 0] [- 3 1]}
t tree-2.8 {- [* 1e3 1] [+ 1 .5]}
# relations: numbers, floats, texts, empty words
t tree-3.1 {< [+ 1 2] 3.5}
t tree-3.2 {== [+ 1 1] 2}
t tree-3.3 {< $s [+ 1 1]}
t tree-3.4 {!= $e [- 1 1]}
t tree-3.5 {> [* 9223372036854775807 1] [- 0 1]}
t tree-3.6 {<= [+ $f 0] $a}
t tree-3.7 {== [== 1 1] [!= 2 3]}
# faults inside a tree: the command that faults reports, as when run alone
t tree-4.1 {+ 1 [/ 5 [- 1 1]]}
t tree-4.2 {% [+ 1 1] [- 2 2]}
t tree-4.3 {<< 1 [- 0 1]}
t tree-4.4 {** 2 [+ 60 3]}
t tree-4.5 {+ 1 [/ 5.5 [* 0 1]]}
t tree-4.6 {+ 1 [* $nosuch 2]}
t tree-4.7 {+ 1 [* $a(1) 2]}
t tree-4.8 {+ 1 [nosuch 2 3]}
t tree-4.9 {+ 1 [* 2]}

# the count of commands run is the same either way
cmdcount -reset
foreach pass {1 2 3 4} { set x [% [- [+ $a [* $pass 7]] [>> $pass 2]] 1000003] }
puts "count [cmdcount] $x"

# a loop whose condition and body are trees
proc wave {n} {
    set i 0
    set sum 0
    while {< $i $n} {
        set sum [% [- [+ $sum [* $i 7]] [>> $i 2]] 1000003]
        set i [+ $i 1]
    }
    return $sum
}
puts "wave [wave 1000]"

# an operator redefined while the loop runs is called from then on, and put back
proc redefine {} {
    set out {}
    foreach pass {1 2 3 4} {
        lappend out [+ $pass [* 2 3]]
        if {== $pass 2} {
            rename + builtin+
            proc + {x y} { return "plus($x,$y)" }
        }
    }
    rename + {}
    rename builtin+ +
    lappend out [+ 1 [* 2 3]]
    return $out
}
puts "redefine [redefine]"

# a relation's answer as the operand of another command, beside texts, floats and empty words
set rel {
    list [== [< 1 2] 1.0] [< [< 1 2] abc] [+ [< 1 2] 2.5] [< [> $f 1] $s] [== [== 1 1] [< 0 1]] \
        [> [< 2 1] $e] [* [>= $f 1.5] 3] [< [<= 5 5] 1.0] [!= [< -1 -2] -0]
}
t tree-4.10 $rel

# a removed operator: the unknown command is reported in every pass
rename * builtin*
t tree-5.1 {+ 1 [* 2 3]}
rename builtin* *

# the stack trace shows the commands of a tree that fails
option stacktrace on
t tree-6.1 {+ 1 [/ 5 [- 1 1]]}
option stacktrace off
