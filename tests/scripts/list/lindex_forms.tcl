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

# indexes into the elements of a list word's elements (kept split once per element): rows of
# awkward pieces, every pair and triple of indexes, written as separate words and as one list
foreach build {text list} {
    set m ""
    for {set k 0} {< $k 30} {incr k} {
        set row ""
        set n [pick 6]
        for {set j 0} {< $j $n} {incr j} { append row [lindex $pieces [pick 15]] " " }
        if {== $build text} { append m "{$row} " } else { lappend m $row }
    }
    set out {}
    foreach pass {1 2} {
        foreach i {0 1 2 5 17 29 30 -1} {
            foreach j {0 1 2 3 7 -1} {
                catch {lindex $m $i $j} r
                append out "[string length $r]:$r|"
                catch {lindex $m [list $i $j]} r
                append out "[string length $r]:$r|"
                catch {lindex $m $i $j 0} r
                append out "[string length $r]:$r|"
                catch {lindex $m $i [list $j 1]} r
                append out "[string length $r]:$r|"
            }
        }
    }
    puts "rows $build [string length $out] [md5 $out]"
}
set matrix {{1 2 3} {4 {5 6} 7} {} {{}} {8 "9 10" {11 {12 13}}}}
set out {}
foreach i {0 1 2 3 4 5} { foreach j {0 1 2 3} { foreach k {0 1} { append out [lindex $matrix $i $j $k] | } } }
puts "matrix $out"
