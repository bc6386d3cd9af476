# The operator family: one case a line, printed as id, catch code and result.
# Failures print their report before the case line.
# Prefixed literals stand in double quotes: the loader turns bare ones into decimal.
proc t {id script} { puts "$id [catch $script r] $r" }

# integer and float mode
t ops-1.1 {+ 1 2}
t ops-1.2 {+ 1.5 2}
t ops-1.3 "+ 0x10 &b11"
t ops-1.4 {+ 1 2 3}
t ops-1.5 {- 5 2.0}
t ops-1.6 {* 6 7}
t ops-1.7 {+ .5 1}
t ops-1.8 {* 1.5 -2}
t ops-1.9 "+ &h1F 0o10"
t ops-1.10 "+ 0X1f 0B11"
# bad numbers read as 0
t ops-2.1 {+ abc 1}
t ops-2.2 {+ {} 1}
t ops-2.3 {+ 1e 1}
t ops-2.4 {+ 0x 1}
t ops-2.5 {+ 1e5 1}
t ops-2.6 {+ &x 5}
t ops-2.7 {+ 1.2.3 1}
# division and remainder
t ops-3.1 {/ 7 2}
t ops-3.2 {/ -7 2}
t ops-3.3 {% -7 2}
t ops-3.4 {% 7.5 2}
t ops-3.5 {/ 7 2.0}
t ops-3.6 {/ 1 0}
t ops-3.7 {/ 1.5 0}
t ops-3.8 {% 1 0}
# powers
t ops-4.1 {** 2 10}
t ops-4.2 {** 5 0}
t ops-4.3 {** 2 0.5}
t ops-4.4 {** 2 62}
t ops-4.5 {** 2 63}
t ops-4.6 {** 2 64}
# bits and shifts
t ops-5.1 {& 12 10}
t ops-5.2 {| 12 3}
t ops-5.3 {^ 5 1}
t ops-5.4 {&& 1 2}
t ops-5.5 {|| 0 0}
t ops-5.6 {&& 1.5 2.5}
t ops-5.7 {>> -8 1}
t ops-5.8 {>> -8 1 8}
t ops-5.9 {<< 1 31 32}
t ops-5.10 {<< 1 -1}
t ops-5.11 {<< 1 64}
# 64-bit limits wrap
t ops-6.1 {+ 9223372036854775807 1}
t ops-6.2 {- -9223372036854775808 1}
t ops-6.3 {* 9223372036854775807 2}
t ops-6.4 {/ -9223372036854775808 -1}
t ops-6.5 {+ 18446744073709551616 0}
t ops-6.6 {* 3000000000.5 3000000000.5}
# arity
t ops-7.1 {+ 1}
