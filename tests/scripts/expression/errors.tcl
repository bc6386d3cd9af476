# Every message of the expression engine; messages are printed as they are reported.
puts "experr-1.1 [catch {expr 1 +} m] $m"
puts "experr-1.2 [catch {expr !} m] $m"
puts "experr-1.3 [catch {expr ()} m] $m"
puts "experr-1.4 [catch {expr (1 + 2} m] $m"
puts "experr-1.5 [catch {expr 1 + 2)} m] $m"
puts "experr-1.6 [catch {expr {[error boom] + 1}} m] $m"
puts "experr-1.7 [catch {expr {1 + [break]}} m] $m"
puts "experr-1.8 [catch {expr nofunc(2)} m] $m"
puts "experr-1.9 [catch {expr {)sqrt(}} m] $m"
puts "experr-1.10 [catch {expr 1 / 0} m] $m"
puts "experr-1.11 [catch {expr} m]"
puts "experr-2.1 [catch {expr sqrt(-1)} m] $m"
puts "experr-2.2 [catch {expr log(-2)} m] $m"
puts "experr-2.3 [catch {expr acos(2)} m] $m"
puts "experr-2.4 [catch {expr pow(2, 1001)} m] $m"
puts "experr-2.5 [catch {expr sqrt(1, 2)} m] $m"
puts "experr-2.6 [catch {expr max(1)} m] $m"
puts "experr-2.7 [catch {expr max(,2)} m] $m"
puts "experr-2.8 [catch {expr rand(1, 2)} m] $m"
puts "experr-3.1 [catch {funct nothing 1} m] $m"
puts "experr-3.2 [catch {funct sqrt -4} m] {$m}"
puts "experr-4.1 [catch {calc 1+} m] $m"
puts "experr-4.2 [catch {calc max(1+)} m] $m"
puts "experr-4.3 [catch {calc 1/0} m] $m"
puts "experr-4.4 [catch {calc {$nosuch + 1}} m] $m"
puts "experr-5.1 [catch {explain 1 +} m] {$m}"
puts "experr-6.1 [catch {let x = {$nosuch}} m] $m"
puts "experr-6.2 [catch {let x = 1 +} m] $m [defined x]"
puts "experr-6.3 [catch {tokenise} m]"

# Bracketed commands in a braced expression, short and longer than 128 bytes: their failure
# messages name the command as written.
proc long_name_for_a_command_that_breaks_out_of_its_loop_with_a_code_of_its_own_and_then_some_more_words {a b c} { return -code break }
puts [catch {expr {1 + [error "short failure"]}} m]:$m
puts [catch {expr {1 + [long_name_for_a_command_that_breaks_out_of_its_loop_with_a_code_of_its_own_and_then_some_more_words 1 2 three_and_a_word_long_enough_to_pass_128_bytes]}} m]:$m
puts [catch {expr {2 * [string length [string repeat x 3]]}} m]:$m
puts [expr {[string length abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz] + 1}]
