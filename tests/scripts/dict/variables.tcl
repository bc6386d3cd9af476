# Dictionary variables: the table, its text form in walk order, and set after a dict result.
option echo off
proc t {id script} {
    set code [catch {uplevel 1 $script} r -quiet]
    puts "$id $code {$r}"
}
# set after a dict result makes a dictionary variable; a later plain set makes it plain again.
t var-1.1 {set d [dict create b 2 a 1 c 3]; list [dict exists d a] [dict size d] $d [set d]}
t var-1.2 {set d plain; list [dict exists d a] $d}
t var-1.3 {set d [dict create a 1]; dict set d k {x y}}
t var-1.4 {list $d [dict get $d k]}
# Only the result that asked for it fills a dictionary: a set further on stays plain.
t var-1.5 {dict create a 1; set p {q r}; dict exists p q}
t var-1.6 {set p [dict get {a {x 1}} a]; dict exists p x}
t var-1.7 {set arr(k) [dict create a 1]; set arr(k)}
# dict set on a new variable, and key paths.
t var-2.1 {dict set e k1 k2 k3 v; list $e [dict get $e k1 k2 k3]}
t var-2.2 {dict set e k1 k2 k4 w; dict get $e k1 k2}
t var-2.3 {dict set e k1 x; set e}
t var-2.4 {set plain 1; dict set plain a b}
t var-2.5 {dict set f k {}}
# Walk order: the table lists its pairs by bucket, not by insertion.
t var-3.1 {foreach k {one two three four five six} {dict set w $k [string length $k]}; set w}
t var-3.2 {dict keys $w}
t var-3.3 {dict unset w two six nosuch}
t var-3.4 {dict unset nosuch a}
t var-3.5 {set q [dict unset w one]; dict size q}
# lappend and append.
t var-4.1 {dict lappend l k a {b c}; dict lappend l k d}
t var-4.2 {dict append s k ab cd; dict append s k ef}
t var-4.3 {set pl 1; dict append pl k x}
t var-4.4 {list [dict exists s k] [dict exists s zz k] [dict exists nosuch] [dict exists pl]}
# size, clear, and reads through a procedure's upvar.
t var-5.1 {dict size pl}
t var-5.2 {dict clear -nocomplain w nosuch}
t var-5.3 {list [dict size w] $w}
t var-5.4 {dict clear s nosuch l}
t var-5.5 {proc grow {name} {upvar $name x; dict set x new 1}; set g [dict create a 1]; grow g; dict keys $g}
# Typed variables refuse plain stores elsewhere.
t var-6.1 {set d2 [dict create a 1]; incr d2}
t var-6.2 {dict with d2 {set a}}
t var-6.3 {dict info nosuch}
# A value the dictionary quoting cannot write back whole reads as the list splitter reads it.
t var-7.1 {dict set br k [format %cx 123]; dict set br j {a b}; list [dict get $br j] [dict size br]}
t var-7.2 {list [dict keys $br] [dict get $br j]}
t var-7.3 {for {set i 0} {< $i 40} {incr i} {dict set big k$i $i}; list [dict get $big k39] [dict get $big k0] [llength $big]}
