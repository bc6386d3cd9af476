/*
 * Exercises Stack and PairList through their public calls. Stack holds either strings or pointers
 * in a set number of slots, chosen by the second constructor argument. A successful push returns
 * the slot index and a refused one a negative code, while reads outside the filled slots give null
 * or nullopt. With verbose set, an overflowing push writes a message through the attached console
 * target. PairList keeps nodes in insertion order and compares keys with case unless nocase is
 * set. It keeps integer keys apart from string keys and stores typed string or integer values.
 */
#include "incw/stack.h"

#include "incw/console.h"

#include <gtest/gtest.h>

#include <string>

using kesta::PairList;
using kesta::PairValue;
using kesta::Stack;

TEST(Stack, StringModePushPop)
{
    // Capacity 2 in string mode; each successful push returns the zero-based slot it filled.
    Stack stack(2, true);
    ASSERT_TRUE(stack.is_ready());
    EXPECT_TRUE(stack.is_empty());
    // An empty string is refused with -1 and leaves the count at zero.
    EXPECT_EQ(stack.pushstr(""), -1);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(stack.pushstr("first"), 0);
    EXPECT_EQ(stack.pushstr("second"), 1);
    EXPECT_EQ(stack.pushstr("third"), -1);
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.capacity(), 2);
    // A null pointer pushed onto this full string-mode stack gives -2 rather than -1.
    EXPECT_EQ(stack.push(nullptr), -2);

    ASSERT_NE(stack.top(), nullptr);
    EXPECT_EQ(*stack.top(), "second");
    EXPECT_EQ(*stack.at(0), "first");
    // Valid indices run from 0 to count - 1, and indices on either side beyond that give null.
    EXPECT_EQ(stack.at(2), nullptr);
    EXPECT_EQ(stack.at(-1), nullptr);

    // pop takes the last pushed item; once the stack is empty, pop gives nullopt and top gives
    // null.
    EXPECT_EQ(stack.pop(), "second");
    EXPECT_EQ(stack.drop(), "first");
    EXPECT_EQ(stack.pop(), std::nullopt);
    EXPECT_EQ(stack.top(), nullptr);
    EXPECT_EQ(stack.pushstr("again"), 0);
    stack.clear();
    EXPECT_TRUE(stack.is_empty());
    EXPECT_EQ(stack.at(0), nullptr);
}

TEST(Stack, PointerMode)
{
    int values[3] = {};
    // In pointer mode pushstr is refused, and the pointer accessors return the stored addresses
    // last in first out, with null once the stack is empty.
    Stack stack(2, false);
    EXPECT_EQ(stack.pushstr("text"), -1);
    EXPECT_EQ(stack.push(&values[0]), 0);
    EXPECT_EQ(stack.push(&values[1]), 1);
    EXPECT_EQ(stack.push(&values[2]), -1);
    EXPECT_EQ(stack.top_pointer(), &values[1]);
    EXPECT_EQ(stack.at_pointer(0), &values[0]);
    EXPECT_EQ(stack.pop_pointer(), &values[1]);
    EXPECT_EQ(stack.pop_pointer(), &values[0]);
    EXPECT_EQ(stack.pop_pointer(), nullptr);
}

TEST(Stack, UnusableBelowCapacityOne)
{
    // A capacity below one leaves the stack unready, so pushes are refused and pop gives nullopt.
    Stack stack(0, true);
    EXPECT_FALSE(stack.is_ready());
    EXPECT_EQ(stack.pushstr("x"), -1);
    EXPECT_EQ(stack.pop(), std::nullopt);
}

TEST(Stack, OverflowWarningOnlyWhenVerbose)
{
    // Routes console output into a local string, pushes into the already-full stack, and flushes
    // before detaching so buffered text reaches the sink.
    auto capture = [](Stack& stack) {
        std::string text;
        kesta::ConsoleTarget target;
        target.sink = [&text](std::string_view bytes) {
            text += bytes;
            return true;
        };
        kesta::console_attach(std::move(target));
        stack.pushstr("extra");
        kesta::console_flush();
        kesta::console_detach();
        return text;
    };
    Stack stack(1, true);
    stack.pushstr("only");
    EXPECT_EQ(capture(stack), "");
    stack.set_verbose(true);
    stack.set_name("operands");
    // The message holds the stack's name, the method and the value that overflowed; count and
    // capacity are both 1 here.
    EXPECT_EQ(capture(stack), "Stack(operands)::pushstr(extra) Overflow at 1 (1)\n");
}

