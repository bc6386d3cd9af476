# expr: infix text parenthesised for precedence, then evaluated left to right with each
# operator run as its prefix command. One case per line: id, then the value.
puts "expr-1.1 [expr 1+2] [expr 2*(3+4)] [expr 7/2] [expr 7.0/2] [expr 2**10] [expr sqrt(2)*3]"
puts "expr-1.2 [expr 1 + 2 * 3] [expr (1 + 2) * 3] [expr 10 / 4] [expr 10.0 / 4]"
puts "expr-1.3 [expr 1+2*3*4] [expr 2*3+4] [expr 100/10/5] [expr 2*3 == 3*2] [expr 2*3 < 7]"
# all other binary operators share one level and run from the left
puts "expr-2.1 [expr 2 * 3 + 4 % 3] [expr 1 + 2 < 4] [expr 10 - 2 - 3] [expr 4 % 3 * 2] [expr 2 ** 3 ** 2]"
puts "expr-2.2 [expr 6 & 3 | 8] [expr 1 << 4 >> 2] [expr 5 ^ 1] [expr 10 > 9] [expr 3 >= 4] [expr 2 != 2]"
# && and || bind loosest, from the left
puts "expr-3.1 [expr 1 && 0 || 1] [expr 0 || 1 && 0] [expr 1 < 2 && 3 > 2] [expr 1+1 == 2 || 0]"
# signs and unary operators
set x 5
puts "expr-4.1 [expr -3+2] [expr 2*-3] [expr 1 - -5] [expr 1+-5] [expr {-$x * 2}] [expr -(2+3)*4]"
puts "expr-4.2 [expr {!0}] [expr {!7}] [expr {~5}] [expr {1 + !0}]"
# strings go through the string comparisons
set s "a b"
puts "expr-5.1 [expr abc eq abc] [expr abc ne abd] [expr abc lt abd] [expr {$s eq "a b"}] [expr {$s eq {}}] [expr {"" eq {}}]"
puts "expr-5.2 [expr {abc EQ abc}] [expr {$s eq "a b" && 1}]"
# variables: a lone name, a lone $name, elements, globals
set a(1) 21
set i 1
proc p {} { expr {$::x * 3} }
puts "expr-6.1 [expr x] [expr {$x}] [expr {$x + 1}] [expr {$a(1) * 2}] [expr {$a($i) + 1}] [p]"
puts "expr-6.2 [expr nosuch] [expr 4]"
# the ternary runs its chosen branch as a script
puts "expr-7.1 [expr 1 ? 5 : 6] [expr 0 ? 5 : 6] [expr {$x > 3 ? $x : 0}] [expr {$x > 9 ? 1 : [+ 1 1]}]"
# brackets are substituted first; braced text is not
puts "expr-8.1 [expr {[+ 1 1] * 3}] [expr {[string length abc] + 1}] [expr {{} eq ""}]"
# the host's expressions and the rounding around them
puts "expr-9.1 [round [expr 42.17+3*5/88.0] 7] [round [expr 1.5+2*3/7.0] 7] [round [expr 99.99+9*9/1.0] 7]"
puts "expr-9.2 [round [expr 1+2] 7] [round [expr 2 + 3] 7] [round [expr sqrt(2)*3] 7]"
