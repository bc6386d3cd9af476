# Dictionaries read in place and texts kept current: every reading agrees with the list splitter.
option echo off
proc t {id script} {
    set code [catch {uplevel 1 $script} r -quiet]
    puts "$id $code {$r}"
}
set q [format %c 34]
set bs [format %c 92]
# Key paths: levels of bare words, braced groups, quotes and backslashes inside braces.
set n1 "a {x 1 y {p q}} b {m ${q}n o${q} k v} c {s ${bs}t u 2} d {{x} 1 y 2} e {x 1 y}z f 1"
t read-1.1 {list [dict get $n1 a y] [dict get $n1 b k] [dict get $n1 c u] [dict get $n1 d x]}
t read-1.10 {list [dict get $n1 e] [dict get $n1 f]}
t read-1.11 {dict get $n1 e y}
t read-1.2 {dict get $n1 b m}
t read-1.3 {dict get $n1 c s}
t read-1.4 {dict get $n1 a z}
t read-1.5 {dict get $n1 f x}
t read-1.6 {dict get {a {x 1 y}} a x}
t read-1.7 {dict get {a {x {} y {}}} a y}
t read-1.8 {dict get "a {x 1 ${q}y${q} 2}" a x}
t read-1.9 {list [dict item "k1 v1 ${q}k2 w${q} v2" k1] [dict item "k1 v1 ${q}k2 w${q} v2" k2] [dict item {a 1 b} b zz]}
# Key paths set under a key that holds a value: the level is written again as the list joiner
# writes it, the value replaced where the key stands, or added at the end.
t read-2.1 {dict set p1 a {x 1 y {2 3}}; dict set p1 a y 9; dict set p1 a z {new v}}
t read-2.2 {dict set p2 a {{x} 1 {y z} {} w}; dict set p2 a x 2}
t read-2.3 {dict set p3 a "x 1 ${q}y z${q} 2"; dict set p3 a x 3}
t read-2.4 {dict set p4 a {x {m 1} y 2}; dict set p4 a x m 5; dict set p4 a x n o 6}
t read-2.5 {dict set p5 a {x {m 1} y 2}; dict set p5 a x q r}
t read-2.6 {dict set p6 a "x {${q}m 1} y 2"; dict set p6 a x m 7}
t read-2.7 {dict set p7 a {x {1 2} y {} z 3}; list [dict set p7 a x 5] [dict set p7 a y {p q}] [dict set p7 a w {}]}
t read-2.8 {dict set p8 a "x {1 2}  y\t3 {{z}} 4"; dict set p8 a y 6}
t read-2.10 {dict set p10 a "x {1 2}  y[format %c 9]3 z 4"; dict set p10 a z 8}
t read-2.9 {dict set p9 a {x {{1 2}} y {a}b}; dict set p9 a y 7}
# A counter dictionary read between changes: its text follows every new value.
catch {unset cnt}
foreach k {a b c d} {dict set cnt $k 0}
t read-3.1 {set before $cnt; dict set cnt b 12; list $before $cnt}
t read-3.2 {dict set cnt c {two words}; set cnt}
t read-3.3 {dict set cnt c 3; dict set cnt a {}; set cnt}
t read-3.4 {dict set cnt a 1; dict set cnt e 5; list $cnt [dict size cnt]}
t read-3.5 {set held $cnt; dict set cnt d 44; dict set cnt d 45; list $held $cnt [dict item $cnt d]}
# A long listing of keys or values read as a list by the list commands and foreach.
catch {unset big}
for {set i 0} {< $i 40} {incr i} {dict set big k$i v$i}
set keys [dict keys $big]
set values [dict values $big k1*]
t read-4.1 {list [llength $keys] [lindex $keys 0] [lindex $keys 39] [lsearch $keys k17]}
t read-4.2 {set n 0; foreach k $keys {incr n [string length $k]}; set n}
t read-4.3 {list [llength $values] [lrange $values 0 2] [eq $values [dict values $big k1*]]}
# A long dictionary's text read after the dictionary changed keeps the pairs it was written with.
catch {unset lg}
for {set i 0} {< $i 40} {incr i} {dict set lg k$i $i}
set old $lg
t read-5.1 {dict set lg k1 one; dict lappend lg k2 x; dict append lg k3 y; dict unset lg k4; list [dict get $old k1] [dict get $old k2] [dict get $old k3] [dict get $old k4] [dict item $old k1] [dict get $lg k1] [dict get $lg k2] [dict get $lg k3]}
t read-5.2 {set old $lg; dict set lg k5 z w; list [dict get $old k5] [dict get $lg k5] [dict size $old]}
t read-5.3 {set old $lg; dict clear lg; list [dict get $old k6] [dict size $old] [dict size lg] [llength [dict keys $old]]}
t read-5.4 {for {set i 0} {< $i 40} {incr i} {dict set lg k$i $i}; set n 0; dict for {k v} $lg {dict set lg $k x$v; incr n $v}; list $n [dict get $lg k7]}
t read-5.5 {set lg [dict merge $lg]; list [dict size lg] [dict get $lg k8]}
