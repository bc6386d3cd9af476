# sleep, after, vwait and timer, with short times
set t0 [timer]
puts "waits-1.1 [sleep 30]"
set t1 [timer]
puts "waits-1.2 [>= [- $t1 $t0] 25]"
puts "waits-1.3 [sleep -5] [sleep 0]"
set t0 [timer]
puts "waits-2.1 [after 30 set x ran] x=$x"
puts "waits-2.2 [>= [- [timer] $t0] 25]"
puts "waits-2.3 [after -1 {set y now}]"
puts "waits-2.4 [catch {after 0 error late} m -quiet] $m"
set t0 [timer]
set v 1
puts "waits-3.1 [vwait v 2000] [< [- [timer] $t0] 1000] (an assigned variable ends the wait at once)"
set t0 [timer]
puts "waits-3.2 [vwait nosuch 50] [>= [- [timer] $t0] 45] (no such variable: the timeout ends it)"
puts "waits-3.3 [vwait nosuch -1] (a negative timeout does not wait)"
proc check {id script} {
    set ::errorMsg {}
    set code [catch $script m -quiet]
    puts "waits-$id $code {$m} {$::errorMsg}"
}
check 4.1 {sleep}
check 4.2 {sleep 1 2}
check 4.3 {after 10}
check 4.4 {vwait}
