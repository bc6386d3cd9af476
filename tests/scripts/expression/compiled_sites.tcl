# An unbraced expr gives the same value, the same message and the same code whatever its
# operands are: plain numbers of every shape, and texts that are no number at all. The same
# script runs with the compiled forms on and off (KESTA_NO_CACHE) against one expected output.
proc t1 {a b} { return [expr $a + $b * 2] }
proc t2 {a b} { return [expr ($a - $b) / 3.0] }
proc t3 {a b} { return [expr $a - -$b] }
proc t4 {a b} { return [expr sqrt($a) + pow($b, 2)] }
proc t5 {a b} { return [expr $a < $b] }
proc t6 {a b} { return [expr $a == $b && $b > 0] }
proc t7 {a b} { return [expr $a % $b] }
proc t8 {a b} { return [expr $a/$b] }
proc t9 {a b} { return [expr [+ $a 1] * $b] }
proc t10 {a b} { return [expr {$a + $b}] }
proc t11 {a b} { return [expr $a] }
proc t12 {a b} { return [expr -$a * ($b)] }
proc t13 {a b} { return [expr $a ** 2 - $b ** 0.5] }
proc t14 {a b} { return [expr hypot($a, $b) / abs($b)] }
proc t15 {a b} { return [expr $a$b + 1] }
proc t16 {a b} { return [expr 10 - $a - $b] }

set values {0 1 -1 7 -7 2.5 -2.5 0.0 -0 007 08 1. .5 -.5 1e3 99999999999999999999
    9223372036854775807 {3 4} x {} ( {1 +} 0x10 {$a}}
foreach t {t1 t2 t3 t4 t5 t6 t7 t8 t9 t10 t11 t12 t13 t14 t15 t16} {
    set line "$t:"
    foreach a $values {
        foreach b {3 -2 0.25 x} {
            set code [catch {$t $a $b} r]
            append line " [list $a $b $code $r]"
        }
    }
    puts $line
}
# A lone operand that is also the name of a variable.
set 5 five
proc lone {a} { return [expr $a] }
puts [lone 5]
