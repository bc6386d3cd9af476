# switch compares numbers by value before text: every subject against every pattern, in the
# word form and the one-list form, twice (the second pass runs from kept steps). A row is one
# subject; h is a match, m a miss.
proc word_form {subject pattern} {
    switch $subject $pattern {set got h} default {set got m}
}
proc list_form {subject pattern} {
    switch $subject "{$pattern} {set got h} default {set got m}"
}
set subjects {1 1.0 007 7 -0 0 +5 5 abc 9007199254740993 9007199254740992 -9007199254740993
    123456789012345678 1234567890123456789 " 3" 3x 0x10 16 1e3 1000 .5 0.5 -1 -1.0 -}
set patterns {1 1.0 7 007 0 -0 5 +5 abc 9007199254740992 9007199254740993 123456789012345678
    1234567890123456789 3 3x 16 0x10 1000 1e3 0.5 .5 -1 -1.0 " 3" +}
foreach pass {1 2} {
    foreach s $subjects {
        set row ""
        foreach p $patterns {
            append row [word_form $s $p][list_form $s $p]
        }
        puts "[format %-20s '$s'] $row"
    }
}
proc show_this {subject} {
    switch $subject 1 {} default {}
    return $this
}
puts [show_this 42][show_this 42.0][show_this abc]
