// List forms: a value's elements are those its splitter gives, kept with the value until its
// text changes, and a holder keeps them after the value has moved on.
#include "core/list_form.h"
#include "core/lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace kesta;

namespace {

// The elements as the splitters give them one string each.
ListElements split(std::string_view text, Splitter splitter)
{
    std::vector<std::string> out;
    if (splitter == Splitter::Plain)
        split_list(text, out);
    else
        split_list_ex(text, out, nullptr, false, true);
    return ListElements(out.begin(), out.end());
}

constexpr std::string_view kTexts[] = { "", "a b c", "{} x {}", "a {b c} \"d e\"", "one\r\ntwo", "\"q\"\nz",
    "{unclosed a b", "x\\ y z", "a\tb  c", "{a b c d e f g h i j k l m n o p} q", "{} {} {}", "\\{ \\} z",
    // plain words between spaces only, which are cut out directly
    "  lead and trail  ", "a   b", " ", "single", "a\\ b\\", "[c] $d;e", "\xc3\xa9 \xc3\xbc", "a] b[ c)",
    // plain words, then a word the splitters read their own way
    "a b {c d} e", "a b \"c d\" e", "a b c\td e", "a b\nc d", "a b\r\nc", "a b c\\ d", "a b {} ", "a b {unclosed c",
    "a b \"q\"\nz", "a  b\t", "a b c{d} e", "a b c\"d e\" f", "x y \\{ z", "a b \"c" };

TEST(ListForm, SameElementsAsTheSplitter)
{
    for (Splitter splitter : { Splitter::Plain, Splitter::Extended }) {
        for (std::string_view text : kTexts) {
            Value value(text);
            std::shared_ptr<const ListElements> holder;
            EXPECT_EQ(value_list(value, splitter, holder), split(text, splitter)) << text;
            EXPECT_EQ(value_list(value, splitter, holder), split(text, splitter)) << text; // from the form
        }
    }
}

TEST(ListForm, KeptWithTheValueAndItsSharers)
{
    if (!forms_enabled())
        GTEST_SKIP() << "forms are off";
    Value value(std::string_view("a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 8 9"));
    std::shared_ptr<const ListElements> first, second;
    value_list(value, Splitter::Extended, first);
    Value sharer = value;
    value_list(sharer, Splitter::Extended, second);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_NE(list_form(value, Splitter::Extended), nullptr);
    EXPECT_EQ(list_form(value, Splitter::Plain), nullptr); // not split that way yet
}

TEST(ListForm, BothSplittersKeptSideBySide)
{
    if (!forms_enabled())
        GTEST_SKIP() << "forms are off";
    Value value(std::string_view("{} a \"b c\" {d e}"));
    std::shared_ptr<const ListElements> plain, extended, again;
    value_list(value, Splitter::Plain, plain);
    value_list(value, Splitter::Extended, extended);
    EXPECT_EQ(value_list(value, Splitter::Plain, again), split(value, Splitter::Plain));
    EXPECT_EQ(again.get(), plain.get()); // not split again
    EXPECT_EQ(value_list(value, Splitter::Extended, again), split(value, Splitter::Extended));
    EXPECT_EQ(again.get(), extended.get());
}

TEST(ListForm, ChangedTextIsNeverServedAnOldSplit)
{
    Value value(std::string_view("a b"));
    std::shared_ptr<const ListElements> before, after;
    value_list(value, Splitter::Plain, before);
    value.append(" c");
    EXPECT_EQ(value_list(value, Splitter::Plain, after), (ListElements { "a", "b", "c" }));
    EXPECT_EQ(*before, (ListElements { "a", "b" })); // the holder keeps what it was given
    value.assign(std::string_view("x"));
    EXPECT_EQ(value_list(value, Splitter::Plain, after), (ListElements { "x" }));
}

TEST(ListForm, AnotherSplitterReplacesTheFormNotTheHoldersElements)
{
    Value value(std::string_view("{} a"));
    std::shared_ptr<const ListElements> plain, extended;
    const ListElements& elements = value_list(value, Splitter::Plain, plain);
    value_list(value, Splitter::Extended, extended);
    EXPECT_EQ(elements, split("{} a", Splitter::Plain));
    EXPECT_EQ(*extended, split("{} a", Splitter::Extended));
}

// A list made by joining elements keeps them as its form only when the splitters give the same
// elements back from its text: plain words joined by single spaces.
TEST(ListForm, JoinedListKeptOnlyWhenItReadsBack)
{
    if (!forms_enabled())
        GTEST_SKIP() << "forms are off";
    struct Case {
        ListElements elements;
        std::string_view text;
        bool kept;
    };
    const Case cases[] = {
        { { "3", "-1", "+5", "a/b", "x=y", "k:v", "1.5" }, "3 -1 +5 a/b x=y k:v 1.5", true },
        { { "b c", "a" }, "{b c} a", false },
        { { "", "a" }, "{} a", false },
        { { "a", "b" }, "a  b", false }, // not the text the elements make
        { { "a\\b" }, "a\\b", false },
        { { "\"q\"" }, "\"q\"", false },
    };
    for (const Case& c : cases) {
        Value value(c.text);
        keep_joined_list(value, std::make_shared<ListElements>(c.elements));
        EXPECT_EQ(list_form(value, Splitter::Plain) != nullptr, c.kept) << c.text;
        if (!c.kept)
            continue;
        for (Splitter splitter : { Splitter::Plain, Splitter::Extended }) {
            std::shared_ptr<const ListElements> holder;
            EXPECT_EQ(value_list(value, splitter, holder), split(c.text, splitter)) << c.text;
        }
    }
}

} // namespace
