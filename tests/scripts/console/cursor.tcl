# Cursor and colours as the screen model keeps them (plain output shows only the text)
gotoxy 7 4
set x [console curx]; set y [console cury]
puts "cursor-1.1 $x $y"
gotoxy 5, 3
set x [console curx]; set y [console cury]
puts "cursor-1.2 $x $y"
puts -nonewline "abc"
set x [console curx]
puts ""
puts "cursor-1.3 after abc at column 1: $x"
textcolor yellow
puts "cursor-2.1 [console attribute]"
textcolor - blue
puts "cursor-2.2 [console attribute]"
textcolor red -
puts "cursor-2.3 [console attribute]"
textcolor white darkgrey
puts "cursor-2.4 [console attribute]"
textcolor
puts "cursor-2.5 [console attribute]"
puts -nonewline "cursor-3.1 two line breaks:"
newline 2
puts -nonewline "cursor-3.2 none:"
newline 0
newline
puts "cursor-4.1 [console width]x[console height] [console hidden]"
puts "cursor-4.2 [console set_title {Kesta test}] [console get_title]"
proc check {id script} {
    set code [catch $script m -quiet]
    puts "cursor-$id $code {$m}"
}
check 5.1 {console frobnicate}
check 5.2 {console move}
check 5.3 {gotoxy 5}
check 5.4 {screen depth}
