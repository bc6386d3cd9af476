# Encrypted scripts (.ksx) and the encrypt and decrypt commands
set dir [mktemp kl]
unlink $dir
mkdir $dir
cd $dir
set plain {puts "  the secret script ran: argc=$argc argv(1)=[array item argv 1 -]"
return ok
}
writefile s.ksx [base64 [encrypt $plain {pass phrase}] -decode]
copyfile s.ksx UPPER.KSX
writefile failing.ksx [base64 [encrypt {puts $nosuch} pw] -decode]
writefile plain.ksx $plain
puts "ksx-1.1 [source s.ksx first -password {pass phrase}] argc=$argc"
puts "ksx-1.2 [catch {source UPPER.KSX -password wrong} m -quiet] {$m}"
puts "ksx-1.3 [catch {source s.ksx} m -quiet] {$m}"
puts "ksx-1.4 [catch {source plain.ksx -password pw} m -quiet] {$m}"
puts "ksx-2.1 [load s.ksx -password {pass phrase}]"
run
puts "ksx-2.2 [catch {load s.ksx -password nope} m -quiet] {$m}"
puts "ksx-2.3 [run s.ksx -password {pass phrase} given]"
set password pw
option stacktrace on
puts "ksx-3.1 [catch {source failing.ksx -password $password} m]"
option stacktrace off
set sealed [encrypt "hello world" key]
puts "crypt-1.1 [decrypt $sealed key] [string length $sealed]"
puts "crypt-1.2 [catch {decrypt $sealed other} m -quiet] {$m}"
puts "crypt-1.3 <[decrypt {not base64!} key]> <[decrypt abc key]>"
set value {a [bracketed] $value}
puts "crypt-1.4 [decrypt [encrypt value k] k]"
# Sealed by an earlier build: what was sealed once opens on every later build and system.
set earlier S1NYMQAJJ8ASeBfFisFcrc9Po0zywv9smMOBtHxWv8xzq+mw+YTfcPtyIJV87X/6bwi/2AiisBv7ZzOB2q+FnI82u3WmO5AzSTmdqTZutiiDF7AoUhZo
puts "crypt-1.5 [decrypt $earlier {old key}]"
array set table {a 1}
puts "crypt-2.1 [catch {encrypt table k} m -quiet] {$m}"
puts "crypt-2.2 [catch {decrypt table k} m -quiet] {$m}"
puts "crypt-2.3 [catch {encrypt x {}} m -quiet] {$m}"
