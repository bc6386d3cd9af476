# Lines longer than the line reader's chunk, with carriage returns inside and before the line
# end, read back with gets, whole and with a limit that stops inside a line.
set dir [mktemp kt]
unlink $dir
mkdir $dir
cd $dir
set long ""
for {set i 0} {< $i 700} {incr i} { append long [% $i 10] }
set h [open a.txt w]
puts $h $long
puts -nonewline $h "x\r\ry$long\r\nend"
close $h
set h [open a.txt]
puts "long-1.1 [gets $h line] [string length $line] [eq $line $long]"
puts "long-1.2 [gets $h line] [string length $line] [eq $line "xy$long"]"
puts "long-1.3 [gets $h line] <$line> eof [eof $h]"
rewind $h
puts "long-2.1 [gets $h line 600] [eq $line [string range $long 0 599]]"
puts "long-2.2 [gets $h line] [string length $line]"
close $h
unlink a.txt
cd..
rmdir $dir
