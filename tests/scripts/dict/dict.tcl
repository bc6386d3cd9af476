# The dict command: each case prints its id, the return code and the result.
option echo off
proc t {id script} {
    set code [catch {uplevel 1 $script} r -quiet]
    puts "$id $code {$r}"
}
# Values: the dictionary quoting and the lookups.
t dict-1.1 {dict create a 1 b 2}
t dict-1.2 {dict create k {two words} e {} t "x\ty"}
t dict-1.3 {dict create}
t dict-1.4 {dict create a 1 b}
t dict-1.5 {dict create a}
t dict-2.1 {dict get {a 1 b {c 2 d 3}} b d}
t dict-2.2 {dict get {a 1 a 2} a}
t dict-2.3 {dict get {a 1 b 2}}
t dict-2.4 {dict filter {a 1 b 2} b}
t dict-2.5 {dict get {a 1 b 2} c}
t dict-2.6 {dict get {a 1 b} a}
t dict-2.7 {dict get {a 1 b 2} a x}
t dict-3.1 {list [dict item {Apple 1 b 2} apple] [dict item {Apple 1 b 2} apple -nocase] [dict item {a 1} z none]}
t dict-3.2 {list [dict item {ab 1 cd 2} C* -glob -nocase] [dict item {ab 1 cd 2} C* -glob] [dict item {a 1 b} b def]}
t dict-4.1 {list [dict keys {Alpha 1 beta 2 alps 3} al*] [dict values {Alpha 1 beta 2 alps 3} AL*]}
t dict-4.2 {dict keys {{a b} 1 {} 2}}
t dict-4.3 {dict values {a 1 b}}
t dict-5.1 {list [dict size {a 1 b 2}] [dict size {}]}
t dict-5.2 {dict size {a 1 b}}
# The temporary tables list their pairs in walk order, a key once, the later pair winning.
t dict-6.1 {dict merge {a 1 b 2} {b 3 c 4}}
t dict-6.2 {dict merge {x y}}
t dict-6.3 {dict merge {a 1} {b}}
t dict-6.4 {dict remove {a 1 b 2 c 3} b}
t dict-6.5 {dict remove {a 1 b 2} c}
t dict-6.6 {dict remove {a 1 b} a}
t dict-6.7 {dict replace {a 1 b 2} b 9 z {8 8}}
t dict-6.8 {dict replace {a 1} b}
t dict-6.9 {dict map {k v} {a 1 b 2 c 3} {if {eq $k b} continue; set v [* $v 10]}}
t dict-6.10 {dict map {k v} {a 1} {set k A}}
t dict-6.11 {dict map {k} {a 1} {}}
# Iteration.
t dict-7.1 {set out {}; dict for {k v} {a 1 b 2 c 3} {if {eq $k b} continue; append out $k$v}; set out}
t dict-7.2 {set out {}; dict for {k v} {a 1 b 2 c 3} {append out $k; if {eq $k b} break}; set out}
t dict-7.3 {dict for {k} {a 1} {}}
t dict-7.4 {set arr(x) 1; dict for {arr v} {a 1} {}}
t dict-7.5 {set w {name Ann age 41}; dict with w {set r "$name $age"}}
t dict-7.6 {set w2 {p 1 q 2}; dict with w2 -unset {+ $p $q}; list [defined p] [defined q]}
t dict-7.7 {dict with nosuch {}}
t dict-7.8 {set w3 {a 1 b}; dict with w3 {}}
t dict-8.1 {dict bogus x}
t dict-8.2 {dict GET {a 1} a}
t dict-7.9 {set n 0; dict for {k v} {a 1 b 2} {incr n; error oops}}
t dict-7.10 {list $n [dict for {k v} {} {}]}
