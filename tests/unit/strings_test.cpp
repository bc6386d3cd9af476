/*
 * Checks the byte-string helpers by tables of cases, each failure message naming the routine and
 * its inputs. The routines cover wildcard matching, 1-based search positions with 0 for not found,
 * bracket counting, in-place edits and replacements on std::string, and radix conversion. They
 * also cover splitting into a StringVector and managing one. Buffer and the free
 * stage_add/stage_flush pair gather bytes in a set-size area and append them to a result each time
 * it fills and on a final flush.
 */
#include "incw/strings.h"

#include <gtest/gtest.h>

using namespace std::string_view_literals;

namespace {

// One row for wildcard_match: text, pattern, whether case is ignored, and the expected verdict.
struct MatchCase {
    std::string_view text;
    std::string_view pattern;
    bool nocase;
    bool expected;
};

// Per these rows '*' takes any run of bytes including none, '?' exactly one byte, and every other
// byte is literal, so an empty pattern matches only empty text; in "abcbcd" against "a*bcd" the
// '*' must take "bc", since taking nothing leaves "bcbcd" against "bcd", which fails at the third
// byte.
constexpr MatchCase kMatchCases[] = {
    { "abc", "a*c", false, true },
    { "abc", "?b?", false, true },
    { "abc", "*", false, true },
    { "abc", "a*", false, true },
    { "abc", "A*", false, false },
    { "abc", "A*", true, true },
    { "abc", "ab", false, false },
    { "abc", "abcd", false, false },
    { "abc", "abc*", false, true },
    { "abc", "abc**", false, true },
    { "", "*", false, true },
    { "", "", false, true },
    { "", "?", false, false },
    { "abc", "", false, false },
    { "abcbcd", "a*bcd", false, true }, // the '*' has to give back bytes
    { "abcbce", "a*bcd", false, false },
    { "mississippi", "*ss*ss*i", false, true },
    { "mississippi", "m*?p?", false, true },
    { "mississippi", "m*x*", false, false },
    { "a*b", "a[*]b", false, false }, // brackets are literal bytes
    { "a[x]b", "a[x]b", false, true },
    { "a\\b", "a\\b", false, true }, // a backslash escapes nothing
    { "HeLLo", "h*O", true, true },
    { "HeLLo", "h*O", false, false },
    { "x.tcl", "*.TCL", true, true },
};

} // namespace

TEST(WildcardMatch, Cases)
{
    for (const auto& c : kMatchCases)
        EXPECT_EQ(kesta::wildcard_match(c.text, c.pattern, c.nocase), c.expected)
            << "'" << c.text << "' against '" << c.pattern << "' nocase " << c.nocase;
}

using namespace kesta;

