# . gives a first character; sc finds the first difference
set word hello
puts "chars-1.1 [. abc] <[. {}]> [. word -var] [. word -VAR] [. nosuch -var]"
puts "chars-2.1 [sc abc abd] [sc abc abc] [sc ab abc] [sc abc ab] [sc {} {}] [sc {} a]"
puts "chars-2.2 [sc ABC abd -nocase] [sc ABC abc -nocase] [sc ABC abc]"
sc abc abd -verbose
sc abcdefghij abxdefghij -verbose -expand
sc abcdef ab -verbose
sc ab abcdef -verbose
sc ab ab -verbose
puts "chars-2.3 [catch {sc a} m -quiet] [catch {.} m -quiet]"
