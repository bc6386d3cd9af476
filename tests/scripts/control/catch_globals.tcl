# catch resets ::errorInfo, ::errorCode and ::errorLine on every run, pass after pass: also
# after one of them is unset, and with one made an array (whose set fails as set_var reports).
proc runit {} {
    set out {}
    for {set i 0} {< $i 3} {incr i} {
        lappend out [catch {error "e$i"} m] $m $::errorCode $::errorLine [info exists ::errorInfo]
        if {== $i 0} { unset ::errorCode }
        if {== $i 1} { set ::errorLine(x) 1 }
    }
    return $out
}
puts [runit]
puts [catch {set ::errorCode} r]:$r
