# Addresses as numbers, the kinds of values and variables, the environment
foreach {number address} {
    3232235777 192.168.1.1  0 0.0.0.0  4294967295 255.255.255.255  16909060 1.2.3.4
} {
    puts "ip-1 long_to_ip $number -> [long_to_ip $number] | ip_to_long $address -> [ip_to_long $address]"
}
foreach address {
    1.2.3.4.5  1.2.3.4.  256.1.1.1  1.2.3  10  0377.0.0.1  0400.0.0.1  01234.0.0.1  1000.1.1.1
    {9.8.7.6 trailing}  1x.2y.3.4  {}  1.2..4  09.1.1.1
} {
    puts "ip-2 ip_to_long {$address} -> [ip_to_long $address]"
}
# Prefixed numbers are put together at run time: the loader turns such literals into decimals.
set words {}
foreach {head tail} {0 x1F 0 X1f & hff 0 x 0 b101 & B2 0 B 0 o17 0 O8 & h} { lappend words $head$tail }
foreach word [concat {12 -7 3000000000 -2147483648 2147483648 99999999999999999999} $words {
    1.5 -.5 3. 1.2.3 1e5 1.5E-3 -1e+5 e5 1e {} abc {  42} {+} {a b}}] {
    puts "type-1 {$word} -> [type $word]"
}
puts "type-1.1 {\{a b\}} -> [type "{a b}"]"
set plain 12
const limit 5
set arr(1) x
set text "hello there"
proc kinds {} {
    set local 1.25
    return "[type local] [type plain] [type ::plain] [type ::arr] [type nothing -var]"
}
puts "type-2.1 [type plain] [type plain -var] [type limit] [type arr] [type text] [type nothing -var]"
puts "type-2.2 [kinds]"
puts "type-2.3 [type plain -VAR] [catch {type} m -quiet]"
puts "env-1.1 [setenv KT_VALUE {a $b [c]}] <[getenv KT_VALUE]> [string length [getenv KT_VALUE]]"
puts "env-1.2 <[getenv KT_NOT_SET_ANYWHERE]> [setenv KT_VALUE x] [getenv KT_VALUE] [setenv {} x] [setenv a=b x]"
puts "env-1.3 [setenv KT_LONG [string repeat x 1000]] [string length [getenv KT_LONG]]"
