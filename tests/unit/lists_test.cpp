// List strings: the four splitters agree on ordinary lists and differ at the edges; the
// joiner and the escape helpers.
#include "core/lists.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using kesta::escape_specials;
using kesta::list_join;
using kesta::list_length;
using kesta::split_list;
using kesta::split_list_ex;
using kesta::split_list_loose;
using kesta::split_records;
using kesta::unescape_controls;

using Elements = std::vector<std::string>;

// One text read by the three list splitters. A null element shows as "".
struct SplitCase {
    const char* id;
    std::string_view text;
    Elements plain; // split_list
    Elements ex; // split_list_ex
    Elements loose; // split_list_loose
};

const SplitCase kSplitCases[] = {
    { "words", "a b c", { "a", "b", "c" }, { "a", "b", "c" }, { "a", "b", "c" } },
    { "braced group", "a {b c} d", { "a", "b c", "d" }, { "a", "b c", "d" }, { "a", "b c", "d" } },
    { "quoted group", "a \"b c\" d", { "a", "b c", "d" }, { "a", "b c", "d" }, { "a", "b c", "d" } },
    { "tab", "a\tb", { "a", "b" }, { "ab" }, { "a", "b" } },
    { "glued to brace", "{ab}cd", { "ab", "d" }, { "abcd" }, { "ab", "cd" } },
    { "glued to quote", "\"a b\"c", { "a b", "c" }, { "a bc" }, { "a b", "c" } },
    { "empty group", "a {} b", { "a", "", "b" }, { "a", "", "b" }, { "a", "b" } },
    { "only empty group", "{}", { "" }, {}, {} },
    { "escaped space", "a\\ b", { "a\\ b" }, { "a\\", "b" }, { "a\\", "b" } },
    { "empty text", "", {}, {}, {} },
    { "blanks only", " \t\r\n ", {}, {}, {} },
    { "leading and trailing blanks", "  a  b  ", { "a", "b" }, { "a", "b" }, { "a", "b" } },
    { "nested braces", "{a {b} c} d", { "a {b} c", "d" }, { "a {b} c", "d" }, { "a {b} c", "d" } },
    { "lines", "a\nb\r\nc", { "a", "b", "c" }, { "a", "b", "c" }, { "a", "b", "c" } },
    { "unclosed brace", "a {b c", { "a", "b c" }, { "a", "b c" }, { "a", "b c" } },
    { "unclosed quote", "a \"b c  ", { "a", "b c" }, { "a", "b c" }, { "a", "b c  " } },
    { "empty quotes", "a \"\" b", { "a", "", "b" }, { "a", "", "b" }, { "a", "b" } },
    { "trailing empty group", "a {}", { "a", "" }, { "a" }, { "a" } },
    { "brace inside word", "a{b}c d", { "a{b}c", "d" }, { "abc", "d" }, { "a", "b", "c", "d" } },
    { "newline inside braces", "{a\nb} c", { "a\nb", "c" }, { "a\nb", "c" }, { "a\nb", "c" } },
    { "embedded NUL ends the text", std::string_view("a b\0c", 5), { "a", "b" }, { "a", "b" }, { "a", "b" } },
};

TEST(ListSplit, Table)
{
    for (const auto& c : kSplitCases) {
        Elements plain, ex, loose;
        EXPECT_EQ(split_list(c.text, plain), static_cast<int>(c.plain.size())) << c.id;
        EXPECT_EQ(plain, c.plain) << c.id;
        EXPECT_EQ(split_list_ex(c.text, ex), static_cast<int>(c.ex.size())) << c.id;
        EXPECT_EQ(ex, c.ex) << c.id;
        EXPECT_EQ(split_list_loose(c.text, loose), static_cast<int>(c.loose.size())) << c.id;
        EXPECT_EQ(loose, c.loose) << c.id;

        // Counting gives the same number and leaves the vector alone.
        Elements untouched { "x" };
        EXPECT_EQ(split_list(c.text, untouched, true), static_cast<int>(c.plain.size())) << c.id;
        EXPECT_EQ(split_list_loose(c.text, untouched, true), static_cast<int>(c.loose.size())) << c.id;
        EXPECT_EQ(untouched, Elements { "x" }) << c.id;
    }
}

// Cases where the splitters differ from the ordinary reading on purpose.
struct OneSplitCase {
    const char* id;
    std::string_view text;
    Elements elements;
};

const OneSplitCase kPlainEdges[] = {
    { "quote glued after word is ordinary", "a\"b c\"", { "a\"b", "c\"" } },
    { "CRLF splits a quoted group", "\"a\r\nb\"", { "a", "b" } },
    { "lone LF inside quotes vanishes", "\"a\nb\"", { "ab" } },
    { "byte after closing brace is a separator", "{a}\"b c\"", { "a", "b", "c\"" } },
    { "backslash before brace", "\\{a b", { "\\{a", "b" } },
    { "final backslash", "a \\", { "a", "\\" } },
    { "final backslash in word", "ab\\", { "ab\\" } },
    { "backslash inside braces does nothing", "{a\\} b", { "a\\", "b" } },
};

TEST(ListSplit, PlainEdges)
{
    for (const auto& c : kPlainEdges) {
        Elements out;
        EXPECT_EQ(split_list(c.text, out), static_cast<int>(c.elements.size())) << c.id;
        EXPECT_EQ(out, c.elements) << c.id;
    }
}