TEST(PairList, KeysKeepInsertionOrder)
{
    PairList list;
    // An empty key is rejected with null, while a repeated key returns the existing node without
    // adding one.
    EXPECT_EQ(list.add_key(""), nullptr);
    auto* alpha = list.add_key("alpha");
    ASSERT_NE(alpha, nullptr);
    list.add_key("beta");
    EXPECT_EQ(list.add_key("alpha"), alpha);
    EXPECT_EQ(list.count(), 2);
    auto* upper = list.add_key("ALPHA"); // case counts unless nocase
    EXPECT_EQ(upper, list.node_at(2));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.key_at(0)->text, "alpha");
    EXPECT_EQ(list.key_at(1)->text, "beta");
    EXPECT_EQ(list.key_at(3), nullptr);
    EXPECT_EQ(list.value_at(0), nullptr); // untyped until set

    PairList nocase;
    nocase.set_nocase(true);
    auto* node = nocase.add_key("Name");
    EXPECT_EQ(nocase.add_key("NAME"), node);
    EXPECT_EQ(nocase.count(), 1);
}

TEST(PairList, IntegerKeys)
{
    PairList list;
    auto* seven = list.add_int_key(7);
    ASSERT_NE(seven, nullptr);
    // Unlike add_key, a duplicate integer key yields null.
    EXPECT_EQ(list.add_int_key(7), nullptr);
    EXPECT_EQ(list.find_int(7), seven);
    EXPECT_EQ(list.find_int(8), nullptr);
    EXPECT_EQ(list.key_at(0)->type, PairValue::Integer);
    EXPECT_EQ(list.find("7"), nullptr); // an integer key is not a string key
}

TEST(PairList, Values)
{
    PairList list;
    // An empty value still creates the key, but the call returns null and no value is stored.
    EXPECT_EQ(list.set_str("empty", ""), nullptr);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.get_str("empty"), nullptr);
    EXPECT_EQ(list.value_at(0), nullptr);

    ASSERT_NE(list.set_str("name", "value"), nullptr);
    ASSERT_NE(list.get_str("name"), nullptr);
    EXPECT_EQ(*list.get_str("name"), "value");
    // Reading a value as the other type gives 0 or null rather than converting it.
    EXPECT_EQ(list.get_int("name"), 0);
    list.set_str("name", "other");
    EXPECT_EQ(*list.get_str("name"), "other");
    EXPECT_EQ(list.count(), 2);

    list.set_int("counter", 1);
    list.set_int("counter", list.get_int("counter") + 1);
    EXPECT_EQ(list.get_int("counter"), 2);
    EXPECT_EQ(list.get_str("counter"), nullptr);
    EXPECT_EQ(list.get_int("missing"), 0);
    EXPECT_EQ(list.value_at(2)->type, PairValue::Integer);
}

TEST(PairList, FindAndRemoveByPrefix)
{
    PairList list;
    for (const char* key : { "apple", "apricot", "banana" })
        list.add_key(key);
    struct Case {
        std::string_view key;
        int n;
        const char* found;
    };
    // With n of 0 whole keys are compared, and with n above 0 only the first n bytes, so "ap" with
    // 2 meets "apple" first in insertion order, and an empty key finds nothing.
    const Case kFind[] = {
        { "apricot", 0, "apricot" },
        { "apr", 0, nullptr },
        { "apr", 10, "apricot" }, // n beyond the key's length compares the key's bytes only
        { "ap", 2, "apple" },
        { "banana split", 6, "banana" },
        { "", 3, nullptr },
    };
    for (const auto& c : kFind) {
        auto* node = list.find(c.key, c.n);
        if (c.found) {
            ASSERT_NE(node, nullptr) << c.key << " " << c.n;
            EXPECT_EQ(node->key.text, c.found) << c.key << " " << c.n;
        } else {
            EXPECT_EQ(node, nullptr) << c.key << " " << c.n;
        }
    }

    // find("apr", 10) succeeds but remove with the same arguments fails; n of 3 removes "apricot"
    // and the later key moves up.
    EXPECT_FALSE(list.remove("apr", 10)); // both keys' first n bytes must agree
    EXPECT_TRUE(list.remove("apr", 3));
    EXPECT_EQ(list.key_at(0)->text, "apple");
    EXPECT_EQ(list.key_at(1)->text, "banana");
    EXPECT_FALSE(list.remove("cherry"));
}

TEST(PairList, AppendAfterRemovingTheLast)
{
    PairList list;
    list.add_key("a");
    list.add_key("b");
    // Removing the tail and then adding appends after the new tail; emptying the list lets the
    // next key take index 0.
    EXPECT_TRUE(list.remove("b"));
    list.add_key("c");
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.key_at(1)->text, "c");
    EXPECT_TRUE(list.remove("a"));
    EXPECT_TRUE(list.remove("c"));
    EXPECT_FALSE(list.remove("c"));
    list.add_key("d");
    EXPECT_EQ(list.key_at(0)->text, "d");

    list.set_nocase(true);
    // destroy also clears the nocase setting.
    list.destroy();
    EXPECT_TRUE(list.destroyed());
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.nocase());
}
