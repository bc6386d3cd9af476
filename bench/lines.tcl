# A text file written with puts to a channel, read back line by line with gets, then whole
# with read (twice, as the other script reads it with readfile and read).
set path [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] bench[pid].txt]
set h [open $path w]
for {set i 0} {$i < 150000} {incr i} {
    puts $h "record $i of the line workload, with a few more words to make it longer"
}
close $h
set h [open $path r]
set lines 0
set chars 0
while {[set n [gets $h line]] >= 0} {
    incr lines
    incr chars $n
}
close $h
set h [open $path r]
fconfigure $h -translation binary
set whole [read $h]
close $h
set h [open $path r]
fconfigure $h -translation binary
set data [read $h]
close $h
file delete $path
puts "lines $lines $chars [string length $whole] [string length $data]"
