# The function library: reals are written with 15 decimals, integers plainly.
puts "funct-1.1 [expr abs(-3)] [expr ceil(1.2)] [expr floor(-1.2)] [expr double(2)] [expr sqr(3)] [expr sqrt(16)]"
puts "funct-1.2 [expr int(-3.5)] [expr int(3.5)] [expr wide(7.9)] [expr fix(-3.5)] [expr integral(9.9)] [expr fraction(-3.5)]"
puts "funct-1.3 [expr round(2.5)] [expr round(-2.5)] [expr round(3.14159, 2)] [expr round(1.5, -1)] [expr sgn(-4)] [expr sgn(0)]"
puts "funct-1.4 [expr incr(41)] [expr decr(0)] [expr bool(7)] [expr bool(0)] [expr bool(TRUE)] [expr bool(abc)]"
puts "funct-1.5 [expr fib(0)] [expr fib(1)] [expr fib(10)] [expr fib(80)] [expr fib(90)] [expr fib(-1)]"
puts "funct-1.6 [expr exp(0)] [expr log(1)] [expr log10(1000)] [expr degrees(1)] [expr cos(0)] [expr sin(0)]"
puts "funct-1.7 [expr tan(0)] [expr atan(1)*4] [expr acos(1)] [expr asin(0)] [expr cosh(0)] [expr sinh(0)] [expr tanh(0)]"
puts "funct-2.1 [expr max(2, 10)] [expr min(2, 10)] [expr div(7, 2)] [expr div(1, 0)] [expr mul(3, 4)] [expr fmod(7, 3)]"
puts "funct-2.2 [expr hypot(3, 4)] [expr pow(2, 10)] [expr rnd(5, 5)] [expr rnd(-3, 0)]"
# arguments are expressions; names ignore case; calls nest
puts "funct-3.1 [expr max(1+2, 2*2)] [expr SQRT(9)] [expr sqrt(sqrt(16))] [expr 1 + abs(-1) * 2]"
set r [expr rand()]
puts "funct-3.2 [expr {$r >= 0.0 && $r < 1.0}] [expr srand(5)] [expr pow(2, -1)] [expr max(-1, -2)] [expr min( -1, 2)]"
set n [expr rnd(1, 6)]
puts "funct-3.3 [expr {$n >= 1 && $n <= 6}]"
