# Counting loop with integer arithmetic.
proc count {n} {
    set i 0
    set sum 0
    while {$i < $n} {
        set sum [expr {($sum + $i * 7 - ($i >> 2)) % 1000003}]
        incr i
    }
    return $sum
}
puts "count [count 6000000]"
