# puts: streams, -nonewline in either place, escapes, argument errors
set r [puts]
puts "puts-1.1 <$r>"
setresult kept
puts
puts "puts-1.2 nothing written, result kept"
puts -nonewline "puts-2.1 a"
puts " b"
puts "puts-2.2 c" -nonewline
puts ""
puts -NoNewLine stdout "puts-2.3 d"
puts STDOUT " e"
puts stderr "puts-3.1 to stderr"
puts -nonewline stderr "puts-3.2 stderr no newline"
puts stderr "|" -nonewline
puts ""
puts stdout "puts-3.3 stdout" ignored
set bs [format %c 92]
puts "puts-4.1 tab${bs}there${bs}${bs} and ${bs}q"
option escape off
puts "puts-4.2 tab${bs}there"
option escape on
puts "puts-4.3 [puts -nonewline {}]<- empty result"
puts "puts-4.4 a word -x that starts with a dash:"
puts -x
puts -nonewline -nonewline
puts ""
proc check {id script} {
    set code [catch $script m -quiet]
    puts "puts-$id $code {$m} {$::errorMsg}"
}
check 5.1 {puts a b c d}
check 5.2 {puts -nonewline a b c d e}
check 5.3 {puts abc text}
check 5.4 {puts stdin text}
check 5.5 {puts -5 text}
check 5.6 {puts 7 text}
check 5.7 {puts -nonewline -x}
