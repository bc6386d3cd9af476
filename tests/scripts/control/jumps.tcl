# goto, goto_block, break and continue, stop, halt and resume
set i 0
goto_block {start {incr i; if {< $i 3} {goto start}} end {}}
puts "jumps-1.1 i=$i"
set s {}
puts "jumps-1.2 [goto_block {a {append s a} b {append s b} c {append s c}}] s=$s"
set s {}
goto_block {a {append s a} goto c b {append s b} c {append s c}}
puts "jumps-1.3 $s (a goto pair skips b)"
set s {}
goto_block {a {append s a} gosub sub b {append s b; break} sub {append s "(sub)"}}
puts "jumps-1.4 $s (gosub comes back after its pair)"
set s {}
goto_block {a {append s a; goto C} b {append s b} c {append s c}}
puts "jumps-1.5 $s (goto from a script ignores case)"
set s {}
goto_block {first {append s $this} second {append s $this; break} third {append s $this}}
puts "jumps-1.6 $s (this names the label; break ends the block)"
set s {}
goto_block {a {append s a; continue} b {append s b; return x} c {append s c}}
puts "jumps-1.7 $s (continue and return go on)"
puts "jumps-1.8 <[goto_block {a {} b {}}]>"
proc check {id script} {
    set ::errorMsg {}
    set code [catch $script m -quiet]
    puts "jumps-$id $code {$m} {$::errorMsg}"
}
check 2.1 {goto_block {a {} goto nowhere}}
puts "jumps-2.2 [catch {goto_block {a {goto Nowhere}}}]"
check 2.3 {goto_block {a {set x 1} b}}
check 2.4 {goto_block {}}
check 2.5 goto_block
check 2.6 {goto_block {a {error inblock} b {set x never}}}
check 2.7 {goto_block {a {exit 0} b {set x never}}}
check 2.8 {goto_block {goto A A {set x 1}}}
check 3.1 {goto label}
check 3.2 goto
check 3.3 break
check 3.4 continue
check 3.5 {break now}
check 3.6 stop
check 3.7 {exit 4}
check 3.8 halt
check 3.9 resume
alias brk break
puts "jumps-3.10 [catch {::break} m -quiet] [catch {::continue} m -quiet] [catch brk m -quiet] (under another name it does nothing)"
puts "jumps-4.1 after stop"
stop
puts "jumps-4.2 not reached"
