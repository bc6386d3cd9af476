# Boxes, the logo and a message box, as plain text
box 1 1 6 3
puts ""
box 1 1 3 3 -solid
puts ""
box 1 1 0 0
box 1 1 4 0
puts ""
logo
puts ""
puts "drawing-1.1 [console attribute]"
set answer [msgbox "Save changes?" Editor 3]
puts "drawing-1.2 default button: $answer"
puts "drawing-1.3 [msgbox {}]"
cls
puts "drawing-1.4 cleared: [console curx] [console cury]"
