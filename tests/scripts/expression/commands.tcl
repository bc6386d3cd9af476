# calc and explain (the decomposer), funct, arity, let and tokenise.
set a 4
puts "calc-1.1 [calc 1+2*3] [calc {$a*2}] [calc 10/4] [calc (1+2)*3] [calc max(1,2)] [calc {$a*max($a,5)}]"
puts "calc-1.2 [calc] [calc 2**3] [calc {$a > 3 && $a < 5}] [calc max(1, -1)] [calc {[lindex {a,b} 0]}]"
puts "explain-1.1 [explain 1 + 2 * 3] [explain 1 + 2 - 3] [explain {$a * max($b, 2)}]"
puts "explain-1.2 [explain 1 + 2] [explain {!$x}] [explain {$c ? $a : $b}] [explain {-$x * 2}]"
puts "funct-4.1 [funct max 3 7] [funct sqrt 16] [funct rnd 4 4] [string length [funct rand]] [funct int -2.5]"
puts "arity-1.1 [arity sqrt] [arity pow] [arity rand] [arity nothing] [arity SQRT]"
let p q = 2 * 3
puts "let-1.1 $p $q"
set i 4
let i ++
let j --
puts "let-1.2 $i $j"
set y 1
let y += 1
let z -= 2.5
puts "let-1.3 $y $z"
let w := a {b c} d
let v := {x}
set src hello
let u = {$src}
puts "let-1.4 {$w} $v $u"
let e(1) = 1 + 2 * 3
let e(1) ++
let e(2) += 1.5
puts "let-1.5 $e(1) $e(2) [let m n = 5]"
puts "tokenise-1.1 [tokenise {a {b c} "d e" f}]"
tokenise {}
