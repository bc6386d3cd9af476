# The cut of each workload for the instruction counters (bench/icount, scripts/hot-code.sh): sed
# expressions applied to both of its scripts, making it about a tenth of its size.
declare -A cuts=(
  [append_nested]='s/collect 300000/collect 30000/'
  [array]='s/fill 500000/fill 50000/'
  [branch]='s/classify 4000000/classify 400000/'
  [count]='s/count 6000000/count 600000/'
  [dict]='s/workload 100000/workload 10000/; s/20000/2000/'
  [fib]='s/fibo 30/fibo 25/'
  [float]='s/wave 1000000/wave 100000/'
  [newton]='s/workload 20000/workload 2000/'
  [list_index]='s/\(round.*\) 40}/\1 4}/'
  [list_ops]='s/\(round.*\) 7000/\1 700/'
  [lsort]='s/set n 60000/set n 6000/'
  [records]='s/\(\$i.*\) 20000}/\1 2000}/'
  [lines]='s/\(\$i.*\) 150000}/\1 15000}/'
  [string_big]='s/\(round.*\) 36/\1 4/'
  [string_small]='s/\(\$i.*\) 350000/\1 35000/'
  [upvar]='s/workload 700000/workload 70000/'
)
