# Searching and sorting: lsearch, lsort.
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

case lsearch-1.1 {lsearch {a b c} b}
case lsearch-1.2 {lsearch -exact {a b c} B}
case lsearch-1.3 {lsearch -nocase -exact {a b c} B}
case lsearch-1.4 {lsearch {abc abd x} ab*}
case lsearch-1.5 {lsearch {a b c} z}
case lsearch-1.6 {lsearch "" a}
case lsearch-1.7 {lsearch -exact {a* b} a*}
case lsearch-1.8 {lsearch -exact {ab a*} a*}
case lsearch-2.1 {lsearch -all {abc abd x} ab*}
case lsearch-2.2 {lsearch -all -nocase {A a b} a}
case lsearch-2.3 {lsearch -all -inline {{a b} c {a d}} a*}
case lsearch-2.4 {lsearch -all {a b} z}
case lsearch-2.5 {lsearch -inline {x {} y} ""}
case lsearch-2.6 {lsearch -inline {a bc} b*}
case lsearch-3.1 {lsearch -not {a b} a}
case lsearch-3.2 {lsearch -all -not {a b a c} a}
case lsearch-3.3 {lsearch -start 9 {a b c} c}
case lsearch-3.4 {lsearch -start 1 {a b a} a}
case lsearch-3.5 {lsearch -sort {c a b} b}
case lsearch-3.6 {lsearch -sort -decreasing -all -inline {b c a} *}
case lsearch-3.7 {lsearch -ASCII -Exact {a b} b}
case lsearch-4.1 {lsearch {a b} -x}
case lsearch-4.2 {lsearch -start -1 {a b} a}
case lsearch-4.3 {lsearch -all {a b}}
case lsearch-4.4 {lsearch {a b} b -start}
case lsearch-4.5 {lsearch {a b} a extra}

case lsort-1.1 {lsort {b a c}}
case lsort-1.2 {lsort {b a c} -decreasing}
case lsort-1.3 {lsort {10 9 100} -integer}
case lsort-1.4 {lsort {B a C} -nocase}
case lsort-1.5 {lsort {B a C}}
case lsort-1.6 {lsort {1.5 -2 1e1 0.25} -real}
case lsort-1.7 {lsort {b {x y} a}}
case lsort-1.8 {lsort {b {} a}}
case lsort-1.9 {lsort ""}
case lsort-2.1 {lsort {10 9 100} -integer -DESCENDING}
case lsort-2.2 {lsort {b a} -unknown}
set unsorted {delta alpha charlie}
case lsort-2.3 {lsort unsorted}
case lsort-2.4 {set unsorted}
