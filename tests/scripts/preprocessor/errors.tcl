# A script the preprocessor refuses is reported and not run: kesta ends with status 1.
puts "mpp-9.1 before"
if {1} {
    puts "mpp-9.2 unbalanced"
