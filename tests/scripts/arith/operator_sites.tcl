# Operator and comparison commands whose operands are brackets or elements (so no arithmetic
# plan takes them) run from forms compiled at their place, pass after pass, and must give what
# their handlers give: integers, floats, texts, faults, a third word, renamed commands.
option echo off
proc id {x} { return $x }
proc ops {values} {
    set out {}
    foreach {a b} $values {
        set v(a) $a
        set v(b) $b
        lappend out [+ [id $a] $v(b)] [- [id $a] $v(b)] [* [id $a] $v(b)] [** [id $a] 2]
        lappend out [catch {/ [id $a] $v(b)} r] $r [catch {% [id $a] $v(b)} r] $r
        lappend out [& [id $a] $v(b)] [| [id $a] $v(b)] [^ [id $a] $v(b)] [&& [id $a] $v(b)] [|| [id $a] $v(b)]
        lappend out [catch {<< [id $a] $v(b)} r] $r [catch {>> [id $a] $v(b)} r] $r [>> [id $a] 1 8]
        lappend out [< [id $a] $v(b)] [<= [id $a] $v(b)] [> [id $a] $v(b)] [>= [id $a] $v(b)]
        lappend out [== [id $a] $v(b)] [!= [id $a] $v(b)] [< [id $a] $v(b) -unsigned]
    }
    return $out
}
foreach pair {{7 2} {-7 2} {7 0} {2.5 0.5} {1.0 0} {abc abd} {0x10 3} {9223372036854775807 1} {-1 1} {3 -2}} {
    puts "$pair: [ops $pair]"
}
# The names renamed away and back at the same sites.
proc site {} { return [list [+ [id 1] [id 2]] [< [id 1] [id 2]]] }
puts "before: [site]"
rename + real_plus
rename < real_less
proc + {a b} { return "plus $a $b" }
proc < {a b} { return "less $a $b" }
puts "replaced: [site]"
rename + {}
rename < {}
rename real_plus +
rename real_less <
puts "restored: [site]"
