# Arithmetic as this dialect writes it: bracketed expr with operands substituted by the parser,
# math functions, and procedures calling procedures.
proc root {x} {
    set g [expr $x / 2.0]
    for {set i 0} {< $i 12} {incr i} {
        set g [expr ($g + $x / $g) * 0.5]
    }
    return $g
}
proc poly {x} {
    return [expr 3.0 * $x * $x * $x - 2.0 * $x * $x + $x - 7.0]
}
proc workload {n} {
    set s 0.0
    for {set k 1} {<= $k $n} {incr k} {
        set r [root $k]
        set p [poly [expr $k * 0.001]]
        set s [expr $s + $r + $p + sqrt($k) * sin($k * 0.01) / hypot($r, 2.0)]
    }
    return $s
}
puts "newton [format %.6f [workload 20000]]"
