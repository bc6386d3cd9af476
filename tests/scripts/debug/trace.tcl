# Command traces: an "Exec" line before each traced command and a "Retn" line after it.
option echo off
proc t {id script} {
    set code [catch {uplevel 1 $script} r -quiet]
    puts "$id $code {$r}"
}
puts trace-1.1
trace list
trace add puts
trace add puts
puts hi
trace add string
set n [string length abc]
trace list
trace remove puts
puts "no trace for puts"
trace remove string
puts "trace-1.2 the last entry removed: no tracing"
set n [string length abc]
trace list
# Every command, within a procedure (the level shows).
proc twice {x} {return [* $x 2]}
trace add *
twice {}
trace remove *
puts trace-1.3
trace add twice
set r [twice 21]
trace remove twice
puts "trace-1.4 $r"
t trace-2.1 {trace}
t trace-2.2 {trace bogus x}
t trace-2.3 {trace add}
t trace-2.4 {trace remove nosuch; trace list}
