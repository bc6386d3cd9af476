# Raw memory: malloc and free, memcpy and memset within and across blocks, pointers, and the
# addresses of variables. Each case prints its id, the return code and the result.
source harness.inc
# Blocks from malloc are zero-filled; memset and memcpy stay inside them.
t mem-1.1 {set a [malloc 8]; set b [malloc 8]; list [> $a 0] [ofaddress $a] [ofaddressb a 8]}
t mem-1.2 {list [memset $a A 3] [ofaddress $a] [memset [+ $a 3] B 2] [ofaddress $a]}
t mem-1.3 {list [memcpy $b $a 4] [ofaddress $b] [memcpy [+ $b 1] $b 4] [ofaddress $b]}
t mem-1.4 {list [memcpy $b $a 3 -t] [ofaddress $b]}
t mem-1.5 {memset $a z 9; ofaddress $a}
t mem-1.6 {list [memcpy $a $b 9] [memcpy $a $b 10]}
# A struct's members and a malloc block copied into each other.
t mem-2.1 {struct create pt {x 4 y 4}; => pt.x abcd; => pt.y efgh; memcpy $b pt 8; ofaddress $b}
t mem-2.2 {memset $b Z 2; memcpy pt.y $b 4; list [-> pt.x] [-> pt.y]}
t mem-2.3 {memcpy pt.y $b 5}
t mem-2.4 {memset pt.x q 2; -> pt.x}
t mem-2.5 {memset pt.y q 5}
t mem-2.6 {struct copy pt $a; list [-> pt.x] [-> pt.y]}
# free: the variable holding the block goes to 0; a second free is refused.
t mem-3.1 {set keep $b; list [free b] $b [catch {free keep} m -quiet] $m}
t mem-3.2 {list [free $a]}
t mem-3.3 {list [malloc 0] [malloc -4] [malloc x]}
t mem-3.4 {free 0}
t mem-3.5 {free pt}
t mem-3.6 {foreach c {malloc {free 1 2} {memset 1 2} {memcpy 1 2}} {catch $c m -quiet; lappend seen $m}; set seen}
# Addresses that name no live block.
set live [malloc 4]
set gone [malloc 4]
free $gone
set oldaddr [struct create old {a 4 b 4}]
set inside [+ $oldaddr 2]
set oldmember [strptr old.b]
struct unset old
set past [+ $live 5]
set cases [list wild 12345 freed $gone {one past the end} $past {inside a freed struct} $inside \
    {freed member} $oldmember zero 0 negative -8 {not a number} abc]
foreach {what address} $cases {
    set seen {}
    foreach command [list {ofaddress $address} {ofaddressb $address} {memset $address x 1} \
            {memcpy $live $address 1} {memcpy $address $live 1} {free $address} \
            {binary memcpy v $address 1}] {
        catch $command m -quiet
        lappend seen [string map [list $address ADDR] $m]
    }
    puts "refused {$what}:"
    foreach m $seen { puts "  $m" }
}
# malloc 4 gives 5 bytes: room for a closing zero.
t mem-4.1 {list [memset $live x 5] [ofaddress $live] [catch {memset $live x 6} m -quiet] $m}
t mem-4.2 {memcpy $live $live 5}
# Pointers: setb aims a pointer at storage of its own, or writes through it with -value.
# Prefixed literals are built at run time: the loader turns literal ones into decimal.
set hex 0; append hex x4142
set bin 0; append bin b1
t mem-5.1 {list [setb p $hex] [ofaddressb p 2] [ofaddressb p 8] [ofaddress p] [is_pointer p]}
t mem-5.1b {list [setb p $hex 1] [ofaddressb p 8] [setb p $bin] [ofaddressb p 8] [setb p 16706] [ofaddressb p 8]}
t mem-5.2 {list [setb p 300] [ofaddressb p 2] [ofaddressb p 8]}
t mem-5.3 {list [setb p -2 1] [ofaddressb p 1] [ofaddressb p 8]}
t mem-5.4 {list [setb p hello] [ofaddress p]}
t mem-5.5 {struct create rr {n 2 m 4}; set rn [strptr rr.n]; list [setb rr.n 258 2 -value] [ofaddressb rn 2] [binary tohex [-> rr.n]]}
t mem-5.6 {setb rr.m 0x61626364 -value; -> rr.m}
t mem-5.7 {setb rr.m xyz -value; -> rr.m}
t mem-5.8 {set plain 5; setb plain 1}
t mem-5.9 {const k 5; setb k 1}
t mem-5.10 {set z 0; ofaddressb z}
t mem-5.11 {list [ofaddressb 0] [catch {ofaddressb rr.n} m -quiet] $m}
t mem-5.12 {setb fresh 0; list [is_pointer fresh] [catch {free $fresh}] [set fresh]}
t mem-5.13 {setb own 1; set held [strptr own]; list [setb own 513 -value] [ofaddressb own 2] [unset own] [catch {ofaddress $held}]}
t mem-5.14 {setb own hi; list [setb own 25185 -value] [ofaddress own] [ofaddressb own 2] [catch {ofaddressb own 4}]}
# Variables' bytes: changed in place, and no one else's text with them.
t mem-6.1 {set s hello; set copy $s; set q [strptr s]; memset $q J 1; list $s $copy [ofaddress $q]}
t mem-6.2 {set q [addressofb s]; memcpy $q $live 2; list [string length $s] [ofaddressb $q 1]}
t mem-6.3 {set q [strptr s]; memset [+ $q 4] Y 1; memset [+ $q 5] Y 1}
t mem-6.4 {set s {a much longer text than before, so it moves}; ofaddress $q}
t mem-6.5 {set w world; set q [strptr w]; unset w; ofaddress $q}
t mem-6.6 {set long [string repeat x 100]; set q [strptr long]; set other $long; memset $q y 1}
t mem-6.7 {unset other; memset $q y 1; string range $long 0 2}
t mem-6.8 {proc f {} {set local abc; strptr local}; ofaddress [f]}
t mem-6.9 {list [== [strptr pt] [lindex [struct elements pt -value] 0]] [- [strptr pt.y] [strptr pt]]}
t mem-6.10 {list [strptr nosuch] [catch {const c 1; strptr c}]}
t mem-6.11 {set s hello; list [memset s X 3] $s [memset s Y 99] $s}
t mem-6.12 {const c2 abc; memset c2 X 1}
# addressof leads ofaddress back to the variable's value.
t mem-7.1 {set v 42; set r1 [addressof v]; set v 43; list [ofaddress $r1] [ofaddress r1]}
t mem-7.2 {list [ofaddress [addressof pt.x]] [catch {ofaddress pt}] [catch {addressof nosuch}]}
t mem-7.3 {unset v; ofaddress $r1}
# The addresses of a procedure's locals die with its frame, even while later calls make and drop
# locals of their own (whose records are reused).
proc bytes_of_local {} { set v hello; return [addressofb v] }
proc record_of_local {} { set v hello; return [addressof v] }
proc other {} { set w world; set x abc; return [ofaddress [addressofb w]] }
t mem-7.4 {set dead [bytes_of_local]; list [other] [other] [catch {ofaddress $dead}]}
t mem-7.5 {set dead [record_of_local]; list [other] [other] [catch {ofaddress $dead}]}