struct ExCase {
    const char* id;
    std::string_view text;
    bool keep_empty;
    Elements elements;
};

const ExCase kExEdges[] = {
    { "only empty group kept", "{}", true, { "" } },
    { "trailing empty group kept", "a {}", true, { "a", "" } },
    { "empty quotes kept", "\"\"", true, { "" } },
    { "empty group before newline dropped", "{}\nb", false, { "b" } },
    { "empty group before newline kept", "{}\nb", true, { "", "b" } },
    { "tab inside braces stays", "{a\tb} c", false, { "a\tb", "c" } },
    { "tab inside quotes stays", "\"a\tb\" c", false, { "a\tb", "c" } },
    { "nested braces keep inner pair", "{{a b}} c", false, { "{a b}", "c" } },
    { "CRLF inside braces reads as LF", "{a\r\nb}", false, { "a\nb" } },
    { "braces inside quotes are dropped", "\"a{b}\" c", false, { "ab", "c" } },
    { "blank line", "a\n\nb", false, { "a", "b" } },
    { "space then line end", "a \r\nb", false, { "a", "b" } },
    { "line end then space", "a\n b", false, { "a", "b" } },
};

TEST(ListSplit, ExEdges)
{
    for (const auto& c : kExEdges) {
        Elements out;
        EXPECT_EQ(
            split_list_ex(c.text, out, nullptr, false, c.keep_empty), static_cast<int>(c.elements.size()))
            << c.id;
        EXPECT_EQ(out, c.elements) << c.id;
    }
}

TEST(ListSplit, QuoteNewlineFlag)
{
    struct {
        std::string_view text;
        bool flag;
    } const cases[] = {
        { "\"a b\"\r\nc", true },
        { "\"a b\"\nc", true },
        { "\"a b\" c", false },
        { "{\"a\"\nb}", false }, // quotes inside braces are ordinary
        { "a\nb", false },
    };
    for (const auto& c : cases) {
        Elements out;
        bool flag = !c.flag;
        split_list_ex(c.text, out, &flag);
        EXPECT_EQ(flag, c.flag) << c.text;
    }
}

TEST(ListSplit, ListLength)
{
    struct {
        std::string_view text;
        int length;
    } const cases[] = {
        { "", 0 },
        { "{}", 1 },
        { "a {b c}", 2 },
        { "a {} b", 3 },
        { "a {}", 2 },
        { "\"\"", 1 },
        { "a\nb\nc", 3 },
        { "a\tb", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(list_length(c.text), c.length) << c.text;
}

TEST(ListSplit, Records)
{
    const OneSplitCase cases[] = {
        { "lines", "int a\n  char b  \r\n\nshort c", { "int a", "char b", "short c" } },
        { "braced group is a record", "a {b {c}\n d} e", { "a", "b {c}\n d", "e" } },
        { "stray closing brace ends a record", "a } b", { "a", "b" } },
        { "quotes and backslashes are ordinary", "\"x y\" \\n", { "\"x y\" \\n" } },
        { "lone CR is ordinary", "a\rb", { "a\rb" } },
        { "empty", " \n\t\n", {} },
    };
    for (const auto& c : cases) {
        Elements out;
        EXPECT_EQ(split_records(c.text, out), static_cast<int>(c.elements.size())) << c.id;
        EXPECT_EQ(out, c.elements) << c.id;
    }
}

TEST(ListSplit, NonEmptyHolderGivesNothing)
{
    const Elements before { "kept" };
    Elements out = before;
    EXPECT_EQ(split_list("a b", out), 0);
    EXPECT_EQ(split_list_ex("a b", out), 0);
    EXPECT_EQ(split_list_loose("a b", out), 0);
    EXPECT_EQ(split_records("a b", out), 0);
    EXPECT_EQ(out, before);
}

TEST(ListJoin, Elements)
{
    struct {
        Elements items;
        int max;
        std::string_view joined;
    } const cases[] = {
        { { "a", "b c", "" }, 0, "a {b c} {}" },
        { { "{x} y" }, 0, "{x} y" },
        { { "a\tb" }, 0, "{a\tb}" },
        { { "a}b c" }, 0, "{a}b c}" }, // nothing is escaped
        { { "\"q\"", "x\\y", "l\nm" }, 0, "\"q\" x\\y l\nm" },
        { { "a", "b", "c" }, 2, "a b" },
        { { "a", "b" }, 5, "a b" },
        { {}, 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(list_join(c.items, c.max), c.joined) << c.joined;

    std::string a = "a", b = "b c";
    char* words[] = { a.data(), nullptr, b.data() };
    EXPECT_EQ(list_join(3, words), "a {} {b c}");
}

TEST(ListEscapes, Specials)
{
    struct {
        std::string_view in, out;
    } const cases[] = {
        { "a$b", "a\\$b" },
        { "{x}[y]\\", "\\{x\\}\\[y\\]\\\\" },
        { "", "" },
        { "plain \"text\"", "plain \"text\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(escape_specials(c.in), c.out) << c.in;
}

TEST(ListEscapes, Controls)
{
    struct {
        std::string_view in, out;
    } const cases[] = {
        { "a\\nb", "a\nb" },
        { "\\q", "q" },
        { "\\r\\t\\\\", "\r\t\\" },
        { "end\\", "end\\" },
        { "", "" },
    };
    for (const auto& c : cases) {
        std::string text(c.in);
        unescape_controls(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

} // namespace
