// The split-list cache: it answers exactly what split_list answers, a changed text (even one
// rewritten in place at the same address) gets its own split, it works switched off, and it
// lets lists go when it fills while their holders keep them.
#include "core/list_cache.h"
#include "core/lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace kesta;

namespace {

ListElements split(std::string_view text)
{
    ListElements out;
    split_list(text, out);
    return out;
}

class ListCacheTest : public ::testing::Test {
protected:
    void SetUp() override { set_list_cache(true); }
    void TearDown() override { set_list_cache(true); }
};

TEST_F(ListCacheTest, SameElementsAsTheSplitterOnEverySight)
{
    using namespace std::string_view_literals;
    const std::string_view texts[] = {
        ""sv, "a b c"sv, "0 { incr words } 1 { incr words 2 } default {}"sv,
        "  a\r\n\"q r\" {} \"\" x\\ y {un closed"sv, "trailing\\"sv,
        "embedded\0nul more"sv, // the list ends at the NUL
    };
    for (std::string_view text : texts) {
        for (int sight = 0; sight < 3; ++sight) {
            auto elements = cached_split_list(text);
            ASSERT_TRUE(elements);
            EXPECT_EQ(*elements, split(text)) << text << " sight " << sight;
        }
    }
}

TEST_F(ListCacheTest, KeepsAListFromItsSecondSight)
{
    const std::string text = "alpha beta gamma";
    auto first = cached_split_list(text);
    auto second = cached_split_list(text);
    auto third = cached_split_list(text);
    EXPECT_NE(first.get(), second.get()); // seen once: split for that caller alone
    EXPECT_EQ(second.get(), third.get()); // kept: the same shared elements
    ListCacheStats stats = list_cache_stats();
    EXPECT_EQ(stats.lists, 1u);
    EXPECT_EQ(stats.hits, 1u);
    EXPECT_GT(stats.bytes, text.size());
}

TEST_F(ListCacheTest, ChangedTextIsNeverServedAnOldSplit)
{
    // One buffer rewritten in place: the same address and length, other elements.
    std::string text = "a b c";
    for (const char* next : { "a b c", "a b c", "a {b c", "a b c", "x y z", "x y z", "a b c" }) {
        text.replace(0, text.size(), next);
        auto elements = cached_split_list(text);
        EXPECT_EQ(*elements, split(next)) << next;
    }
    // Elements handed out earlier stay as they were when the text changes.
    std::string held_text = "one two";
    cached_split_list(held_text);
    auto held = cached_split_list(held_text);
    held_text = "three four";
    cached_split_list(held_text);
    EXPECT_EQ(*cached_split_list(held_text), split("three four"));
    EXPECT_EQ(*held, split("one two"));
}

TEST_F(ListCacheTest, SwitchedOffEverySplitIsFresh)
{
    set_list_cache(false);
    EXPECT_FALSE(list_cache_enabled());
    const std::string text = "p q {r s}";
    auto first = cached_split_list(text);
    auto second = cached_split_list(text);
    auto third = cached_split_list(text);
    EXPECT_EQ(*third, split(text));
    EXPECT_NE(second.get(), third.get());
    EXPECT_EQ(list_cache_stats().lists, 0u);
    set_list_cache(true);
    EXPECT_TRUE(list_cache_enabled());
}

TEST_F(ListCacheTest, ClearingLetsListsGoButNotTheirHolders)
{
    const std::string text = "kept by its holder";
    cached_split_list(text);
    auto held = cached_split_list(text);
    clear_list_cache();
    EXPECT_EQ(list_cache_stats().lists, 0u);
    EXPECT_EQ(list_cache_stats().bytes, 0u);
    EXPECT_EQ(*held, split(text));
    EXPECT_NE(cached_split_list(text).get(), held.get());
}

TEST_F(ListCacheTest, StaysBoundedAndKeepsAnswering)
{
    // Many lists of many elements, each seen twice: far more than the cache keeps.
    std::string big;
    for (int i = 0; i < 2000; ++i)
        big += "e" + std::to_string(i) + " ";
    std::size_t most_bytes = 0;
    for (int n = 0; n < 300; ++n) {
        std::string text = std::to_string(n) + " " + big;
        cached_split_list(text);
        auto elements = cached_split_list(text);
        ASSERT_EQ(elements->size(), 2001u);
        EXPECT_EQ(elements->front(), std::to_string(n));
        most_bytes = std::max(most_bytes, list_cache_stats().bytes);
    }
    EXPECT_LE(most_bytes, std::size_t { 4 << 20 });
    EXPECT_LE(list_cache_stats().lists, 512u);

    // A text longer than the cache keeps is split every time, correctly.
    std::string huge(100000, 'x');
    huge += " y";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cached_split_list(huge)->size(), 2u);
}

} // namespace
