# Array elements set and read with computed keys.
proc fill {n} {
    set i 0
    while {$i < $n} {
        set k [expr {($i * 37) % 5003}]
        set a(key$k) $i
        set b($k,[expr {$k % 7}]) $k
        incr i
    }
    set sum 0
    set i 0
    while {$i < $n} {
        set k [expr {($i * 41) % 5003}]
        set sum [expr {($sum + $a(key$k) + $b($k,[expr {$k % 7}])) % 1000003}]
        incr i
    }
    return $sum
}
puts "array [fill 500000]"
