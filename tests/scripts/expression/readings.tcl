# A computed number read again, as an operand of the operators, of expressions written with and
# without braces and of the functions, gives what its text gives: through variables, procedure
# arguments and results, after its text is changed in place, and for a variable named like it.
proc show {id args} { puts "$id [join $args { | }]" }

set h [+ 0.5 0.25]
set n [* -1.0 0.0]
set q [/ 1.0 3.0]
set big [* 123456.789 1000.5]
set m [- 0.0 [/ 2.0 3.0]]
foreach pass {1 2 3} {
    show readings-1.1 $h [expr $h * 2] [expr {$h * 2}] [* $h 2] [expr sqrt($h)]
    show readings-1.2 $n [expr $n + 1] [expr $n * -1] [expr abs($n)] [+ $n 0]
    show readings-1.3 $q [expr $q * 3] [expr $q + $q + $q] [expr round($q, 4)] [expr ($q)]
    show readings-1.4 $big [expr $big / 1000.5] [expr $big - 1] [expr int($big)]
    show readings-1.5 $m [expr $m * $m] [expr $m < 0] [expr -$m] [expr {$m + $q}] [expr hypot($m, $q)]
}

# passed through procedures, returned and stored again
proc half {x} { return [expr $x * 0.5] }
proc chain {x} {
    set y [half $x]
    set z [half $y]
    return [expr $x + $y + $z]
}
set out {}
set v 1.0
foreach pass {1 2 3 4} {
    set v [chain $v]
    lappend out $v [expr $v * 0.001] [half $v]
}
show readings-2.1 {*}$out

# a text changed in place reads as its new text
set e [+ 0.5 0.25]
append e 5
show readings-3.1 $e [expr $e * 2] [* $e 2] [expr {$e * 2}]
set f [+ 0.5 0.25]
set f [string range $f 0 2]
show readings-3.2 $f [expr $f * 2] [* $f 2]
set g [/ 1.0 8.0]
set g [string map {1 9} $g]
show readings-3.3 $g [expr $g + 0] [+ $g 0]
set k [* 2.0 2.0]
set k [string trimright $k 0]
show readings-3.4 $k [expr $k + 1] [+ $k 1] [expr sqrt($k)]
set w [+ 1.0 1.0]
lappend w 1
show readings-3.5 $w [catch {expr $w + 1} r] $r

# the same text typed by hand gives the same
set typed 0.750000000000000
show readings-4.1 [expr $typed * 2] [expr $h * 2] [string equal $typed $h]

# a variable named like a computed value gives its value at the end of a level
set 0.750000000000000 named
set -0.000000000000000 negnamed
show readings-5.1 [expr ($h)] [expr ($n)] [expr ($h) + 1]
unset 0.750000000000000 -0.000000000000000
show readings-5.2 [expr ($h)] [expr ($n)] [expr ($h) + 1]

# numbers computed inside an expression and read by the next operator, by a relation, by the
# bitwise and shift operators (which read texts), by functions and at the end of levels
set a 1.5
set b -2.25
foreach pass {1 2 3} {
    show readings-6.1 [expr {$a * 3.0 + $b / 7.0 - 1.0}] [expr {($a * $b) * ($a - $b)}] [expr {$a * 2.0 / 3.0 * 3.0}]
    show readings-6.2 [expr {$a * 2.0 > $b * -1.0}] [expr {($a + $b) == -0.75}] [expr {$a / 3.0 < 0.5}]
    show readings-6.3 [expr {($a * 2.0) & 7}] [expr {($a * 3.0) | 8}] [expr {($a + 0.5) << 2}] [expr {($b * 4.0) >> 1}]
    show readings-6.4 [expr {sqrt($a * 6.0) + abs($b * 2.0)}] [expr {max($a * 2.0, $b * -2.0)}] [expr {round($a / 7.0, 3)}]
    show readings-6.5 [expr {1e-20 * 1e20 + 1.0}] [expr {$a * 1e-16 * 1e16}] [expr {-0.0 * 1.0 + 0.0}]
    show readings-6.6 [expr {123456789.123 * 1000.0 + 0.5}] [expr {9007199.254740993 * 1000000000.0 - 1.0}]
}
proc levels {} {
    set a 1.5
    set out [list [expr {($a * 2.0) + 1}] [expr {(($a - 0.5)) * 4}]]
    set 3.000000000000000 three
    set -1.0 minus
    lappend out [expr {($a * 2.0) + 1}] [expr {(($a - 0.5)) * 4}] [expr {(1.5 - 2.5) * 2}]
    return $out
}
show readings-6.7 {*}[levels]
# the interpreter result after a condition in expression mode is the last operator's text
option expression on
set conditions {}
foreach pass {1 2 3} { lappend conditions [if {$a * 2.0 - 3.0} {set never 1}] [if {($a * 1.5) > 100.0} {set never 1}] }
option expression off
show readings-6.8 {*}$conditions
# every operator's result is its text's value: rounded to fifteen decimals on the way
foreach pass {1 2 3} {
    show readings-6.9 [expr {0.1 * 0.000000000000001 * 1000000000000000.0}] [expr {1.0 / 3.0 * 3.0}] [expr {2.0 / 3.0 * -3.0}] [expr {0.0000000000000006 * 1.0 * 10.0}]
}
# the same for operator commands in brackets
foreach pass {1 2 3} {
    show readings-7.1 [+ $a [* $b 0.5]] [- [/ 1.0 3.0] [/ 2.0 3.0]] [* [* 0.1 0.000000000000001] 1000000000000000.0]
    show readings-7.2 [& [* 1.5 2.0] 7] [| [* $a 3.0] 8] [<< [+ 0.5 1.0] 2] [>> [* $b 4.0] 1]
    show readings-7.3 [< [* 1.5 2.0] 3.5] [== [+ 0.25 0.5] 0.75] [> [- 0.0 [* 1.0 0.0]] -1]
}
# function values read by the next operator: floats, integers and rounded texts
foreach pass {1 2 3} {
    show readings-8.1 [expr {sqrt($a * 6.0) * 2.0}] [expr {int($a * 3.0) + 1}] [expr {fib(5) * 1.5}] [expr {sgn($b) * 2}]
    show readings-8.2 [expr {round($a / 7.0, 2) * 3}] [expr {round($a * 3.3) + 0.5}] [expr {max(sin($a), cos($a)) - 1.0}]
    show readings-8.3 [expr {(sqrt(16.0)) + 1}] [expr {(fib(6)) * 2}] [expr {abs(sin($a * 2.0)) < 0.5}] [expr {int(sqrt(17.0)) << 1}]
}
proc function_levels {} {
    set a 1.5
    set out [list [expr {(sqrt(16.0)) + 1}] [expr {(fib(6)) * 2}]]
    set 4.000000000000000 four
    set 8 eight
    lappend out [expr {(sqrt(16.0)) + 1}] [expr {(fib(6)) * 2}] [expr {(abs(-8)) + 0}]
    return $out
}
show readings-8.4 {*}[function_levels]
# operands glued to parentheses: the variable's text read inside its word
foreach pass {1 2 3} {
    show readings-9.1 [expr ($h + $q) * 2] [expr ($n) * -1] [expr (($m)) + ($q)] [expr -($h)]
    show readings-9.2 [expr ($e + 1) * 2] [expr ($k + 1)] [expr ($typed + $h)]
}
