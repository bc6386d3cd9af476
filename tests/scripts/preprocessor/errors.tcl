# A script the preprocessor refuses is reported, then run as it was read.
puts "mpp-9.1 before"
if {1} {
    puts "mpp-9.2 unbalanced"
