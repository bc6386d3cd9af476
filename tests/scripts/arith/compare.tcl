# String comparisons: case, counts and the -nocase option.
proc t {id script} { puts "$id [catch $script r] $r" }

t cmp-1.1 {eq abc ABC}
t cmp-1.2 {eqi abc ABC}
t cmp-1.3 {eq abc ABC -nocase}
t cmp-1.4 {ne a b}
t cmp-1.5 {lt a B}
t cmp-1.6 {lti a B}
t cmp-1.7 {ge b a}
t cmp-1.8 {eq {} {{}}}
t cmp-2.1 {eqn abcdef abcxyz 3}
t cmp-2.2 {eqn abcdef abcxyz 4}
t cmp-2.3 {nen abcdef abcxyz 4}
t cmp-2.4 {eqn ABc abd 2 -nocase}
t cmp-3.1 {eqn a b}
t cmp-3.2 {eq a b 3}
t cmp-3.3 {eqi a A -nocase}
