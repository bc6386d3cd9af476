# scan: conversions into variables, the value as the result, and the failures
puts "scan-1.1 [scan {12 abc} {%d %s} a b] a=$a b=$b"
unset a
puts "scan-1.2 [scan {12 abc} {%d %s} a] a=$a"
puts "scan-1.3 [scan A %c v] v=$v"
puts "scan-1.4 [scan 3.14159 %5f v] v=$v"
puts "scan-1.5 [scan {x=0x1f y=017} {x=%x y=%i} x y] x=$x y=$y"
puts "scan-1.6 [scan {101 -7 word} {%b %d %*s} b d] b=$b d=$d"
puts "scan-1.7 [scan {ab cd} {%s %n} w n] w=$w n=$n"
puts "scan-1.8 [scan {12} {%5d} p]<$p>"
puts "scan-1.9 [scan {abc} {%d} untouched] [catch {set untouched} m -quiet]"
puts "scan-2.1 [scan {7 8} {%d %d} arr(one) arr(two)] $arr(one) $arr(two)"
proc check {id script} {
    set code [catch $script m -quiet]
    puts "scan-$id $code {$m}"
}
check 3.1 {scan {} %d v}
check 3.2 {scan 5 %e v}
check 3.3 {scan 5 %-3d v}
check 3.4 {scan 5 %2c v}
check 3.5 {scan 5}
set kept unchanged
set code [catch {scan {1 2} {%d %d %d} kept second third} m -quiet]
puts "scan-3.6 $code {$m} kept=$kept second=$second"
scan {} %s nothing
puts "scan-3.7 [catch {set nothing} m -quiet]"
