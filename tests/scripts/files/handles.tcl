# Streams by handle: open, puts to a handle, gets, read, seek, tell, eof, close, and bad handles
set dir [mktemp kt]
unlink $dir
mkdir $dir
cd $dir
set f a.txt
set h [open $f w]
puts $h "line one"
puts $h ""
puts -nonewline $h "last\r\nno end"
puts "handles-1.1 close [close $h]"
set h [open $f]
puts "handles-1.2 tell [tell $h] eof [eof $h]"
puts "handles-1.3 <[gets $h line]> <$line>"
puts "handles-1.4 <[gets $h line]> <$line>"
puts "handles-1.5 <[gets $h line]> <$line>"
puts "handles-1.6 <[gets $h]> tell [tell $h]"
puts "handles-1.7 <[gets $h line]> <$line> eof [eof $h]"
puts "handles-2.1 rewind [rewind $h] <[gets $h line 4]> <$line> <[gets $h]>"
puts "handles-2.2 seek [seek $h -6 5] <[read $h]>"
seek $h 0
puts "handles-2.3 <[read $h 4]> tell [tell $h]"
puts "handles-2.4 close [close $h]"
set code [catch {gets $h} m -quiet]
puts "handles-3.1 $code {$m}"
foreach cmd {close eof tell read rewind} {
    set code [catch {$cmd 99999} m -quiet]
    puts "handles-3.2 $cmd $code {$m}"
}
puts "handles-3.3 [catch {close 0} m -quiet] {$m} [catch {close abc} m -quiet] {$m}"
puts "handles-3.4 eof 0 [eof 0] eof stdout [eof stdout]"
puts "handles-3.5 [catch {puts $h x} m -quiet] {$m}"
puts "handles-3.6 open missing <[open none.txt]> {$::errorMsg}"
puts "handles-3.7 bad mode <[open $f xyz]> {$::errorMsg}"
set r [open $f r]
puts "handles-3.8 puts to a read-only handle [catch {puts $r x} m -quiet] {$m}"
close $r
set h [open $f a]
puts $h "appended"
flush $h
puts "handles-4.1 flush [flush $h] size [filesize $f]"
close $h
puts "handles-4.2 [readfile $f]"
# A file larger than the reader's buffers, read in parts, after a seek and whole.
set h [open big.txt w]
for {set i 0} {< $i 2000} {incr i} {
    puts -nonewline $h [format "%05d|" $i]
}
close $h
set h [open big.txt rb]
set a [read $h 3]
set b [read $h 5000]
set c [read $h]
set d [read $h]
puts "handles-4.3 [string length $a] [string length $b] [string length $c] <$d> [string range $b 0 8] [string range $c 6991 6996]"
seek $h 11995
puts "handles-4.4 <[read $h]> <[read $h 10]> eof [eof $h]"
close $h
set whole [readfile big.txt]
puts "handles-4.5 [string length $whole] [string equal $whole $a$b$c] [readfile big.txt v -max 4100] [string length $v]"
unlink big.txt
puts "handles-5.1 gets from empty stdin <[gets]> <[gets stdin v]> <$v> eof [eof stdin]"
unlink $f
cd..
rmdir $dir
puts "handles-6.1 cleaned [is_dir $dir]"
