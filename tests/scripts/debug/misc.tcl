# The testing aids (dummy, leakmem), the heap check and clear.
option echo off
proc t {id script} {
    set code [catch {uplevel 1 $script} r -quiet]
    puts "$id $code {$r}"
}
t misc-1.1 {dummy a {b c} ""}
t misc-1.2 {dummy a {b c} -list}
t misc-1.3 {dummy -return a {b c} -RETURN}
t misc-1.4 {dummy}
t misc-2.1 {leakmem}
t misc-2.2 {leakmem -5}
t misc-2.3 {leakmem 100000}
t misc-3.1 {checkheap}
t misc-3.2 {checkheap 42 -v}
proc inside {} {clear}
t misc-4.1 {inside}
set a 1
const c 2
array set arr {k v}
t misc-4.2 {> [clear] 3}
t misc-4.3 {list [defined a] [defined c] [defined arr] [defined argv0] [vars -all -q]}
t misc-4.4 {clear -list}
t misc-4.5 {clear}
