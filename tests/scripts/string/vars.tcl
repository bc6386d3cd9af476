# Commands that read or change variables: append, replacechar, is_empty, chartok, strtok,
# strsplit and the character-class tests.
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

case append-1.1 {append ap abc def}
case append-1.2 {set ap}
case append-1.3 {append ap ! -return}
case append-1.4 {append ap}
array set arr {k v}
case append-2.1 {append arr(k) 1 2}
case append-2.2 {set arr(k)}
case append-2.3 {catch {append arr(missing) x} -quiet}
case append-2.4 {append arr() x}
set plain x
case append-2.5 {catch {append plain(k) x} -quiet}
case append-2.6 {append arr x}
const fixed abc
case append-2.7 {append fixed x}
proc extend {} {
    upvar target t
    append t " more"
}
set target start
case append-3.1 {extend}
case append-3.2 {set target}

set r aXbXc
case replacechar-1.1 {replacechar r X -}
case replacechar-1.2 {set r}
case replacechar-1.3 {replacechar r - ""}
case replacechar-1.4 {set r}
set r "a,b;c"
case replacechar-1.5 {replacechar r ",;" " " -mask}
case replacechar-1.6 {set r}
case replacechar-1.7 {replacechar r z y}
case replacechar-2.1 {replacechar arr(k) 1 _}
case replacechar-2.2 {set arr(k)}
case replacechar-2.3 {replacechar arr(none) 1 _}
case replacechar-2.4 {replacechar nosuch a b}
case replacechar-2.5 {replacechar arr a b}

set full x
set hollow ""
array set filled {a 1}
case is_empty-1.1 {is_empty full}
case is_empty-1.2 {is_empty hollow}
case is_empty-1.3 {is_empty nosuch}
case is_empty-1.4 {is_empty ""}
case is_empty-1.5 {is_empty filled}
case is_empty-1.6 {is_empty filled(a)}
case is_empty-1.7 {is_empty filled(b)}

case chartok-1.1 {chartok ",a,b,,c," , ct}
case chartok-1.2 {list $ct(0) $ct(1) $ct(2) $ct(3)}
case chartok-1.3 {chartok "a b;c" " ;" ct2}
case chartok-1.4 {chartok "" , ct3}
case strtok-1.1 {strtok a::b::::c :: st}
case strtok-1.2 {list $st(0) $st(1) $st(2)}
case strtok-1.3 {strtok aXXbxxc xx st2 -nocase}
case strtok-1.4 {list $st2(0) $st2(1) $st2(2)}
case strsplit-1.1 {strsplit a,b,,c ,}
case strsplit-1.2 {strsplit "a b c"}
case strsplit-1.3 {strsplit "x{}[chr 34] y"}
case strsplit-1.4 {strsplit a-b - parts}
case strsplit-1.5 {set parts}
case strsplit-1.6 {strsplit "" ,}
case strsplit-1.7 {strsplit "a, b" ,}

case class-1.1 {is_alpha abc}
case class-1.2 {is_alpha ab1}
case class-1.3 {is_alpha ""}
case class-1.4 {is_alnum ab1}
case class-1.5 {is_digit 123}
case class-1.6 {is_digit 12a}
case class-1.7 {is_lower abc}
case class-1.8 {is_upper ABc}
case class-1.9 {is_punct "!?."}
case class-2.1 {is_space "  "}
case class-2.2 {is_xdigit 0fA9}
case class-2.3 {is_xdigit 0g}
set number 2024
case class-2.4 {is_digit number -var}
case class-2.5 {is_digit number}
case class-2.6 {catch {is_digit arr -var} -quiet}
