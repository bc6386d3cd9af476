# Expressions evaluated again and again give the same values, reports, command counts and
# results as the first time (the second evaluation of a text writes its steps down, the later
# ones replay them). Each case runs three times.
proc t {id text} {
    global a b f s sp ind x
    set out {}
    foreach pass {1 2 3} {
        lappend out "[catch {expr $text} r] $r"
    }
    puts "$id [join $out { | }]"
}

set a 5
set b 2
set f 0.25
set s abc
set sp "1 2"
set ind {$b}
set x 0.5

# arithmetic, precedence, parentheses, negative operands
t replay-1.1 {sqrt($x) * sin($x) + cos($x) / (1.0 + abs($x))}
t replay-1.2 {$a * 2 + $b}
t replay-1.3 {($a + 1) * ($b - 2)}
t replay-1.4 {-$a + 3}
t replay-1.5 {2 ** 10 - 1}
t replay-1.6 {7 % 3 + 10 / 4}
t replay-1.7 {$f * $a + 1}
t replay-1.8 {1 << 62 << 2}
t replay-1.9 {999999999999999999 + 1 + 1}
t replay-1.10 {$sp + 1}
t replay-1.11 {x + 1}
# relations and logic
t replay-2.1 {$a < $b}
t replay-2.2 {$a == 5 && $b != 2}
t replay-2.3 {$a + 1 > $b * 3 || 0}
t replay-2.4 {$s < 10}
# functions
t replay-3.1 {max($a, $b) + min($f, 1)}
t replay-3.2 {round($f * 3, 2)}
t replay-3.3 {pow(2, 0.5)}
t replay-3.4 {int(3.7) + fix(-2.5)}
t replay-3.5 {fib(10) + sgn(-$a)}
t replay-3.6 {sqrt(sqrt(16) * 4)}
t replay-3.7 {hypot($a - 2, 4)}
# bracketed commands substituted first, their values then read as written
t replay-3.8 {$a + [string length abc]}
t replay-3.9 {[+ 1 2] * $a}
t replay-3.10 {$a - [- 0 5]}
t replay-3.11 {[list 1 2] + 1}
t replay-3.12 {sqrt([+ 12 4]) + [set f]}
# lone operands
t replay-4.1 {$a}
t replay-4.2 {5}
t replay-4.3 {($a)}
t replay-4.4 {a}
t replay-4.5 {($ind) + 1}
# faults and unusual paths, which the evaluator takes as before
t replay-5.1 {$nosuch + 1}
t replay-5.2 {sqrt(-1) + 1}
t replay-5.3 {1 / ($a - 5)}
t replay-5.4 {$a > 1 ? 10 : 20}
t replay-5.5 {!$a + 1}
t replay-5.6 {$s eq "abc"}
t replay-5.7 {max(1) + 1}
t replay-5.8 {1 +}
t replay-5.9 {(1 + 2}
# a variable named like a value gives its value
set 8 eight
set named {}
foreach pass {1 2 3} { lappend named [expr {3 + 5}] [expr {(3 + 5)}] [expr {(3 + 5) * 2}] }
unset 8
foreach pass {1 2} { lappend named [expr {(3 + 5)}] }
puts "named $named"

# the count of commands run is the same either way
cmdcount -reset
foreach pass {1 2 3 4} { set y [expr {$pass * 2 + sqrt($pass)}] }
puts "count [cmdcount] $y"

# the interpreter result after a condition in expression mode is the last operator's
option expression on
foreach pass {1 2 3} { lappend conditions [if {$a + 1 > 100} {set never 1}] }
option expression off
puts "conditions $conditions"

# ... also when functions take the last operator's value afterwards
set functions {}
option expression on
foreach pass {1 2 3} {
    lappend functions [if {max($a - 10, 0)} {set never 1}] [if {min(0, $a - 1)} {set never 1}]
    lappend functions [if {abs(min(0, $a * 2))} {set never 1}] [if {min(0, $a - 1, 3)} {set never 1}]
}
option expression off
puts "functions $functions"

# an operator redefined while the loop runs is called from then on, and put back
proc redefine {} {
    set out {}
    foreach pass {1 2 3 4} {
        lappend out [expr {$pass + 2 * 3}]
        if {== $pass 2} {
            rename + builtin+
            proc + {x y} { return "plus($x,$y)" }
        }
    }
    rename + {}
    rename builtin+ +
    lappend out [expr {1 + 2 * 3}]
    return $out
}
puts "redefine [redefine]"

# operators whose result takes the place of their left operand: large products, bitwise and
# shift operators in float mode, a fault in the middle of an expression
set big 3000000000.5; set q 2.25; set w 7
foreach pass {1 2 3} {
    set row [list [expr {$big * $big + 1}] [expr {$q * 2 + $big}] [expr {$w & 3 + 1.5}]]
    lappend row [expr {($q + 1) << 2}] [expr {$q * $q * $q - $w}] [catch {expr {$q / 0.0 + 1}} m]
    puts [lappend row [expr {$w / 2 + $q}]]
}
