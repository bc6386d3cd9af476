# vars: the listing of a level's variables, with each value's kind.
option echo off
proc kinds {} {
    set empty ""
    set float -1.5
    set hexint "0x1F"
    set hexamp "&hff"
    set binary "0b101"
    set octal "0o17"
    set integer " 42"
    set int64 12345678901
    set list [list {a b}]
    set sci 1.5e10
    set string hello
    set a_rather_long_variable_name [string repeat x 60]
    set twenty_chars_exactly 1
    global argv0
    puts vars-1.1
    puts [vars]
    puts "vars-1.2 [vars -q] [vars -q -const] [vars -q -all]"
    puts "vars-1.3 [vars -list i*]"
    puts vars-1.4
    puts [vars I* -wide]
    puts vars-1.5
    puts [vars nomatch]
    puts "vars-1.6 [vars -level 0 -const -list argv*]"
}
kinds
proc consts {} {
    const limit 10
    set plain 1
    puts vars-2.1
    vars -const
    puts vars-2.2
    vars -all
    puts vars-2.3
    vars -const nomatch
}
consts
proc typed {} {
    array set arr {k v}
    set d [dict create a 1]
    stack create s 3
    set tag "<b>"
    puts vars-2.4
    vars
}
typed
proc t {id script} {
    set code [catch {uplevel 1 $script} r -quiet]
    puts "$id $code {$r}"
}
t vars-3.1 {vars -level x}
t vars-3.2 {vars -bogus}
