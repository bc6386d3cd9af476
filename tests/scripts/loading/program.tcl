# load and run: the one loaded program, what it sees when it runs, and the messages
set dir [mktemp kl]
unlink $dir
mkdir $dir
cd $dir
writefile prog.tcl {
puts "  prog: argc=$argc argv0=$argv0 argv(1)=[array item argv 1 -] kept=[catch {set kept} m -quiet] pi=[set pi]"
set kept 1
}
writefile other.txt {puts "  other program"}
writefile failing.tcl {puts "  before"
error "program failed"
}
writefile exits.tcl {puts "  exiting"
exit 4
}
writefile comments.tcl "[format %c 35] only a comment
"
writefile broken.tcl "puts x
proc f {} {
"
puts "program-1.1"
load
puts "program-1.2 [load prog]"
load
run
puts "program-1.3 run again with arguments"
run prog.tcl one two
set kept outside
run
puts "program-1.4 kept=$kept"
puts "program-2.1 [load other.txt] then a second load replaces the first"
load
run
puts "program-2.2 [load prog.tcl -quiet text] [string length $text] <[string range $text 0 4]>"
load
puts "program-2.3 [catch {run} m -quiet]"
puts "program-3.1 [catch {load none} m -quiet] {$m}"
load
puts "program-3.2 [catch {load comments.tcl} m -quiet] {$m}"
puts "program-3.3 [catch {load broken.tcl -quiet} m -quiet] {$m}"
puts "program-3.4 [catch {run none.tcl} m -quiet] {$m}"
puts "program-4.1 [run failing.tcl]"
puts "program-4.2 [run exits.tcl]"
load prog.tcl -quiet
proc inner {} { list [catch {run} m -quiet] $m }
puts "program-4.3 [inner]"
puts "program-4.4 [load -clear] [catch {run} m -quiet]"
load
puts "program-5.1 dump gives the program being run"
writefile shows.tcl {set text [dump]
puts "  <[string range $text 0 14]>"
}
load shows.tcl
run
