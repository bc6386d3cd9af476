# The local clock: only the shapes and the agreements between commands are fixed here.
puts "clock-1.1 [string length [date]] [string length [time]] [string length [time -noseconds]] [string length [date -year]]"
puts "clock-1.2 [eq [date [now] -notime] [date]] [is_date [date]] [is_date [time]]"
set a [ticks]
set b [ticks]
puts "clock-1.3 [>= $b $a] [>= [clock milliseconds] [* [clock seconds] 1000]]"
set n 0
set us [time {incr n} 3 -quiet]
puts "time-3.1 $n [>= $us 0]"
