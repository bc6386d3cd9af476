#include "core/value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using kesta::Value;

namespace {

std::string text_of_length(size_t n, char first)
{
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text.push_back(static_cast<char>(first + static_cast<char>(i % 26)));
    return text;
}

} // namespace

// A value alone with its text takes a new one in place whatever the two lengths are: the text,
// its length and its terminator are the new ones, and a reading of the old text is forgotten.
TEST(Value, AssignInPlaceEveryPairOfLengths)
{
    for (size_t before = 0; before <= 40; ++before) {
        for (size_t after = 0; after <= 40; ++after) {
            Value value(text_of_length(before, 'a'));
            value.keep_integer_reading(true, 42);
            std::string next = text_of_length(after, 'A');
            value.assign(next);
            ASSERT_EQ(value.text(), next) << before << " -> " << after;
            ASSERT_EQ(value.size(), after);
            ASSERT_EQ(value.c_str()[after], '\0');
            std::int64_t reading = 0;
            ASSERT_EQ(value.integer_reading(reading), 0);
        }
    }
}

// A shared text is never changed under its other holder, and a value may take a piece of its
// own text.
TEST(Value, AssignLeavesOtherHoldersAndTakesItsOwnPieces)
{
    Value first("12345678");
    Value second(first);
    second.assign("87654321");
    EXPECT_EQ(first.text(), "12345678");
    EXPECT_EQ(second.text(), "87654321");

    Value own("abcdefghij");
    own.assign(std::string_view(own.text()).substr(2, 5));
    EXPECT_EQ(own.text(), "cdefg");
    own.assign(std::string_view(own.text()).substr(0, 5));
    EXPECT_EQ(own.text(), "cdefg");
}
