# Relational operators: numbers compare as numbers, anything else as text.
# Prefixed literals stand in double quotes: the loader turns bare ones into decimal.
proc t {id script} { puts "$id [catch $script r] $r" }

t rel-1.1 {== 10 10.0}
t rel-1.2 "== 0x1F 31"
t rel-1.3 "== 0x19 25"
t rel-1.4 {< -1 1 -unsigned}
t rel-1.5 {< -1 1}
t rel-1.6 {== {{}} {}}
t rel-1.7 {!= 1 1}
t rel-2.1 {< 10 9}
t rel-2.2 {< 10 9a}
t rel-2.3 {> b a}
t rel-2.4 {<= .5 0.4}
t rel-2.5 {>= 2.5 2.5}
t rel-2.6 {< abc {}}
t rel-3.1 {< 9223372036854775807 -9223372036854775808}
t rel-3.2 {< 9223372036854775807 -9223372036854775808 -unsigned}
t rel-3.3 {> 9223372036854775808 0}
t rel-4.1 {== 1}
