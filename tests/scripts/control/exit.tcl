# exit ends the script from inside loops and procedures with its value as the process status
proc leave {} {
    foreach a {1 2 3} {
        puts "exit-1.1 pass $a"
        if {== $a 2} {exit 3}
    }
}
while 1 {leave}
puts "exit-1.2 not reached"
