// The debugger's value-kind test and its highlighting line printer.
#include "console_fixture.h"
#include "commands/system.h"
#include "tools/debugger.h"

namespace kesta {
namespace {

// Each text is paired with the kind name that value_kind must return for it.
struct KindCase {
    const char* text;
    const char* kind;
};
// A prefix alone is enough: "0X" counts as hexint and "&b" as binary. A wrong digit after a prefix
// makes the text a string. Leading blanks are skipped for integers. The signed 32-bit limits
// separate integer from int64. A lone "{" stays a string because no closing brace follows it.
constexpr KindCase kKinds[] = {
    { "", "empty" },
    { "1.5", "float" },
    { "-.5", "float" },
    { "+7.", "float" },
    { "1.2.3", "string" },
    { ".", "string" },
    { "0x1f", "hexint" },
    { "0X", "hexint" },
    { "&Hff", "hexint" },
    { "0x1g", "string" },
    { "0b101", "binary" },
    { "&b", "binary" },
    { "0b102", "string" },
    { "0o17", "octal" },
    { "0o8", "string" },
    { "42", "integer" },
    { " \t-42", "integer" },
    { "2147483647", "integer" },
    { "-2147483648", "integer" },
    { "2147483648", "int64" },
    { "-2147483649", "int64" },
    { "4-2", "string" },
    { "{a b}", "list" },
    { "{", "string" },
    { "1.5e10", "sci" },
    { "1E-5", "sci" },
    { "e5", "string" },
    { "1e", "string" },
    { "hello", "string" },
};

TEST(ValueKind, FirstRuleThatApplies)
{
    for (const KindCase& c : kKinds)
        EXPECT_STREQ(value_kind(c.text), c.kind) << "'" << c.text << "'";
}

// The fixture uses an 80 by 24 console. highlight_line(true, ...) clears the state carried between
// lines, such as an open comment or string. Each later call prints on the next row, starting at
// row 1.
class Highlight : public testing::ConsoleFixture {
protected:
    void SetUp() override
    {
        attach(80, 24, false);
        highlight_line(true, {}, {}, false, 0, 0, 0);
    }
    void line(std::string_view text, bool marks = false)
    {
        // The keyword attribute 0x0B is combined with the background 0x10, so keywords show as
        // 0x1B. The "#puts" entry is matched case-sensitively and shows as 0x1D, while plain
        // entries such as "set" match in any case.
        highlight_line(false, { "set", "#puts", "<=" }, text, marks, 0x0B, 0x10, 0x0E);
    }
    // The attributes of row y from column `from`, one per character of `text`, checked to
    // hold that text.
    std::vector<int> attributes(int y, int from, std::string_view text)
    {
        // Each cell is checked against the expected character before its attribute is collected. A
        // shifted column therefore fails on the text and not just on the colours.
        std::vector<int> found;
        for (size_t i = 0; i < text.size(); ++i) {
            EXPECT_EQ(screen_cell(from + static_cast<int>(i), y), std::string(1, text[i])) << "row " << y;
            found.push_back(screen_cell_attribute(from + static_cast<int>(i), y));
        }
        return found;
    }
    static std::vector<int> same(size_t count, int attribute) { return std::vector<int>(count, attribute); }
};

TEST_F(Highlight, EachKindOfTokenInItsColour)
{
    // Plain words get 7, brackets and parentheses 15, a variable name 10, digits 6 and a comment
    // 2.
    line("set x [+ $y(1) 10] \"a $z\" # note");
    EXPECT_EQ(attributes(1, 1, "set"), same(3, 0x1B)); // keyword: its attribute on the background
    EXPECT_EQ(attributes(1, 4, " x "), same(3, 7));
    EXPECT_EQ(attributes(1, 7, "[+"), (std::vector<int> { 15, 0x1B }));
    EXPECT_EQ(attributes(1, 10, "$y(1)"), (std::vector<int> { 10, 10, 15, 6, 15 }));
    EXPECT_EQ(attributes(1, 16, "10]"), (std::vector<int> { 6, 6, 15 }));
    EXPECT_EQ(attributes(1, 20, "\"a $z\""), same(6, 0x0E)); // nothing inside a string is coloured
    EXPECT_EQ(attributes(1, 27, "# note"), same(6, 2));
}

TEST_F(Highlight, HashEntriesCountCaseAndKeywordsNeedAWordEnd)
{
    line("puts Puts settle SET <=1");
    EXPECT_EQ(attributes(1, 1, "puts"), same(4, 0x1D));
    EXPECT_EQ(attributes(1, 6, "Puts"), same(4, 7));
    EXPECT_EQ(attributes(1, 11, "settle"), same(6, 7));
    EXPECT_EQ(attributes(1, 18, "SET"), same(3, 0x1B));
    EXPECT_EQ(attributes(1, 22, "<"), same(1, 0x1B)); // an operator keyword needs no word end
}

TEST_F(Highlight, CommentsAndStringsRunOnToTheNextLine)
{
    line("x /* open");
    line("still */ set");
    line("\"open \\\" on");
    line("close\" y");
    EXPECT_EQ(attributes(1, 3, "/* open"), same(7, 2));
    EXPECT_EQ(attributes(2, 1, "still */"), same(8, 2));
    EXPECT_EQ(attributes(2, 10, "set"), same(3, 0x1B));
    EXPECT_EQ(attributes(3, 1, "\"open \\\" on"), same(11, 0x0E)); // an escaped quote does not end it
    EXPECT_EQ(attributes(4, 1, "close\""), same(6, 0x0E));
    EXPECT_EQ(attributes(4, 7, " y"), same(2, 7));
}

TEST_F(Highlight, ResetForgetsAnOpenString)
{
    line("\"open");
    highlight_line(true, {}, {}, false, 0, 0, 0);
    line("set");
    EXPECT_EQ(attributes(2, 1, "set"), same(3, 0x1B));
}

// With marks on, the mark follows the text in attribute 15. An empty line still takes a row and
// leaves it blank.
TEST_F(Highlight, LineEndMarkAndEmptyLines)
{
    line("a", true);
    line("");
    line("b");
    EXPECT_EQ(screen_cell_attribute(2, 1), 15);
    EXPECT_EQ(screen_cell(2, 1), "\xE2\x97\x84"); // the mark's two characters
    EXPECT_EQ(screen_cell(3, 1), "\xE2\x94\x98");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), "b");
}

} // namespace
} // namespace kesta
