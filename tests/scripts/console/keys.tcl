# With no keys to read (standard input is empty) every read is the end of input: Escape
puts "keys-1.1 [inkey] [waitkey 10] [getkey -integer]"
puts "keys-1.2 <[inkey -flush]>"
set r [input 8 preset -var k]
puts ""
puts "keys-1.3 <$r> $k"
puts "keys-1.4 <[inputbox Name: Who]>"
pause "keys-1.5 waiting..."
puts "keys-2.1 [clipboard isempty] [clipboard set abc] [clipboard get] [clipboard isempty]"
clipboard set def -append
puts "keys-2.2 [clipboard get]"
clipboard clear
puts "keys-2.3 [clipboard isempty]"
puts "keys-3.1 [play_wav no-such-file.wav] [stop_wav]"
set code [catch {play_wav -var nothing} m -quiet]
puts "keys-3.2 $code {$m}"
