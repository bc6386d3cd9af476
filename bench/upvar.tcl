# Nested procedure calls that reach variables with upvar and global.
set total 0
set calls 0
proc bump {name delta} {
    upvar 1 $name v
    set v [expr {($v + $delta) % 1000003}]
}
proc tally {x} {
    global calls
    incr calls
    set local $x
    bump local 3
    return $local
}
proc step {i} {
    global total
    set t [tally $i]
    bump total $t
}
proc workload {n} {
    set i 0
    while {$i < $n} {
        step $i
        incr i
    }
}
workload 700000
puts "upvar $total $calls"
