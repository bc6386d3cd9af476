# dump: a variable's data as a hex dump with its chain of links; without a variable, the script.
option echo off
proc t {id script} {
    set code [catch {uplevel 1 $script} r -quiet]
    puts "$id $code {$r}"
}
set text "Hello, dump!\tTabs and more text"
puts dump-1.1
dump text
set short ab
puts dump-1.2
dump short
set empty ""
puts dump-1.3
dump empty
array set colours {red 1 green 2}
puts dump-1.4
dump colours
set d [dict create a 1 b 2]
puts dump-1.5
dump d
proc linked {} {
    upvar text here
    puts dump-1.6
    dump here
}
linked
t dump-2.1 {dump nosuch}
puts "dump-3.1 [string range [dump] 0 21]"
puts "dump-3.2 [> [string length [dump -crlf]] [string length [dump]]]"
