# info: the interpreter, procedures and levels, the script, the system
foreach sub {patchlevel tclversion is_dll disks lib frame level procname memnothing script} {
    puts "info-1 $sub -> <[info $sub]>"
}
puts "info-1.1 [< [info cmdcount] [info cmdcount]]"
puts "info-1.2 [eq [info executablename] $exe_name] [eq [info nameofexecutable] $exe_name]"
puts "info-1.3 [eq [info commands] [commands]] [eq [info procs] [procs]] [eq [info functions] [functions]]"
puts "info-1.4 [catch {info bogus} m -quiet] <$m> [catch {info bogus x} m -quiet] <$m>"
puts "info-1.4.1 [info PATCHLEVEL] [info TclVersion] [info Globals exe_n*] [catch {info BoGus} m -quiet] <$m>"
puts "info-1.5 [catch {info args} m -quiet] [catch {info default x y} m -quiet]"
puts "info-1.6 [eq [info username] [username]] [eq [info scriptpath] [pwd]]"
set want [format "Tcl Version\t%s\r\nSystem:\t* bit\r\nExecutable:\t%s\r\nCommands:\t%s\r\n" 1.26 [info nameofexecutable] [llength [commands]]]
puts "info-1.7 [string match $want [info]]"

proc p {a {b 5} {c {}} args} { return "[info level 0] / [info level -1] / [info level 1] / [info level]" }
proc q {} {}
proc caller {x} { return "[info level] [info level 1] | [info frame] [p 1 2]" }
puts "info-2.1 [caller {two words}]"
puts "info-2.2 [catch {info level 5} m -quiet] <$m> [catch {info level 0} m -quiet] <$m> [catch {info level -1} m -quiet] <$m>"
puts "info-2.3 args <[info args p]> <[info args q]> body <[info body p]> <[info body q]>"
puts "info-2.4 [info default p b v] <$v> [info default p a v] <$v> [info default p c v] <$v> [info default p zz v] <$v>"
puts "info-2.5 [catch {info args nope} m -quiet] <$m> [catch {info body puts} m -quiet] <$m>"
puts "info-2.6 [catch {info default nope a v} m -quiet] <$m>"

set ::g1 1
set Gtwo 2
const gconst 3
set {spaced name} 4
proc listing {} {
    set local1 a
    set Local2 b
    return "[info vars] | [info locals l*] | [info vars l* -nocase]"
}
puts "info-3.1 [listing]"
puts "info-3.2 [info globals g*] | [info globals G* -nocase] | [info globals g* -const] | [info globals sp*]"
puts "info-3.3 [info exists Gtwo] [info exists nothing] [info exists Gtwo nothing]"
set arr(a) 1
set arr(b) 2
puts "info-4.1 [info argcount arr] [catch {info argcount Gtwo} m -quiet] <$m> [catch {info argcount none} m -quiet]"
set vernum [info winver -vernum]
set parts [info winver -list]
puts "info-5.1 [eq [lindex $parts 1] ${vernum}.[lindex [split [lindex $parts 1] .] 2]] [in {32 64} [lindex $parts end]]"
puts "info-5.2 [eq [info winver -VERNUM -truever] $vernum] [eq [info winver] [format "%s \[%s\] %s bit" [lindex $parts 0] [lindex $parts 1] [lindex $parts end]]]"
set guid [info guid]
puts "info-6.1 [string length $guid] [string index $guid 8][string index $guid 13][string index $guid 18][string index $guid 23] [string index $guid 14] [ne $guid [info guid]]"
puts "info-6.2 [> [info memtotal] 0] [>= [info memtotal] [info memavail]] [>= [info memtotalpage] [info memtotal]] [> [info memavailvirtual] 0]"
set free [info mempercentfree]
puts "info-6.3 [>= $free 0] [<= $free 100] [string match *.?? $free] [in {0 1} [info is_networked]] [info monitorcount]"
puts "info-6.4 [> [info adapter_count] -1] [eq [info hostname 2] [hostname]] [catch {info netmask 999} m -quiet] [string match {info netmask: Failed for adapter #*} $m]"