namespace {

// One position routine applied to a text and a second argument.
struct PositionCase {
    const char* name;
    int (*routine)(std::string_view, std::string_view);
    std::string_view s;
    std::string_view arg;
    int expected;
};

// These adapters fit the single-byte routines to the table's two-string signature by passing the
// first byte of the argument, or '\0' when it is empty.
int strchr_of(std::string_view s, std::string_view c) { return strchr_pos(s, c.empty() ? '\0' : c[0]); }
int strchr_nocase_of(std::string_view s, std::string_view c)
{
    return strchr_pos_nocase(s, c.empty() ? '\0' : c[0]);
}
int strrchr_of(std::string_view s, std::string_view c) { return strrchr_pos(s, c.empty() ? '\0' : c[0]); }
int count_char_of(std::string_view s, std::string_view c) { return count_char(s, c.empty() ? '\0' : c[0]); }

// Positions are 1-based with 0 for not found, e.g. instr("abcabc", "c") is 3 and rinstr gives 6;
// an empty needle gives 0 except instr_nocase on non-empty text, which gives 1; the last start of
// "aa" in "aaa" is 2; and "a\\b\c" holds three backslashes yet count_in_set counts 2.
const PositionCase kPositionCases[] = {
    { "instr", instr, "abcabc", "c", 3 },
    { "instr", instr, "abcabc", "ca", 3 },
    { "instr", instr, "abcabc", "", 0 },
    { "instr", instr, "", "a", 0 },
    { "instr", instr, "abc", "C", 0 },
    { "instr", instr, "ab", "abc", 0 },
    { "instr_nocase", instr_nocase, "abcABC", "Bc", 2 },
    { "instr_nocase", instr_nocase, "abc", "", 1 },
    { "instr_nocase", instr_nocase, "", "", 0 },
    { "instr_nocase", instr_nocase, "ab", "abc", 0 },
    { "rinstr", rinstr, "abcabc", "c", 6 },
    { "rinstr", rinstr, "abcabc", "ab", 4 },
    { "rinstr", rinstr, "abcabc", "", 0 },
    { "rinstr", rinstr, "ab", "abc", 0 },
    { "rinstr", rinstr, "aaa", "aa", 2 },
    { "rinstr_nocase", rinstr_nocase, "abcABC", "bc", 5 },
    { "rinstr_nocase", rinstr_nocase, "abc", "", 0 },
    { "strchr_pos", strchr_of, "hello", "l", 3 },
    { "strchr_pos", strchr_of, "hello", "L", 0 },
    { "strchr_pos", strchr_of, "", "l", 0 },
    { "strchr_pos_nocase", strchr_nocase_of, "hello", "L", 3 },
    { "strrchr_pos", strrchr_of, "hello", "l", 4 },
    { "strrchr_pos", strrchr_of, "hello", "z", 0 },
    { "first_of", first_of, "hello world", "ow", 5 },
    { "first_of", first_of, "hello", "", 0 },
    { "first_of", first_of, "hello", "XYZ", 0 },
    { "first_of_nocase", first_of_nocase, "hello world", "OW", 5 },
    { "last_of", last_of, "hello world", "ol", 10 },
    { "last_of_nocase", last_of_nocase, "hello world", "OL", 10 },
    { "count_char", count_char_of, "banana", "a", 3 },
    { "count_in_set", count_in_set, "banana", "an", 5 },
    { "count_in_set", count_in_set, "a\\\\b\\c", "\\", 2 }, // the doubled backslash counts once
    { "count_in_set", count_in_set, "a\\\\\\b", "\\", 2 },
    { "count_in_set", count_in_set, "a\\\\b", "a", 1 },
    { "count_in_set_nocase", count_in_set_nocase, "BaNaNa", "an", 5 },
};

} // namespace

TEST(StringRoutines, Positions)
{
    for (const auto& c : kPositionCases)
        EXPECT_EQ(c.routine(c.s, c.arg), c.expected) << c.name << "('" << c.s << "', '" << c.arg << "')";
}

TEST(StringRoutines, Brackets)
{
    struct Case {
        std::string_view s;
        int match;
        int end;
        int balance;
    };
    // balance_count is the final number of openers minus closers, and balance_end the 1-based
    // position where the running count first stands at zero, or 0 if it never does; in "a{b}" the
    // count is already zero after 'a', so balance_end is 1; match_bracket gives -1 when the text
    // never balances and -3 for empty text.
    constexpr Case kCases[] = {
        { "{a{b}c}d", 7, 7, 0 },
        { "{a", -1, 0, 1 },
        { "", -3, 0, 0 },
        { "a{b}", 1, 1, 0 },
        { "}{", 1, 2, 0 }, // the count passes -1 and comes back to 0
        { "{}", 2, 2, 0 },
        { "{{}", -1, 0, 1 },
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(match_bracket(c.s, '{', '}'), c.match) << c.s;
        EXPECT_EQ(balance_end(c.s, '{', '}'), c.end) << c.s;
        EXPECT_EQ(balance_count(c.s, '{', '}'), c.balance) << c.s;
    }
    // With the same byte as opener and closer, the second quote closes the first, at position 4.
    EXPECT_EQ(match_bracket("\"ab\"c", '"', '"'), 4);
}

