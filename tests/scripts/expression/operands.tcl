# How operands reach an operator's command: plain words and "$name" go straight in, anything
# else through the command line's own substitution; both must give the same answers and messages.
set x 2.5
set y {a b}
set n -3
puts [expr {$x}]
puts [expr {sqrt($x)}]
puts [expr {-$x + 1}]
puts [expr {- $x + 1}]
puts [expr {$x * 2 + 1}]
puts [expr {$y}]
catch {puts [expr {$y + 1}]} m; puts "m=$m"
catch {puts [expr {$nope + 1}]} m; puts "m=$m"
catch {puts [expr {sqrt($nope)}]} m; puts "m=$m"
puts [expr {(1.0 + abs($x))}]
catch {puts [expr {sqrt(-1) * 2}]} m; puts "m=$m"
puts [expr {1 + 2 * 3 - 4 / 2}]
puts [expr {$x == 2.5}]
puts [expr {1 ? 2 : 3}]
puts [expr {max($x, -1) + $n}]
puts [expr {$n - -$n}]
set a(1) 5
puts [expr {$a(1) + 1}]
set {$x} 9
puts [expr {$x}]
puts [expr {2 ** 10}]
puts [expr {1 < 2 && 2 < 3}]
rename + plus_orig
proc + {a b} {puts "plus $a $b"; return 7}
puts [expr {1 + 2}]
puts [expr {$x + $n}]
rename + {}
catch {puts [expr {1 + 2}]} m; puts "m=$m"
rename plus_orig +
puts [expr {1 + 2}]
