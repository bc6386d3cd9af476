# Computed float results read back through variables, by the operator commands, the relational
# commands, the expression functions and as plain text, give what reading their text gives.
set x [+ 0.1 0.2]
set y [* $x 3]
set n [- 0.0 $x]
set big [* 123456789.125 1000.5]
puts "$x $y $n $big"
puts "[+ $x $x] [* $y 2] [- $n $n] [/ $big 2.0]"
puts [expr {sqrt($x) + abs($n) + $y * 2}]
puts [expr {int($y) + round($big)}]
puts "[< $x $y] [> $n $x] [== $x 0.300000000000000] [== $x 0.3]"
set acc 0.0
foreach step {0.001 0.01 0.1 1.5} {
    set acc [+ $acc $step]
    set root [expr {sqrt($acc)}]
    puts "$acc $root [* $root $root] [string length $acc]"
}
# The same text made by a command and written by hand reads the same.
set hand 0.300000000000000
puts "[* $hand 3] [* $x 3] [expr {$hand * 3}] [expr {$x * 3}]"
# A variable changed in place after a computed value was stored in it.
set z [+ 1.25 1.25]
append z 5
puts "$z [+ $z 0.0] [expr {$z + 0}]"
