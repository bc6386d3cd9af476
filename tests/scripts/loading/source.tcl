# source: reading and preparing a script file, its result, and argv and argc around it
set dir [mktemp kl]
unlink $dir
mkdir $dir
cd $dir
writefile args.txt {puts "  inside: argc=$argc argv(0)=$argv(0) argv(1)=[array item argv 1 -]"
set ::last_argc $argc
return "from [file tail $argv(0)]"
}
writefile outer.txt {puts "  outer before: $argc $argv(1)"
source args.txt deeper
puts "  outer after: $argc $argv(0) $argv(1)"
}
writefile comments.txt {
    
; ;
}
writefile empty.txt ""
writefile fails.txt {puts "  runs up to here"
error "stopped in the file"
puts "  never"
}
set hash [format %c 35]
writefile macro.txt "${hash}define SIZE 42
puts {  macro SIZE}
"
writefile unbalanced.txt "puts {  never}
proc f {} {
"
writefile binary.txt [base64 AAAAAAAAAAAA -decode]
mkdir folder

puts "source-1.1 [source args.txt one two] {$argc $argv(0)} last=$last_argc"
puts "source-1.2 [catch {source nothere.txt a} m -quiet] {$m} {$argc $argv(0)}"
puts "source-1.3 <[source comments.txt]> <[source empty.txt]>"
puts "source-1.4 [source outer.txt first]"
puts "source-1.5 [source args.txt {two words}]"
puts "source-1.6 [catch {source fails.txt x} m -quiet] {$m} {$argc $argv(0)} [array size argv]"
option preprocessor off
puts "source-2.1 <[source macro.txt]> [option preprocessor]"
puts "source-2.2 [catch {source unbalanced.txt} m -quiet] {$m}"
puts "source-2.3 [catch {source binary.txt} m -quiet] {$m}"
puts "source-2.4 [catch {source folder} m -quiet] {$m}"
puts "source-2.5 [catch {source} m -quiet]"
writefile globals.txt {return "$::argc $::argv(0) $::argv(1)"}
proc inside {} {
    global argv
    set seen [source globals.txt from_proc]
    return "$seen, then $argv(0)"
}
puts "source-3.1 [inside] {$argc}"
