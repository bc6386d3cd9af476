# foreach with several variables and lists, and array_foreach
set s {}
foreach {a b} {1 2 3} {append s "<$a,$b>"}
puts "foreach-1.1 $s"
set s {}
foreach {a b} {1 2 3} {append s "<$a,$b>"; continue; append s never}
puts "foreach-1.2 $s"
set s {}
foreach a {1 2 3} b {x y} {append s "<$a,$b>"}
puts "foreach-1.3 $s"
set s {}
foreach {a b} {1 2 3 4 5 6} c {x y} {append s "<$a$b$c>"}
puts "foreach-1.4 $s (ceil(6/2) passes)"
set s {}
foreach a {1 2 3 4} {if {== $a 2} continue; if {== $a 4} break; append s $a}
puts "foreach-1.5 $s a=$a"
set s {}
foreach a {p {q r} {} s} {append s "<$a>"}
puts "foreach-1.6 $s"
set s {}
foreach a {} {append s never}
puts "foreach-1.7 <$s>"
set s {}
foreach a {1 2} {append s $a} -TAIL
puts "foreach-1.8 $s"
proc fret {} {foreach a {x y} {return got$a}; return none}
puts "foreach-1.9 [fret]"
proc check {id script} {
    set ::errorMsg {}
    set code [catch $script m -quiet]
    puts "foreach-$id $code {$m} {$::errorMsg}"
}
check 2.1 {foreach a {1 2} b {set x 1}}
check 2.2 {foreach a {1 2} -tail}
check 2.3 {foreach a {1 2} {error body}}
check 2.4 {foreach a {1 2}}
check 2.5 {foreach {} {1 2} {set x 1}}

# array_foreach: every element once, the iterators unset afterwards
set colour(red) 1
set colour(green) 2
set colour(blue) 3
set seen {}
array_foreach colour v k {lappend seen "$k=$v"}
puts "foreach-3.1 [lsort $seen] unset:[catch {set v} m -quiet][catch {set k} m -quiet]"
set n 0
array_foreach colour v {incr n $v}
puts "foreach-3.2 $n"
set n 0
array_foreach colour v {incr n; break}
puts "foreach-3.3 $n unset:[catch {set v} m -quiet]"
set n 0
array_foreach colour v k {if {eq $k green} continue; incr n $v}
puts "foreach-3.4 $n"
set grow(a) 1
array_foreach grow v k {set grow(new$v) 2; unset grow(a)}
set names {}
array_foreach grow v k {lappend names $k}
puts "foreach-3.5 [lsort $names] (a body that changes the array)"
check 4.1 {set colour(x) 1; set v 1; set e {}; array_foreach colour v {set x 1}}
check 4.2 {set colour(x) 1; set k 1; set e {}; array_foreach colour v k {set x 1}}
check 4.3 {set plain 1; set e {}; array_foreach plain v {set x 1}}
check 4.4 {array_foreach nosuch v {set x 1}}
check 4.5 {set colour(x) 1; array_foreach colour v k {error body}}
check 4.6 {array_foreach colour v}

# The same list texts on every call, a list changed between calls, and a body that loops over
# the same list again or changes the variable the list came from.
proc total {values} {set t 0; foreach v $values {incr t $v}; return $t}
set vals {1 2 3}
set s {}
for {set i 0} {< $i 3} {incr i} {append s [total $vals] ,; lappend vals 10}
puts "foreach-5.1 $s"
set s {}
foreach a {1 2} {foreach b {1 2} {foreach {c d} {x y} {append s "<$a$b$c$d>"}}}
puts "foreach-5.2 $s"
set l {p q r}
set s {}
foreach a $l {append s $a; set l {changed}}
foreach a $l {append s /$a}
puts "foreach-5.3 $s"
