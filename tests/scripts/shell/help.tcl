# The help viewer on the fixture kesta.man beside this script: topics, markers and finding.
proc case {id script} {
    puts "== $id"
    set code [catch {uplevel 1 $script} result]
    puts "-> $code <$result>"
}

case help-1.1 {help}
case help-1.2 {help intro}
case help-1.3 {help foo}
case help-1.4 {help BAR}
case help-1.5 {help two words}
case help-1.6 {help nosuch}
case help-1.7 {help fo}
# a wrong word count with "/?" last shows the command's topic
case help-1.8 {unescape a /?}
# standard input is empty: the first "-- more --" reads the end of input as Escape
case help-2.1 {help long}
case find-1.1 {find keyword}
case find-1.2 {find {"KEYWORD"}}
case find-1.3 {find nothing-matches-this}
case find-1.4 {find}
case find-1.5 {find topic}
