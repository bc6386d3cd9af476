# Folders and paths: mkdir, mkdirs, rmdir, cd, getcwd, ls, glob, is_file, is_dir, file subcommands
set dir [mktemp kt]
unlink $dir
set all [format %c 42]
puts "paths-1.1 [mkdir $dir] [mkdir $dir] [is_dir $dir] [is_file $dir]"
set home [pwd]
puts "paths-1.2 [cd $dir] [eq [getcwd] [normal_path $dir]] [cd $dir/none]"
puts "paths-1.3 [mkdirs a/b/c] [md a/d] [is_dir a/b/c] [rmdir a] [rmdir a/b/c]"
writefile {a/b/one two.txt} 1
writefile a/b/x.tcl 22
writefile a/y.TXT 333
puts "paths-2.1 [ls a -list] | [ls a -af -list] | [ls a -ad -list]"
puts "paths-2.2 [ls a/${all}.txt -r -list]"
puts "paths-2.3 <[ls a -af]>"
puts "paths-2.4 [ls a -r -array found] $found(0) [catch {ls a -array found} m -quiet] {$m}"
puts "paths-2.5 [llength [ls a/y.TXT -la -list]] [lindex [lindex [ls a/y.TXT -la -list] 0] 2]"
puts "paths-3.1 [glob -directory a/b $all] | [glob a/b/${all}.tcl] | [glob -directory a -nocase *.txt]"
puts "paths-3.2 [glob -directory a -type d $all] | [glob -directory a -type f $all] | <[glob -directory a *.none]>"
puts "paths-4.1 is_file [is_file a/y.TXT] [is_file a] [is_file none] is_dir [is_dir a/y.TXT] [is_dir nul]"
puts "paths-4.2 backslashes [is_file a\\y.TXT] [file exists a\\b\\]"
cd a
cd..
puts "paths-4.3 cd.. [eq [pwd] [normal_path $dir]] [cd] "
foreach {sub arg} "
    extension a.b.txt  extension noext  extension .hidden  dirname /x/y/z.c  dirname z.c
    name /x/y/z.c  split {/x/my dir/z.tar.gz}  pathcount /x/y/z  pathcount a\\b\\c
    type none  type a  type a/y.TXT  exists a/${all}.TXT  exists a/${all}.none  exists a/  isroot /  isroot /x
    isfile a/y.TXT  isdirectory a  size a/y.TXT  readable a/y.TXT  writeable a
    executable a/y.TXT  attributes none
" {
    puts "paths-5 $sub $arg -> <[file $sub $arg]>"
}
puts "paths-5.1 pathstrip [file pathstrip /x/y/z 2] [file pathstrip a/b/c]"
puts "paths-5.2 normalize [eq [file normalize a/../a/./y.TXT] [normal_path a/y.TXT]] [eq [file resolve] [pwd]]"
puts "paths-5.3 stat [file stat a/y.TXT st] $st(size) [catch {file stat a/y.TXT st} m -quiet] {$m} [file stat none st2]"
puts "paths-5.4 [catch {file bogus x} m -quiet] {$m}"
puts "paths-5.5 [file attributes a/y.TXT]"
puts "paths-5.6 [file runtype a/y.TXT -v] [catch {file runtype none} m -quiet] {$m}"
puts "paths-5.7 [catch {file crc a/y.TXT} m -quiet] {$m}"
puts "paths-5.8 [file delete a/y.TXT] [file rename a/b/x.tcl a/b/z.tcl] [file mkdir a/e] [lsort [glob -directory a/b $all]]"
set h [file open a/b/z.tcl]
puts "paths-5.9 [file gets $h] [file tell $h] [file eof $h] [file close $h]"
puts "paths-6.1 disktype [disktype $dir] [disktype /no/such/place] <[disktype {}]> diskfree [> [diskfree $dir] 0]"
set t [mktemp pre $dir]
puts "paths-6.2 mktemp [is_file $t] [string length [file name $t]] [catch {mktemp x //server} m -quiet] {$m}"
unlink $t
puts "paths-7.1 link_to_path [catch {link_to_path a} m -quiet]"
puts "paths-7.2 dialogs <[get_folder -title T]> <[get_fileopen]> <[get_filesave]>"
unlink a/b/z.tcl
unlink {a/b/one two.txt}
puts "paths-8.1 [rmdir a/b] [rmdir a/d] [rmdir a/e] [rmdir a] [cd $home] [rmdir $dir]"
