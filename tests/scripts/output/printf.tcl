# printf and echo: what they write and what they return
set n [printf "printf-1.1 %s=%03d\n" x 7]
puts "printf-1.2 wrote $n"
set n [printf {printf-1.3 no line end}]
puts ""
puts "printf-1.4 wrote $n"
set n [printf {%s %s} printf-1.5]
puts ""
puts "printf-1.6 the failure's message was written, $n characters"
set e [echo "echo-1.1 text"]
puts "echo-1.2 result <$e>"
echo hello -hex
echo "é" -hex
set v "echo-2.1 from a variable"
set e [echo v -var]
puts "echo-2.2 result <$e>"
set a(k) "echo-2.3 array element"
echo a(k) -var -hex
echo a(k) -VAR ignored -var
echo "echo-2.4 \\t not translated"
puts "echo-2.5 [echo]<- nothing"
set code [catch {echo nosuch -var} m -quiet]
puts "echo-3.1 $code {$m}"
set code [catch {printf} m -quiet]
puts "printf-3.1 $code"
