# The text commands registered with the lists: split, map, range, any, all, setl, setr, cset.
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

case split-1.1 {split a,b,,c ,}
case split-1.2 {split "a b" ""}
case split-1.3 {split abc}
case split-1.4 {split a::b::c :: -literal}
case split-1.5 {split a:b,c ,:}
case split-1.6 {split abc ,}
case split-1.7 {split "a b,c d" ,}
case split-1.8 {split "a[chr 36][chr 123]" ""}
case split-1.9 {split "" ,}
case split-2.1 {split a,b , -array sa}
case split-2.2 {list $sa(0) $sa(1)}
case split-2.3 {split a,b , -array sa}
case split-2.4 {split xyz -ARRAY sb}
case split-2.5 {list $sb(0) $sb(2)}
case split-2.6 {split "" "" -array sc}
case split-2.7 {split a-b -array}

case map-1.1 {map {a 1 b 2} abc}
case map-1.2 {map -nocase {A x} aAa}
case map-1.3 {map {ab X a Y} aab}
case map-1.4 {map {a ""} banana}
case map-1.5 {map {a 1 b} abc}
case map-1.6 {map "" abc}
case map-1.7 {map {"" x} abc}
case map-1.8 {map {a b} ""}
case map-1.9 {map {ab X} "xxabyyab zzab"}
case map-1.10 {map {abc Q ba R} "abab abcba b"}
case map-1.11 {map -nocase {aB - x +} "xxABxAbxyab"}
case map-1.12 {map {{a b} X {c} {} d {{e}}} "a bcd a b"}
case map-1.13 {map {"q r" s t {u v}} "q r t"}
case map-1.14 {map {a b c} abc}
set mapping {k v}
case map-1.15 {string map $mapping kkk}
case split-1.10 {split "a{b} c\"d" ""}
set mv "cat"
case map-2.1 {map {c b} mv}
case map-2.2 {set mv}
case map-2.3 {string map {a b} mv}
case map-2.4 {string map -nocase {B z} ABC}

case range-1.1 {range a-e}
case range-1.2 {range 65-67 x-z}
case range-1.3 {range c-a -separator ,}
case range-1.4 {range "a-c 48-50"}
case range-1.5 {range abc}
case range-1.6 {string length [range 300-250]}
case range-1.7 {range e-c -SEPARATOR ""}

case any-1.1 {any 0 0 3}
case any-1.2 {any 0 abc 0.5}
case all-1.1 {all 1 0}
case all-1.2 {all abc}
case all-1.3 {all 2.5 " 7" -1}

set v ----------
case cset-1.1 {cset v abc}
case cset-1.2 {set v}
set v ----------
case cset-1.3 {cset v abcdef 2}
case cset-1.4 {set v}
set v --
case cset-1.5 {cset v abcdef}
case cset-1.6 {set v}
set v ""
case cset-1.7 {cset v abc}
set v ----------
case setr-1.1 {setr v xy}
case setr-1.2 {set v}
set v ---
case setr-1.3 {setr v abcdef}
case setr-1.4 {set v}
set v ----------
case setl-1.1 {setl v xy}
case setl-1.2 {set v}
set v ""
case setl-1.3 {setl v xy}
case setl-1.4 {setl nosuch xy}
const k abc
case setl-1.5 {setl k xy}
