# A text file written with puts to a handle, read back line by line with gets, then whole with
# readfile and read.
set path [mktemp bench]
set h [open $path w]
for {set i 0} {< $i 150000} {incr i} {
    puts $h "record $i of the line workload, with a few more words to make it longer"
}
close $h
set h [open $path r]
set lines 0
set chars 0
while {1} {
    set n [gets $h line]
    if {eq $n ""} break
    incr lines
    incr chars $n
}
close $h
set whole [readfile $path]
set h [open $path]
set data [read $h]
close $h
unlink $path
puts "lines $lines $chars [string length $whole] [string length $data]"
