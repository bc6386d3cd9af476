# `kesta FILE` runs its script through the macro preprocessor first.
#define GREETING "hello world"
#define LIMIT 3
#define TWICE LIMIT
puts "mpp-1.1 GREETING LIMIT TWICE"
puts [list mpp-1.2 GREETING LIMIT TWICE]
puts mpp-1.3\ #__LINE__
#ifdef LIMIT
puts "mpp-2.1 kept"
#else
puts "mpp-2.1 dropped"
#endif
#if [string length abc]
puts "mpp-2.2 if evaluated"
#endif
/* a block
   comment */
set n 0x1F ;# the number-literal pass makes it decimal
puts "mpp-3.1 $n [+ 0b101 &h10] \x41\x42"
set a 4
puts "mpp-4.1 [calc $a*2+1] [expr {$a*2+1}]"
#echo "loading\tmacros"
#define ndebug
assert 0
puts "mpp-5.1 ndebug"
#exit 1
puts "never reached"
