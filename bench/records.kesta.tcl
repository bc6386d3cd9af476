# Records grouped into arrays and a long text walked by index, as a tokenizer does.
set text ""
for {set i 0} {< $i 20000} {incr i} {
    append text "item$i=[% [* $i 31] 97];"
}
set records 0
set field ""
set length [string length $text]
for {set at 0} {< $at $length} {incr at} {
    set c [string index $text $at]
    if {== $c ";"} {
        set pair [split $field =]
        set key [lindex $pair 0]
        set group [% [lindex $pair 1] 10]
        if {defined total($group)} {
            set total($group) [+ $total($group) [lindex $pair 1]]
        } else {
            set total($group) [lindex $pair 1]
            set names($group) ""
        }
        append names($group) "$key "
        incr records
        set field ""
    } else {
        append field $c
    }
}
set check 0
foreach group [lsort [array names total]] {
    set check [+ $check [+ $total($group) [llength $names($group)]]]
}
puts "records $records $check"
