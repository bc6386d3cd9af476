# A loop that branches with if and switch.
proc classify {n} {
    set small 0
    set big 0
    set words 0
    set i 0
    while {$i < $n} {
        set r [expr {$i % 10}]
        if {$r < 3} {
            incr small
        } elseif {$r > 7} {
            incr big
        } else {
            incr small 2
        }
        switch [expr {$i % 4}] {
            0 { incr words }
            1 { incr words 2 }
            2 { incr words 3 }
            default { incr words 5 }
        }
        incr i
    }
    return "$small $big $words"
}
puts "branch [classify 4000000]"
