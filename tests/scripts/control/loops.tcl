# while, for, do, loop and floop: each one's truth test, the order of its steps, and what it
# does with each code its body returns

# The truth tests: T when the loop went on after the condition gave the value (for until,
# when the value counted as false).
proc while_truth {v} {set r F; while {set v} {set r T; break}; return $r}
proc for_truth {v} {set n 0; for {} {set v} {} {incr n; if {> $n 1} break}; return [? {> $n 1} {set x T} {set x F}]}
proc do_truth {v} {set n 0; do {incr n; if {> $n 1} break} {set v}; return [? {> $n 1} {set x T} {set x F}]}
proc until_truth {v} {set n 0; do {incr n; if {> $n 1} break} until {set v}; return [? {> $n 1} {set x T} {set x F}]}
foreach v {1 0 0.0 -0 +.- 0.5 abc 2x {} { 0} . + - 7 x} {
    puts "loops-1.1 <$v> while [while_truth $v] for [for_truth $v] do [do_truth $v] until [until_truth $v]"
}
puts "loops-1.2 [while_truth [+ 0 0.0]] (0.000000000000000 is false)"

# while
set i 0; set s {}
while {< $i 5} {incr i; if {== $i 2} continue; if {== $i 4} break; append s $i}
puts "loops-2.1 $s i=$i"
proc wret {} {while 1 {return inside}; return outside}
puts "loops-2.2 [wret]"
proc check {id script} {
    set ::errorMsg {}
    set code [catch $script m -quiet]
    puts "loops-$id $code {$m} {$::errorMsg}"
}
check 2.3 {while 1 {error body}}
check 2.4 {while {error cond} {set x 1}}
check 2.5 {while 1 {goto somewhere}}
check 2.6 {while 1}

# for: the body runs before the first test
set s {}
for {set i 5} {< $i 3} {incr i} {append s "ran$i"}
puts "loops-3.1 $s"
set s {}
for {set i 0} {< $i 6} {incr i} {if {== $i 1} continue; if {== $i 4} break; append s $i}
puts "loops-3.2 $s i=$i"
proc fret {} {for {set i 0} {< $i 3} {incr i} {return r$i}; return none}
puts "loops-3.3 [fret]"
check 3.4 {for {error init} {< 1 0} {} {}}
check 3.5 {for {} {== 1 0} {error next} {set x 1}}
check 3.6 {for {} {error cond} {} {set x 1}}
check 3.7 {for {} {} {}}

# do: five forms; the result is 1 when the condition ends the loop
set n 0
puts "loops-4.1 [do {incr n} {< $n 3}] n=$n"
set n 0
puts "loops-4.2 [do {incr n} while {< $n 3}] n=$n"
set n 0
puts "loops-4.3 [do {incr n} until {>= $n 3}] n=$n"
set n 0
puts "loops-4.4 [do while {< $n 3} {incr n}] n=$n"
set n 0
puts "loops-4.5 [do until {>= $n 3} {incr n}] n=$n"
set n 0
puts "loops-4.6 [do WHILE {< $n 3} {incr n}] n=$n [do {incr n} UNTIL {< $n 5}] n=$n (only lower-case until means until)"
set n 0
puts "loops-4.7 <[do {incr n; break} {== 1 1}]> n=$n"
set n 0
puts "loops-4.8 [do {incr n; if {< $n 3} continue} {== 1 0}] n=$n"
check 4.9 {do {set x 1} {error cond}}
check 4.10 {do {error body} {== 1 1}}
check 4.11 {do {set x 1}}

# loop and floop: to itself is never used; counting down always steps by one
set s {}; loop i 0 3 {append s $i}; puts "loops-5.1 $s i=$i"
set s {}; loop i 5 0 {append s $i}; puts "loops-5.2 $s i=$i"
set s {}; loop i 5 0 -2 {append s $i}; puts "loops-5.3 $s"
set s {}; loop i 0 10 3 {append s "$i "}; puts "loops-5.4 $s"
set s {}; loop i 0 10 {append s $i; if {== $i 0} {set i 7}}; puts "loops-5.5 $s (the body moved the variable)"
set s {}; loop i 0 10 {if {== $i 2} continue; if {== $i 5} break; append s $i}; puts "loops-5.6 $s i=$i"
set s {}; loop i 3 3 {append s $i}; puts "loops-5.7 <$s> i=$i"
set s {}; floop f 0 1 0.25 {append s "$f "}; puts "loops-5.8 $s"
set s {}; floop f 1.5 0 {append s "$f "}; puts "loops-5.9 $s"
proc lret {} {loop i 0 5 {return at$i}}
puts "loops-5.10 [lret]"
check 5.11 {loop i 0 5 0 {set x 1}}
check 5.12 {floop f 0 5 0.0 {set x 1}}
check 5.13 {loop i 0 5 {error body}}
check 5.14 {loop i 0 5}
check 5.15 {set arr(1) x; set e {}; loop arr 0 5 {set x 1}}
check 5.16 {set arr(1) x; set e {}; foreach arr {1 2} {set x 1}}

# Expression mode: conditions are infix expressions; while, for and do read the value as an
# integer, so 0.5 is false; a failed condition ends while with ok.
option expression on
set i 0; set s {}
while {$i < 3} {append s $i; incr i}
puts "loops-6.1 $s"
set s {}
for {set i 0} {$i < 3} {incr i} {append s $i}
puts "loops-6.2 $s"
set n 0
puts "loops-6.3 [do {incr n} {$n < 4}] n=$n"
set n 0
puts "loops-6.4 [do until {$n >= 2} {incr n}] n=$n"
set r F; while {1 / 2} {set r T; break}; puts "loops-6.5 $r"
set r F; while {3 / 2} {set r T; break}; puts "loops-6.6 $r"
check 6.7 {while {1 +} {set x 1}}
check 6.8 {for {set i 0} {1 +} {} {set x 1}}
check 6.9 {do {set x 1} {1 +}}
option expression off
