# Reading lists: lindex, lrange, lreverse, join.
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

case lindex-1.1 {lindex {{a b} c} 0 1}
case lindex-1.2 {lindex {{a b} c} {0 1}}
case lindex-1.3 {lindex {a b c} 5}
case lindex-1.4 {lindex {{x y}} 3}
case lindex-1.5 {lindex {a b c} end-1}
case lindex-1.6 {lindex {a b c}}
case lindex-1.7 {lindex {a b c} -1}
# A word that is not an index fails without a message.
puts "lindex-1.8 [catch {lindex {a b c} x} -quiet]"
case lindex-1.9 {lindex {a b c} ""}
case lindex-2.1 {lindex {a b c} END}
case lindex-2.2 {lindex {a b c} end-9}
case lindex-2.3 {lindex {a b c} end+1}
case lindex-2.4 {lindex "" end}
case lindex-2.5 {lindex {a "" c} 1}
case lindex-2.6 {lindex {a {b {c d}}} 1 1 0}
set crlf {"a"\r\nb}
case lindex-3.1 {lindex [unescape $crlf] 0}

case lrange-1.1 {lrange {a b c d} 1 end}
case lrange-1.2 {lrange {a b c} 0 end-1}
case lrange-1.3 {lrange {a b c} 0 3}
case lrange-1.4 {lrange {a b c} -1 1}
case lrange-1.5 {lrange "" 0 5}
case lrange-1.6 {lrange {a {b c} "" d} 0 end}
case lrange-1.7 {lrange {a b c} 0 end-7}
case lrange-1.8 {lrange {a b c} 1 endx}
case lrange-1.9 {lrange {a b}}

case lreverse-1.1 {lreverse {a b {c d}}}
case lreverse-1.2 {lreverse ""}
case lreverse-1.3 {lreverse {a {} b}}
case lreverse-1.4 {llength [lreverse {a {} b}]}

case join-1.1 {join {a b c} ,}
case join-1.2 {join {a {b c} d} -}
case join-1.3 {join {a {{b c}} d} -}
case join-1.4 {join {a b} ""}
case join-1.5 {join {a b}}
case join-1.6 {join ""}
case join-1.7 {join {a {{}} b} +}
case join-1.8 {join {a {} b} +}
