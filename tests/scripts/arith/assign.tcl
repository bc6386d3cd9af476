# Assignment operators and the increments.
# Prefixed literals stand in double quotes: the loader turns bare ones into decimal.
proc t {id script} { puts "$id [catch $script r] $r" }

t asg-1.1 {set x 1; += x 1.5; set x}
t asg-1.2 {+= 5 3}
t asg-1.3 {set x 10; -= x 3; set x}
t asg-1.4 {set x 6; *= x 7}
t asg-1.5 {set x 7; /= x 2}
t asg-1.6 {set x 12; &= x 10}
t asg-1.7 {set x 12; |= x 3}
t asg-1.8 {set x 12; ^= x 4}
t asg-1.9 {set x {}; += x 5}
t asg-1.10 {set x -1; += x 0 -unsigned}
t asg-1.11 {set x 9223372036854775807; += x 1}
t asg-2.1 {set x 7; /= x 0}
t asg-2.2 {set x 1.5; /= x 0}
t asg-2.3 {set x 1.5; &= x 1}
t asg-2.4 {+= x}
t inc-1.1 "set i 0x0F; ++ i; set i"
t inc-1.2 {++ 5}
t inc-1.3 {-- 5}
t inc-1.4 {set i 5; incr i -3; set i}
t inc-1.5 {set i 5; decr i 10}
t inc-1.6 {set i -1; ++ i 0 -unsigned}
t inc-1.7 {set i 9223372036854775807; incr i}
t inc-2.1 {set a(k) 5; incr a(k); set a(k)}
t inc-2.2 {set a(k) 255; incr a(k) 1 -width 8}
t inc-2.3 {set a(k) -1; incr a(k) 0 -width 32}
t inc-2.4 {set a(k) abc; incr a(k)}
t inc-3.1 {++ x}
t inc-3.2 {set i &q; ++ i}
t inc-3.3 {++}
t inc-4.1 {set v 4; +++ v; set v}
t inc-4.2 "+++ 0x10"
t inc-4.3 {+++ &z}
t not-1.1 {! 0}
t not-1.2 {! 5}
t not-1.3 {! {}}
t not-1.4 {~ 0}
t not-1.5 {~ 0 -unsigned}
t not-1.6 "~ 0x0F"
t not-2.1 {! abc}
t not-2.2 {~ 1 a b}
