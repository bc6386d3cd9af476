# CSV input and the pipe
set dir [mktemp kt]
unlink $dir
mkdir $dir
cd $dir
set f t.csv
writefile $f "name,qty,note\r\nbolt,12,\"M4, steel\"   \n\nnut,7,\"say \"\"hi\"\"\"\n" -unescape
puts "csv-1.1 <[input_csv $f]>"
puts "csv-1.2 [input_csv $f rows] [lindex [lindex $rows 1] 2]"
puts "csv-1.3 [input_csv $f -array byline] $byline(2)"
puts "csv-1.4 [input_csv $f -array bykey -r] $bykey(bolt)"
writefile $f "a;b\nc;d" -unescape
puts "csv-1.5 [input_csv $f v {;}] <$v>"
puts "csv-2.1 [catch {input_csv none.csv} m -quiet] {$m}"
const k 1
puts "csv-2.2 [catch {input_csv $f -array k} m -quiet] {$m}"
unlink $f
cd..
rmdir $dir
puts "pipe-1.1 [pipe list a b c , lrange 1 end , llength]"
puts "pipe-1.2 [pipe string repeat ab 2]"
puts "pipe-1.3 [catch {pipe list a , nosuchcommand} m -quiet]"
