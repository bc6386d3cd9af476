# With ndebug defined, debug print prints nothing (as assert does nothing).
#define ndebug
option echo off
debug print "not shown"
puts "ndebug-1.1 [debug print x] [debug]"
