# switch: both forms, exact, wildcard and numeric matching, -nocase, -eval, fall-through,
# $variable patterns, default, the result rules and the failures
puts "switch-1.1 [switch x a {set y 1} default {set y 2}]"
puts "switch-1.2 [switch 10 10.0 {set y num} default {set y no}]"
puts "switch-1.3 [switch 007 7 {set y int} default {set y no}]"
puts "switch-1.4 [switch abc {a {set y 1} abc {set y 2} default {set y 3}}]"
puts "switch-1.5 [switch -exact -- a* a* {set y lit} default {set y no}]"
puts "switch-1.6 [switch -glob abcd a*d {set y glob} default {set y no}]"
puts "switch-1.7 [switch -glob -nocase ABCD a?c* {set y ci} default {set y no}]"
puts "switch-1.8 [switch -nocase ABC abc {set y ci} default {set y no}] [switch ABC abc {set y ci} default {set y cs}]"
puts "switch-1.9 [switch -GLOB abc {a* {set y upper-option}}]"
set want b
puts "switch-2.1 [switch b a {set y 1} {$want} {set y var} default {set y 3}]"
puts "switch-2.2 [switch b {$nosuch} {set y 1} default {set y def}]"
puts "switch-2.3 [switch bee bee {set y "this=$this"}]"
puts "switch-3.1 [switch a a - b - c {set y fell} default {set y no}]"
puts "switch-3.2 [switch b a - b - c {set y fell} default {set y no}]"
puts "switch-3.3 [switch z a - b {set y b} default {set y def}]"
puts "switch-3.4 [switch -glob abc a* - zz {set y via-glob} default {set y no}]"
puts "switch-4.1 <[switch a a {}]> (an empty body gives the string)"
puts "switch-4.2 <[switch a a {set y {}}]>"
# switch turns return into ok, so the procedure goes on after it
proc sw {v} {switch $v a {return ret-a} b {return ret-b}; return after}
puts "switch-4.3 [sw a] [sw b]"
set i 3
puts "switch-5.1 [switch -eval 5 {$i + 2} {set y five} default {set y other}]"
puts "switch-5.2 [switch -eval 6 {$i + 2} {set y five} {$i * 2} {set y six}]"
puts "switch-5.3 [switch -eval -glob 5 {$i + 2} {set y expr} 5 {set y pattern}]"
proc check {id script} {
    set ::errorMsg {}
    set code [catch $script m -quiet]
    puts "switch-$id $code {$m} {$::errorMsg}"
}
check 6.1 {switch q a {set y 1} b {set y 2}}
check 6.2 {switch a default {set y 1} a {set y 2}}
check 6.3 {switch a {a {set y 1} b}}
check 6.4 {switch -glob a}
check 6.5 {switch a a {error inbody}}
check 6.6 {switch a b {set y 1} default {break}}
check 6.7 {switch a a {set y 1} b}
check 6.8 {switch x}
# The same pattern list on every pass, and a list text that changes between passes: each pass
# matches against the list it was given.
set arms {0 {set y zero} 1 {set y one} default {set y many}}
set s {}
for {set i 0} {< $i 4} {incr i} {append s [switch $i $arms] ,}
puts "switch-7.1 $s"
set s {}
foreach arms {{a {set y A} default {set y -}} {b {set y B} default {set y -}} {a {set y A2} default {set y -}}} {
    append s [switch a $arms] [switch b $arms] ,
}
puts "switch-7.2 $s"
set arms {x {set y 1} y}
check 7.3 {switch x $::arms}
set arms {x {set y 1} y {set y 2}}
puts "switch-7.4 [switch y $arms] [switch y $arms] [switch y $arms]"
# A body that runs the same switch again, and one that changes the list it came from.
proc nest {n} {switch $n {0 {set y bottom} default {nest [- $n 1]}}}
puts "switch-7.5 [nest 5] [nest 2]"
set arms {a {set arms {a {set y new}}; set y old}}
puts "switch-7.6 [switch a $arms] [switch a $arms]"
# The string's number readings against every pattern; options anywhere, and many words.
puts "switch-7.7 [switch 1.0 x {set y x} 1 {set y float=int} default {set y no}]"
puts "switch-7.8 [switch { 7} 7.5 {set y no} 07 {set y blank-int} default {set y none}]"
puts "switch-7.9 [switch -0.0 0 {set y zero} default {set y no}] [switch abc 0 {set y zero} default {set y text}]"
puts "switch-7.10 [switch e a {set y a} b {set y b} c {set y c} d {set y d} -nocase E {set y e} default {set y f}]"
puts "switch-7.11 [switch k {a {set y a} -glob {set y opt} k {set y k}}]"
