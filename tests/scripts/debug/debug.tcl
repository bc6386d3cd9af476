# The debug flag, debug print and the profiler's switch.
option echo off
proc t {id script} {
    set code [catch {uplevel 1 $script} r -quiet]
    puts "$id $code {$r}"
}
t debug-1.1 {debug}
t debug-1.2 {debug ON}
t debug-1.3 {debug}
t debug-1.4 {debug off -quiet}
t debug-1.5 {debug -quiet}
t debug-1.6 {debug On Off}
t debug-2.1 {debug print "a\tb"}
t debug-2.2 {debug print}
t debug-2.3 {debug PRINT {two words}}
t debug-3.1 {debug bogus}
t debug-3.2 {debug profile}
t debug-3.3 {debug profile report -bogus}
# The profiler counts each command's calls while it is on; a recursive call counts each time.
proc fibo {n} {if {< $n 2} {return $n}; return [+ [fibo [- $n 1]] [fibo [- $n 2]]]}
t debug-4.1 {debug profile on}
set f [fibo 6]
t debug-4.2 {debug profile off}
set unseen [fibo 3]
foreach entry [debug profile report -list] {
    lassign $entry name calls total own
    puts "debug-4.3 $name $calls [>= $total $own]"
}
t debug-4.4 {debug profile clear; debug profile report -list}
