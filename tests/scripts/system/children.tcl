# Programs started from scripts, with this interpreter as the child: exit codes through the
# command interpreter, both streams collected (more than a pipe holds), the environment handed
# on, children that run on alone, and programs that do not exist.
option escape off ;# the program's path may hold backslashes
set self [info nameofexecutable]
set dir [mktemp kc]
unlink $dir
mkdir $dir
cd $dir
writefile child.tcl {puts "out [getenv KT_CHILD]"
puts stderr err
exit 4
}
writefile code.tcl {exit 4}
writefile args.tcl {puts "$argc <[array item argv 1 -]><[array item argv 2 -]><[array item argv 3 -]><[array item argv 4 -]><[array item argv 5 -]>"}
writefile large.tcl {puts -nonewline [string repeat a 1500000]
puts -nonewline stderr [string repeat b 1200000]
}
puts "child-1.1 [exec $self code.tcl] [exec exit 3] [@ exit 0]"
setenv KT_CHILD {handed on}
set n [spawn v $self child.tcl]
puts "child-2.1 $n [lindex $v 0]-[lindex $v 1]-[lindex $v 2]-[lindex $v 3]" ;# both streams
set bs [format %c 92]
set q [format %c 34]
spawn v $self args.tcl {a b} q${q}uote back$bs "c:${bs}d r$bs" {}
puts "child-2.3 $v" ;# each word arrives as one argument, blanks, quotes and backslashes kept
set n [spawn out $self large.tcl]
puts "child-2.2 $n a [- $n [string length [string map {a {}} $out]]] b [- $n [string length [string map {b {}} $out]]]"
set saved [getenv COMSPEC]
setenv COMSPEC {}
puts "child-3.1 [exec exit 2]" ;# without COMSPEC the system's own interpreter runs the line
setenv COMSPEC $saved
puts "child-4.1 [spawn v -nowait $self child.tcl] <$v>"
puts "child-5.1 [catch {spawn v kt-no-such-program} m -quiet]"
puts $m
sleep 500 ;# the child started last has ended and let go of its folder
foreach f {child.tcl code.tcl args.tcl large.tcl} { unlink $f }
cd ..
rmdir $dir
