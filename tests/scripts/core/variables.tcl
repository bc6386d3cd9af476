# Variables, constants, links and removal.
option echo off
puts "var-1.1 [set a 1] [= b 2] [variable c 3] $a$b$c"
puts "var-1.2 [set - ] [catch {set {} 1} m] $m"
puts "var-1.3 [setresult xyz]"
puts "var-2.1 [const k 5] [is_const k] [is_const a] [catch {set k 6} m] $m"
puts "var-2.2 [catch {const k 7} m] $m | [const k 7 -nocomplain] $k"
puts "var-3.1 [defined a] [defined nosuch] [defined set -command] [defined set -proc]"
puts "var-4.1 [enum {A B = 10 C}] $A $B $C"
puts "var-4.2 [catch {enum A} m] $m | [enum {A D} -nocomplain] $D"
puts "var-4.3 [catch {enum {E = x}} m] $m"
set g 1
proc setg {} { global g h -value 9; set g 2; return $h }
puts "var-5.1 [setg] $g $h"
proc up1 {} { upvar a x; set x 10 }
proc up2 {} { up2b }
proc up2b {} { upvar 2 b y; set y 20; upvar @0 c z; set z 30 }
up1; up2
puts "var-5.2 $a $b $c"
proc up3 {} { upvar ::a; return $a }
puts "var-5.3 [up3]"
proc up4 {} { set loc 1; catch {upvar a loc} m; return $m }
puts "var-5.4 [up4]"
proc up5 {} { upvar 1 ::a aa; set aa }
puts "var-5.5 [catch {up5} m] $m"
proc lv {} { return "[level] [uplevel {level}] [uplevel 1 {level}]" }
puts "var-6.1 [level] [lv]"
proc ul {} { uplevel {set fromproc 1}; catch {uplevel @7 {set x 1}} m; return $m }
puts "var-6.2 [ul] $fromproc"
proc counter {} { static n; if {is_null $n} {set n 0}; set n [+ $n 1] }
counter; counter
puts "var-7.1 [counter]"
set arr(K) v
puts "var-8.1 [is_set a] [is_set nosuch] [is_set arr(K)] [is_set arr(k)] [is_set arr(k) -nocase]"
puts "var-8.2 [is_null {}] [is_null x] [varname ::a(b)] [varname x]"
set s1 one
set s2 two
swap s1 s2
puts "var-9.1 $s1 $s2 [catch {swap s1 k} m]"
# The records exchange names: a link and its target trade them, and no loop forms.
set sa 1; upvar 0 sa sl; swap sa sl
puts "var-9.2 $sa $sl"
set sa 2
puts "var-9.3 $sa $sl"
set sb 1; upvar 0 sb sm; swap sm sb
puts "var-9.4 $sb $sm"
# Lookups kept by a loop body follow the names, in a small frame and in an indexed one.
proc swapped {extra} {
    foreach v $extra { set $v . }
    set p 1; set q 2; set out {}
    foreach i {1 2 3} { swap p q; append out $p$q, }
    return $out
}
puts "var-9.5 [swapped {}] [swapped {a b c d e f g h i j k l m n}]"
set u1 1; set u2 2; set u3 3
puts "var-10.1 [unset u1] [is_set u1] [catch {unset u1} m] $m"
puts "var-10.2 [unset u1 -nocomplain] [unset u* -glob] [is_set u2] [is_set u3] [catch {unset -nocomplain u1}]"
puts "var-10.3 [catch {unset k} m] $m | [unset k -const] [is_set k]"
set arr(a) 1
puts "var-10.4 [unset arr(a)] [array size arr] [catch {unset arr(zz)} m] $m"
puts "var-11.1 [catch {set arr} m] <$m> [catch {set nosuch} m] $m"
set plain 1
set plain(x) 2
puts "var-11.2 [is_array plain] $plain(x)"
set q("k",1) v
set i k
puts "var-11.3 $q($i,1)"
puts "var-12.1 [catch {set x $nosuch(1)} m] $m"
# A link to itself, made or found in its own frame, is refused; global -value sets only a
# global that did not exist.
puts "var-13.1 [catch {upvar 0 selfy selfy} m] $m"
set kept_g 3
proc gvalues {} { global kept_g fresh_g -value 5; return "$kept_g $fresh_g" }
puts "var-13.2 [gvalues] $kept_g $fresh_g"
