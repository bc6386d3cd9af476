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
