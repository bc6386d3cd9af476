# Extremes, statistics, rounding and casts.
# Prefixed literals stand in double quotes: the loader turns bare ones into decimal.
proc t {id script} { puts "$id [catch $script r] $r" }

t num-1.1 {min 0 5}
t num-1.2 {max -3 -7}
t num-1.3 {min 3 abc}
t num-1.4 {mean 1 2}
t num-1.5 {median 1 2 3 4}
t num-1.6 {mode a b b a}
t num-1.7 {mode a b c}
t num-1.8 {min}
t num-2.1 {round 2.5}
t num-2.2 {round -2.5}
t num-2.3 {round 3.14159 2}
t num-2.4 {round 1.005 2}
t num-2.5 {ceil 1.2}
t num-2.6 {fmod 7 3}
t num-2.7 {fmod 7 0}
t num-2.8 {fpart 3.25}
t num-2.9 {fraction -2.5}
t num-2.10 {integral -2.5}
t num-2.11 {atof 1e3x}
t num-2.12 {ftoa 1234.5}
t num-2.13 {vfract 0.75}
t num-2.14 {vfract 2}
t num-3.1 {int 3.9}
t num-3.2 {uchar 300}
t num-3.3 {char 200}
t num-3.4 "double 0x10"
t num-3.5 {unsigned -1}
t num-3.6 {ulong -1}
t num-3.7 {short 70000}
t num-3.8 {int &q}
t num-4.1 {fib 92}
t num-4.2 {fib 94}
t num-4.3 {true}
t num-4.4 {bool 0}
t num-4.5 {bool abc}
t num-4.6 {sbool 7}
t num-4.7 {is_numeric 1-2}
t num-4.8 {is_mod 10 5}
t num-4.9 {inrange 95 100}
t num-4.10 {comma 1234567.5}
t num-4.11 {bit invert 1 -8}
t num-5.1 {rnd 5 5}
t num-5.2 {set n [rnd 9 1]; && [>= $n 1] [<= $n 9]}
t num-5.3 {rnd 1}
