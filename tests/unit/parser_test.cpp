/*
 * Runs scripts through Parser and flattens each token stream into TYPE:text words, so one table of
 * scripts and expected strings covers separators, quoting, braces, brackets, variables, expansion
 * and parse errors. A final test checks that deeply nested brackets still scan to a single command
 * token.
 */
#include "core/parser.h"

#include <gtest/gtest.h>
#include <string>

using namespace kesta;

namespace {

// Tokens as "TYPE:text" separated by spaces; a parse error shows as "ERROR".
std::string tokens(std::string_view script)
{
    Parser p;
    p.init(script);
    std::string out;
    // The guard ends the loop with RUNAWAY if next never reaches EOF.
    for (int guard = 0; guard < 1000; ++guard) {
        // A non-zero return is a parse error; tokens read before it stay in the output.
        if (p.next() != 0)
            return out + "ERROR";
        // Indexed straight by p.type, so the order must match the token type values; blank entries
        // print nothing.
        static const char* const names[] = { "ESC", "STR", "CMD", "VAR", "SEP", "EOL", "EOF", "", "", "EXPAND", "" };
        out += names[p.type];
        // Separators, line ends and the end carry no text worth showing, so only their type is
        // written.
        if (p.type != PT_SEP && p.type != PT_EOL && p.type != PT_EOF) {
            out += ":" + std::string(p.token());
            if (p.type == PT_VAR && p.has_subscript)
                out += "(" + std::string(p.subscript()) + ")";
        }
        if (p.type == PT_EOF)
            return out;
        out += " ";
    }
    return out + "RUNAWAY";
}

struct TokenCase {
    std::string_view script;
    const char* expected;
};

using namespace std::string_view_literals;

// Leading blanks yield an EOL before the first word, # starts a comment only where a command
// begins, and {*} must touch the word it expands.
const TokenCase kCases[] = {
    { "set a 1;set b 2", "ESC:set SEP ESC:a SEP ESC:1 EOL ESC:set SEP ESC:b SEP ESC:2 EOL EOF" },
    { "  set a 1", "EOL ESC:set SEP ESC:a SEP ESC:1 EOL EOF" },
    { "# note\nx", "EOL ESC:x EOL EOF" },
    { "set a #1", "ESC:set SEP ESC:a SEP ESC:#1 EOL EOF" },
    { "puts \"a b\"", "ESC:puts SEP ESC:a b EOL EOF" },
    { "x\"a b\"y", "ESC:x\"a b ESC:y EOL EOF" },
    { "{a {b} c}", "STR:a {b} c EOL EOF" },
    { "{a \"}\" b}", "STR:a \"}\" b EOL EOF" },
    { "[a [b] c]", "CMD:a [b] c EOL EOF" },
    { "$a(b(x))", "VAR:a(b(x)) EOL EOF" },
    { "$a(", "VAR:a ESC:( EOL EOF" },
    { "$", "STR:$ EOL EOF" },
    { "$ x", "STR:$ SEP ESC:x EOL EOF" },
    { "$(x)", "ERROR" },
    { "{*}$list", "EXPAND: VAR:list EOL EOF" },
    { "{*} $list", "ERROR" },
    { "${a b}", "VAR:{a b} EOL EOF" },
    { "${a b", "ERROR" },
    { "$$x", "VAR:$x EOL EOF" },
    { "$::g", "VAR:::g EOL EOF" },
    { "a$b[c]", "ESC:a VAR:b CMD:c EOL EOF" },
    { "\"a $x b\"", "ESC:a  VAR:x ESC: b EOL EOF" },
    { "a\\ b", "ESC:a\\ b EOL EOF" },
    { "{unclosed", "STR:unclosed EOL EOF" },
    { "[unclosed", "CMD:unclosed EOL EOF" },
    { "a\n", "ESC:a EOL EOF" },
    { "", "EOF" },
    { "a\0b"sv, "ESC:a EOL EOF" }, // the text ends at a NUL
};

TEST(Parser, TokenTable)
{
    for (const auto& c : kCases)
        EXPECT_EQ(tokens(c.script), c.expected)
            << "script: " << c.script;
}

TEST(Parser, DeepNestingScansWithoutRecursion)
{
    // Scanning these nested brackets without recursion keeps the stack flat; only the first
    // token's type is checked.
    std::string script(100000, '[');
    script += std::string(100000, ']');
    EXPECT_EQ(tokens(script).substr(0, 4), "CMD:");
}

} // namespace
