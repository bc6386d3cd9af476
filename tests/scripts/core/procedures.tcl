# Procedures and the command table.
option echo off
proc f {a {b 2}} {return $a$b}
puts "proc-1.1 [f 1] [f 1 3] [f] [f 1 2 3]"
proc g {a args} {return "<$args>"}
puts "proc-1.2 [g 1] [g 1 x] [g 1 x {y z}]"
puts "proc-1.3 [catch {proc f {} {}} m] $m"
puts "proc-1.4 [catch {proc bad {{a b c}} {}} m] $m"
proc rc {} { return -code break x }
puts "proc-2.1 [catch {rc} m] $m"
proc rc2 {} { return -code 4 }
puts "proc-2.2 [catch {rc2}]"
proc deep {} { deep }
puts "proc-3.1 [catch {deep} m] $m"
sub hello { return hi }
puts "proc-4.1 [hello] [gosub hello] [catch {gosub set} m] $m"
puts "proc-4.2 [catch {sub {} {}} m] $m"
alias f2 f
puts "proc-5.1 [f2 x] [is_proc f2] [catch {alias f2 f} m] $m"
puts "proc-5.2 [catch {alias f3 nosuch} m] $m"
puts "proc-6.1 [apply {{x y} {return [+ $x $y]}} 3 4] [catch {apply {onlyone} 1} m] $m"
puts "proc-6.2 [args a {b c} {}] [K first second]"
proc cz {} {}
proc ca {} {}
puts "proc-7.1 [procs c*] | [commands is_c*]"
puts "proc-7.2 [is_command set] [is_command nosuch] [is_proc set] [is_proc f]"
puts "proc-8.1 [rename cz cy] [is_proc cy] [is_proc cz] [catch {rename nosuch x} m] $m"
puts "proc-8.2 [rename cy {}] [is_command cy]"
proc selfren {} { rename selfren other }
puts "proc-8.3 [catch {selfren} m] $m"
puts "proc-9.1 [call f 5 6] [call set callvar 7] $callvar"
set r [return x]
set after_return [result]
puts "proc-10.1 $after_return [result -code 3] [catch {result -code 99} m] [catch {result -bogus} m] $m"
puts "proc-11.1 [clearprocs c*] [is_proc ca]"
proc u1 {} {}
proc u2 {} {}
puts "proc-11.2 [undef u1] [is_proc u1] [undef -glob u? -proc] [catch {undef nosuch} m] $m"
proc active {} { undef active }
puts "proc-11.3 [catch {active} m] $m"
puts "proc-12.1 [clearprocs] [procs]|"

# return at a place reached again and again: bare, with a value, with "-code" as its value, from
# a loop in a procedure, and with options.
proc returns {kind} {
    for {set i 0} {< $i 3} {incr i} {
        switch $kind {
            bare { return }
            value { return "v$i" }
            lone { return -code }
            coded { return -code error "e$i" }
            default { if {== $i 1} { return "loop $i" } }
        }
    }
    return after
}
set seen {}
foreach pass {1 2} {
    foreach kind {bare value lone coded loop} {
        lappend seen "$kind=<[catch {returns $kind} r]:$r>"
    }
}
puts "returns: $seen"
