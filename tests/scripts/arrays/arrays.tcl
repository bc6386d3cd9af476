# The array command and its companions, one case per line: id, then the result.
option echo off
set a(x) 1
puts "array-1.1 [is_array a] [array size a] [set a]"
array set b {k1 one k2 two}
puts "array-1.2 [array size b] [array_set c k1 one k2 two]"
puts "array-1.3 [catch {array set d {k1}} m] $m"
puts "array-2.1 [array exists b] [array exists b(k1)] [array exists b(zz)] [array exists nosuch]"
puts "array-2.2 [catch {array exists b(k1} m] $m"
set e(x) 1
set e(y) 2
puts "array-3.1 {[array get e]} {[array get e -pair]} {[array names e]}"
puts "array-3.2 {[array get e x*]} {[array names e -nocase X*]}"
puts "array-4.1 [array item argv 1 -nocomplain]|[array item b zz def]|[array item b K1 -nocase]"
puts "array-4.2 [catch {array item nosuch 1} m] $m"
dim d 0
puts "array-5.1 [is_array d] [array size d] [catch {dim d 5} m] $m"
puts "array-6.1 [list_to_array {a b c} L] $L(0)$L(1)$L(2)"
puts "array-6.2 [array_to_string L -join ,] [array_to_string L -stopstr b] [array_to_string L -start 1]"
puts "array-6.3 [catch {array_to_string L -bogus} m] $m"
puts "array-7.1 [string_to_array abc S -chars] $S(0)$S(1)$S(2)"
puts "array-7.2 [string_to_array abc S2 -chars -asc] $S2(0) $S2(1) $S2(2)"
puts "array-7.3 [catch {string_to_array x S -chars} m] $m"
puts "array-7.4 [string_to_array x S -chars -append] $S(3)"
puts "array-7.5 [string_to_array [unescape "one\ntwo\r\n\nthree"] T] $T(0) $T(1) $T(2)"
array setint n {a b} {c}
puts "array-8.1 $n(0) $n(1) $n(2)"
puts "array-8.2 [catch {array setint n2 {}} m] $m"
puts "array-9.1 [array blank bl 3 z -start 5] $bl(5)$bl(6)$bl(7)"
puts "array-9.2 [array append L S] $L(3) $L(6)"
store add hello
store add " world"
puts "array-10.1 [store get]"
puts "array-10.2 [catch {store get} m]"
store add first one
store add second two
puts "array-10.3 [store list]|[store exists first]|[store length second]|[store peek first]"
puts "array-10.4 [store clear] [store list]|"
array set s {b 2 A 1 c 3}
puts "array-11.1 [array sort s] | [array sort s -names] | [array sort s -reverse -names]"
puts "array-11.2 [array sort s out -names] $out"
puts "array-11.3 [array list s -names -array sorted] [array size sorted]"
puts "array-12.1 [array find s 2] [array find s 9]|"
array set t {a " x " b "y  "}
array trim t
puts "array-13.1 <$t(a)> <$t(b)>"
puts "array-14.1 [array unset s] [is_array s]"
puts "array-14.2 [array unset b(k1)] [array size b]"
puts "array-15.1 [array_to_list e] | [array_to_list e -values]"
puts "array-16.1 [item a(x)] [item nosuch def] [item {} -literal] [item lit -literal]"
array set cc {k v} -const
puts "array-17.1 [catch {set cc(k) w} m] $m"
puts "array-18.1 [catch {array bogus e} m] $m"
# Element reads whose subscript is substituted: variables, brackets, a result left behind, a
# missing element, and an element read twice by name.
array set g {k1 one 3,1 three k2 two}
set row 3
proc element_of {arr i} { upvar 1 $arr a; return $a(k$i) }
puts "array-19.1 $g(k[+ 0 1]) $g($row,[% $row 2]) [element_of g 2] [set x $g(k1)] <[catch {set y $g(k9)} m]> $m"
puts "array-19.2 [string length $g(k[+ 1 1])$g($row,1)] [set g(k2)]"
set code {set r $g([set code {}; string repeat k 1][+ 0 1])}
eval $code
puts "array-19.3 $r <$code>"
