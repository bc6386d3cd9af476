# Element subscripts made of text, variables and brackets read the element the substituted
# subscript names, in a procedure's loop (where the subscript's steps are kept) as at the top
# level; the failures read as they did.
proc reads {} {
    set a(key1) one
    set a(2,3) two-three
    set a(x) ex
    set a(k\$) dollar
    set b(1) 2
    set k 1
    set i 2
    set name x
    set out {}
    for {set pass 0} {< $pass 2} {incr pass} {
        lappend out $a(key$k) $a($i,[+ $i 1]) $a($name) $a(key[set k]) $a($b($k),3) $a(${name})
        lappend out "[string length $a(key$k)]" <$a(key$k)$a(x)>
    }
    return $out
}
puts "reads: [reads]"
set top(5) five
set n 5
puts "top level: $top($n) $top([+ $n 0])"

proc fails {script} {
    set code [catch $script r]
    return "$code {$r}"
}
proc missing_var {} { set a(1) x; return $a($nosuch) }
proc missing_element {} { set a(1) x; set k 2; return $a(key$k) }
proc empty_subscript {} { set a(1) x; set e {}; return $a($e) }
proc failing_bracket {} { set a(1) x; return $a([error inside]) }
proc spaced_subscript {} { set {a(p q)} y; set p p; return "$a($p q)" }
foreach p {missing_var missing_element empty_subscript failing_bracket spaced_subscript} {
    puts "$p: [fails $p] [fails $p]"
}

# A subscript whose bracket breaks or returns, and one that changes the variable it reads.
proc codes {} {
    set a(1) one
    set out {}
    foreach v {1 2} {
        lappend out [catch {set x $a([if {== $v 1} {set v} else {return 1}])} r] $r
    }
    set k 1
    lappend out $a([set k])
    return $out
}
puts "codes: [codes]"
