# Conversions between bases and to and from packed and hexadecimal text.
# Prefixed literals stand in double quotes: the loader turns bare ones into decimal.
proc t {id script} { puts "$id [catch $script r] $r" }

t base-1.1 {hextoint ff}
t base-1.2 "hextoint 0x8000000000000000"
t base-1.3 {inttohex 255}
t base-1.4 {inttohex 255 -noprefix -full}
t base-1.5 "inttohex 0xffffffff"
t base-1.6 {inttooct 8}
t base-1.7 {inttobin 5}
t base-1.8 {inttobin 0}
t base-1.9 "bintoint 0b101"
t base-1.10 "octtoint 0o17"
t base-2.1 {convbase ff 16}
t base-2.2 "convbase 0x1F 16"
t base-2.3 {convbase 12 17}
t base-2.4 {baseconv 255 16 -ucase}
t base-2.5 {baseconv 255 1}
t base-3.1 {tohex AB}
t base-3.2 {fromhex 4142}
t base-3.3 {fromhex 4}
t base-3.4 {cvn [mkn {-1,234.5}]}
t base-3.5 {cmp hello HEL 1}
t base-3.6 {cmp hello llo 3}
