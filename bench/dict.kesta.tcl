# Dictionaries: one of many keys built, read, updated and listed; a small one of counters;
# a nested one reached by key paths.
proc workload {n} {
    set i 0
    while {< $i $n} {
        dict set d key$i $i
        incr i
    }
    set sum 0
    set i 0
    while {< $i $n} {
        set k [% [* $i 37] $n]
        set sum [% [+ $sum [dict get $d key$k]] 1000003]
        incr i
    }
    set i 0
    while {< $i $n} {
        dict set d key$i [+ $i 7]
        incr i 10
    }
    dict set c 0 0
    set i 0
    while {< $i $n} {
        set k [% [* $i 41] $n]
        set r [% $k 7]
        dict set c $r [+ [dict item $c $r 0] [dict get $d key$k]]
        incr i
    }
    foreach v [dict values $c] {
        set sum [% [+ $sum $v] 1000003]
    }
    set sum [+ [+ $sum [llength [dict keys $d]]] [+ [llength [dict values $d]] [dict size d]]]
    set i 0
    while {< $i 20000} {
        dict set nest g[% $i 100] k[% $i 37] $i
        incr i
    }
    set i 0
    while {< $i 20000} {
        set sum [% [+ $sum [dict get $nest g[% $i 100] k[% $i 37]]] 1000003]
        incr i
    }
    return $sum
}
puts "dict [workload 100000]"
