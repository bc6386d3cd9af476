# A switch written in a procedure with its pairs as one literal list runs from what was made of
# that list at its place: every string, pattern and body kind gives what the handler gives,
# pass after pass.
proc pick {s want} {
    switch $s {
        7 {set y seven}
        1.5 {set y one-and-a-half}
        -3 {set y minus-three}
        abc {set y letters}
        $want {set y "wanted $want"}
        x - y {set y x-or-y}
        empty {}
        quiet {set y {}}
        "two words" {set y two}
        default {set y "other $this"}
    }
}
set out {}
foreach s {7 007 7.0 +7 1.50 1.5 -3 -3.0 abc ABC w x y empty quiet {two words} {} 9 - 0x7 { 7}} {
    lappend out "$s=[pick $s w]"
}
puts "pairs: $out"
puts "variable pattern: [pick abc abc] [pick w abc] [pick 8 8.0] [pick 8.0 8]"
proc missing {s} { switch $s {$nosuch {set y found} default {set y default}} }
puts "missing variable: [missing a] [missing {$nosuch}]"

# Strings the handler reads as options, or as the end of options.
proc options {s} { set code [catch {switch $s {a {set y A} default {set y D}}} r]; return "$code {$r}" }
foreach s {-glob -nocase -exact -eval -- - -x} {
    puts "option-like $s: [options $s]"
}

# No match, errors and jumps from bodies, the result rules.
proc nomatch {s} { catch {switch $s {a {set y 1} b {set y 2}}} r; return $r }
puts "no match: [nomatch q] | [nomatch a]"
proc failing {s} {
    set code [catch {switch $s {e {error "from body"} b {set y ok} default {expr 1 +}}} r]
    return "$code {$r}"
}
puts "errors: [failing e] [failing b] [failing z]"
proc jumps {} {
    set seen {}
    foreach s {a b c d} {
        switch $s {
            a {lappend seen A}
            b {continue}
            c {lappend seen C; break}
            default {lappend seen never}
        }
        lappend seen after-$s
    }
    return $seen
}
puts "jumps: [jumps]"
proc returns {s} { switch $s {r {return early} default {set y late}}; return "went on $s" }
puts "return: [returns r] [returns q]"
proc fall {s} { switch $s {a - b - c {set y abc} d - default {set y rest}} }
puts "fall through: [fall a] [fall c] [fall d] [fall e]"

# The site reached many times, with strings that change kind between passes.
proc classify {n} {
    set counts {0 0 0 0}
    for {set i 0} {< $i $n} {incr i} {
        switch [% $i 4] {
            0 {lset counts 0 [+ [lindex $counts 0] 1]}
            1 {lset counts 1 [+ [lindex $counts 1] 1]}
            2 {lset counts 2 [+ [lindex $counts 2] 1]}
            default {lset counts 3 [+ [lindex $counts 3] 1]}
        }
    }
    return $counts
}
puts "loop: [classify 103]"

# The command renamed away and another put in its place at the same site.
proc site {} { switch a {a {set y handler}} }
puts "before: [site]"
rename switch real_switch
proc switch {args} { return "mine $args" }
puts "replaced: [site]"
rename switch {}
rename real_switch switch
puts "restored: [site]"
