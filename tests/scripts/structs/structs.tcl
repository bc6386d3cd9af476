# Structs: layout, members read and written, copies and removal. Each case prints its id, the
# return code and the result; addresses are shown as offsets from their block's start.
source harness.inc
# Layout: members follow each other from the block's start.
t struct-1.1 {set a [struct create pt {x 4 y 4}]; list [> $a 0] [eq $a [strptr pt]] $pt}
t struct-1.2 {list [- [strptr pt.x] $a] [- [strptr pt.y] $a] [struct size pt] $pt.x}
t struct-1.3 {struct elements pt}
t struct-1.4 {struct elements pt -size}
t struct-1.5 {set v [struct elements pt -value]; list [- [lindex $v 0] $a] [- [lindex $v 1] $a]}
t struct-1.6 {list [set pt] [is_pointer pt.x] [is_pointer pt] [is_set pt.y]}
t struct-1.7 {struct rec 16 {{name 8} {age 2}}; list [struct size rec] [struct elements rec -size] [- [strptr rec.age] [strptr rec]]}
t struct-1.8 {struct create lines {
    first 3
    second 5
}; struct elements lines -size}
t struct-1.9 {struct one 0 {a 4 b 2}; struct size one}
# Members written and read back: cut to the member, zero-filled behind a shorter value.
t struct-2.1 {list [=> pt.x hello] [-> pt.x] [-> pt.y]}
t struct-2.2 {- [=> pt.y ab] $a}
t struct-2.3 {list [-> pt.x] [-> pt.y] $pt.x [set pt.y] [struct item pt.x]}
t struct-2.4 {=> pt.x wxyz 2; list [-> pt.x] [-> pt.y]}
t struct-2.5 {struct set pt.y 123456; struct set pt.y}
t struct-2.6 {=> rec.name {Ann Lee}; => rec.age 42; list [-> rec.name] [-> rec.age] [-> ::rec.age]}
t struct-2.7 {set pt.x 5}
t struct-2.8 {proc p {} {global pt; -> pt.x}; p}
# A member holding a command, run with further words.
t struct-3.1 {struct cb {cmd 32}; => cb.cmd {string toupper}; =>> cb.cmd {a b}}
t struct-3.2 {=> cb.cmd {error}; =>> cb.cmd boom}
t struct-3.3 {struct clear cb; list [=>> cb.cmd x] [-> cb.cmd]}
# new, copy, clear.
t struct-4.1 {new pt q; list [struct elements q -size] [-> q.x] [!= [strptr q] $a]}
t struct-4.2 {list [struct copy q $a] [-> q.x] [-> q.y]}
t struct-4.3 {struct clear q; list [-> q.x] [-> pt.x]}
t struct-4.4 {new pt q}
t struct-4.5 {set plain 1; new plain r}
t struct-4.6 {new nosuch r}
# Removal takes the members and the block with it; the name can then be made again.
t struct-5.1 {struct unset q; list [is_set q] [is_set q.x]}
t struct-5.2 {struct create q {a 2}; list [struct elements q] [unset q] [is_set q.a]}
t struct-5.3 {struct unset q}
t struct-5.4 {struct unset q -nocomplain}
t struct-5.5 {set plain 1; struct unset plain}
t struct-5.6 {unset pt.x}
t struct-5.7 {proc mk {} {struct local {a 4}; => local.a abc; -> local.a}; list [mk] [is_set local]}
# Subcommands handed on to the commands of the same name.
t struct-5.8 {list [struct setb sp 258 2] [struct ofaddressb sp 2] [catch {struct ofaddressb rec.age} m -quiet] $m}
# Definitions refused.
t struct-6.1 {struct create s {a}}
t struct-6.2 {struct create s {a 0}}
t struct-6.3 {set field "x[format %c 34]y 4"; struct create s [list $field]}
t struct-6.4 {struct create s 4 {a 4 b 4}}
t struct-6.5 {list [struct create s 16 {a 4}] [struct size s]}
t struct-6.6 {struct create pt {z 4}}
t struct-6.7 {struct create dup {a 4 a 4}}
t struct-6.8 {set s3.c 1; struct create s3 {c 1}}
option echo on
t struct-6.9 {struct create bad 4 {a 4 b 4}}
t struct-6.10 {struct create pt {z 4}}
t struct-6.11 {struct create huge {a 3000000000}}
t struct-6.12 {struct create empty 16 {}; list [struct size empty] [catch {struct elements empty}]}
option echo off
# Member words refused.
t struct-7.1 {-> ptx}
t struct-7.2 {-> nosuch.x}
t struct-7.3 {-> pt.nosuch}
t struct-7.4 {=> ptx 1}
t struct-7.5 {=> nosuch.x 1}
t struct-7.6 {=> pt.nosuch 1}
t struct-7.7 {=> pt.x 1 0}
t struct-7.8 {struct elements nosuch}
t struct-7.9 {struct size nosuch}
t struct-7.10 {struct clear nosuch}
t struct-7.11 {struct copy nosuch 1}
t struct-7.12 {struct copy pt 0}
t struct-7.13 {struct}
