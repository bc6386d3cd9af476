# if and ?: the float truth test, elseif chains, the arity rules and both condition modes
proc truth {value} {
    set r [if {set value} {set x T} else {set x F}]
    set t [? {set value} {set x T} {set x F}]
    return "$r$t"
}
foreach v {1 0 0.0 -0 0.5 -2 abc 2x 1e3 {}} {
    puts "if-1.1 <$v> [truth $v]"
}
puts "if-1.2 [if {eq a a} {set x 1} else {set x 2}]"
puts "if-1.3 [if {== 1 2} {set x a} elseif {== 1 1} {set x b} else {set x c}]"
puts "if-1.4 [if {== 1 2} {set x a} ELSEIF {== 2 3} {set x b} ElSe {set x c}]"
puts "if-1.5 [if {== 1 2} {set x a} elseif {== 2 3} {set x b} elseif {== 3 3} {set x c}]"
puts "if-1.6 <[if {set v 0} {set x a}]> (the condition's result stays)"
puts "if-1.7 <[if {== 1 2} {set x a} elseif {== 2 3} {set x b}]>"
proc check {id script} {
    set ::errorMsg {}
    set code [catch $script m -quiet]
    puts "if-$id $code {$m} {$::errorMsg}"
}
check 2.1 {if {== 1 2} {set x a} elsee {set x b}}
check 2.2 {if {== 1 1} {set x a} elsee {set x b}}
check 2.3 {if {== 1 2} {set x a} elseif {== 1 2} {set x b} els {set x c}}
check 2.4 {if {error boom} {set x a}}
check 2.5 {if {== 1 1} {error inner}}
check 2.6 {if {== 1 2} {set x a} elseif {error cond} {set x b}}
proc early {} {if {== 1 1} {return out}; return late}
puts "if-2.7 [early]"
puts "if-3.1 [? {== 1 2} {set x then} : {set x else}]"
puts "if-3.2 [? {== 1 1} {set x then} : {set x else}]"
puts "if-3.3 [? {== 1 2} {set x then} {set x else}]"
puts "if-3.4 <[? {} {set x then} {set x else}]> (no value runs neither)"
check 3.5 {? {error no} {set x then} {set x else}}

# Expression mode: the first condition is substituted and flattened before the expression entry.
option expression on
set i 3
puts "if-4.1 [if {$i == 3} {set x yes} else {set x no}]"
puts "if-4.2 [if {
    $i ==
    3
} {set x yes} else {set x no}]"
puts "if-4.3 [if {$i < 2} {set x a} elseif {$i < 4} {set x b} else {set x c}]"
puts "if-4.4 [if {[+ $i 1] == 4} {set x bracket} else {set x no}]"
puts "if-4.5 [if {$i / 2} {set x T} else {set x F}] [if {$i - 3} {set x T} else {set x F}]"
puts "if-4.6 [? {$i > 2} {set x big} {set x small}] [? {$i > 5} {set x big} : {set x small}]"
check 4.7 {if {[error bad] == 1} {set x a}}
option expression off

# The arity rules: fewer than 3 words, and exactly 4 or 7.
check 5.1 {if {== 1 1}}
check 5.2 {if {== 1 2} {set x a} {set x b}}
check 5.3 {if {== 1 2} {set x a} elseif {== 1 2} {set x b} else}
check 5.4 {? {== 1 1} {set x a}}
check 5.5 {if {== 1 2} {set x a} elseif {== 1 1}}
