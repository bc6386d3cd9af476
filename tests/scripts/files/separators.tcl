# Separators, drives and roots as the system writes them, and the kind of this program (a Windows
# program read from its header). Backslashes print as "|" (puts would
# read them as escapes); separators.win.out holds the Windows answers.
set bs [format %c 92]
proc show {text} { return [string map [list $::bs |] $text] }
proc no_backslash {text} { return [eq [string map [list $::bs {}] $text] $text] }
puts "separators-1.1 split <[show [file split C:/a/b.txt]]> <[show [file split a${bs}b${bs}c.d]]>"
puts "separators-1.2 isroot [file isroot /] [file isroot C:/] [file isroot $bs] [file isroot C:] [file isroot /x]"
puts "separators-1.3 addslash <[show [addslash x]]> <[show [addslash x/]]> <[show [addslash x$bs]]>"
puts "separators-1.4 pathstrip <[show [file pathstrip a/b/c]]> <[show [file pathstrip a${bs}b${bs}c]]> <[show [file pathstrip a${bs}b${bs}c 1 -unix]]>"
puts "separators-1.5 getcwd -unix [eq [getcwd -unix] [string map [list $bs /] [getcwd]]] [no_backslash [getcwd -unix]]"
puts "separators-1.6 dirname <[show [file dirname C:x]]> <[show [file dirname C:/x]]> <[show [file dirname a${bs}b]]> name <[file name C:x]>"
puts "separators-1.7 volumes [lindex [file volumes] 0]"
puts "separators-1.8 resolve [no_backslash [file resolve . -unix]] [eq [file resolve . -addslash -unix] "[file resolve . -unix]/"]"
puts "separators-1.9 runtype of this program [file runtype [info nameofexecutable] -v]"
