# format: conversions, flags, the template as its own value, escapes and missing values
puts "format-1.1 <[format {%5.2f|%-4d|%03d} 3.14159 7 5]>"
puts "format-1.2 [format %+d 5] [format %x 0x10] [format %x 255] [format %X -1] [format %o 8]"
puts "format-1.3 <[format {100% done}]>"
puts "format-1.4 [format %s] [format %d]"
puts "format-1.5 [format %c 65][format %C hello][format %E 1.5]"
puts "format-1.6 [format %I64d 9223372036854775807] [format %lld -9223372036854775808] [format %d 4294967297]"
puts "format-1.7 <[format %*d 6 42]> <[format %-*d 6 42]> <[format %.*f 3 2.71828]>"
puts "format-1.8 <[format %05s ab]> <[format %.2s abcdef]> <[format %e 12345.678]> <[format %g 0.5]>"
puts "format-1.9 [format {50%% of %s} it] <[format {a%5%b} x]>"
# a backslash made at run time, so that only the command sees the escapes
set bs [format %c 92]
echo "format-2.1 <[format "a${bs}tb${bs}${bs}c %s" "x${bs}ny"]>"
option escape off
echo "format-2.2 <[format "a${bs}tb %s" "x${bs}ny"]>"
option escape on
proc check {id script} {
    set code [catch $script m -quiet]
    puts "format-$id $code {$m} {$::errorMsg}"
}
check 3.1 {format {%d %d} 1}
check 3.2 {format {%d %d}}
check 3.3 {format {%s %s %s} a b}
check 3.4 {format %2000000s x}
check 3.5 {format}
puts "format-3.6 errorCode after the arity report: $::errorCode"
format {%d %d %d} 1 2
puts "format-3.7 not reached"
