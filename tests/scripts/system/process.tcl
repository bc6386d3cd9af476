# The process, the user, rights and procedures that are running
puts "proc-1.1 [is_active anything]"
proc inner {} { return "[is_active inner] [is_active outer] [is_active nothing] [info procname]" }
proc outer {} { return "[is_active outer] [inner]" }
puts "proc-1.2 [outer] <[info procname]>"
# A procedure called through a variable that the body changes, and one that calls itself.
proc whoami {} { set ::callee [string repeat x 100]; append ::callee y; return "[info procname] [is_active whoami]" }
set callee whoami
proc deep {n} { if {> $n 0} { return [deep [- $n 1]] }; return [info procname] }
puts "proc-1.3 [$callee] [deep 3] [string length $callee]"
puts "proc-2.1 [eq [pid] [pid]] [ne [pid] [tid]] [> [pid] 0] [> [tid] 0]"
puts "proc-2.2 [> [mem_used] 100000] [> [mem_used 0] 0] [> [mem_used -ws] 0] [mem_used 999999999]"
puts "proc-3.1 [getsid root] [catch {getsid kt-no-such-account} m -quiet] <$m>"
puts "proc-3.2 [eq [username] [username]] [ne [username] {}]"
puts "proc-3.3 [eq [is_elevated] [info is_elevated]] [eq [elevate] [is_elevated]] [in {0 1} [is_admin]]"
puts "proc-3.4 [catch {is_admin x} m -quiet] [catch {sysfree} m -quiet]"
set address 1234
puts "proc-4.1 [sysfree address] [catch {sysfree kt_nothing} m -quiet] <$m>"
puts "proc-5.1 [eq [hostname] [info hostname]] [eq [hostname 3] [hostname]] [> [string length [hostname]] 0]"
puts "proc-6.1 [catch {spawn v -echo} m -quiet] [catch {spawn v} m -quiet] [exec] [@] [long_to_ip 16909060 ignored] [catch {getenv} m -quiet] [catch {setenv a} m -quiet]"
