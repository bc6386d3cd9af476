# Conversions: asc, chr, tolower, toupper, md5, md5_file, base64, urlencode, urldecode,
# randomstr, addslash, wrap, wchar_length, wchar_to_string.
proc case {id script} {
    set code [catch [list uplevel $script] r -quiet]
    puts "$id $code <$r>"
}

case asc-1.1 {asc A}
case asc-1.2 {asc ""}
case asc-1.3 {asc abc}
case asc-1.4 {asc a b}
case chr-1.1 {chr 0x41}
case chr-1.2 {chr 65}
case chr-1.3 {chr 0B1000010}
case chr-1.4 {chr 0o103}
case chr-1.5 {chr 64 2}
case chr-1.6 {chr 250 10}
case chr-1.7 {chr -1}
case chr-1.8 {chr 0}

case case-1.1 {tolower "MiXeD 1"}
case case-1.2 {toupper "MiXeD 1"}

case md5-1.1 {md5 abc}
case md5-1.2 {md5 ""}
set secret abc
case md5-1.3 {md5 secret -var}
case md5-1.4 {md5 nosuch -var}
case md5_file-1.1 {md5_file md5_fixture.txt}
case md5_file-1.2 {md5_file no_such_file.txt}
case md5_file-1.3 {md5_file .}
case md5_file-1.4 {md5_file a b}

case base64-1.1 {base64 hello}
case base64-1.2 {base64 ""}
case base64-1.3 {base64 a}
case base64-1.4 {base64 aGVsbG8= -decode}
case base64-1.5 {base64 "aGVs bG8*" -DECODE}
case base64-1.6 {base64 YQ -decode}
case base64-1.7 {base64 "" -decode}
case base64-2.1 {string length [base64 [string repeat a 20] -format 8]}
set crlf [unescape {\r\n}]
case base64-2.2 {string map "{$crlf} |" [base64 [string repeat a 12] -format 6]}
case base64-2.3 {base64 [string repeat a 12] -format 3}
set plain "stored text"
case base64-3.1 {base64 plain}
array set arr {k v}
case base64-3.2 {base64 arr}

case url-1.1 {urlencode "a b&c"}
case url-1.2 {urlencode "x/y?z=1,2"}
case url-1.3 {urldecode a+b%26c}
case url-1.4 {urldecode %41%4a%2}
case url-1.5 {urldecode [urlencode "100% (ok)"]}
case url-1.6 {urlencode}

case randomstr-1.1 {string length [randomstr 12]}
case randomstr-1.2 {randomstr 0}
case randomstr-1.3 {is_digit [randomstr 20 3]}
case randomstr-1.4 {is_lower [randomstr 20 1]}
case randomstr-1.5 {is_upper [randomstr 20 2]}
case randomstr-1.6 {filter [randomstr 40 7] 01 -exclude}
case randomstr-1.7 {filter [randomstr 40 13] 01234567 -exclude}
case randomstr-1.8 {filter [randomstr 40 99] 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -exclude}
case randomstr-1.9 {string length [randomstr 30 11]}
case randomstr-2.1 {randomstr 8 2 -var rs}
case randomstr-2.2 {string length $rs}
case randomstr-2.3 {randomstr 8 2 -var rs}
case randomstr-2.4 {randomstr 4 2 -nocomplain -var rs}
case randomstr-2.5 {string length $rs}

case addslash-1.1 {addslash /tmp}
case addslash-1.2 {addslash /tmp/}
case addslash-1.3 {addslash ""}
set dir /var/log
case addslash-1.4 {addslash dir -var}
case addslash-1.5 {set dir}

case wrap-1.1 {wrap abcdefghij 4 |}
case wrap-1.2 {wrap "the quick brown fox" 10 | -wordwrap}
case wrap-1.3 {wrap abcdefgh 4 | -indent 1}
case wrap-1.4 {wrap abc 4 | -indent 4}
case wrap-1.5 {wrap ""}
case wrap-1.6 {string map "{$crlf} |" [wrap abcdef 3]}
case wrap-1.7 {wrap [unescape {ab\ncdef}] 3 | -crlf}

string to_wchar "héllo" wide
case wchar-1.1 {wchar_length wide}
case wchar-1.2 {wchar_to_string wide}
string to_wchar "abc" w2
case wchar-1.4 {wchar_length w2}
set w2 plain
case wchar-1.5 {wchar_length w2}
case wchar-1.6 {wchar_to_string w2}
case wchar-1.7 {wchar_to_string nosuch}
case wchar-1.8 {wchar_length nosuch}
