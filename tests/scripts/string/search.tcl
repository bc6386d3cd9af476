# Searching text: instr, strstr, rinstr, strstrr, strchr, charcount, strto, strtor, match,
# in, ni, stripto, striptor, extract, content, filter. Positions are 1-based, 0 is "not found".
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

case instr-1.1 {instr abcabc c}
case instr-1.2 {instr abcabc c 4}
case instr-1.3 {instr abcabc C -nocase}
case instr-1.4 {instr abcabc C -nocase 4}
case instr-1.5 {instr abc c 9}
case instr-1.6 {instr abc c 0}
case instr-1.7 {instr abc ""}
case instr-1.8 {instr abc}

case strstr-1.1 {strstr abcabc bc}
case strstr-1.2 {strstr abcabc BC -nocase}
case strstr-1.3 {strstr abc x}
case rinstr-1.1 {rinstr abcabc bc}
case rinstr-1.2 {strstrr abcabc BC -nocase}
case rinstr-1.3 {rinstr abc abcd}
set hay "needle in a haystack"
set pin "a"
case strstr-2.1 {strstr hay pin -var}
case strstr-2.2 {rinstr hay pin -var}
case strstr-2.3 {strstr hay nosuch -var}

case strchr-1.1 {strchr "chars" r}
case strchr-1.2 {strchr abc z}
case strchr-1.3 {strchr abc B -nocase}
case strchr-1.4 {strchr abc B}
case strchr-1.5 {strchr abc ""}
case strchr-1.6 {strchr abc cde}

case charcount-1.1 {charcount hello lo}
case charcount-1.2 {charcount HELLO lo -nocase}
case charcount-1.3 {charcount hello ""}

case strto-1.1 {strto key=value =}
case strto-1.2 {strto key=value = -right}
case strto-1.3 {strto a.b,c ,.}
case strto-1.4 {strto abc xyz}
case strto-1.5 {strto abc ""}
case strto-1.6 {strto KeyXvalue x -nocase}
case strtor-1.1 {strtor a.b.c .}
case strtor-1.2 {strtor a.b.c . -left}
case strtor-1.3 {strtor abc .}
set path /usr/local/bin
case strtor-2.1 {strtor path / -var}
case strtor-2.2 {strto nosuch / -var}

case match-1.1 {match a*c abc}
case match-1.2 {match A* abc}
case match-1.3 {match -nocase A* abc}
case match-1.4 {match ?b? abc}
case match-1.5 {match {[ab]*} abc}
case match-1.6 {match a*}

case in-1.1 {in {a b c} b}
case in-1.2 {in {a b c} z}
case in-1.3 {ni {a b c} b}
case in-1.4 {ni {a b c} z}
case in-1.5 {in {abc def} a* -glob}
case in-1.6 {in {abc def} a*}
case in-1.7 {in {ABC def} abc -nocase}
case in-1.8 {in {-a -b} -b}
case in-1.9 {in "" a}
case in-2.1 {in {a "" b} ""}

case stripto-1.1 {stripto lo hello}
case stripto-1.2 {stripto lo hello -remove}
case stripto-1.3 {stripto xy hello}
case stripto-1.4 {stripto LL hello -NOCASE}
case striptor-1.1 {striptor l hello}
case striptor-1.2 {striptor l hello -remove}
case striptor-1.3 {striptor h hello -remove}
case striptor-1.4 {striptor z hello}
set line "name: value"
case stripto-2.1 {stripto ": " line -var -remove}
case stripto-2.2 {stripto ": " nosuch -var}
array set arr {k v}
case stripto-2.3 {stripto k arr -var}

case extract-1.1 {extract 123abc 0123456789}
case extract-1.2 {extract abc 0123456789 none}
case extract-1.3 {extract abc123 0123456789 -offset 3}
case extract-1.4 {extract abc123 0123456789 -offset 99}
case extract-1.5 {extract ABCdef abc -nocase}
case extract-1.6 {extract abc 0123456789 -none}
set digits 42x
case extract-1.7 {extract digits 0123456789 -var}

case content-1.1 {content {f(a(b)c)d} ( )}
case content-1.2 {content {x<y>z<w>} < >}
case content-1.3 {content abc ( )}
case content-1.4 {content {f()} ( )}
case content-1.5 {content {x<>y} < >}
case content-1.6 {content "f[chr 40]a[chr 40]b" ( )}
case content-1.7 {content a ( )}
set tagged {say <hi> now}
case content-2.1 {content unused < > -var tagged}
case content-2.2 {content unused < > -var nosuch}

case filter-1.1 {filter hello123 0123456789}
case filter-1.2 {filter hello123 0123456789 -exclude}
case filter-1.3 {filter HeLLo l -nocase}
case filter-1.4 {filter abc xyz}
set text a1b2
case filter-2.1 {filter text 0123456789 -var}
case filter-2.2 {set text}
