# Whole files: readfile and writefile, copyfile, movefile, ren, unlink, filesize
set dir [mktemp kt]
unlink $dir
mkdir $dir
cd $dir
set all [format %c 42]
puts "whole-1.1 [writefile a.txt "alpha\nbeta\n\ngamma"] [filesize a.txt]"
puts "whole-1.2 <[readfile a.txt]>"
puts "whole-1.3 [readfile a.txt v] <$v>"
puts "whole-1.4 [readfile a.txt lines -array -noblank] $lines(0) $lines(1) $lines(2) [array size lines]"
puts "whole-1.5 [readfile a.txt v -max 3] <$v> [readfile a.txt w -array -max 2] [array size w]"
puts "whole-1.6 [writefile a.txt "+delta" -append] <[readfile a.txt]>"
set t "0123456789"
puts "whole-1.7 [writefile b.txt t -var 4] <[readfile b.txt]>"
puts "whole-1.8 [writefile b.txt {x\ty} -unescape] [filesize b.txt]"
writefile e.txt ""
puts "whole-1.9 [readfile e.txt v] <$v>"
puts "whole-2.1 [catch {readfile none.txt} m -quiet] {$m}"
puts "whole-2.2 [writefile only] [catch {writefile} m -quiet]"
puts "whole-2.3 [filesize none.txt] {$::errorMsg}"
puts "whole-2.4 [writefile nodir/x.txt hi] {$::errorMsg}"
puts "whole-3.1 [copyfile a.txt c.txt] <[readfile c.txt]>"
puts "whole-3.2 [copyfile ${all}.txt sub/] [lsort [glob -directory sub $all]]"
puts "whole-3.3 [copyfile a.txt ${all}.bak] {$::errorMsg}"
puts "whole-3.4 [copyfile sub more -y] [ls more -list]"
puts "whole-4.1 [catch {movefile none.txt x} m -quiet] {$m}"
puts "whole-4.2 [catch {movefile c.txt a.txt} m -quiet] {$m}"
puts "whole-4.3 [movefile c.txt a.txt -overwrite] [is_file c.txt] <[readfile a.txt]>"
puts "whole-4.4 [mkdir dest] [movefile b.txt dest] [is_file dest/b.txt] [unlink dest/b.txt] [rmdir dest]"
puts "whole-5.1 ren [ren e.txt f.txt] [is_file f.txt] onto existing [ren f.txt a.txt] [is_file f.txt]"
puts "whole-5.2 ren missing [ren none.txt g.txt]"
puts "whole-6.1 [catch {unlink $all} m -quiet] {$m} [catch {unlink sub/${all}.$all} m -quiet] {$m}"
puts "whole-6.2 [unlink none.txt] {$::errorMsg} [unlink none.txt -nocomplain]"
puts "whole-6.3 [unlink sub] {$::errorMsg}"
puts "whole-6.4 [unlink sub/${all}.txt] [unlink more] [unlink a.txt] [unlink f.txt] [ls -list]"
puts "whole-6.5 [rmdir sub] [rmdir sub]"
cd..
puts "whole-7.1 [rmdir $dir] [is_dir $dir]"
