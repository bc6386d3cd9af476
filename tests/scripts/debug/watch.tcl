# Watches: the watch list, and watch trace over the variables of the current level.
option echo off
proc t {id script} {
    set code [catch {uplevel 1 $script} r -quiet]
    puts "$id $code {$r}"
}
puts watch-1.1
watch list
watch add x
watch add x
watch add X
watch add y*
watch add yes
watch list
watch remove x
watch list
watch remove *
watch list
proc scan_vars {} {
    set alpha 10
    set apple "red fruit"
    set beta 0x1F
    set long [string repeat x 70]
    puts watch-2.1
    watch trace a*
    puts watch-2.2
    watch trace A* -nocase -line 12
    puts watch-2.3
    watch trace *fruit* -value
    puts watch-2.4
    watch trace zz*
    puts watch-2.5
    watch trace long
    set code [catch {watch trace a* -halt} r -quiet]
    puts "watch-2.6 $code {$r}"
    set code [catch {watch trace *fruit -value -halt} r -quiet]
    puts "watch-2.7 $code {$r}"
}
scan_vars
t watch-3.1 {watch}
t watch-3.2 {watch trace}
t watch-3.3 {watch trace a* -bogus}
t watch-3.4 {watch on; watch off}
