# Appends inside nested bodies: if in for, switch, catch, and through upvar in a helper.
proc add {name value} {
    upvar 1 $name list
    lappend list $value
}
proc collect {n} {
    set evens {}
    set odds {}
    set tags {}
    set text ""
    for {set i 0} {< $i $n} {incr i} {
        if {== [% $i 2] 0} {
            lappend evens $i
        } else {
            add odds $i
        }
        switch [% $i 3] {
            0 { catch { lappend tags a } }
            default { append text x }
        }
    }
    return "[llength $evens] [llength $odds] [llength $tags] [string length $text]"
}
puts "append_nested [collect 300000]"
