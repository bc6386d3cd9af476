# dict written with its subcommand in a procedure runs the subcommand found where it stands, pass
# after pass: results, the set that fills a dictionary, word counts and names in other cases.
proc passes {} {
    set out {}
    for {set pass 0} {< $pass 2} {incr pass} {
        dict set d a 1
        dict set d b [+ [dict get $d a] 1]
        dict SET d c 3
        lappend out [dict get $d b] [dict size d] [dict keys $d] [dict exists $d c] [dict exists $d z]
        set e [dict create x 1 y 2]
        lappend out [dict get $e y] [catch {dict get $e} r] $r [catch {dict create k} r] $r
        lappend out [catch {dict set} r] $r [catch {dict nosuch $d} r] $r
        unset d
    }
    return $out
}
foreach line [passes] { puts $line }