TEST(StringRoutines, InPlaceEdits)
{
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
        void (*edit)(std::string&);
    };
    // delete_left drops the first n bytes and, unless the pad is '\0', refills the freed tail with
    // it so the length is kept; n beyond the length leaves the text alone while n equal to it
    // empties it; squeeze_char collapses each run of its byte to one, and strcpy_n and dstr_append
    // take at most n source bytes.
    const Case kCases[] = {
        { "delete_left pad", "abcdef", "cdef..", [](std::string& s) { delete_left(s, 2, '.'); } },
        { "delete_left", "abcdef", "cdef", [](std::string& s) { delete_left(s, 2, '\0'); } },
        { "delete_left all", "abc", "", [](std::string& s) { delete_left(s, 3, '\0'); } },
        { "delete_left too many", "abc", "abc", [](std::string& s) { delete_left(s, 4, '.'); } },
        { "delete_left none", "abc", "abc", [](std::string& s) { delete_left(s, 0, '.'); } },
        { "squeeze_char", "a  b   c ", "a b c ", [](std::string& s) { squeeze_char(s, ' '); } },
        { "squeeze_char other", "aabb", "aabb", [](std::string& s) { squeeze_char(s, 'x'); } },
        { "trim_set", "--x-y--", "x-y", [](std::string& s) { trim_set(s, "-"); } },
        { "trim_set all", "----", "", [](std::string& s) { trim_set(s, "-"); } },
        { "trim_left_set", " \tx ", "x ", [](std::string& s) { trim_left_set(s, " \t"); } },
        { "trim_right_set", " x \t", " x", [](std::string& s) { trim_right_set(s, " \t"); } },
        { "trim_right_set empty set", " x ", " x ", [](std::string& s) { trim_right_set(s, ""); } },
        { "strcpy_n", "old", "ab", [](std::string& s) { strcpy_n(s, "abc", 2); } },
        { "strcat_n", "x", "xabc", [](std::string& s) { strcat_n(s, "abc", 10); } },
        { "dstr_append n", "", "ab", [](std::string& s) { dstr_append(s, "abc", 2); } },
        { "dstr_append", "x", "xabc", [](std::string& s) { dstr_append(s, "abc"); } },
        { "dstr_addchar", "", "z", [](std::string& s) { dstr_addchar(s, 'z'); } },
        { "dstr_free", "text", "", [](std::string& s) { dstr_free(s); } },
    };
    for (const auto& c : kCases) {
        std::string text = c.input;
        c.edit(text);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(StringRoutines, Replacements)
{
    struct Case {
        std::string_view text;
        std::string_view search;
        std::string_view replacement;
        std::string_view expected;
    };
    // Matches are replaced left to right without overlap, so "aaaa" by "aa" gives two
    // replacements; an empty search leaves the text alone, and the text may grow.
    constexpr Case kDynamic[] = {
        { "aaa", "a", "", "" },
        { "aab", "a", "", "b" },
        { "hello world", "o", "0", "hell0 w0rld" },
        { "aaaa", "aa", "b", "bb" },
        { "abc", "", "x", "abc" },
        { "abc", "abc", "longer text", "longer text" },
        { "", "a", "b", "" },
    };
    for (const auto& c : kDynamic) {
        std::string text(c.text);
        replaces_all_dynamic(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.search;
    }

    struct InplaceCase {
        std::string_view text;
        std::string_view search;
        std::string_view replacement;
        bool nocase;
        std::string_view expected;
    };
    // The in-place variant accepts only replacements no longer than the search, and nocase lets
    // "hello" match both spellings.
    constexpr InplaceCase kInplace[] = {
        { "Hello HELLO", "hello", "bye", true, "bye bye" },
        { "Hello HELLO", "hello", "bye", false, "Hello HELLO" },
        { "abab", "ab", "x", false, "xx" },
        { "abab", "ab", "xyz", false, "abab" }, // a longer replacement is refused
        { "abab", "b", "", false, "aa" },
    };
    for (const auto& c : kInplace) {
        std::string text(c.text);
        replace_all_inplace(text, c.search, c.replacement, c.nocase);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.search;
    }
}

TEST(StringRoutines, IntToText)
{
    struct Case {
        std::int64_t value;
        int radix;
        std::string_view expected;
    };
    // Radixes 2 to 32 are accepted and any other gives an empty string; digits past 9 are
    // lower-case letters, so 31 in radix 32 is "v", and INT64_MIN converts though its magnitude
    // does not fit in int64.
    constexpr Case kCases[] = {
        { 0, 10, "0" },
        { 255, 16, "ff" },
        { -255, 16, "-ff" },
        { 5, 2, "101" },
        { 31, 32, "v" },
        { 32, 32, "10" },
        { 10, 1, "" },
        { 10, 33, "" },
        { INT64_MIN, 16, "-8000000000000000" },
        { -2147483648LL, 2, "-10000000000000000000000000000000" },
    };
    for (const auto& c : kCases)
        EXPECT_EQ(int_to_text(c.value, c.radix), c.expected) << c.value << " radix " << c.radix;
}

TEST(StringRoutines, SmallTests)
{
    EXPECT_EQ(upper_char('a'), 'A');
    EXPECT_EQ(upper_char('1'), '1');
    EXPECT_EQ(lower_char('Z'), 'z');
    EXPECT_EQ(lower_char('\xc4'), '\xc4'); // ASCII only
    // Space, tab, CR and LF count as spaces; a vertical tab does not.
    for (char c : { ' ', '\t', '\r', '\n' })
        EXPECT_TRUE(is_space(c)) << int(c);
    EXPECT_FALSE(is_space('\v'));
    // strlen_n stops at the limit or at the end of the text, whichever comes first.
    EXPECT_EQ(strlen_n("hello", 3), 3);
    EXPECT_EQ(strlen_n("hi", 3), 2);
    EXPECT_EQ(strlen_n("", 3), 0);
    EXPECT_TRUE(all_alnum("abc123"));
    // An empty string counts as all alphanumeric.
    EXPECT_TRUE(all_alnum(""));
    EXPECT_FALSE(all_alnum("abc 123"));
    EXPECT_TRUE(all_alpha("abc"));
    EXPECT_FALSE(all_alpha("abc1"));
    // Only the first byte decides, so "+1" qualifies but "a+" does not.
    for (std::string_view s : { "+1", "-", "/", "*", "%", "!", "~", "&", "|", "^", "<", ">", "?", "=" })
        EXPECT_TRUE(is_operator_start(s)) << s;
    for (std::string_view s : { "", "a+", "(", "1" })
        EXPECT_FALSE(is_operator_start(s)) << s;
    // A count of 0 still yields one character, and a '\0' fill yields an empty string.
    EXPECT_EQ(makestr(0, 'x'), "x");
    EXPECT_EQ(makestr(3, '-'), "---");
    EXPECT_EQ(makestr(3, '\0'), "");
    std::int32_t a = 1, b = 2;
    swap32(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(wide_to_ansi(L"abc"), "abc");
    // The result is UTF-8, so "é" becomes two bytes, and a limit of 2 leaves room only for "h"
    // once the whole "é" is dropped.
    EXPECT_EQ(wide_to_ansi(L"h\u00e9llo"), "h\xc3\xa9llo");
    EXPECT_EQ(wide_to_ansi(L"h\u00e9llo", 2), "h"); // a character is never cut in two
    EXPECT_EQ(wide_to_ansi(L"abc", 2), "ab");
}

TEST(StringRoutines, SplitAtChars)
{
    struct Case {
        std::string_view s;
        std::string_view separators;
        std::vector<std::string> fields;
    };
    // Every separator byte ends a field, so n separators give n + 1 fields with empty ones kept;
    // empty text gives one empty field, and with no separators the text comes back whole.
    const Case kCases[] = {
        { "a,b;c", ",;", { "a", "b", "c" } },
        { ",a,,b,", ",", { "", "a", "", "b", "" } },
        { "", ",", { "" } },
        { "abc", ",", { "abc" } },
        { "abc", "", { "abc" } },
        { "x\xffy\x80z", "\x80\xff", { "x", "y", "z" } }, // bytes above 127 separate too
    };
    for (const auto& c : kCases) {
        // Starting from a stale entry shows that the output vector is replaced, not appended to.
        StringVector fields { "stale" };
        EXPECT_EQ(split_at_chars(c.s, fields, c.separators), static_cast<int>(c.fields.size())) << c.s;
        EXPECT_EQ(fields, c.fields) << c.s;
    }
}

TEST(StringRoutines, HasBlank)
{
    // Only space and tab count as blanks; line breaks, vertical tab and 0xA0 do not.
    EXPECT_TRUE(has_blank("a b"));
    EXPECT_TRUE(has_blank("a\tb"));
    EXPECT_TRUE(has_blank(" "));
    EXPECT_FALSE(has_blank(""));
    EXPECT_FALSE(has_blank("a\nb\rc\vd"));
    EXPECT_FALSE(has_blank("\xa0x"));
}

TEST(StringRoutines, SplitAtText)
{
    struct Case {
        std::string_view s;
        std::string_view separator;
        bool keep_empty;
        std::vector<std::string> fields;
    };
    // With keep_empty, empty fields between separators stay but a trailing one after the last
    // separator is dropped; without it every empty field goes; matches do not overlap, so "aaa" by
    // "aa" gives "" and "a", and empty text or an empty separator gives no fields.
    const Case kCases[] = {
        { "a::b::c", "::", false, { "a", "b", "c" } },
        { "::a::::b::", "::", true, { "", "a", "", "b" } },
        { "::a::::b::", "::", false, { "a", "b" } },
        { "line1\n\nline3", "\n", true, { "line1", "", "line3" } },
        { "abc", "::", true, { "abc" } },
        { "aaa", "aa", true, { "", "a" } },
        { "", "::", true, {} },
        { "abc", "", true, {} },
    };
    for (const auto& c : kCases) {
        StringVector fields;
        EXPECT_EQ(split_at_text(c.s, fields, c.separator, c.keep_empty), static_cast<int>(c.fields.size()))
            << c.s;
        EXPECT_EQ(fields, c.fields) << c.s << " keep " << c.keep_empty;
    }
}

TEST(StringVector, AppendResizeRemove)
{
    // vec_alloc(n, size) gives n empty strings, and n of zero gives an empty vector.
    StringVector vector = vec_alloc(2, 10);
    EXPECT_EQ(vector, (StringVector { "", "" }));
    EXPECT_TRUE(vec_alloc(0, 5).empty());

    StringVector names { "first", "second", "third" };
    // vec_remove returns the new size, and its flag ignores case, so "FIRST" removes "first" only
    // when it is true; an empty name removes nothing.
    EXPECT_EQ(vec_remove(names, "second", false), 2);
    EXPECT_EQ(names, (StringVector { "first", "third" }));
    EXPECT_EQ(vec_remove(names, "FIRST", false), 2);
    EXPECT_EQ(vec_remove(names, "FIRST", true), 1);
    EXPECT_EQ(names, (StringVector { "third" }));
    EXPECT_EQ(vec_remove(names, "", true), 1);

    const std::string more[] = { "a", "b" };
    EXPECT_EQ(vec_append(names, more), 3);
    // vec_append returns the size after appending; with a maximum of 4, adding two entries to
    // three would exceed it, so nothing is added.
    EXPECT_EQ(vec_append(names, more, 4), 3); // would exceed the maximum: unchanged
    EXPECT_EQ(names, (StringVector { "third", "a", "b" }));
    // Per this case vec_resize keeps "third" and "a", drops "b", and pads with empty strings to
    // five entries.
    EXPECT_EQ(vec_resize(names, 2, 2), 5);
    EXPECT_EQ(names, (StringVector { "third", "a", "", "", "" }));
    StringVector empty;
    EXPECT_EQ(vec_resize(empty, 3, 0), 0);
    vec_free(names);
    EXPECT_TRUE(names.empty());
}

TEST(Buffer, FlushesWhenTheStagingAreaFills)
{
    // With a four-byte staging area, ten bytes fill it twice: "abcd" and "efgh" are flushed to the
    // result and "ij" stays staged, so used is 2.
    Buffer buffer(4);
    buffer.addstr("abcdefghij");
    EXPECT_EQ(buffer.flushes(), 2u);
    EXPECT_EQ(buffer.result(), "abcdefgh");
    EXPECT_EQ(buffer.used(), 2);
    buffer.addchar('!');
    // adds counts calls, not bytes: one addstr and one addchar.
    EXPECT_EQ(buffer.adds(), 2u);
    // take flushes the staged "ij!" as a third flush and leaves the buffer empty, so a second take
    // returns nothing.
    EXPECT_EQ(buffer.take(), "abcdefghij!");
    EXPECT_EQ(buffer.flushes(), 3u);
    EXPECT_EQ(buffer.take(), "");

    Buffer fresh;
    EXPECT_EQ(fresh.buflen(), Buffer::kDefaultSize);
    EXPECT_EQ(fresh.take(), "");
    Buffer zero(0); // no staging room would make every add fail; the default is used
    EXPECT_EQ(zero.buflen(), Buffer::kDefaultSize);
    zero.addstr("x");
    EXPECT_EQ(zero.take(), "x");
}

TEST(StagedAppend, ChunksOfTheCapacity)
{
    std::string result;
    char staging[5] = {};
    int used = 0;
    // Capacity 4 gives the same chunks as Buffer: two flushes of four bytes and two bytes left
    // staged.
    stage_add(result, "abcdefghij", staging, used, 4);
    EXPECT_EQ(result, "abcdefgh");
    EXPECT_EQ(used, 2);
    stage_add(result, "", staging, used, 4);
    EXPECT_EQ(used, 2);
    // stage_flush appends the staged bytes, resets used to 0 and puts a terminator at the start of
    // the area; flushing an empty area adds nothing.
    stage_flush(result, staging, used);
    EXPECT_EQ(result, "abcdefghij");
    EXPECT_EQ(used, 0);
    EXPECT_EQ(staging[0], '\0');
    stage_flush(result, staging, used);
    EXPECT_EQ(result, "abcdefghij");

    // A capacity larger than the area is held to the area.
    std::string other;
    char small[3] = {};
    int small_used = 0;
    stage_add(other, "abcde", small, small_used, 100);
    stage_flush(other, small, small_used);
    EXPECT_EQ(other, "abcde");
}
