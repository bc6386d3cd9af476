#include "incw/strings.h"

#include <gtest/gtest.h>

using namespace std::string_view_literals;

namespace {

struct MatchCase {
    std::string_view text;
    std::string_view pattern;
    bool nocase;
    bool expected;
};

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
