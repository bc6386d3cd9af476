# Floating-point expressions with functions.
proc wave {n} {
    set acc 0.0
    set x 0.0
    set i 0
    while {< $i $n} {
        set x [+ $x 0.001]
        set y [expr {sqrt($x) * sin($x) + cos($x) / (1.0 + abs($x))}]
        set acc [+ $acc [* $y 0.5]]
        incr i
    }
    return [format %.6f $acc]
}
puts "float [wave 1000000]"
