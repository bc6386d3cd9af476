# lindex over lists built from awkward pieces (braces, quotes, blanks, escapes, empty groups)
# with every kind of index; the digest pins the answers down (made before lindex read out
# only the element it returns).
set seed 42
proc pick {n} {
    global seed
    set seed [% [+ [* $seed 1103515245] 12345] 2147483648]
    return [% [>> $seed 8] [+ $n 1]]
}
set pieces [list a bc {} "{x y}" "{}" "\"q r\"" "{a {b c}}" "d\\ e" "\t" "\n" "f\"" "{" "}" " " "  " g]
set out {}
for {set k 0} {< $k 600} {incr k} {
    set l ""
    set n [pick 8]
    for {set j 0} {< $j $n} {incr j} { append l [lindex $pieces [pick 15]] }
    foreach ix {0 1 2 3 end end-1 end-5 -1 7 {1 0} {0 1} {2 1 0}} {
        catch {lindex $l $ix} r
        append out "[string length $r]:$r|"
    }
    catch {lindex $l 0 1} r
    append out "$r|"
}
puts "[string length $out] [md5 $out]"
