# The stack command: each case prints its id, the return code and the result.
option echo off
proc t {id script} {
    set code [catch {uplevel 1 $script} r -quiet]
    puts "$id $code {$r}"
}
t stack-1.1 {stack create s 5}
t stack-1.2 {stack push s a b c}
t stack-1.3 {list [stack list s] [stack listr s] [stack count s] [stack size s] [stack is_empty s]}
t stack-1.4 {list [stack item s 0] [stack item s 9 none] [stack item s 9] [stack item s 0 -end] [stack item s -3]}
t stack-1.5 {list [stack peek s] [stack pop s] [stack count s]}
t stack-1.6 {list $s [set s] [stack push s {two words} {}] [stack list s]}
# At its capacity, and empty.
t stack-2.1 {stack create full 2; stack push full a b}
t stack-2.2 {stack push full c}
t stack-2.3 {list [stack count full] [stack listr full]}
t stack-2.4 {stack clear full}
t stack-2.5 {list [stack pop full] [stack peek full] [stack is_empty full] [stack list full] [stack count full]}
t stack-2.6 {stack create one 0; list [stack size one] [stack push one x] [catch {stack push one y}]}
t stack-2.7 {stack create big 2000000000; list [stack push big x] [stack size big]}
# foreach in both orders, break and errors.
t stack-3.1 {set out {}; stack foreach s i {append out $i,}; set out}
t stack-3.2 {set out {}; stack foreach s i {append out $i,} -r; set out}
t stack-3.3 {set out {}; stack foreach s i {if {eq $i b} break; append out $i}; set out}
t stack-3.4 {stack foreach s i {error boom}}
# Bad input.
t stack-4.1 {stack push t x}
t stack-4.2 {set v 1; stack push v x}
t stack-4.3 {stack create s}
t stack-4.4 {stack pop s extra}
t stack-4.5 {stack bogus s}
t stack-4.6 {stack}
t stack-4.7 {set s 1}
t stack-4.8 {list [stack unset s] [defined s]}
t stack-4.9 {stack unset nosuch -nocomplain}
