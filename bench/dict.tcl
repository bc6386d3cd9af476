# Dictionaries: one of many keys built, read, updated and listed; a small one of counters;
# a nested one reached by key paths.
proc workload {n} {
    set i 0
    while {$i < $n} {
        dict set d key$i $i
        incr i
    }
    set sum 0
    set i 0
    while {$i < $n} {
        set k [expr {($i * 37) % $n}]
        set sum [expr {($sum + [dict get $d key$k]) % 1000003}]
        incr i
    }
    set i 0
    while {$i < $n} {
        dict set d key$i [expr {$i + 7}]
        incr i 10
    }
    set c [dict create 0 0]
    set i 0
    while {$i < $n} {
        set k [expr {($i * 41) % $n}]
        dict incr c [expr {$k % 7}] [dict get $d key$k]
        incr i
    }
    foreach v [dict values $c] {
        set sum [expr {($sum + $v) % 1000003}]
    }
    set sum [expr {$sum + [llength [dict keys $d]] + [llength [dict values $d]] + [dict size $d]}]
    set i 0
    while {$i < 20000} {
        dict set nest g[expr {$i % 100}] k[expr {$i % 37}] $i
        incr i
    }
    set i 0
    while {$i < 20000} {
        set sum [expr {($sum + [dict get $nest g[expr {$i % 100}] k[expr {$i % 37}]]) % 1000003}]
        incr i
    }
    return $sum
}
puts "dict [workload 100000]"
