# Whole-text work on a text of about 900 kilobytes: case changes, mapping, reversal,
# searching, splitting at blanks and joining, cutting.
set base "The quick brown fox jumps over the lazy dog. "
set text ""
for {set i 0} {$i < 20000} {incr i} {
    append text $base
}
set sum 0
for {set round 0} {$round < 36} {incr round} {
    set upper [string toupper $text]
    set lower [string tolower $upper]
    set mapped [string map {fox cat dog wolf quick slow} $lower]
    set reversed [string reverse $mapped]
    set words [split $text " "]
    set rejoined [join $words -]
    set middle [string range $rejoined 400000 400099]
    set sum [expr {$sum + [string length $mapped] + [string length $reversed] + [llength $words]}]
    set sum [expr {$sum + [string length $rejoined] + [string equal $lower $text] + [string length $middle]}]
    set sum [expr {$sum + [string first "wolf" $mapped] + 1 + [string last "cat" $mapped] + 1}]
}
puts "string_big $sum"
