# binary on byte-counted variables, and the small commands beside the structs.
source harness.inc
# Bytes in and out: zero bytes kept, lengths counted in bytes.
t binary-1.1 {list [binary set b {A\x00B\\\x7f}] [binary length b] [binary tohex b -var]}
t binary-1.2 {list [binary set c {\xffabc} -length 2] [binary tohex c -var] [binary length c]}
t binary-1.3 {list [binary fromhex 00ff10 h] [binary length h] [binary tohex h -var] [binary tohex AZ]}
t binary-1.4 {list [binary fromhex abc h] [binary tohex h -var]}
t binary-1.5 {binary fromhex zz h}
t binary-1.6 {list [binary length nosuchvar] [binary length {}] [binary update b]}
t binary-1.7 {binary update nosuch}
t binary-1.8 {binary tohex nosuch -var}
# base64 of bytes, both ways.
t binary-2.1 {list [binary base64 hello] [binary base64 b -var]}
t binary-2.2 {list [binary base64 AEIA -decode d] [binary tohex d -var] [binary base64 hi -encode e] $e}
t binary-2.3 {binary base64 {@@@} -decode d}
t binary-2.4 {set arr(1) x; binary base64 AEIA -decode arr}
# memcpy from memory into a variable, and readfile.
t binary-3.1 {set m [malloc 4]; memset $m Q 2; list [binary memcpy v $m 3] [binary tohex v -var]}
t binary-3.2 {binary memcpy v $m 6}
t binary-3.3 {binary memcpy v $m 0}
set path [mktemp kt]
set f [open $path w]; puts -nonewline $f "x\ty"; close $f
t binary-3.4 {list [binary readfile $path r] [binary tohex r -var]}
unlink $path
t binary-3.5 {binary readfile nosuch.bin r}
t binary-3.6 {struct s {a 2}; binary set s x}
t binary-3.7 {binary bogus x}
# sizeof, <=>, @>, is_pointer.
t misc-1.1 {list [sizeof char] [sizeof BYTE] [sizeof short] [sizeof FLOAT] [sizeof double] [sizeof int64] [sizeof long]}
t misc-1.2 {list [<=> abc abd] [<=> abd abc] [<=> abc abc] [<=> ab abc]}
t misc-1.3 {set x 5; @> {+ [+ 1 1] $x}}
t misc-1.4 {@> {}}
t misc-1.5 {list [is_pointer s.a] [is_pointer m] [catch {is_pointer nosuch}]}
