# A bracket that starts tracing an operator of the command it stands in: the operators after
# it are traced as the evaluator runs them, with the same command counts.
proc t {} { return [+ [trace add +; set v 1] [- 5 [string length ab]]] }
puts "t: [t]"
trace remove *
puts "t2: [t]"
trace remove *
proc u {} { return [* [trace add *; set v 2] 3] }
puts "u: [u]"
trace remove *
