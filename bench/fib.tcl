# Recursive procedure calls.
proc fibo {n} {
    if {$n < 2} {
        return $n
    }
    return [expr {[fibo [expr {$n - 1}]] + [fibo [expr {$n - 2}]]}]
}
puts "fib [fibo 30]"
