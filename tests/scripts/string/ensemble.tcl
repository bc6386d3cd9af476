# The string command and its subcommands.
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

case string-1.1 {string length abc}
case string-1.2 {string LENGTH abc}
case string-1.3 {string length}
case string-1.4 {string frobnicate abc}
case string-1.5 {string length "" -var}

case string-2.1 {string tolower ABC}
case string-2.2 {string toupper abc}
case string-2.3 {string isempty ""}
case string-2.4 {string isempty x}
case string-2.5 {string totitle "  hELLO wORLD"}
case string-2.6 {string initcaps [unescape {hello wide\tworld}]}
case string-2.7 {string is_alpha ""}
case string-2.8 {string is_alnum ab1}
case string-2.9 {string reverse abc}

case string-3.1 {string trim xxaxx x}
case string-3.2 {string trim "  a  "}
case string-3.3 {string length [string trim [unescape {\ta\t}]]}
case string-3.4 {string trimleft xxaxx x}
case string-3.5 {string trimright xxaxx x}
case string-3.6 {string trim xyaxy xy}

case string-4.1 {string repeat abc 3}
case string-4.2 {string repeat abc}
case string-4.3 {string repeat abc -2}
case string-4.4 {string equal abc abc}
case string-4.5 {string equal abc ABC}
case string-4.6 {string equal abc}
case string-4.7 {string index abc 1}
case string-4.8 {string index abc 3}
case string-4.9 {string index abc -1}

case string-5.1 {string range abcdef 1 end}
case string-5.2 {string range abcdef 4 2}
case string-5.3 {string range abcdef 2 99}
case string-5.4 {string range abcdef -1 2}
case string-5.5 {string range abcdef 9 end}
case string-5.6 {string range abcdef 1}
case string-5.7 {string replace hello l L}
case string-5.8 {string replace aaa a ""}
case string-5.9 {string replace hello l L -glob}

case string-6.1 {string left abcdef 2}
case string-6.2 {string right abcdef 2}
case string-6.3 {string mids abcdef 2 2}
case string-6.4 {string match a* abc}
case string-6.5 {string slice abcdef 2 4}
case string-6.6 {string map {a 1} abc}
case string-6.7 {string mids "" 1}

# With "-var" the value comes from the variable, and the changing subcommands change it.
set v "  Some Text  "
case string-7.1 {string length v -var}
case string-7.2 {string trim v -var}
case string-7.3 {set v}
case string-7.4 {string toupper v -var}
case string-7.5 {string tolower -var v}
case string-7.6 {set v}
case string-7.7 {string reverse v -var}
case string-7.8 {string index v 0 -var}
case string-7.9 {string equal v txet -var}
case string-8.1 {string length nosuch -var}
case string-8.2 {string tolower -var nosuch}
set padded "xxpadxx"
case string-8.3 {string trim padded x -var}
case string-8.4 {set padded}

case string-9.1 {string toarray [unescape {a\nb}] lines}
set text [unescape {one\n\nthree\n}]
case string-9.2 {string toarray $text parts}
case string-9.3 {list $parts(0) $parts(1) $parts(2)}
case string-9.4 {string toarray x lines}
case string-9.5 {string toarray x}
case string-9.6 {string to_wchar abc wide}
case string-9.7 {wchar_length wide}
case string-9.8 {string to_wchar abc}

# The same places pass after pass: a subcommand in any case, an unknown one, a "-var" form whose
# variable comes and goes, and the command replaced between passes.
proc sites {} {
    set out {}
    set v abc
    for {set i 0} {< $i 3} {incr i} {
        lappend out [string LENGTH "x$i"] [string toupper "a$i"] [catch {string nosuch x} m] $m
        lappend out [catch {string length -var v} m] $m
        if {== $i 0} { unset v }
        if {== $i 1} { set v xy; rename string real_string; proc string {args} { return "proc [llength $args]" } }
    }
    rename string {}
    rename real_string string
    lappend out [string length abcd]
    return $out
}
puts "sites: [sites]"
